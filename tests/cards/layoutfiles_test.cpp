/*
 * Checks how card controls are named and filtered, how layout template lines are parsed, written
 * and built into controls, how the binary screen file is encoded, decoded and repaired, and how a
 * card is fitted to its area. Template lines and screen files are tested both ways: controls
 * become lines or records, are read back and are compared field by field. The helpers build
 * bitmaps in memory, one control of every kind with non-default properties, and screen records by
 * hand, so the decoder can be fed damaged or unknown data. The ScreenBuild fixture creates
 * administrations under a home folder and pins the interface language to index 1 around each test.
 */
#include "cards/cardcontrol.h"
#include "cards/cardfit.h"
#include "cards/layouttemplate.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "foundation/files.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include "common/testfolder.h"
#include "data/newadmin_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

namespace {

QString Resource(const QString& path)
{
    // Joins the source directory fixed at build time with the resources folder, so the shipped
    // templates are read from the source tree.
    return QStringLiteral(QUILLON_SOURCE_DIR "/resources/") + path;
}

// Encodes a solid image as BMP bytes in memory; the tests write these bytes as picture files or
// compare them with what a control holds.
QByteArray Bitmap(int width, int height, QRgb fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

LayoutLine Line(const QString& text)
{
    LayoutLine line;
    // A parse failure is recorded with EXPECT rather than ASSERT, so the test goes on with
    // whatever the parser left in the line.
    EXPECT_TRUE(ParseLayoutLine(text, &line)) << text.toStdString();
    return line;
}

FieldDefinition Column(const QString& name, int size = 20, int kind = 2)
{
    // A column definition carrying only the name, size and kind that the layout build reads.
    FieldDefinition column;
    column.name = name;
    column.size = size;
    column.kind = kind;
    return column;
}

const CardControl* Named(const QList<CardControl>& controls, const QString& name)
{
    // Returns a pointer into the list, which stays valid only while that list is neither changed
    // nor destroyed; it is null when no name matches exactly.
    for (const CardControl& control : controls)
        if (control.name == name)
            return &control;
    return nullptr;
}

const CardControl* OfField(const QList<CardControl>& controls, const QString& field)
{
    // Searches the same way by bound field, and the first match wins.
    for (const CardControl& control : controls)
        if (control.field == field)
            return &control;
    return nullptr;
}

// One control of every class, each property away from its default.
QList<CardControl> EveryKind()
{
    // Each index holds one kind, and the index i also drives every property below, so a record
    // read back into the wrong control shows at once.
    const QList<int> kinds{1, 1001, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 1013, 14, 20, 101, 112, 123, 500};
    QList<CardControl> controls;
    int tab = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        CardControl c;
        c.kind = kinds.at(i);
        c.className = ClassForKind(c.kind);
        c.name = ControlBaseName(c.className) + QString::number(i);
        // Each control gets its own position and size.
        c.bounds = QRect(10 + i, 20 + i, 100 + i, 21 + i);
        // Only focusable classes get a tab stop, numbered in list order, so for these controls
        // list order and tab order agree.
        c.tabOrder = IsFocusableClass(c.className) ? tab++ : -1;
        c.stackOrder = i;
        c.fontName = QStringLiteral("Arial");
        // The patterns use i modulo 2, 3, 4 and 5, so across the twenty controls each flag and
        // value turns up both set and clear.
        c.fontSize = 9 + i % 3;
        c.fontBold = i % 2;
        c.fontItalic = i % 3 == 0;
        c.fontUnderline = i % 5 == 0;
        c.fontColor = QColor(10, 20, i);
        c.color = i % 2 ? QColor(200, 210, 220) : QColor();
        // The caption carries a non-ASCII letter, a bar and a line break, characters that lines
        // and records have to carry through unchanged.
        c.caption = QStringLiteral("Caption é | %1\nline").arg(i);
        c.hint = i % 2 ? QStringLiteral("hint") : QString();
        // Only bound kinds get a field, so later tests see both bound and unbound controls.
        c.field = IsBoundKind(c.kind) ? QStringLiteral("Field%1").arg(i) : QString();
        // Only the combobox class gets list items, including a non-ASCII entry and an empty one.
        c.listItems = c.className == u"TDBComboBoxQx" ? QStringList{QStringLiteral("één"), QString(), QStringLiteral("b")}
                                                      : QStringList{};
        // Only the picture kind gets picture bytes, and only the bevel gets a bevel style and
        // shape.
        c.picture = c.kind == kKindPicture ? Bitmap(3, 2, qRgb(1, 2, 3)) : QByteArray();
        c.stretch = i % 2;
        c.center = i % 3 == 1;
        c.bevelStyle = c.kind == kKindBevel ? kBevelRaised : 0;
        c.bevelShape = c.kind == kKindBevel ? 3 : 0;
        c.border = i % 2 == 0;
        c.caseMode = i % 4;
        controls.append(c);
    }
    return controls;
}

// A record of the screen file format, built by hand: properties as (name, tag, value bytes).
QByteArray Record(const QList<std::tuple<QByteArray, char, QByteArray>>& properties)
{
    // Each property is a one-byte name length, the name, a one-byte type tag and the value bytes
    // exactly as given. Nothing is checked, so callers can build malformed values on purpose.
    QByteArray payload;
    for (const auto& [name, tag, value] : properties) {
        payload.append(char(name.size()));
        payload.append(name);
        payload.append(tag);
        payload.append(value);
    }
    // The six-byte header is the payload length as a big-endian 32-bit number, followed by
    // qChecksum of the payload as a big-endian 16-bit number.
    char header[6];
    qToBigEndian(quint32(payload.size()), header);
    qToBigEndian(qChecksum(payload), header + 4);
    return QByteArray(header, 6) + payload;
}

QByteArray Int(int value)
{
    char bytes[4];
    // Writes four big-endian bytes; negative values pass through quint32, so -50 and -1 keep their
    // two's-complement bit pattern.
    qToBigEndian(quint32(value), bytes);
    return QByteArray(bytes, 4);
}

QByteArray Text(const QByteArray& text)
{
    // A string value: its byte length as an Int, then the bytes themselves.
    return Int(int(text.size())) + text;
}

} // namespace

