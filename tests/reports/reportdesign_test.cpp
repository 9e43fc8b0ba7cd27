/*
 * Checks the report designer's model without any window. ReportDesign holds a ReportTemplate,
 * lists its bands as slots in print order and records each edit on an undo stack. The tests
 * compare whole templates after every step, then undo and redo through them. Grid snapping and
 * KeepInBand supply the geometry that edits go through. The store tests point the program folder
 * at a temporary folder and read the shifted index records back, covering names, failed saves and
 * label rows and columns. DesignFields and the wizard are checked for the field menus they build,
 * the fields they drop and the layouts they generate.
 */
#include "reports/designfields.h"
#include "reports/designstore.h"
#include "reports/reportwizard.h"
#include "reports/reportdesign.h"

#include "reports/templatestore.h"
#include "reports/templatexml.h"

#include "common/testfolder.h"
#include "data/engine/field.h"
#include "foundation/homefolder.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// A list with a title, a detail band and one group, as a designer meets them.
ReportTemplate SmallList()
{
    // Bands are appended out of print order (detail, summary, title) so that BandsShowInPrintOrder
    // sees ReportDesign sort them. The group adds its own header and footer around the detail
    // band.
    ReportTemplate report;
    report.page.leftMargin = report.page.rightMargin = 47; // 700 units between the margins
    report.bands.append(MakeBand(BandKind::Detail, 20, {MakeElement(ElementKind::Field, QStringLiteral("Name"), QRect(0, 0, 200, 16))}));
    report.bands.append(MakeBand(BandKind::Summary, 30, {}));
    report.bands.append(MakeBand(BandKind::Title, 40, {MakeElement(ElementKind::Text, QStringLiteral("Klanten"), QRect(8, 8, 120, 20))}));
    ReportGroup city;
    city.name = QStringLiteral("Stad");
    city.expression = QStringLiteral("City");
    city.header = MakeBand(BandKind::GroupHeader, 24, {});
    city.footer = MakeBand(BandKind::GroupFooter, 24, {});
    report.groups.append(city);
    return report;
}

// Returns the first slot whose band has the kind, or -1 when none has. Group headers and footers
// resolve through BandAt like any other band.
int SlotOf(const ReportDesign& design, BandKind kind)
{
    const QList<BandSlot> places = design.Slots();
    for (int i = 0; i < places.size(); ++i) {
        if (BandAt(design.Template(), places.at(i)).kind == kind)
            return i;
    }
    return -1;
}

} // namespace

// Expects title, the group's header, detail, the group's footer and summary, whatever order
// SmallList appended them in.
TEST(ReportDesign, BandsShowInPrintOrder)
{
    ReportDesign design;
    design.Reset(SmallList());
    QList<BandKind> kinds;
    for (const BandSlot& slot : design.Slots())
        kinds << BandAt(design.Template(), slot).kind;
    EXPECT_EQ(kinds, (QList<BandKind>{BandKind::Title, BandKind::GroupHeader, BandKind::Detail, BandKind::GroupFooter,
                                      BandKind::Summary}));
}

TEST(ReportDesign, SnapAndKeepWithinTheBand)
{
    // Snapping goes to the nearest multiple of the step: 5 goes to 4, and 6 lies halfway so it
    // goes up to 8.
    EXPECT_EQ(SnapToGrid(5, 4), 4);
    EXPECT_EQ(SnapToGrid(6, 4), 8);
    // -3 is nearer -4 than 0, and a step of 0 leaves the value as it is.
    EXPECT_EQ(SnapToGrid(-3, 4), -4);
    EXPECT_EQ(SnapToGrid(7, 0), 7);
    const QSize band(700, 20);
    const struct
    {
        QRect dragged;
        QRect kept;
    } cases[] = {
        {QRect(10, 2, 100, 16), QRect(10, 2, 100, 16)},   // inside stays
        {QRect(650, 0, 100, 16), QRect(600, 0, 100, 16)}, // past the right edge
        {QRect(-30, -9, 100, 16), QRect(0, 0, 100, 16)},  // above and left
        {QRect(10, 300, 100, 16), QRect(10, 4, 100, 16)}, // into the next band
        {QRect(0, 0, 900, 40), QRect(0, 0, 700, 20)},     // larger than the band
    };
    // Each case is clamped into the 700 by 20 band. 650 + 100 passes 700, so x becomes 600. y 300
    // with height 16 becomes 20 - 16 = 4. A rect larger than the band is cut to 700 by 20 at the
    // origin.
    for (const auto& c : cases)
        EXPECT_EQ(KeepInBand(c.dragged, band), c.kept) << c.dragged.x() << "," << c.dragged.y();
}

