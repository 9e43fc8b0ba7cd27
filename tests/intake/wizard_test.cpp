/*
 * Drives the import wizard through its pages with simulated keys and clicks, then checks what it
 * writes: rows in Adressen, an import.txt file, or a predecessor's contacts and invoices. Each
 * test builds a source file (CSV, dBase, Paradox or an old administration folder), creates the
 * wizard and advances with btnNext, reading the page from the Notebook1 stack. The hook set in
 * SetUp records every message text and answers it, so tests can assert on messages. answerNo and
 * onQuestion let a test refuse a confirmation or act when a given text appears.
 */
#include "dbf_writer.h"
#include "intake_fixture.h"
#include "paradox_writer.h"
#include "wizard_helpers.h"

#include "intake/windows/duplicatedialog.h"
#include "intake/windows/importwizard.h"
#include "foundation/widgets/progressdlg.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <shapefil.h>

namespace {

// Holds the wizard under test and the two switches that steer the message hook.
class WizardTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        // Questions are answered "Ja" (or as answerNo says); every text is kept.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            // onQuestion sees every message before the answer is returned, one-button notices
            // included, so a callback must filter on the text; it can also arm work, such as the
            // Esc timer, that runs once the wizard goes on.
            if (onQuestion)
                onQuestion(request.text);
            MessageAnswer answer;
            // Only a request with more than one button can get AskFirst. With one button, or with
            // answerNo set, AskClosed is returned, so setting answerNo before a click turns that
            // click's confirmation into a refusal.
            answer.result = request.buttons.size() > 1 && !answerNo ? AskFirst : AskClosed;
            return answer;
        });
    }

    // Looks a widget up by object name anywhere below the wizard. A missing widget is recorded as
    // a non-fatal failure under its name and nullptr is returned, so the test carries on.
    template <typename T>
    T* Find(const char* name)
    {
        T* widget = wizard->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Without a position, QTest::mouseClick clicks the button's centre, so the wizard reacts only
    // if the button is visible and enabled.
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    // In these tests, index 1 holds the link grid sgLinks, 2 the duplicate check and 3 the list of
    // invoice files.
    int Page() { return Find<QStackedWidget>("Notebook1")->currentIndex(); }

    // Opens the wizard on the contacts with the file typed in and moves to the link page.
    void OpenOn(const QByteArray& csv)
    {
        const QString file = WriteCsv(csv);
        // Assigning a new unique_ptr destroys any wizard made earlier; this one works on the
        // fixture database, the Adressen table and the Test folder.
        wizard = std::make_unique<TformImport>(db.get(), QStringLiteral("Adressen"), Folder(QStringLiteral("Test")));
        wizard->show();
        QLineEdit* edit = Find<QLineEdit>("editBrontabel");
        edit->setFocus();
        // The path is typed key by key into the focused edit, so whatever the wizard does on user
        // edits runs as it would for a person typing.
        QTest::keyClicks(edit, file);
        Click("btnNext");
        // An ASSERT in a void helper only leaves the helper, which is why callers wrap OpenOn in
        // ASSERT_NO_FATAL_FAILURE. On failure, the recorded messages show why the wizard stayed on
        // page 0.
        ASSERT_EQ(Page(), 1) << messages.join(u'\n').toStdString();
    }
    // Returns the grid row whose column 0 holds the target field name, or -1. The tests use
    // columns 2 and 3 for a field's first and second link.
    int RowOf(const QString& field)
    {
        QTableWidget* grid = Find<QTableWidget>("sgLinks");
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->text() == field)
                return row;
        return -1;
    }
    // Picks a source field from the drop-down of a link cell, with the keyboard.
    void LinkByKeys(const QString& field, int column, const QString& source)
    {
        QTableWidget* grid = Find<QTableWidget>("sgLinks");
        // Return on the selected cell opens the shared drop-down list that DropDown returns.
        grid->setCurrentCell(RowOf(field), column);
        QTest::keyClick(grid, Qt::Key_Return);
        QListWidget* list = wizard->DropDown();
        ASSERT_TRUE(list->isVisible());
        // Steps down one item at a time until the wanted source is current or the last item is
        // reached, so a source that is absent ends on the last item and fails the check below.
        while (list->currentItem() && list->currentItem()->text() != source && list->currentRow() < list->count() - 1)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentItem()->text(), source);
        QTest::keyClick(list, Qt::Key_Return);
        // Return accepts the item, hides the list and writes the source into the cell. The cell
        // stays current, so a following Delete acts on it.
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(grid->item(RowOf(field), column)->text(), source);
    }

    // Presses Esc in the progress window once it shows a record done.
    static void EscOnceRunning()
    {
        // The timer has no parent and a zero interval, so it fires on every pass of whichever
        // event loop runs, including while the progress window is up, until its lambda stops it.
        auto* timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            TdlgProg* progress = TdlgProg::Instance();
            // Waiting until Position is at least 1 makes Esc land after the first record is done,
            // not before the run starts, so the test can expect some rows kept.
            if (!progress->isVisible() || progress->Position() < 1)
                return;
            // deleteLater rather than delete, because the lambda is still running inside the
            // timer's own signal.
            timer->stop();
            timer->deleteLater();
            QTest::keyClick(progress, Qt::Key_Escape);
        });
        timer->start();
    }

    // Kept here so a test can still read ImportResult and widgets after the wizard has hidden
    // itself.
    std::unique_ptr<TformImport> wizard;
    std::function<void(const QString&)> onQuestion;
    bool answerNo = false;
};