TEST(CardControl, ClassForKindFollowsTheTable)
{
    // Kind 0 has no class. Kinds 1001 and 1013 share the classes of 1 and 13, 12 shares 11, and 14
    // shares 13. Kinds 20 and 29 give the edit, 101 and 199 the edit with button, and 200 and 1000
    // the button. Kinds without an entry of their own, such as 5, 16, 80 and 2000, fall back to
    // the edit class.
    const QList<std::pair<int, const char*>> cases{
        {0, ""}, {1, "TDBMemo"}, {1001, "TDBMemo"}, {2, "TBlDBEdit"}, {3, "TDBText"}, {4, "TDBCheckBox"},
        {6, "TDBImage"}, {7, "TLabel"}, {8, "TImage"}, {9, "TBevelClick"}, {10, "TDBStringImage"},
        {11, "TDBDateTimePicker"}, {12, "TDBDateTimePicker"}, {13, "TDBComboBoxQx"}, {1013, "TDBComboBoxQx"},
        {14, "TDBComboBoxQx"}, {20, "TBlDBEdit"}, {29, "TBlDBEdit"}, {101, "TDBEditWBtn"}, {199, "TDBEditWBtn"},
        {80, "TBlDBEdit"}, {200, "TSpeedButton"}, {1000, "TSpeedButton"}, {5, "TBlDBEdit"}, {16, "TBlDBEdit"},
        {2000, "TBlDBEdit"}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(ClassForKind(kind), QString::fromLatin1(name)) << kind;
}

TEST(CardControl, ScreenFileExtensionByModule)
{
    // Modules 0, 1 and 2 use .cmp, modules 6 and 8 use .cma, and any other module, -1 included,
    // gets an empty extension.
    const QList<std::pair<int, const char*>> cases{{0, ".cmp"}, {1, ".cmp"}, {2, ".cmp"}, {3, ""}, {5, ""},
                                                   {6, ".cma"}, {7, ""}, {8, ".cma"}, {-1, ""}};
    for (const auto& [module, extension] : cases)
        EXPECT_EQ(ScreenFileExtension(module), QString::fromLatin1(extension)) << module;
}

TEST(CardControl, FirstFreeNames)
{
    // A free base name is returned as is. Names are compared without case, so label takes Label
    // and the result is Label1; with Label, LABEL1 and Label3 taken, the lowest free number, 2, is
    // used.
    EXPECT_EQ(FirstFreeName(QStringLiteral("Label"), {}), QStringLiteral("Label"));
    EXPECT_EQ(FirstFreeName(QStringLiteral("Label"), {QStringLiteral("label")}), QStringLiteral("Label1"));
    EXPECT_EQ(FirstFreeName(QStringLiteral("Label"), {QStringLiteral("Label"), QStringLiteral("LABEL1"),
                                                      QStringLiteral("Label3")}),
              QStringLiteral("Label2"));
    // The class name loses its leading T, which is where base names such as BlDBEdit, Label and
    // Image elsewhere in these tests come from.
    EXPECT_EQ(ControlBaseName(QStringLiteral("TDBEditWBtn")), QStringLiteral("DBEditWBtn"));
}

TEST(CardControl, NamesThatAreNoIdentifierOrTakenTwiceGetAFreshOne)
{
    const QList<std::pair<const char*, const char*>> given{
        {"TLabel", "Label1"},          // kept
        {"TLabel", "../../evil"},      // no identifier: it would name a picture file
        {"TLabel", "label1"},          // taken (case ignored)
        {"TImage", "9lives"},
        {"TImage", ""},
        {"TBlDBEdit", "Name_2"},
        {"TLabel", "Label"}};          // kept: claimed before any fresh name is handed out
    QList<CardControl> controls;
    for (const auto& [className, name] : given) {
        CardControl c;
        c.className = QString::fromLatin1(className);
        c.name = QString::fromUtf8(name);
        controls.append(c);
    }
    // Every valid, unclaimed name is claimed first, so Label1, Name_2 and the last Label are kept.
    // Fresh names are then handed out in list order from each class's base name: ../../evil and
    // the duplicate label1 find Label and Label1 taken and get Label2 and Label3, while 9lives and
    // the empty name get Image and Image1.
    AssignControlNames(&controls);
    QStringList names;
    for (const CardControl& c : controls)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList{"Label1", "Label2", "Label3", "Image", "Image1", "Name_2", "Label"}));
}

TEST(CardControl, ControlsOfAMissingColumnAreLeftOutAndToldOnce)
{
    QList<CardControl> controls = EveryKind();
    controls[4].field = QStringLiteral("GONE");    // kind 4
    controls[5].field = QStringLiteral("gone");    // kind 6: the same column
    controls[9].field = QStringLiteral("Other");   // kind 10
    // The column list is built upper-cased from a fresh, unchanged set of controls, so it lacks
    // GONE and Other but holds every other bound field.
    QStringList columns;
    for (const CardControl& c : EveryKind())
        if (!c.field.isEmpty())
            columns.append(c.field.toUpper());
    // GONE and gone count as one missing column, reported once with the first control's spelling,
    // and all three controls are removed. Fields such as Field2 still match their upper-cased
    // columns, so the matching ignores case.
    const QStringList missing = LeaveOutMissingColumns(&controls, columns);
    EXPECT_EQ(missing, (QStringList{"GONE", "Other"}));
    EXPECT_EQ(controls.size(), EveryKind().size() - 3);
    for (const CardControl& c : controls)
        EXPECT_TRUE(c.field.isEmpty() || columns.contains(c.field.toUpper())) << c.name.toStdString();
}

TEST(LayoutLine, DefaultsAndClamping)
{
    struct Case
    {
        const char* text;
        int left, top, width, height, size;
    };
    // A full line reads text, kind, left, top, width, height, font and size. When a number is
    // missing or is not a number, left and top become 0, width 100, height 20 and size 0; a
    // negative value becomes 0 instead. Extents are clamped to 10000 and the font size to 96, and
    // spaces around each field are trimmed, the text included.
    const QList<Case> cases{
        {"Name|2|16|12|200|21|Arial|9||", 16, 12, 200, 21, 9},
        {"Name|2|", 0, 0, 100, 20, 0},                                   // short line
        {"Name|2|x|y|w|h|Arial|big||", 0, 0, 100, 20, 0},                // no numbers
        {"Name|2|-5|-7|-1|-3|Arial|-4||", 0, 0, 0, 0, 0},                // negative: defaults
        {"Name|2|99999999|88888|77777|12345678901|Arial|5000||", 10000, 10000, 10000, 10000, 96},
        {"Name|2|0|0|0|0|||", 0, 0, 0, 0, 0},                            // 0: the control's default size
        {" Name |2 | 3 | 4 | 5 | 6 | Arial | 7 ||", 3, 4, 5, 6, 7}};
    for (const Case& c : cases) {
        const LayoutLine line = Line(QString::fromLatin1(c.text));
        EXPECT_EQ(line.text, QStringLiteral("Name")) << c.text;
        EXPECT_EQ(line.kind, 2) << c.text;
        EXPECT_EQ(line.left, c.left) << c.text;
        EXPECT_EQ(line.top, c.top) << c.text;
        EXPECT_EQ(line.width, c.width) << c.text;
        EXPECT_EQ(line.height, c.height) << c.text;
        EXPECT_EQ(line.sizeOrStyle, c.size) << c.text;
    }
}

TEST(LayoutLine, KindZeroOrNoNumberIsSkipped)
{
    LayoutLine line;
    // A line is refused when its kind is not a whole positive number: an empty or blank line, no
    // kind field, an empty kind, 0, -7, abc and 2x.
    for (const char* text : {"", "   ", "Name|0|1|2|3|4||||", "Name|abc|1|2|3|4||||", "Name||1|2|", "Name",
                             "Name|2x|1|2|", "Name|-7|1|2|"})
        EXPECT_FALSE(ParseLayoutLine(QString::fromLatin1(text), &line)) << text;
}