TEST(ReportDesign, EveryEditIsOneStepBackAndForth)
{
    ReportDesign design;
    const ReportTemplate start = SmallList();
    // Reset loads the template without an undo step, so the design starts unmodified.
    design.Reset(start);
    ASSERT_FALSE(design.IsModified());
    const int detail = SlotOf(design, BandKind::Detail);
    const int title = SlotOf(design, BandKind::Title);

    // Holds the template after each step, starting with the one Reset gave. The loops at the end
    // walk it backwards with undo and forwards with redo.
    QList<ReportTemplate> states{design.Template()};
    const ElementRef city = design.AddElement(detail, MakeElement(ElementKind::Field, QStringLiteral("City"), QRect(205, 3, 97, 14)));
    // AddElement snaps every edge to the grid of 4: x 205 goes to 204, y 3 to 4, width 97 to 96
    // and height 14 to 16.
    EXPECT_EQ(design.Element(city).rect, QRect(204, 4, 96, 16)); // on the grid
    states << design.Template();
    design.MoveElements({city}, QPoint(4, 0));
    states << design.Template();
    design.ResizeElements({city}, QSize(0, -4));
    states << design.Template();
    ReportElement bold = design.Element(city);
    bold.font.bold = true;
    bold.align = TextAlign::Right;
    bold.mask = QStringLiteral("#,##0.00");
    design.ChangeElement(city, bold);
    states << design.Template();
    // One lambda applied to two elements makes a single step. ElementRef{detail, 0} is the Name
    // field from SmallList.
    design.ChangeElements({city, ElementRef{detail, 0}}, [](ReportElement& element) { element.frame = FrameAll; });
    EXPECT_EQ(design.Element(ElementRef{detail, 0}).frame, FrameAll);
    states << design.Template();
    // The copies of both fields are pasted into the title band as one step.
    design.PasteElements(title, design.CopyElements({city, ElementRef{detail, 0}}));
    states << design.Template();
    // Both refs are removed in one step, even though they are listed out of index order.
    design.RemoveElements({ElementRef{detail, 0}, city});
    states << design.Template();
    design.SetBandHeight(title, 60);
    states << design.Template();

    // An edit that changes nothing is no step.
    design.MoveElements({ElementRef{title, 0}}, QPoint(-1000, 0));
    // The first move takes the title text from x 8 to the left edge at 0 and is a step. This
    // second one finds it there already and adds none, which is why steps is counted only after
    // it.
    design.MoveElements({ElementRef{title, 0}}, QPoint(-1000, 0));
    const int steps = design.UndoStack()->count();
    // Writing back an unchanged element adds no step either.
    design.ChangeElement(ElementRef{title, 0}, design.Element(ElementRef{title, 0}));
    EXPECT_EQ(design.UndoStack()->count(), steps);
    // Only the first of the three calls above changed the template, so this state stands for it.
    states << design.Template();

    ASSERT_TRUE(design.IsModified());
    // Compares before each undo, from the last state down to state 1, so an undo that restores too
    // much or too little fails at the step it belongs to.
    for (int i = int(states.size()) - 1; i > 0; --i) {
        ASSERT_EQ(design.Template(), states.at(i)) << i;
        design.UndoStack()->undo();
    }
    EXPECT_EQ(design.Template(), start);
    // Undone back to the state Reset gave, the design counts as unmodified again.
    EXPECT_FALSE(design.IsModified());
    for (int i = 1; i < states.size(); ++i) {
        design.UndoStack()->redo();
        EXPECT_EQ(design.Template(), states.at(i)) << i;
    }
}