// Two records under a header whose Name and Place match target fields while straat and bus do not.
// Claes's empty last field shows that an empty second link adds nothing.
const QByteArray kContacts = "Name;Place;straat;bus\r\n"
                             "Peeters;Gent;Main street 1;Box 3\r\n"
                             "Claes;Brugge;Dorp 4;\r\n";

} // namespace

TEST_F(WizardTest, ImportsACsvWithLinksChosenByKeysAndMouse)
{
    ASSERT_NO_FATAL_FAILURE(OpenOn(kContacts));
    // The field separator is guessed from the file and must come out as the semicolon here.
    EXPECT_EQ(Find<QComboBox>("comboVDel")->currentText(), QStringLiteral(";"));
    QTableWidget* grid = Find<QTableWidget>("sgLinks");
    // Fields named as the target's are linked already.
    EXPECT_EQ(grid->item(RowOf(QStringLiteral("Name")), 2)->text(), QStringLiteral("Name"));
    EXPECT_EQ(grid->item(RowOf(QStringLiteral("Place")), 2)->text(), QStringLiteral("Place"));

    ASSERT_NO_FATAL_FAILURE(LinkByKeys(QStringLiteral("Address"), 2, QStringLiteral("straat")));
    // Link B by the mouse, at the cell's right edge; the drop-down leaves out link A's field.
    const QRect cell = grid->visualRect(grid->model()->index(RowOf(QStringLiteral("Address")), 3));
    // The click lands five pixels inside the right edge of Address's column 3 cell, the second
    // link, and opens the drop-down without keys.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    QListWidget* list = wizard->DropDown();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->findItems(QStringLiteral("straat"), Qt::MatchExactly).size(), 0);
    const QList<QListWidgetItem*> bus = list->findItems(QStringLiteral("bus"), Qt::MatchExactly);
    ASSERT_EQ(bus.size(), 1);
    list->setCurrentItem(bus.first());
    QTest::keyClick(list, Qt::Key_Return);
    // A number column takes no second link.
    grid->setCurrentCell(RowOf(QStringLiteral("C_VAT")), 3);
    QTest::keyClick(grid, Qt::Key_Return);
    // The same list widget is reused, so staying hidden after Return shows that no drop-down
    // opened for C_VAT's second link.
    EXPECT_FALSE(list->isVisible());
    // Delete clears a link again.
    ASSERT_NO_FATAL_FAILURE(LinkByKeys(QStringLiteral("Zip"), 2, QStringLiteral("bus")));
    // Delete acts on the Zip cell, still current after LinkByKeys, so the link just made is
    // cleared and Zip takes no part in the import.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(grid->item(RowOf(QStringLiteral("Zip")), 2)->text().isEmpty());

    Click("btnNext");
    ASSERT_EQ(Page(), 2);
    EXPECT_TRUE(Find<QCheckBox>("cbUseDup")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("cbDupKontrole")->count(), 2);  // Name and Place; Address has two links
    Click("btnNext");
    // The second Next starts the import. Its confirmation gets AskFirst from the hook, and the
    // wizard hides once done.
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->ImportResult(), 2);
    EXPECT_TRUE(messages.contains(QStringLiteral("Er werden 2 records geïmporteerd"))) << messages.join(u'\n').toStdString();
    // Both links of Address are joined by a space: 'Main street 1' and 'Box 3' give 'Main street 1
    // Box 3', while Claes's empty bus leaves 'Dorp 4' with no trailing space.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name || '/' || Place || '/' || Address FROM Adressen WHERE Place <> '' "
                                    "ORDER BY nummer")),
              QStringList({"Peeters/Gent/Main street 1 Box 3", "Claes/Brugge/Dorp 4"}));
}