TEST(LayoutLine, BevelStyleAndShapeDefaultToALoweredPanel)
{
    // For a bevel line the size column holds the style and the next column the shape. Empty fields
    // give a lowered panel, a style of 1 reads as raised with shape 4 kept, and out-of-range
    // values such as 7 and -2 fall back to the lowered panel.
    const LayoutLine empty = Line(QStringLiteral("|9|8|44|308|222||||"));
    EXPECT_EQ(empty.sizeOrStyle, kBevelLowered);
    EXPECT_EQ(empty.shape, kBevelPanel);
    const LayoutLine set = Line(QStringLiteral("|9|8|44|308|222||1|4|"));
    EXPECT_EQ(set.sizeOrStyle, kBevelRaised);
    EXPECT_EQ(set.shape, 4);
    const LayoutLine wrong = Line(QStringLiteral("|9|8|44|308|222||7|-2|"));
    EXPECT_EQ(wrong.sizeOrStyle, kBevelLowered);
    EXPECT_EQ(wrong.shape, kBevelPanel);
}

TEST(LayoutLine, CaptionsKeepBarsLineBreaksAndBackslashes)
{
    for (const QString& caption : {QStringLiteral("Tel. | Fax"), QStringLiteral("two\nlines\r\nthree"),
                                   QStringLiteral("C:\\new\\v|"), QStringLiteral("\\"), QStringLiteral("Privé")}) {
        for (int kind : {7, 500}) {
            LayoutLine line;
            line.kind = kind;
            line.text = caption;
            line.fontOrPicture = QStringLiteral("Arial");
            line.sizeOrStyle = 9;
            // LayoutLineText has to escape these characters so that the line keeps its nine
            // separators and holds no line break, and parsing it has to give back an equal line,
            // for a label and a button alike.
            const QString text = LayoutLineText(line);
            EXPECT_EQ(SeparatorCount(text), 9) << text.toStdString();
            EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r'));
            EXPECT_EQ(Line(text), line) << text.toStdString();
        }
    }
    // An older caption's lone backslash is its own character.
    EXPECT_EQ(Line(QStringLiteral("C:\\temp\\x|7|0|0|10|10||||")).text, QStringLiteral("C:\\temp\\x"));
}

TEST(LayoutBuild, EditsWithoutAWidthTakeOneFromTheColumnSize)
{
    LayoutBuildContext context;
    // A width of 0 is derived from the column size at 7 pixels per character: 40 gives 280, 50
    // would give 350 and is capped at 300, and 2 would give 14 and is raised to 30. A size of 0
    // falls back to the default edit width, and the kind 101 edit takes its class default whatever
    // the size.
    context.columns = {Column(QStringLiteral("Forty"), 40), Column(QStringLiteral("Fifty"), 50),
                       Column(QStringLiteral("Two"), 2), Column(QStringLiteral("NoSize"), 0),
                       Column(QStringLiteral("Phone"), 40, 101)};
    context.panelWidth = 420;
    const QList<CardControl> built = ControlsFromLayout(
        {Line(QStringLiteral("Forty|2|0|0|0|21|||")), Line(QStringLiteral("Fifty|2|0|30|0|21|||")),
         Line(QStringLiteral("Two|20|0|60|0|0|||")), Line(QStringLiteral("NoSize|2|0|90|0|21|||")),
         Line(QStringLiteral("Phone|101|0|120|0|21|||")), Line(QStringLiteral("Forty|2|0|150|77|21|||"))},
        context);
    ASSERT_EQ(built.size(), 6);
    EXPECT_EQ(built.at(0).bounds.width(), 280);
    EXPECT_EQ(built.at(1).bounds.width(), 300);    // the upper limit
    EXPECT_EQ(built.at(2).bounds.width(), 30);     // the lower limit
    EXPECT_EQ(built.at(2).bounds.height(), DefaultControlSize(QStringLiteral("TBlDBEdit")).height());
    EXPECT_EQ(built.at(3).bounds.width(), DefaultControlSize(QStringLiteral("TBlDBEdit")).width());
    EXPECT_EQ(built.at(4).bounds.width(), DefaultControlSize(QStringLiteral("TDBEditWBtn")).width());
    EXPECT_EQ(built.at(5).bounds.width(), 77);     // a given width stays
    // With a panel 200 wide the same 40-character column gets 130 instead of 280, so the panel
    // width also bounds the derived width.
    context.panelWidth = 200;
    EXPECT_EQ(ControlsFromLayout({Line(QStringLiteral("Forty|2|0|0|0|21|||"))}, context).at(0).bounds.width(), 130);
}

TEST(LayoutBuild, LinesBecomeNamedOrderedControls)
{
    TestFolder tmp;
    tmp.write(QStringLiteral("second/logo.bmp"), Bitmap(33, 44, qRgb(0, 0, 255)));
    LayoutBuildContext context;
    context.columns = {Column(QStringLiteral("Name"), 40), Column(QStringLiteral("C_CHANGED"), 0, 4),
                       Column(QStringLiteral("ICON"), 0, 80)};
    // Pictures are looked for in these folders in order; for now only the second one holds
    // logo.bmp.
    context.pictureFolders = {tmp.path() + QStringLiteral("first"), tmp.path() + QStringLiteral("second")};
    // Names come from each class's base name plus the first free number, so the second label is
    // Label1. The bevel line is fourth yet its control comes first, while the Gone and ICON lines
    // give no control at all.
    const QList<CardControl> built = ControlsFromLayout(
        {Line(QStringLiteral("Naam|7|16|83|92|16|Arial|9||")), Line(QStringLiteral("name|2|112|80|196|21|Arial|9||")),
         Line(QStringLiteral("Gone|2|112|80|196|21|Arial|9||")),    // no such column: skipped
         Line(QStringLiteral("|9|8|44|308|222||1|1|")), Line(QStringLiteral("Voornaam|7|16|109|92|16|Arial|9||")),
         Line(QStringLiteral("ICON|80|1|1|20|20|||")),             // builds nothing
         Line(QStringLiteral("|8|400|10|0|0|logo.bmp|||")),        // needs no column
         Line(QStringLiteral("C_CHANGED|4|112|362|196|17|Arial|9||")), Line(QStringLiteral("OK|500|1|2|75|25|Arial|9||"))},
        context);
    QStringList names;
    for (const CardControl& c : built)
        names.append(c.name);
    EXPECT_EQ(names, (QStringList{"BevelClick", "Label", "BlDBEdit", "Label1", "Image", "DBCheckBox", "SpeedButton"}));
    for (int i = 0; i < built.size(); ++i)
        EXPECT_EQ(built.at(i).stackOrder, i);   // the shape at the back, the rest as listed
    EXPECT_EQ(Named(built, QStringLiteral("BlDBEdit"))->field, QStringLiteral("Name"));   // the column's spelling
    // Tab stops are numbered among the focusable controls in line order, so the edit gets 0 and
    // the checkbox 1, while labels get -1.
    EXPECT_EQ(Named(built, QStringLiteral("BlDBEdit"))->tabOrder, 0);
    EXPECT_EQ(Named(built, QStringLiteral("DBCheckBox"))->tabOrder, 1);
    EXPECT_EQ(Named(built, QStringLiteral("Label"))->tabOrder, -1);
    EXPECT_EQ(Named(built, QStringLiteral("Label1"))->caption, QStringLiteral("Voornaam"));
    // The checkbox caption is the translated column name, not text taken from the line.
    EXPECT_EQ(Named(built, QStringLiteral("DBCheckBox"))->caption, Translate(QStringLiteral("C_CHANGED")));
    const CardControl* bevel = Named(built, QStringLiteral("BevelClick"));
    // A bevel style of 1 reads as raised, and shape 1 is kept.
    EXPECT_EQ(bevel->bevelStyle, kBevelRaised);
    EXPECT_EQ(bevel->bevelShape, 1);
    // The picture line binds no column. It takes its bytes from the second folder because the
    // first has no logo.bmp, takes its size from the image since the line gives 0 by 0, and is
    // stretched.
    const CardControl* picture = Named(built, QStringLiteral("Image"));
    EXPECT_TRUE(picture->field.isEmpty());
    EXPECT_EQ(picture->picture, tmp.read(QStringLiteral("second/logo.bmp")));
    EXPECT_EQ(picture->bounds, QRect(400, 10, 33, 44));   // the picture's own size
    EXPECT_TRUE(picture->stretch);
    // The button's caption is the line's text, and its font name and size come from the font and
    // size columns.
    const CardControl* button = Named(built, QStringLiteral("SpeedButton"));
    EXPECT_EQ(button->caption, QStringLiteral("OK"));
    EXPECT_EQ(button->fontName, QStringLiteral("Arial"));
    EXPECT_EQ(button->fontSize, 9);

    // The folder named after the template comes first.
    tmp.write(QStringLiteral("first/logo.bmp"), Bitmap(5, 6, qRgb(255, 0, 0)));
    // Both folders now hold a logo.bmp, and the bytes read are those of the first folder.
    const QList<CardControl> again = ControlsFromLayout({Line(QStringLiteral("|8|0|0|0|0|logo.bmp|||"))}, context);
    EXPECT_EQ(again.at(0).picture, tmp.read(QStringLiteral("first/logo.bmp")));
    // A picture name with a folder is not followed.
    const QList<CardControl> outside = ControlsFromLayout({Line(QStringLiteral("|8|0|0|9|9|../second/logo.bmp|||"))}, context);
    EXPECT_TRUE(outside.at(0).picture.isEmpty());
}