TEST(ReportDesign, BandsAndGroupsChangeAsOneStepEach)
{
    ReportDesign design;
    const ReportTemplate start = SmallList();
    design.Reset(start);
    QList<ReportTemplate> states{design.Template()};
    const int detail = SlotOf(design, BandKind::Detail);

    // Name, stretch and a new page per record.
    design.SetOptions(detail, BandOptions{QStringLiteral(" Regels "), true, true, QStringLiteral("ignored")});
    const ReportBand& band = BandAt(design.Template(), design.Slots().at(detail));
    EXPECT_EQ(band.name, QStringLiteral("Regels"));
    EXPECT_TRUE(band.stretch);
    EXPECT_TRUE(band.newPagePerRecord);
    EXPECT_TRUE(design.Template().groups.first().expression == QStringLiteral("City"));
    states << design.Template();

    // A group band's expression is its group's; an empty one keeps the old.
    const int cityHeader = SlotOf(design, BandKind::GroupHeader);
    // A group header's options show its group's expression.
    EXPECT_EQ(design.Options(cityHeader).expression, QStringLiteral("City"));
    // The expression typed on a group band becomes its group's expression.
    design.SetOptions(cityHeader, BandOptions{QStringLiteral("Kop"), false, true, QStringLiteral("Country")});
    EXPECT_EQ(design.Template().groups.first().expression, QStringLiteral("Country"));
    EXPECT_EQ(design.Options(cityHeader), (BandOptions{QStringLiteral("Kop"), false, true, QStringLiteral("Country")}));
    // A blank expression keeps Country rather than clearing it.
    design.SetOptions(cityHeader, BandOptions{QStringLiteral("Kop"), false, true, QStringLiteral("  ")});
    EXPECT_EQ(design.Template().groups.first().expression, QStringLiteral("Country"));
    states << design.Template();

    // A new group goes inside the others, its header right above the detail band.
    EXPECT_EQ(design.AddGroup(QStringLiteral("  "), 24), -1);
    const int header = design.AddGroup(QStringLiteral("Zip"), 24);
    ASSERT_EQ(design.Template().groups.size(), 2);
    EXPECT_EQ(design.Template().groups.last().expression, QStringLiteral("Zip"));
    // The returned slot is the new group's header, {-1, 1, false}. The slot after it is {0, -1,
    // false}, the detail band, so the new group is the innermost.
    EXPECT_EQ(design.Slots().at(header), (BandSlot{-1, 1, false}));
    EXPECT_EQ(design.Slots().at(header + 1), (BandSlot{0, -1, false})); // the detail band
    states << design.Template();

    // Its header and footer removed, the group goes too.
    design.RemoveBand(header);
    ASSERT_EQ(design.Template().groups.size(), 2);
    states << design.Template();
    // Looks for the footer of group 1, the slot {-1, 1, true}. Once that last band is gone, the
    // group goes with it.
    for (int slot = 0; slot < design.Slots().size(); ++slot) {
        if (design.Slots().at(slot) == BandSlot{-1, 1, true})
            design.RemoveBand(slot);
    }
    EXPECT_EQ(design.Template().groups.size(), 1);
    states << design.Template();

    // Elements taken into another band, moved and kept within it.
    const int title = SlotOf(design, BandKind::Title);
    const int detailNow = SlotOf(design, BandKind::Detail);
    // The title text at (8, 8), moved by (100, 40), lands at (108, 48) in the detail band. The
    // band and the text are both 20 high, so y is clamped to 0. The text is appended after Name as
    // index 1.
    const QList<ElementRef> moved = design.MoveElementsToBand({ElementRef{title, 0}}, detailNow, QPoint(100, 40));
    ASSERT_EQ(moved, (QList<ElementRef>{ElementRef{detailNow, 1}}));
    EXPECT_TRUE(BandAt(design.Template(), design.Slots().at(title)).elements.isEmpty());
    EXPECT_EQ(design.Element(moved.first()).text, QStringLiteral("Klanten"));
    EXPECT_EQ(design.Element(moved.first()).rect, QRect(108, 0, 120, 20)); // the detail band is 20 high
    states << design.Template();

    // The whole run of band and group edits undoes step by step back to SmallList.
    for (int i = int(states.size()) - 1; i > 0; --i) {
        ASSERT_EQ(design.Template(), states.at(i)) << i;
        design.UndoStack()->undo();
    }
    EXPECT_EQ(design.Template(), start);
}