TEST_F(WizardTest, AllesNegerenSkipsEveryLaterDuplicate)
{
    // Two stored contacts carry the names of the first two CSV records but another place, so both
    // count as duplicates when checking on Name.
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, Place) VALUES (50, 'Peeters', 'Oud'), "
                                        "(51, 'Claes', 'Oud')")));
    // Maes has no match and must be imported whatever is chosen for the duplicates.
    ASSERT_NO_FATAL_FAILURE(OpenOn(kContacts + "Maes;Lier;x;\r\n"));
    Click("btnNext");
    QCheckBox* useCheck = Find<QCheckBox>("cbUseDup");
    useCheck->setFocus();
    // Space toggles the focused check box, turning on the duplicate check on the combo's field.
    QTest::keyClick(useCheck, Qt::Key_Space);
    ASSERT_TRUE(useCheck->isChecked());
    ASSERT_EQ(Find<QComboBox>("cbDupKontrole")->currentText(), QStringLiteral("Name"));
    int shown = 0;
    // Runs when the DBL dialog shows. Row 0 compares the name and row 1 the place, with the stored
    // value in column 2 and the incoming one in column 3.
    WhenShown(QStringLiteral("DBL"), [&](QWidget* dialog) {
        ++shown;
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("sgDouble"));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Peeters"));
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("Oud"));
        EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("Gent"));
        // btnIgnoreAll skips this record and every later duplicate without asking, which is why
        // the dialog shows only once although Claes matches too.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnIgnoreAll")), Qt::LeftButton);
    });
    Click("btnNext");
    EXPECT_EQ(shown, 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(wizard->ImportResult(), 1);
    // Rows 50 and 51 keep their old place and only Maes is added, giving an ImportResult of 1.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name || '/' || Place FROM Adressen WHERE nummer >= 50 ORDER BY nummer")),
              QStringList({"Peeters/Oud", "Claes/Oud", "Maes/Lier"}));
}

TEST_F(WizardTest, EscAndJaDuringTheRunKeepWhatCameBefore)
{
    QByteArray csv = "Name;Place;Zip\r\n";
    // Two thousand records keep the run going long enough for Esc to arrive while it is still
    // busy.
    for (int i = 0; i < 2000; ++i)
        csv += "N" + QByteArray::number(i) + ";P;9000\r\n";
    ASSERT_NO_FATAL_FAILURE(OpenOn(csv));
    // Counted after OpenOn, so the comparison below sees only rows the run adds.
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    Click("btnNext");
    // As the run starts, Esc in its progress window asks "Stoppen?", answered "Ja".
    onQuestion = [this](const QString& text) {
        // The run's confirmation starts with this text. Arming the timer there makes it start
        // polling just as the run is about to begin.
        if (text.startsWith(QStringLiteral("Er zullen records")))
            EscOnceRunning();
    };
    Click("btnNext");
    EXPECT_TRUE(messages.contains(QStringLiteral("Stoppen?"))) << messages.join(u'\n').toStdString();
    // Stopping keeps what came before: strictly between 0 and 2000 records, and the table grew by
    // exactly that number.
    const int imported = wizard->ImportResult();
    EXPECT_GT(imported, 0);
    EXPECT_LT(imported, 2000);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), before + imported);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("gestopt bij rij"))) << messages.last().toStdString();
}