TEST(LayoutTemplateWrite, BothPassesInOrder)
{
    QList<CardControl> controls = EveryKind();
    // An edit that lost its column writes nothing; a focusable picture of kind 10 writes once.
    CardControl loose;
    loose.kind = 2;
    loose.className = ClassForKind(2);
    loose.name = QStringLiteral("Loose");
    loose.tabOrder = 99;
    controls.append(loose);
    // A plain text column (kind 16) is not in the designer's list of kinds, yet keeps its line.
    CardControl plain = controls.at(2);
    plain.kind = 16;
    plain.name = QStringLiteral("Plain");
    plain.field = QStringLiteral("Remark");
    plain.tabOrder = 50;
    controls.append(plain);
    // LayoutLinesOfCard writes in two passes: first every control with a tab stop, in tab order,
    // then the rest from the back by stack order. The appended plain column with tab stop 50
    // therefore ends the first pass, after kind 123.
    const QList<LayoutLine> lines = LayoutLinesOfCard(controls);
    QList<int> kinds;
    for (const LayoutLine& line : lines)
        kinds.append(line.kind);
    EXPECT_EQ(kinds, (QList<int>{1, 1001, 2, 4, 6, 11, 12, 13, 1013, 14, 20, 101, 112, 123, 16,   // tab order
                                 3, 7, 8, 9, 10, 500}));                                      // back to front
    const auto lineOf = [&](int kind) { return lines.at(kinds.indexOf(kind)); };
    // Bound controls write their field as text along with the font name, while the image of kind 6
    // writes no font. Labels and buttons write their caption. The picture writes an empty text and
    // its control name plus .bmp, the bevel writes its style and shape, and kind 10 writes its
    // field without a font.
    EXPECT_EQ(lineOf(2).text, QStringLiteral("Field2"));
    EXPECT_EQ(lineOf(2).fontOrPicture, QStringLiteral("Arial"));
    EXPECT_EQ(lineOf(6).fontOrPicture, QString());
    EXPECT_EQ(lineOf(7).text, controls.at(6).caption);
    EXPECT_EQ(lineOf(8).text, QString());
    EXPECT_EQ(lineOf(8).fontOrPicture, controls.at(7).name + QStringLiteral(".bmp"));
    EXPECT_EQ(lineOf(9).sizeOrStyle, kBevelRaised);
    EXPECT_EQ(lineOf(9).shape, 3);
    EXPECT_EQ(lineOf(10).text, QStringLiteral("Field9"));
    EXPECT_EQ(lineOf(10).fontOrPicture, QString());
    EXPECT_EQ(lineOf(500).text, controls.at(19).caption);
    // Bounds are written unchanged as left, top, width and height.
    EXPECT_EQ(QRect(lineOf(3).left, lineOf(3).top, lineOf(3).width, lineOf(3).height), controls.at(3).bounds);
}

TEST(LayoutTemplateWrite, UserTemplateReadsBackWithItsPairAndPictures)
{
    TestFolder tmp;
    const QString admin = tmp.path() + QStringLiteral("data/Firma/");
    const QString datadefs = tmp.path() + QStringLiteral("datadefs/");
    // The definitions file has three fields with a blank line among them, and the read-back below
    // finds exactly three.
    tmp.write(QStringLiteral("data/Firma/Adressen.dat"), "nummer|3|0|TRUE|0|\r\nName|1|40|TRUE|0|\r\n\r\nNotes|16|240|FALSE|1|\r\n");
    // The missing User_Firma.pb is copied from this Standaard.pb.
    tmp.write(QStringLiteral("datadefs/Standaard.pb"), "[FIELDS]\r\nP_ID|3|0|TRUE|0|\r\n[INDEXES]\r\n[CONTROLS]\r\n");
    LayoutTemplateTarget target;
    target.administrationFolder = admin;
    target.administrationName = QStringLiteral("Firma");
    target.datadefsFolder = datadefs;
    target.module = 2;
    // One index has an empty name and one is named iadr1 over two fields; both are read back with
    // their fields in order.
    target.indexes = {{QString(), {QStringLiteral("nummer")}}, {QStringLiteral("iadr1"), {QStringLiteral("Name"), QStringLiteral("nummer")}}};

    LayoutBuildContext context;
    context.columns = {Column(QStringLiteral("Name"), 40), Column(QStringLiteral("Notes"), 240, 1)};
    tmp.write(QStringLiteral("pictures/logo.bmp"), Bitmap(7, 8, qRgb(9, 9, 9)));
    context.pictureFolders = {tmp.path() + QStringLiteral("pictures")};
    const QList<CardControl> card = ControlsFromLayout(
        {Line(QStringLiteral("|9|8|44|308|222||0|1|")), Line(QStringLiteral("Naam \\v en \\\\ zo|7|16|83|92|16|Arial|9||")),
         Line(QStringLiteral("Name|2|112|80|196|21|Arial|9||")), Line(QStringLiteral("|8|400|10|7|8|logo.bmp|||")),
         Line(QStringLiteral("Notes|1|16|420|616|96|Arial|9||"))},
        context);

    ASSERT_TRUE(Named(card, QStringLiteral("Label")));
    EXPECT_EQ(Named(card, QStringLiteral("Label"))->caption, QStringLiteral("Naam | en \\ zo"));
    QString error;
    // The write builds User_Firma.cb from the administration's field definitions, the target's
    // indexes and the card's lines.
    ASSERT_TRUE(WriteLayoutTemplate(target, card, &error)) << error.toStdString();
    LayoutTemplate read;
    ASSERT_TRUE(ReadLayoutTemplate(datadefs + QStringLiteral("User_Firma.cb"), 1, &read, &error)) << error.toStdString();
    ASSERT_EQ(read.table.fields.size(), 3);
    EXPECT_EQ(read.table.fields.at(2).name, QStringLiteral("Notes"));
    ASSERT_EQ(read.table.indexes.size(), 2);
    EXPECT_EQ(read.table.indexes.at(1).fields, (QStringList{"Name", "nummer"}));
    // The stored lines equal what LayoutLinesOfCard gives for the card, so the write goes through
    // the same two passes.
    EXPECT_EQ(read.lines, LayoutLinesOfCard(card));
    // The picture went to the folder named after the administration, as a bitmap named after its control.
    const QString picture = datadefs + QStringLiteral("Firma/Image.bmp");
    ASSERT_TRUE(QFileInfo::exists(picture));
    EXPECT_EQ(QImage(picture).size(), QSize(7, 8));
    // The products half of the pair was copied from standaard.
    EXPECT_EQ(tmp.read(QStringLiteral("datadefs/User_Firma.pb")), tmp.read(QStringLiteral("datadefs/Standaard.pb")));

    // A rebuild from the user's template brings the same card back, picture included.
    LayoutBuildContext rebuild = context;
    // The rebuild looks for pictures first in a folder named like the template, then in the one
    // the write filled.
    rebuild.pictureFolders = {datadefs + QStringLiteral("User_Firma"), datadefs + QStringLiteral("Firma")};
    const QList<CardControl> again = ControlsFromLayout(read.lines, rebuild);
    ASSERT_EQ(again.size(), card.size());
    for (const CardControl& control : card) {
        const CardControl* twin = Named(again, control.name);
        ASSERT_TRUE(twin) << control.name.toStdString();
        EXPECT_EQ(twin->bounds, control.bounds);
        EXPECT_EQ(twin->caption, control.caption);
        EXPECT_EQ(twin->field, control.field);
        EXPECT_EQ(QImage::fromData(twin->picture).size(), QImage::fromData(control.picture).size());
    }
    // Writing again keeps an existing pair member.
    tmp.write(QStringLiteral("datadefs/User_Firma.pb"), "mine");
    ASSERT_TRUE(WriteLayoutTemplate(target, card, &error));
    EXPECT_EQ(tmp.read(QStringLiteral("datadefs/User_Firma.pb")), QByteArray("mine"));
}