TEST(ReportDesign, ElementsStayInsideTheirBand)
{
    ReportDesign design;
    design.Reset(SmallList());
    const int detail = SlotOf(design, BandKind::Detail);
    const ElementRef name{detail, 0};
    // Dragged below the band and past its right edge: back inside, on the grid.
    design.SetElementRect(name, QRect(650, 90, 200, 16));
    EXPECT_EQ(design.Element(name).rect, QRect(500, 4, 200, 16));
    // Arrow keys at the edge, and Shift making it wider than the band.
    design.MoveElements({name}, QPoint(40, 0));
    EXPECT_EQ(design.Element(name).rect.right(), 699);
    // Widening by 900 caps the width at the band's 700, which puts x back at 0.
    design.ResizeElements({name}, QSize(900, 0));
    EXPECT_EQ(design.Element(name).rect, QRect(0, 4, 700, 16));
    // A band never hides its elements.
    design.SetBandHeight(detail, 5);
    EXPECT_EQ(BandAt(design.Template(), design.Slots().at(detail)).height, 20);
    // Labels: the detail band is one label.
    LabelSheet sheet;
    sheet.rows = 8;
    sheet.columns = 3;
    sheet.labelWidth = 240;
    sheet.labelHeight = 130;
    // With a label sheet set, the detail band takes the label's width of 240 instead of the 700
    // between the margins.
    design.SetLabelSheet(sheet);
    EXPECT_EQ(design.BandSize(detail).width(), 240);
}

TEST(ReportDesign, PastedElementsKeepTheirLookButNotATakenNameOrPlace)
{
    ReportTemplate report = SmallList();
    report.bands[0].elements[0].name = QStringLiteral("LOGO");
    report.bands[0].elements[0].font.pointSize = 14;
    ReportDesign design;
    design.Reset(report);
    const int detail = SlotOf(design, BandKind::Detail);
    // A round trip through the clipboard text must give back an element equal to the original.
    const QList<ReportElement> copied = ElementsFromClipboard(ElementsToClipboard(design.CopyElements({ElementRef{detail, 0}})));
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first(), design.Element(ElementRef{detail, 0}));
    // Pasted into the same band, the copy loses the name LOGO, which is taken there. It keeps its
    // 14 points and lands at (4, 4) rather than on the original at (0, 0).
    const QList<ElementRef> pasted = design.PasteElements(detail, copied);
    ASSERT_EQ(pasted.size(), 1);
    const ReportElement& copy = design.Element(pasted.first());
    EXPECT_TRUE(copy.name.isEmpty());
    EXPECT_EQ(copy.font.pointSize, 14);
    EXPECT_EQ(copy.rect.topLeft(), QPoint(4, 4));
    // Reset made no step, so the paste is the only one.
    EXPECT_EQ(design.UndoStack()->count(), 1);
    // Text that is not clipboard XML gives an empty list.
    EXPECT_TRUE(ElementsFromClipboard("<niet xml").isEmpty());
}

TEST(ReportDesign, AFullBandKindIsNotAddedTwice)
{
    ReportDesign design;
    design.Reset(SmallList());
    // AddBand refuses a second title and also refuses a group header, returning -1 for both.
    EXPECT_EQ(design.AddBand(BandKind::Title, 30), -1);
    EXPECT_EQ(design.AddBand(BandKind::GroupHeader, 30), -1);
    const int footer = design.AddBand(BandKind::PageFooter, 30);
    ASSERT_EQ(footer, SlotOf(design, BandKind::PageFooter));
    // The slots are then title 0, group header 1, detail 2, group footer 3, page footer 4 and
    // summary 5.
    EXPECT_EQ(footer, 4); // before the summary
    design.RemoveBand(footer);
    // Removing the added band gives a template equal to SmallList again.
    EXPECT_EQ(design.Template(), SmallList());
}