TEST_F(WizardTest, CancelWritesNothingAndGivesMinusOne)
{
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    ASSERT_NO_FATAL_FAILURE(OpenOn(kContacts));
    Click("btnNext");
    // "Nee" to the confirmation keeps the wizard open; Annuleren then ends it.
    answerNo = true;
    Click("btnNext");
    // The refused confirmation leaves the wizard open with nothing written.
    EXPECT_TRUE(wizard->isVisible());
    Click("btnCancel");
    EXPECT_FALSE(wizard->isVisible());
    // Cancel gives -1, and the row count stays as it was before the wizard opened.
    EXPECT_EQ(wizard->ImportResult(), -1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), before);
}

TEST_F(WizardTest, NoLinksNoNextPage)
{
    // None of a, b or c matches a target field, so no link is made automatically.
    ASSERT_NO_FATAL_FAILURE(OpenOn("a;b;c\r\n1;2;3\r\n"));
    Click("btnNext");
    // Next refuses to leave the link page and says why.
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(messages.contains(QStringLiteral("Er zijn geen koppelingen gemaakt")));
}

TEST_F(WizardTest, ImportsADbaseTableWithItsCount)
{
    const QString file = tmp.path() + QStringLiteral("klanten.dbf");
    // A dBase file written with shapelib: two text fields and a native date field of width 8
    // holding YYYYMMDD text.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(file).constData(), "LDID/87");
    DBFAddField(dbf, "NAME", FTString, 30, 0);
    DBFAddField(dbf, "PLACE", FTString, 30, 0);
    DBFAddNativeFieldType(dbf, "BIRTHDAY", 'D', 8, 0);
    // Values are written as raw bytes. The single high byte in the second place must come out as
    // the è of the expected Liège, and each date as ISO text.
    char rows[][3][10] = {{"Maes", "Li\xE8ge", "19800315"}, {"Wouters", "Lier", "19790102"}};
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < 3; ++f)
            DBFWriteAttributeDirectly(dbf, r, f, rows[r][f]);
    DBFClose(dbf);

    wizard = std::make_unique<TformImport>(db.get(), QStringLiteral("Adressen"), Folder(QStringLiteral("Test")));
    wizard->show();
    // SetSourceFile sets the file without typing; with this file the wizard must end up in table
    // mode.
    wizard->SetSourceFile(file);
    EXPECT_TRUE(Find<QRadioButton>("rbTable")->isChecked());
    Click("btnNext");
    ASSERT_EQ(Page(), 1) << messages.join(u'\n').toStdString();
    QTableWidget* grid = Find<QTableWidget>("sgLinks");
    // Birthday is linked to BIRTHDAY automatically, though the names differ in case.
    EXPECT_EQ(grid->item(RowOf(QStringLiteral("Birthday")), 2)->text(), QStringLiteral("BIRTHDAY"));
    // A date field is offered only date fields and texts.
    grid->setCurrentCell(RowOf(QStringLiteral("CreatingDate")), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    QStringList offered;
    for (int i = 0; i < wizard->DropDown()->count(); ++i)
        offered.append(wizard->DropDown()->item(i)->text());
    // The list keeps the source file's field order.
    EXPECT_EQ(offered, QStringList({"NAME", "PLACE", "BIRTHDAY"}));
    QTest::keyClick(wizard->DropDown(), Qt::Key_Escape);
    grid->setCurrentCell(RowOf(QStringLiteral("C_VAT")), 2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(wizard->DropDown()->count(), 2);  // the texts; no date
    QTest::keyClick(wizard->DropDown(), Qt::Key_Escape);

    Click("btnNext");
    // The first Next leaves the links and the second runs from the duplicate page. With the check
    // unused, the confirmation says 'zonder controle'.
    Click("btnNext");
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Er zullen 2 records van het bestand <%1> worden ingelezen zonder controle").arg(file)))
        << messages.join(u'\n').toStdString();
    EXPECT_EQ(wizard->ImportResult(), 2);
    // '19800315' must be stored as 1980-03-15.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name || '/' || Place || '/' || Birthday FROM Adressen WHERE Birthday IS NOT NULL "
                                    "ORDER BY nummer")),
              QStringList({"Maes/Liège/1980-03-15", "Wouters/Lier/1979-01-02"}));
}