TEST(LayoutTemplateWrite, FailsWithoutTheFieldDefinitions)
{
    TestFolder tmp;
    LayoutTemplateTarget target;
    target.administrationFolder = tmp.path() + QStringLiteral("nothing/");
    target.administrationName = QStringLiteral("X");
    target.datadefsFolder = tmp.path();
    QString error;
    // Without Adressen.dat in the administration folder the write fails, names that file in its
    // error and leaves no template behind.
    EXPECT_FALSE(WriteLayoutTemplate(target, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Adressen.dat"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("User_X.cb")));
}

TEST(ShippedTemplates, EveryLanguageBuildsItsWholeCard)
{
    // Both halves of the shipped pair are checked in languages 1 to 4.
    for (const QString& extension : {QStringLiteral(".cb"), QStringLiteral(".pb")}) {
        QStringList captions;
        for (int language = 1; language <= 4; ++language) {
            LayoutTemplate layout;
            QString error;
            ASSERT_TRUE(ReadLayoutTemplate(Resource(QStringLiteral("datadefs/Standaard")) + extension, language, &layout,
                                           &error))
                << error.toStdString();
            // Each language reads the file whose name ends in the extension plus that language's
            // suffix.
            EXPECT_TRUE(layout.file.endsWith(extension + TemplateLanguageSuffix(language))) << layout.file.toStdString();
            LayoutBuildContext context;
            context.columns = layout.table.fields;
            // The template's own fields serve as the columns, so a line without a matching field
            // would show up as a missing control.
            const QList<CardControl> built = ControlsFromLayout(layout.lines, context);
            // Every line finds its column: nothing of the shipped card is lost.
            EXPECT_EQ(built.size(), layout.lines.size()) << layout.file.toStdString();
            EXPECT_GT(built.size(), 30);
            QString labels;
            for (const CardControl& c : built) {
                EXPECT_FALSE(c.className.isEmpty());
                EXPECT_TRUE(IsControlIdentifier(c.name));
                if (c.kind == kKindLabel)
                    labels += c.caption + QLatin1Char(',');
            }
            captions.append(labels);
            if (extension == u".cb") {
                ASSERT_TRUE(OfField(built, QStringLiteral("Zip")));
                EXPECT_EQ(OfField(built, QStringLiteral("Zip"))->kind, 20);
                EXPECT_EQ(OfField(built, QStringLiteral("Place"))->kind, 112);
            }
        }
        captions.removeDuplicates();
        EXPECT_EQ(captions.size(), 4) << "each language has its own captions";
    }
}

TEST(ScreenFile, RoundTripOfEveryKind)
{
    const QList<CardControl> controls = EveryKind();
    // Encodes and decodes without a file in between; the state Whole and an empty leftOut mean
    // every record passed.
    const ScreenFileContent read = DecodeScreen(EncodeScreen(controls));
    EXPECT_EQ(read.state, ScreenFileState::Whole);
    EXPECT_TRUE(read.leftOut.isEmpty());
    ASSERT_EQ(read.controls.size(), controls.size());
    // The file holds the focusable ones in tab order, then the others from the back.
    QList<CardControl> expected;
    // The expected order repeats the file's order. In EveryKind list order is tab order, so the
    // tabbed controls keep their list order here.
    for (const CardControl& c : controls)
        if (c.tabOrder >= 0)
            expected.append(c);
    for (const CardControl& c : controls)
        if (c.tabOrder < 0)
            expected.append(c);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(read.controls.at(i), expected.at(i)) << expected.at(i).name.toStdString();
}

TEST(ScreenFile, WrittenAtomicallyAndFoundRegardlessOfCase)
{
    TestFolder tmp;
    const QList<CardControl> controls = EveryKind();
    ASSERT_TRUE(WriteScreenFile(tmp.path() + QStringLiteral("default.CMP"), controls));
    // ScreenFilePath finds the existing file whatever its case and returns the name as it is on
    // disk.
    const QString path = ScreenFilePath(tmp.path(), QStringLiteral("Default"), 1);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("default.CMP"));
    // Reading DEFAULT.cmp also finds default.CMP.
    const ScreenFileContent read = ReadScreenFile(tmp.path() + QStringLiteral("DEFAULT.cmp"));
    EXPECT_EQ(read.state, ScreenFileState::Whole);
    EXPECT_EQ(read.controls.size(), controls.size());
    // For module 6 no file exists, so the path is the screen name plus .cma, and reading it
    // reports Missing.
    EXPECT_EQ(ScreenFilePath(tmp.path(), QStringLiteral("Default"), 6), tmp.path() + QStringLiteral("Default.cma"));
    EXPECT_EQ(ReadScreenFile(tmp.path() + QStringLiteral("Default.cma")).state, ScreenFileState::Missing);
    // ScreenNames lists base names as they are on disk: module 2 finds default, while module 8
    // looks for .cma files and finds none.
    EXPECT_EQ(ScreenNames(tmp.path(), 2), QStringList{QStringLiteral("default")});
    EXPECT_TRUE(ScreenNames(tmp.path(), 8).isEmpty());
}

TEST(ScreenFile, ADamagedRecordIsLeftOutAndNamed)
{
    const QList<CardControl> all = EveryKind();
    // All five controls are focusable and given in tab order, so the file keeps this order and
    // index 2 is the third record.
    const QList<CardControl> controls{all.at(0), all.at(1), all.at(2), all.at(4), all.at(5)};   // focusable, in tab order
    const QByteArray whole = EncodeScreen(controls);
    // Find the third record and change one byte of its bounds.
    qsizetype pos = 8;
    // Records start after the 8-byte file header, and each is a 6-byte header plus its payload
    // length, so two steps reach the third record.
    for (int i = 0; i < 2; ++i)
        pos += 6 + qFromBigEndian<quint32>(whole.constData() + pos);
    QByteArray damaged = whole;
    // The flipped byte lies in the four value bytes that follow the name left and its one-byte
    // tag, so the record still parses but its checksum no longer matches.
    const qsizetype left = damaged.indexOf("left", pos);
    damaged[left + 6] = char(damaged[left + 6] ^ 0x40);
    const ScreenFileContent read = DecodeScreen(damaged);
    // The damaged record is dropped and the records after it are still read. leftOut names it by
    // its control name, so that name is still taken from a record whose checksum fails.
    EXPECT_EQ(read.state, ScreenFileState::Damaged);
    ASSERT_EQ(read.controls.size(), 4);
    EXPECT_EQ(read.controls.at(2).name, controls.at(3).name);
    EXPECT_EQ(read.leftOut, QStringList{controls.at(2).name});
}

TEST(ScreenFile, ALengthPastTheEndStopsReading)
{
    const QList<CardControl> controls = EveryKind().mid(0, 3);
    QByteArray bytes = EncodeScreen(controls);
    // pos is where the second record begins: after the file header and after the first record's
    // header and payload.
    qsizetype pos = 8 + 6 + qFromBigEndian<quint32>(bytes.constData() + 8);
    qToBigEndian(quint32(0xFFFFFFF0), bytes.data() + pos);   // the second record claims 4 GB
    const ScreenFileContent read = DecodeScreen(bytes);
    // Reading stops at the impossible length: only the first control survives, and the second is
    // named by its position, #2, counting from 1.
    EXPECT_EQ(read.state, ScreenFileState::Damaged);
    ASSERT_EQ(read.controls.size(), 1);
    EXPECT_EQ(read.leftOut, QStringList{QStringLiteral("#2")});
    // A file cut inside a record header.
    const ScreenFileContent cut = DecodeScreen(EncodeScreen(controls).left(pos + 3));
    // A file cut three bytes into the second record's 6-byte header gives the same result.
    EXPECT_EQ(cut.controls.size(), 1);
    EXPECT_EQ(cut.leftOut, QStringList{QStringLiteral("#2")});
}

TEST(ScreenFile, GarbageHasNoReadableRecord)
{
    QByteArray random(4096, '\0');
    quint32 seed = 12345;
    // A fixed seed makes the pseudo-random bytes the same on every run.
    for (char& c : random) {
        seed = seed * 1103515245 + 12345;
        c = char(seed >> 16);
    }
    // Empty input, the magic cut to 7 bytes, the full magic with no records, noise with and
    // without the magic, and another format's header all read as Unreadable, never as an empty
    // Whole file.
    const QList<QByteArray> cases{QByteArray(), QByteArray("QLNCARD"), QByteArray("QLNCARD\x01", 8), random,
                                  QByteArray("QLNCARD\x01", 8) + random, QByteArray("TPF0\x0aTBlDBEdit")};
    for (const QByteArray& bytes : cases) {
        const ScreenFileContent read = DecodeScreen(bytes);
        EXPECT_EQ(read.state, ScreenFileState::Unreadable) << bytes.left(12).toHex().toStdString();
        EXPECT_TRUE(read.controls.isEmpty());
    }
}

TEST(ScreenFile, UnknownPropertiesArePassedOverAndBadRecordsRefused)
{
    const QByteArray magic("QLNCARD\x01", 8);
    // The good record mixes properties the reader does not know, with tags l and b, which are
    // stepped over, with out-of-range values that are clamped: left -50 to 0, width 2^30 to
    // kMaxCardExtent and font size 900 to kMaxFontSize.
    const QByteArray good = Record({{"class", 's', Text("TLabel")},
                                    {"future", 'l', Int(2) + Text("a") + Text("bc")},
                                    {"kind", 'i', Int(7)},
                                    {"later", 'b', Text("\x01\x02")},
                                    {"name", 's', Text("Label")},
                                    {"left", 'i', Int(-50)},
                                    {"width", 'i', Int(1 << 30)},
                                    {"fontSize", 'i', Int(900)},
                                    {"caption", 's', Text("Naam")}});
    // A record whose class does not match its kind's class is refused and named by its name.
    const QByteArray wrongClass = Record({{"class", 's', Text("TEdit")}, {"kind", 'i', Int(2)}, {"name", 's', Text("Evil")}});
    // Kind 0, an unknown tag q and a list count of -1 each make their record refused. None of
    // these records carries a name, so they are named by position, #3 to #5.
    const QByteArray kindZero = Record({{"class", 's', Text("TLabel")}, {"kind", 'i', Int(0)}});
    const QByteArray unknownTag = Record({{"class", 's', Text("TLabel")}, {"kind", 'i', Int(7)}, {"x", 'q', Int(1)}});
    const QByteArray hugeList = Record({{"class", 's', Text("TDBComboBoxQx")}, {"kind", 'i', Int(13)},
                                        {"listItems", 'l', Int(-1) + Text("a")}});
    const ScreenFileContent read = DecodeScreen(magic + good + wrongClass + kindZero + unknownTag + hugeList);
    // A single refused record makes the whole file Damaged, yet the good control is still
    // returned.
    EXPECT_EQ(read.state, ScreenFileState::Damaged);
    ASSERT_EQ(read.controls.size(), 1);
    const CardControl& label = read.controls.first();
    EXPECT_EQ(label.caption, QStringLiteral("Naam"));
    EXPECT_EQ(label.bounds.left(), 0);
    EXPECT_EQ(label.bounds.width(), kMaxCardExtent);
    EXPECT_EQ(label.fontSize, kMaxFontSize);
    EXPECT_EQ(read.leftOut, (QStringList{"Evil", "#3", "#4", "#5"}));
}

TEST(ScreenFile, ADamagedFileIsKeptAsBak)
{
    TestFolder tmp;
    tmp.write(QStringLiteral("Mine.cmp"), "old damaged");
    tmp.write(QStringLiteral("Mine.cmp.bak"), "older");
    QString kept;
    // The path is given in another case. The file is found and renamed to its real name plus .bak,
    // replacing the older .bak.
    ASSERT_TRUE(KeepDamagedScreenFile(tmp.path() + QStringLiteral("mine.CMP"), &kept));
    EXPECT_EQ(kept, tmp.path() + QStringLiteral("Mine.cmp.bak"));
    EXPECT_EQ(tmp.read(QStringLiteral("Mine.cmp.bak")), QByteArray("old damaged"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("Mine.cmp")));
    // Once the file has been moved there is nothing left to keep, so a second call fails.
    EXPECT_FALSE(KeepDamagedScreenFile(tmp.path() + QStringLiteral("Mine.cmp")));
    // The message lists the left-out names joined by a comma and a space, and names the kept file.
    const QString message = DamagedScreenMessage(kept, {QStringLiteral("BlDBEdit3"), QStringLiteral("#7")});
    EXPECT_TRUE(message.contains(QStringLiteral("BlDBEdit3, #7")));
    EXPECT_TRUE(message.contains(QStringLiteral("Mine.cmp.bak")));
}

class ScreenBuild : public HomeFixture
{
protected:
    // Pins the language to index 1 before and after each test, so a test that switches language
    // cannot change the next one.
    void SetUp() override
    {
        HomeFixture::SetUp();
        SetLanguageIndex(1);
    }
    void TearDown() override
    {
        SetLanguageIndex(1);
        HomeFixture::TearDown();
    }
    // Creates an administration with BuildScreenFromTemplate handed in as buildScreen, so the
    // creation also builds its screens.
    void CreateWithScreens(const QString& name)
    {
        NewAdministration request;
        request.name = name;
        request.mainCurrency = QStringLiteral("EUR");
        request.buildScreen = BuildScreenFromTemplate;
        Create(request);
    }
    // The shipped and user templates live in the home's datadefs folder.
    QString Datadefs() const { return home + QStringLiteral("datadefs/"); }
};

TEST_F(ScreenBuild, CreationBuildsBothDefaultScreens)
{
    CreateWithScreens(QStringLiteral("Firma"));
    const ScreenFileContent contacts = ReadScreenFile(Folder(QStringLiteral("Firma")) + QStringLiteral("Default.cmp"));
    const ScreenFileContent products = ReadScreenFile(Folder(QStringLiteral("Firma")) + QStringLiteral("Default.cma"));
    ASSERT_EQ(contacts.state, ScreenFileState::Whole);
    ASSERT_EQ(products.state, ScreenFileState::Whole);
    LayoutTemplate contactsTemplate;
    ASSERT_TRUE(ReadLayoutTemplate(Datadefs() + QStringLiteral("Standaard.cb"), 1, &contactsTemplate));
    // The contacts screen has to hold one control per template line, so nothing from the template
    // was skipped.
    EXPECT_EQ(contacts.controls.size(), contactsTemplate.lines.size());
    ASSERT_TRUE(OfField(contacts.controls, QStringLiteral("Zip")));
    EXPECT_EQ(OfField(contacts.controls, QStringLiteral("Zip"))->className, QStringLiteral("TBlDBEdit"));
    ASSERT_TRUE(OfField(products.controls, QStringLiteral("P_PRICEE")));
    EXPECT_EQ(OfField(products.controls, QStringLiteral("P_PRICEE"))->kind, 123);
    // The first focusable control of the file is the first in tab order.
    EXPECT_EQ(contacts.controls.first().tabOrder, 0);
}

TEST_F(ScreenBuild, AScreenIsBuiltInTheInterfaceLanguage)
{
    CreateWithScreens(QStringLiteral("Firma"));
    // Switching to language 3 after creation makes the build read that language's variant of the
    // template.
    SetLanguageIndex(3);
    ScreenBuildRequest request;
    request.templateFile = Datadefs() + QStringLiteral("Standaard.cb");
    request.tableName = QStringLiteral("Adressen");
    request.screenName = QStringLiteral("English");
    request.module = 1;
    request.administrationFolder = Folder(QStringLiteral("Firma"));
    request.administrationName = QStringLiteral("Firma");
    QString error;
    ASSERT_TRUE(BuildScreenFromTemplate(request, &error)) << error.toStdString();
    LayoutTemplate english;
    // Standaard.cbe is read directly, and its label lines give the expected captions in order.
    ASSERT_TRUE(ReadLayoutTemplate(Datadefs() + QStringLiteral("Standaard.cbe"), 0, &english));
    const ScreenFileContent read = ReadScreenFile(Folder(QStringLiteral("Firma")) + QStringLiteral("English.cmp"));
    QStringList expected, built;
    for (const LayoutLine& line : english.lines)
        if (line.kind == kKindLabel)
            expected.append(line.text);
    for (const CardControl& c : read.controls)
        if (c.kind == kKindLabel)
            built.append(c.caption);
    EXPECT_EQ(built, expected);
}

TEST_F(ScreenBuild, AMissingTemplateIsNamedAndWritesNothing)
{
    CreateWithScreens(QStringLiteral("Firma"));
    ScreenBuildRequest request;
    request.templateFile = Datadefs() + QStringLiteral("Nergens.cb");
    request.tableName = QStringLiteral("Adressen");
    request.screenName = QStringLiteral("Other");
    request.module = 1;
    request.administrationFolder = Folder(QStringLiteral("Firma"));
    request.administrationName = QStringLiteral("Firma");
    QString error;
    // A template that does not exist fails the build; the error names the file, and no screen is
    // written.
    EXPECT_FALSE(BuildScreenFromTemplate(request, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nergens.cb"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Firma")) + QStringLiteral("Other.cmp")));
}