namespace {

// Points the program folder at a temporary folder that has reports and labels subfolders. The
// labels index holds one record, for Etiket with 8 rows and 3 columns. TearDown clears the program
// folder so that other tests do not write here.
class DesignStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(home.path());
        QDir().mkpath(home.file(QStringLiteral("reports")));
        QDir().mkpath(home.file(QStringLiteral("labels")));
        // Index lines are stored through ShiftText, and Records undoes it, so the tests compare
        // plain records.
        ASSERT_TRUE(SaveTextLines(home.file(QStringLiteral("labels/labels.dat")),
                                  {ShiftText(QStringLiteral("Etiket||1||8|3|"))}));
    }
    void TearDown() override { SetProgramFolder(QString()); }

    // Reads an index file and unshifts each line, giving records such as Etiket||1||8|3| in file
    // order.
    QStringList Records(const QString& file)
    {
        QStringList records;
        for (const QString& line : LoadTextLines(home.file(file)))
            records << UnshiftText(line);
        return records;
    }

    TestFolder home;
};

} // namespace

TEST_F(DesignStoreTest, ASavedTemplateOpensWhole)
{
    const ReportTemplate list = SmallList();
    QString error;
    // Kind 1 saves under reports. The record has list number 1 and empty rows and columns fields.
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Klanten per stad"), 1}, list, &error)) << error.toStdString();
    EXPECT_EQ(Records(QStringLiteral("reports/reports.dat")), QStringList{QStringLiteral("Klanten per stad||1||||")});
    // Names are matched whatever their case, and the loaded target keeps the spelling it was saved
    // with.
    const DesignLoad load = LoadDesignedTemplate(1, QStringLiteral("klanten PER stad"));
    ASSERT_TRUE(load.ok) << load.error.toStdString();
    EXPECT_EQ(load.report, list);
    EXPECT_EQ(load.target.name, QStringLiteral("Klanten per stad"));
    EXPECT_EQ(load.target.listNumber, 1);

    // A label keeps the rows and columns of its record when saved again.
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{2, QStringLiteral("Etiket"), 16, 4, 2}, list, &error));
    const DesignLoad label = LoadDesignedTemplate(2, QStringLiteral("Etiket"));
    ASSERT_TRUE(label.ok);
    EXPECT_EQ(label.target.listNumber, 16);
    EXPECT_EQ(label.target.labelRows, 8);
    EXPECT_EQ(label.target.labelColumns, 3);
    // A new label name is written with the target's own 4 and 2, after the existing record.
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{2, QStringLiteral("Nieuw"), 1, 4, 2}, list, &error));
    EXPECT_EQ(Records(QStringLiteral("labels/labels.dat")),
              (QStringList{QStringLiteral("Etiket||16||8|3|"), QStringLiteral("Nieuw||1||4|2|")}));

    // A band kind that the reader does not know makes the load fail, and the error names the file.
    home.write(QStringLiteral("reports/Kapot.rep"), "<quillon-report version=\"1\"><band kind=\"nergens\"/></quillon-report>");
    const DesignLoad broken = LoadDesignedTemplate(1, QStringLiteral("Kapot"));
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.error.contains(QStringLiteral("Kapot.rep"))) << broken.error.toStdString();
}

TEST_F(DesignStoreTest, AFailedSaveLeavesTheOldTemplateWhole)
{
    QString error;
    const ReportTemplate first = SmallList();
    ASSERT_TRUE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Lijst"), 1}, first, &error));
    const QByteArray saved = home.read(QStringLiteral("reports/Lijst.rep"));
    ReportTemplate second = first;
    second.bands[0].elements.clear();

    // The index cannot be written: the template file stays as it was, a new one is not left.
    const QString index = home.file(QStringLiteral("reports/reports.dat"));
    ASSERT_TRUE(QFile::remove(index));
    ASSERT_TRUE(QDir().mkpath(index));
    // The failed save leaves Lijst.rep byte for byte as it was.
    EXPECT_FALSE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Lijst"), 1}, second, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(home.read(QStringLiteral("reports/Lijst.rep")), saved);
    // A save under a new name fails the same way and leaves no Ander.rep behind.
    EXPECT_FALSE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Ander"), 1}, second, &error));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("reports/Ander.rep"))));
    ASSERT_TRUE(QDir(index).removeRecursively());

    // The template file cannot be written: the index is not touched.
    ASSERT_TRUE(SaveTextLines(index, {ShiftText(QStringLiteral("Lijst||1||||"))}));
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("reports/Map.rep"))));
    EXPECT_FALSE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("Map"), 1}, second, &error));
    EXPECT_EQ(Records(QStringLiteral("reports/reports.dat")), QStringList{QStringLiteral("Lijst||1||||")});
}