TEST_F(WizardTest, DelimitedModeWritesTheChosenFields)
{
    const QString file = WriteCsv("Name;Place;Notes\r\nPeeters;Gent;\"twee\r\nregels | x\"\r\nClaes;Brugge;\r\n");
    // Built from two strings and no database, the wizard writes a text file instead of table rows.
    // With an empty second string, the output is the Test folder's import.txt, as read below.
    wizard = std::make_unique<TformImport>(QStringLiteral("Test"), QString());
    wizard->show();
    wizard->SetSourceFile(file);
    // The guess reads physical lines (line 3 holds no ";", line 1 no quote): the user picks.
    Find<QComboBox>("comboVDel")->setCurrentIndex(0);
    Find<QComboBox>("comboTDel")->setCurrentIndex(0);
    Click("btnNext");
    ASSERT_EQ(Page(), 1) << messages.join(u'\n').toStdString();
    QTableWidget* grid = Find<QTableWidget>("sgLinks");
    // The grid lists the source's three fields, one row each; the quoted line break does not add a
    // field.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("Ja"));
    // Place is left out: "Nee" from its drop-down.
    grid->setCurrentCell(1, 2);
    QTest::keyClick(grid, Qt::Key_Return);
    QListWidget* list = wizard->DropDown();
    ASSERT_TRUE(list->isVisible());
    // The drop-down offers two choices, and Down from the current Ja reaches the second, Nee.
    EXPECT_EQ(list->count(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("Nee"));
    Click("btnNext");
    EXPECT_EQ(wizard->ImportResult(), 2);
    QFile out(Folder(QStringLiteral("Test")) + QStringLiteral("import.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Each kept field is followed by '|', and Place is left out. The quoted CRLF becomes <br>, a
    // '|' inside the data is replaced by another byte so it cannot split the line, and Claes's
    // empty note leaves 'Claes||'.
    EXPECT_EQ(out.readAll(), QByteArray("Peeters|twee<br>regels \xA6 x|\r\nClaes||\r\n"));
}

TEST_F(WizardTest, DelimitedModeOffersATablesFieldsWithAText)
{
    // A Paradox table whose memo and picture cannot stand on a line.
    const QString file = tmp.path() + QStringLiteral("oud.db");
    ASSERT_TRUE(WriteParadoxTable(file,
                                  {{"NAAM", pxfAlpha, 20}, {"NOTA", pxfMemoBLOb, 11}, {"BEDRAG", pxfCurrency, 8},
                                   {"FOTO", pxfGraphic, 10}, {"SINDS", pxfDate, 4}},
                                  {{QStringLiteral("Peeters"), QStringLiteral("nota"), 12.5, QVariant(), QDate(2001, 2, 3)}}));
    const QString out = tmp.path() + QStringLiteral("uit");
    ASSERT_TRUE(QDir().mkpath(out));
    // The folder given here receives import.txt.
    wizard = std::make_unique<TformImport>(QStringLiteral("Test"), out);
    wizard->show();
    wizard->SetSourceFile(file);
    EXPECT_TRUE(Find<QRadioButton>("rbTable")->isChecked());
    Click("btnNext");
    ASSERT_EQ(Page(), 1) << messages.join(u'\n').toStdString();
    QTableWidget* grid = Find<QTableWidget>("sgLinks");
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row)
        rows.append(grid->item(row, 0)->text());
    // The memo and graphic fields get no row; the alpha, currency and date fields keep their
    // order.
    EXPECT_EQ(rows, QStringList({"NAAM", "BEDRAG", "SINDS"}));
    Click("btnNext");
    EXPECT_EQ(wizard->ImportResult(), 1);
    QFile written(out + QStringLiteral("/import.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The currency 12.5 is written as 12.5 and the date as 2001-02-03, each followed by '|'.
    EXPECT_EQ(written.readAll(), QByteArray("Peeters|12.5|2001-02-03|\r\n"));
}

TEST_F(WizardTest, ThePredecessorsAdministrationThroughPageThree)
{
    // A predecessor's administration folder holding clients.dbf and one invoice file named with
    // the current year.
    const QString old = tmp.path() + QStringLiteral("default.adm/");
    ASSERT_TRUE(QDir().mkpath(old));
    const QString year = QString::number(QDate::currentDate().year());
    WriteDbf(old + QStringLiteral("clients.dbf"),
             {{"NUMBER", FTString, 10, 0}, {"CONNAME", FTString, 40, 0}, {"CONADRESS", FTString, 40, 0},
              {"FIRMADRESS", FTString, 40, 0}},
             {{"K7", "Wouters", "Bus 2", "Markt 1"}});
    // The first invoice record packs header values into INVDESCRIP, separated by '|', with
    // 2/1/<year> and client K7. The second is an invoice line of 3 at 40 with VAT 21.
    WriteDbf(old + QStringLiteral("inv") + year + QStringLiteral(".dbf"),
             {{"INVID", FTString, 10, 0}, {"INVDESCRIP", FTString, 200, 0}, {"INVAMOUNT", FTDouble, 10, 2},
              {"INVPRICE", FTDouble, 10, 2}, {"INVVAT", FTDouble, 6, 1}},
             {{"1", "77|2/1/" + year + "||K7||EUR||", "", "", ""}, {"1", "Werk", "3", "40", "21"}});

    wizard = std::make_unique<TformImport>(db.get(), QStringLiteral("Adressen"), Folder(QStringLiteral("Test")));
    // Offering the predecessor before show makes rb_OVRAimport appear, and checking it shows
    // cbOnlyInvoices.
    wizard->OfferPredecessor(QStringLiteral("Products"));
    wizard->show();
    auto* kind = Find<QRadioButton>("rb_OVRAimport");
    ASSERT_TRUE(kind->isVisible());
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Space);
    ASSERT_TRUE(kind->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("cbOnlyInvoices")->isVisible());
    QLineEdit* edit = Find<QLineEdit>("editBrontabel");
    // The edit may already hold text, so it is cleared before the clients file is typed.
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, old + QStringLiteral("clients.dbf"));
    // The old-number field is asked for and added; the invoice files are listed, checked.
    Click("btnNext");
    // Next goes straight from the source page to page 3, the invoice file list.
    ASSERT_EQ(Page(), 3) << messages.join(u'\n').toStdString();
    // Only one message so far: the question about the oldnumber field, answered by the hook.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("oldnumber")));
    auto* files = Find<QListWidget>("clbInvoiceFiles");
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->item(0)->checkState(), Qt::Checked);
    Click("btnNext");
    // ImportResult counts 1 contact plus 1 invoice, giving 2, and the summary lists 0 products.
    EXPECT_EQ(wizard->ImportResult(), 2);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().startsWith(
        QStringLiteral("TESSARO import\nEr werden 1 contacten 0 producten en 1 facturen geïmporteerd")))
        << messages.last().toStdString();
    // After the run, the invoice file's item is disabled, so it cannot be chosen again.
    EXPECT_FALSE(files->item(0)->flags() & Qt::ItemIsEnabled);
    // K7 ties the invoice to Wouters. FIRMADRESS becomes the address and CONADRESS goes into the
    // notes. 2/1/<year> is read day first as <year>-01-02, and the total 120.0 is 3 × 40 without
    // the 21 VAT.
    EXPECT_EQ(Column(QStringLiteral("SELECT a.Name || '|' || a.Address || '|' || a.Notes || '|' || f.F_FACDATE || '|' || f.F_TOTVAL FROM "
                                    "factuur f JOIN Adressen a ON a.nummer = f.F_CID")),
              QStringList({"Wouters|Markt 1|CONADRESS: Bus 2\n|" + year + "-01-02|120.0"}));
}