TEST_F(ScreenBuild, AMissingScreenIsBuiltFromTheUsersTemplateAndTold)
{
    Create(QStringLiteral("Firma"));   // made without screens, as every administration so far
    const QString folder = Folder(QStringLiteral("Firma"));
    QString error;
    // Default for module 1 is missing, so it is built from the template, and a single message
    // names both the screen file and Standaard.cb.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 1, QStringLiteral("Default"), &error),
              ScreenRepair::Built)
        << error.toStdString();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Default.cmp")));
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Standaard.cb"), Qt::CaseInsensitive));
    EXPECT_EQ(ReadScreenFile(folder + QStringLiteral("Default.cmp")).state, ScreenFileState::Whole);
    // Present now: nothing more is said.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 1, QStringLiteral("Default"), &error), ScreenRepair::Present);
    // A screen that is present is reported as Present and adds no message.
    EXPECT_EQ(messages.size(), 1);

    // The user's own template goes before standaard.
    QStringList lines = LoadTextLines(Datadefs() + QStringLiteral("Standaard.pb"));
    // The user's template is Standaard.pb plus one extra label, so only a build from it can
    // contain that caption.
    lines.append(QStringLiteral("Eigen opschrift|7|1|1|50|16|Arial|9||"));
    ASSERT_TRUE(SaveTextLines(Datadefs() + QStringLiteral("User_Firma.pb"), lines));
    // Module 6 builds Default.cma and looks for User_Firma.pb before Standaard.pb; the last
    // message names the template that was used.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 6, QStringLiteral("Default"), &error), ScreenRepair::Built);
    const ScreenFileContent products = ReadScreenFile(folder + QStringLiteral("Default.cma"));
    bool found = false;
    for (const CardControl& c : products.controls)
        found = found || c.caption == u"Eigen opschrift";
    EXPECT_TRUE(found);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("User_Firma.pb")));
}