TEST_F(DesignStoreTest, NamesStayInTheirFolder)
{
    // The index already lists Klanten\Januari. That is why this name is accepted below, while
    // map\lijst, with the same separator, is refused.
    ASSERT_TRUE(SaveTextLines(home.file(QStringLiteral("reports/reports.dat")),
                              {ShiftText(QStringLiteral("Klanten\\Januari||1||||"))}));
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Adressen per stad", true}, {"Klanten\\Januari", true}, {"  ", false}, {"..", false},
        {"../buiten", false},        {"/etc/passwd", false},     {"map/lijst", false}, {"map\\lijst", false},
        {"a|b", false},              {"C:lijst", false},         {"regel\nbreuk", false}, {"tab\tnaam", false},
    };
    // An empty problem text means the name is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(TemplateNameProblem(1, QString::fromUtf8(c.name)).isEmpty(), c.accepted) << c.name;
    // TemplateExists finds the indexed name whatever its case.
    EXPECT_TRUE(TemplateExists(1, QStringLiteral("klanten\\januari")));
    EXPECT_FALSE(TemplateExists(1, QStringLiteral("Februari")));
    QString error;
    // A name that climbs out of the folder is refused at save time as well, and no file appears
    // beside the folder.
    EXPECT_FALSE(SaveDesignedTemplate(DesignTarget{1, QStringLiteral("../buiten"), 1}, SmallList(), &error));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("buiten.rep"))));
}

TEST(DesignFields, TheMenusOfEachListNumber)
{
    // P_ID has no caption and appears in no menu. P_IMAGEFULL also has none, yet it shows under
    // its column name. Field kinds print as numbers: 1 for ComName, 3 for Notes and 4 for the
    // image.
    const QList<DesignColumn> columns{{QStringLiteral("P_ID"), {}, ftInteger},
                                      {QStringLiteral("ComName"), QStringLiteral("Naam"), ftText},
                                      {QStringLiteral("Notes"), QStringLiteral("Notities"), ftMemo},
                                      {QStringLiteral("P_NAME"), QStringLiteral("Product"), ftText},
                                      {QStringLiteral("P_IMAGEFULL"), {}, ftGraphic}};
    // Flattens the groups into "caption: caption=text/kind, ..." joined by " | ", so one string
    // compares a whole menu.
    const auto outline = [&](int listNumber) {
        QStringList lines;
        for (const DesignFieldGroup& group : DataFieldGroups(listNumber, columns, 3)) {
            QStringList fields;
            for (const DesignField& field : group.fields)
                fields << field.caption + QLatin1Char('=') + field.text + QLatin1Char('/') + QString::number(int(field.kind));
            lines << group.caption + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
        }
        return lines.join(QStringLiteral(" | "));
    };
    const QString contacts = QStringLiteral("Naam=ComName/1, Notities=Notes/3");
    const QString products = QStringLiteral("Product=P_NAME/1, P_IMAGEFULL=P_IMAGEFULL/4");
    const struct
    {
        int listNumber;
        QString menus;
    } cases[] = {
        {1, QStringLiteral("Contacten: ") + contacts + QStringLiteral(", ") + products},
        {6, QStringLiteral("Contacten: ") + contacts + QStringLiteral(" | Producten: ") + products},
        {16, QStringLiteral("Contacten: ") + contacts + QStringLiteral(" | Producten: ") + products},
        {69, QStringLiteral("Producten: ") + contacts + QStringLiteral(", ") + products},
        {7, QStringLiteral("Contacten: ") + contacts + QStringLiteral(" | Facturen: ") + products},
        {85, QStringLiteral("Contacten: ") + contacts + QStringLiteral(" | Facturen: ") + products},
        {102, QStringLiteral("Contacten: ") + contacts + QStringLiteral(" | Facturen: ") + products},
        {100, QStringLiteral("Kalender: ") + contacts + QStringLiteral(", ") + products},
        {9, QStringLiteral("?: ") + contacts + QStringLiteral(", ") + products},
        {55, QString()},
    };
    // Lists 6, 16, 7, 85 and 102 split the P_ columns into a second group, named Producten or
    // Facturen. Lists 1, 69, 100 and 9 keep all fields in one group under their own caption, 9
    // under "?". List 55 gets no menu.
    for (const auto& c : cases)
        EXPECT_EQ(outline(c.listNumber), c.menus) << c.listNumber;

    // The profile group stands apart from the list number, with 17 fields named
    // Profielen.<column>.
    const DesignFieldGroup profile = ProfileFieldGroup();
    EXPECT_EQ(profile.caption, QStringLiteral("Gebruikersprofiel"));
    ASSERT_EQ(profile.fields.size(), 17);
    EXPECT_EQ(profile.fields.at(0).text, QStringLiteral("Profielen.Name"));
    EXPECT_EQ(profile.fields.at(1).text, QStringLiteral("Profielen.company"));
    EXPECT_EQ(profile.fields.at(16).caption, QStringLiteral("Land"));
    EXPECT_EQ(profile.fields.at(16).text, QStringLiteral("Profielen.Country"));
}