TEST_F(ScreenBuild, AnUnreadableScreenIsKeptAndRebuilt)
{
    Create(QStringLiteral("Firma"));
    const QString folder = Folder(QStringLiteral("Firma"));
    ASSERT_TRUE(SaveBytesAtomically(folder + QStringLiteral("Default.cmp"), "not a screen"));
    QString error;
    // Module 0 also uses .cmp. The text file is moved to Default.cmp.bak with its bytes intact, a
    // fresh screen is built, and the single message mentions the .bak.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 0, QStringLiteral("Default"), &error), ScreenRepair::Built);
    bool read = false;
    EXPECT_EQ(LoadTextFile(folder + QStringLiteral("Default.cmp.bak"), &read), QStringLiteral("not a screen"));
    EXPECT_EQ(ReadScreenFile(folder + QStringLiteral("Default.cmp")).state, ScreenFileState::Whole);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral(".bak")));
}

TEST_F(ScreenBuild, NoTemplateAtAllFails)
{
    Create(QStringLiteral("Firma"));
    // All four language variants of Standaard.cb are removed, so no template is left for the
    // contacts screen.
    for (const char* name : {"Standaard.cb", "Standaard.cbf", "Standaard.cbe", "Standaard.cbd"})
        ASSERT_TRUE(QFile::remove(Datadefs() + QString::fromLatin1(name)));
    QString error;
    // The repair reports Failed, the error names standaard.cb in whatever case, and no screen file
    // is written.
    EXPECT_EQ(EnsureScreenFile(Folder(QStringLiteral("Firma")), QStringLiteral("Firma"), 1, QStringLiteral("Default"),
                               &error),
              ScreenRepair::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("standaard.cb"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder(QStringLiteral("Firma")) + QStringLiteral("Default.cmp")));
}