TEST(DesignFields, FieldsTheAdministrationLacksAreLeftOut)
{
    ReportTemplate report = SmallList();
    report.bands[0].elements.append(MakeElement(ElementKind::Field, QStringLiteral("Weg"), QRect(0, 0, 10, 10)));
    report.bands[0].elements.append(MakeElement(ElementKind::Field, QStringLiteral("Profielen.company"), QRect(0, 0, 10, 10)));
    report.bands[0].elements.append(MakeElement(ElementKind::Field, QStringLiteral("Profielen.Weg"), QRect(0, 0, 10, 10)));
    report.bands[0].elements.append(MakeElement(ElementKind::Expression, QStringLiteral("Weg + 1"), QRect(0, 0, 10, 10)));
    report.groups[0].header->elements.append(MakeElement(ElementKind::Field, QStringLiteral("weg2"), QRect(0, 0, 10, 10)));
    // The removed fields are Weg, Profielen.Weg and weg2 in the group header. Name matches the
    // column name despite its case, the known profile field stays, and the expression is kept, so
    // the count is 3.
    EXPECT_EQ(RemoveUnknownFields(&report, {{QStringLiteral("name"), {}, ftText}}), 3);
    QStringList left;
    for (const ReportElement& element : report.bands[0].elements)
        left << element.text;
    EXPECT_EQ(left, (QStringList{QStringLiteral("Name"), QStringLiteral("Profielen.company"), QStringLiteral("Weg + 1")}));
    EXPECT_TRUE(report.groups[0].header->elements.isEmpty());
}

TEST(ReportWizard, ListColumnsNarrowUntilTheyFit)
{
    const auto widths = [](QList<int> characters, int size, int band) {
        QList<WizardField> fields;
        for (int c : characters)
            fields.append(WizardField{QStringLiteral("f"), {}, c});
        return ListColumnWidths(fields, size, band);
    };
    // A width is characters times size plus 5: 10 × 10 + 5 = 105 and 20 × 10 + 5 = 205, 310 in
    // all, within 700.
    EXPECT_EQ(widths({10, 20}, 10, 700), (QList<int>{105, 205}));   // they fit
    // Two columns of 405 make 810. Narrowed in turn, they end at 328 and 364, 692 in all.
    EXPECT_EQ(widths({40, 40}, 10, 700), (QList<int>{328, 364}));   // in turn, until they fit
    // The one-character column is already at 15, the least allowed, so only the 605 one is
    // narrowed, to 260.
    EXPECT_EQ(widths({1, 60}, 10, 300), (QList<int>{15, 260}));     // the narrow one stays
    // Sixty columns cannot fit 700 even at the floor, yet none drops below 10 + 5 = 15.
    const QList<int> many = widths(QList<int>(60, 20), 10, 700);    // never below s + 5
    EXPECT_EQ(*std::min_element(many.begin(), many.end()), 15);
    EXPECT_EQ(*std::max_element(many.begin(), many.end()), 15);
}