TEST_F(ScreenBuild, CurrentScreenNameMustBeAPlainFileName)
{
    Create(QStringLiteral("Firma"));
    const QString folder = Folder(QStringLiteral("Firma"));
    const QString ini = folder + QStringLiteral("admin.ini");
    // With no setting written yet, the current screen is Default.
    EXPECT_EQ(CurrentScreenName(folder, 1), QStringLiteral("Default"));
    // Modules 6 and 8 both take their name from the SCHERMP setting. A plain name with a space is
    // used as is, while any path, backslash, leading dot, empty value or drive prefix falls back
    // to Default.
    const QList<std::pair<const char*, const char*>> cases{
        {"Mijn scherm", "Mijn scherm"}, {"../../etc/passwd", "Default"}, {"a\\b", "Default"},
        {".verborgen", "Default"}, {"", "Default"}, {"C:evil", "Default"}};
    for (const auto& [value, expected] : cases) {
        ASSERT_TRUE(WriteSetting(ini, QStringLiteral("SCHERMP"), QString::fromLatin1(value)));
        EXPECT_EQ(CurrentScreenName(folder, 6), QString::fromLatin1(expected)) << value;
        EXPECT_EQ(CurrentScreenName(folder, 8), QString::fromLatin1(expected)) << value;
    }
    EXPECT_EQ(CurrentScreenName(folder, 1), QStringLiteral("Default"));
}

TEST(CardFitting, CardAndBarsFollowTheContents)
{
    struct Case
    {
        QSize area;
        QPoint extent;
        CardFit fit;
    };
    // Read each fit as card size, horizontal bar, its maximum, vertical bar, its maximum. A card
    // wider than the area gets a horizontal bar. For the same 900-wide contents the horizontal
    // maximum is 209 with that bar alone and 224, 15 more, when the vertical bar shows too.
    // Contents of 698 by 576 still fit an area of 700 by 600, and one more pixel each way brings
    // both bars.
    const QList<Case> cases{
        {{700, 600}, {900, 400}, {{900, 569}, true, 209, false, 15}},          // wider: the bar
        {{700, 500}, {900, 700}, {{900, 700}, true, 224, true, 745}},          // both: 15 more each
        {{700, 600}, {698, 576}, {{692, 569}, false, 0, false, 0}},            // just fits
        {{700, 600}, {699, 577}, {{699, 577}, true, 23, true, 522}},
        {{5, 25}, {0, 0}, {{0, 0}, false, 0, false, 0}},                       // no room: never below 0
    };
    for (const Case& c : cases) {
        const CardFit fit = FitCard(c.area, c.extent);
        EXPECT_EQ(fit.card, c.fit.card) << c.area.width() << "x" << c.area.height();
        EXPECT_EQ(fit.horizontalBar, c.fit.horizontalBar);
        EXPECT_EQ(fit.horizontalMaximum, c.fit.horizontalMaximum) << c.extent.x();
        EXPECT_EQ(fit.verticalBar, c.fit.verticalBar);
        EXPECT_EQ(fit.verticalMaximum, c.fit.verticalMaximum) << c.extent.y();
    }
    CardControl a, b;
    a.bounds = QRect(10, 500, 100, 20);
    b.bounds = QRect(600, 30, 300, 40);
    // The extent is the largest right edge and the largest bottom edge over all controls, 600 +
    // 300 = 900 and 500 + 20 = 520; with no controls it is 0,0.
    EXPECT_EQ(CardContentsExtent({a, b}), QPoint(900, 520));
    EXPECT_EQ(CardContentsExtent({}), QPoint(0, 0));
}

TEST_F(ScreenBuild, ASmallScreenTakesTheEightVariantInItsLanguage)
{
    Create(QStringLiteral("Firma"));
    // Standaard.cb8 and Standaard.cb8e are copies of the template with one extra label each, so
    // the caption shows which file a build used.
    QStringList lines = LoadTextLines(Datadefs() + QStringLiteral("Standaard.cb"));
    lines.append(QStringLiteral("Klein|7|1|1|50|16|Arial|9||"));
    ASSERT_TRUE(SaveTextLines(Datadefs() + QStringLiteral("Standaard.cb8"), lines));
    lines.last() = QStringLiteral("Small|7|1|1|50|16|Arial|9||");
    ASSERT_TRUE(SaveTextLines(Datadefs() + QStringLiteral("Standaard.cb8e"), lines));
    const auto captions = [this](const QString& screen) {
        QStringList found;
        for (const CardControl& c : ReadScreenFile(Folder(QStringLiteral("Firma")) + screen).controls)
            found.append(c.caption);
        return found;
    };
    const QString folder = Folder(QStringLiteral("Firma"));
    // With no screen width given, the plain template is used.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 1, QStringLiteral("Wide")), ScreenRepair::Built);
    EXPECT_FALSE(captions(QStringLiteral("Wide.cmp")).contains(QStringLiteral("Klein")));
    // A screen width of 800 selects the 8 variant; after the switch to language 3, a width of 640
    // selects that language's .cb8e.
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 1, QStringLiteral("Small"), nullptr, 800),
              ScreenRepair::Built);
    EXPECT_TRUE(captions(QStringLiteral("Small.cmp")).contains(QStringLiteral("Klein")));
    SetLanguageIndex(3);
    EXPECT_EQ(EnsureScreenFile(folder, QStringLiteral("Firma"), 1, QStringLiteral("SmallEn"), nullptr, 640),
              ScreenRepair::Built);
    EXPECT_TRUE(captions(QStringLiteral("SmallEn.cmp")).contains(QStringLiteral("Small")));
}