TEST(ReportWizard, TheLayoutsItGenerates)
{
    WizardOptions options;
    options.fields = {WizardField{QStringLiteral("ComName"), QStringLiteral("Naam"), 20},
                      WizardField{QStringLiteral("Place"), QString(), 10}};
    options.title = true;
    options.titleText = QStringLiteral("Klanten");
    options.pageFooter = options.summary = true;
    options.horizontalLines = options.verticalLines = options.box = true;
    const ReportTemplate list = GenerateReport(options);
    QStringList names;
    for (const ReportBand& band : list.bands)
        names << band.name + QLatin1Char('=') + QString::number(band.height);
    // A title makes the header a column header; (10 + 7) x 1.1 rounds to 19.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Titleband=50"), QStringLiteral("Columnheader=54"), QStringLiteral("Detailband=19"),
                                  QStringLiteral("Pagefooter=50"), QStringLiteral("Summary=50")}));
    const ReportBand* detail = list.band(BandKind::Detail);
    // Columns are 10 units per character: 200 for 20 and 100 for 10. The first starts at x 3, and
    // the second starts 5 after the first ends at 203.
    EXPECT_EQ(detail->elements.at(0).rect, QRect(3, 1, 200, 17));
    EXPECT_EQ(detail->elements.at(1).rect, QRect(208, 1, 100, 17));
    const ReportBand* header = list.band(BandKind::ColumnHeader);
    EXPECT_EQ(header->elements.at(0).text, QStringLiteral("Naam"));
    // Place has no caption, so its heading is the column name.
    EXPECT_EQ(header->elements.at(1).text, QStringLiteral("Place"));
    EXPECT_EQ(header->elements.at(1).rect.left(), 208);
    EXPECT_TRUE(header->elements.at(0).font.bold);
    // In the generated report the headings are bold and the title text is 18 points.
    EXPECT_EQ(list.band(BandKind::Title)->elements.first().font.pointSize, 18);
    // Lines: one under the detail, one between the columns, the two outer edges.
    EXPECT_EQ(std::count_if(detail->elements.cbegin(), detail->elements.cend(),
                            [](const ReportElement& e) { return e.kind == ElementKind::Line; }), 4);

    options.style = WizardStyle::Form;
    options.horizontalLines = options.verticalLines = options.box = false;
    const ReportTemplate form = GenerateReport(options);
    const ReportBand* page = form.band(BandKind::Detail);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->newPagePerRecord);
    // The form puts each record on a page of its own, and the test expects a band height of 3 * 17
    // * 2 = 102 for two fields.
    EXPECT_EQ(page->height, 3 * 17 * 2);
    EXPECT_EQ(page->elements.at(0).rect.topLeft(), QPoint(17, 17));
    // Elements 0 and 2 start their rows at x 17, 34 apart. Elements 1 and 3 share a left edge past
    // 34.
    EXPECT_EQ(page->elements.at(2).rect.topLeft(), QPoint(17, 51));
    EXPECT_EQ(page->elements.at(1).rect.top(), 17);
    EXPECT_EQ(page->elements.at(1).rect.left(), page->elements.at(3).rect.left());
    EXPECT_GT(page->elements.at(1).rect.left(), 34);
    options.style = WizardStyle::Columns;
    // The columns style does not force a new page per record.
    EXPECT_FALSE(GenerateReport(options).band(BandKind::Detail)->newPagePerRecord);

    options.style = WizardStyle::Labels;
    // Labels default to 8 rows by 3 columns, with a single detail band as tall as one label.
    const ReportTemplate labels = GenerateReport(options);
    EXPECT_EQ(labels.labels.rows, 8);
    EXPECT_EQ(labels.labels.columns, 3);
    EXPECT_EQ(labels.band(BandKind::Detail)->height, labels.labels.labelHeight);
    EXPECT_EQ(labels.bands.size(), 1);
}
