/*
 * Drives the card's data-aware controls with real key, mouse and drag events against a temporary
 * SQLite administration, and checks both the table's record buffer and what reaches the database.
 * The CardControls fixture owns the database, an open contacts table with its data source, and one
 * card widget. Helper methods build the controls on that card, or LoadScreen makes them from a
 * screen file. A message hook collects every message instead of showing it, so each test can
 * compare the exact texts. Tests that open a modal dialog or pop-up arm OnNextWindow before the
 * click or key that opens it, because that window blocks until the armed action closes it. The
 * later tests write screen files built by SmallCard, load them onto the card, detach and reattach
 * behaviour, and read the saved files back.
 */
#include "cards/externalpicture.h"
#include "cards/windows/bevelclick.h"
#include "cards/windows/cardbehaviour.h"
#include "cards/windows/calculatordialog.h"
#include "cards/windows/cardlookups.h"
#include "cards/windows/cardmenus.h"
#include "cards/windows/cardscreen.h"
#include "cards/screenfile.h"
#include "cards/windows/dbcomboboxqx.h"
#include "cards/windows/dbcontrols.h"
#include "cards/windows/dbdatetimepicker.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/dbpictures.h"
#include "cards/windows/fieldbuttons.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

#include <functional>

// Catches the addresses the card opens, instead of a browser or a dialler.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Each address handed to QDesktopServices for the registered schemes, in the order it was
    // opened; the field button test compares this list with the expected one.
    QList<QUrl> urls;
public Q_SLOTS:
    // Must stay a slot: QDesktopServices::setUrlHandler calls it by the name "open", which is why
    // the class needs Q_OBJECT and the moc include at the end of the file.
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// Runs the action on the next modal window or pop-up, once it is shown.
void OnNextWindow(std::function<void(QWidget*)> action)
{
    // The timer has no parent and deletes itself with deleteLater once it has run the action. It
    // must be started before the event that opens the window, since a modal window only returns
    // after the action has closed it; the timer keeps firing inside that nested event loop.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // The timer is the connection's context object, so the connection goes away with the timer.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        // A pop-up takes precedence over a modal window when both are active.
        QWidget* window = QApplication::activePopupWidget();
        if (!window)
            window = QApplication::activeModalWidget();
        // A window that exists but is not yet shown is skipped; the next tick, 5 ms later, tries
        // again.
        if (!window || !window->isVisible())
            return;
        // Stopped before the action runs, so the action runs once for this window.
        poll->stop();
        poll->deleteLater();
        action(window);
    });
    poll->start();
}

} // namespace

// A contacts and a products table in a temporary administration, one card widget, and the
// messages the controls show.
class CardControls : public ::testing::Test
{
protected:
    // Points the program folder into the temporary test folder, then makes the data folder and the
    // Demo administration under it, before the database is opened there.
    void SetUp() override
    {
        SetProgramFolder(folder.path());
        QDir().mkpath(DataFolder());
        QDir().mkpath(admin());
        // Each message text is collected and answered with a default MessageAnswer, so no dialog
        // blocks the test and each test can check exactly which messages appeared.
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{};
        });
        QString error;
        // The administration's own database lies in the Demo folder; the second file is opened
        // alongside it and reached under the schema name shared, where the postcode table is
        // created below.
        db = TDatabase::Open(admin() + QStringLiteral("admin.sqlite"), folder.file(QStringLiteral("shared.sqlite")), &error);
        ASSERT_TRUE(db) << error.toStdString();
        // One column for each kind of control the tests bind: texts, a date, a float, an integer,
        // a memo, a boolean and a blob.
        Exec("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(40), Zip CHAR(9), place CHAR(40), "
             "Born DATE, Amount FLOAT, Aantal INTEGER, Soort CHAR(30), Tel CHAR(30), Web CHAR(80), Foto CHAR(80), "
             "Notes MEMO, Klant BOOLEAN, Pic BLOB)");
        // Record 1 is the one the card shows first; record 2 leaves most columns null, so moving
        // to it shows empty controls.
        Exec("INSERT INTO Adressen (nummer, ComName, Zip, place, Amount, Aantal) VALUES (1, 'Janssens', '9000', 'GENT', 7, 3)");
        Exec("INSERT INTO Adressen (nummer, ComName) VALUES (2, 'Peeters')");
        Exec("CREATE TABLE Products (P_ID INTEGER PRIMARY KEY, P_CODE CHAR(20), P_PRICE FLOAT, P_PRICEE FLOAT, P_CURRENCY CHAR(3))");
        // A single product priced in BEF with 10 in the euro column, used by the currency and euro
        // tests.
        Exec("INSERT INTO Products VALUES (1, 'A1', 403.399, 10, 'BEF')");
        Exec("CREATE TABLE shared.Post (code CHAR(9), gemeente CHAR(40))");
        // Postcode 1000 has two places, so the postcode lookup must ask which one; 2000 and 2018
        // share ANTWERPEN, so a typed place can match either code.
        for (const auto& [code, place] : {std::pair{"2000", "ANTWERPEN"}, {"2018", "ANTWERPEN"}, {"9000", "GENT"},
                                          {"1000", "BRUSSEL"}, {"1000", "BRUXELLES"}})
            Exec("INSERT INTO shared.Post VALUES (?, ?)", {QString::fromUtf8(code), QString::fromUtf8(place)});
        // The table is opened before the data source is made over it; each control bound through
        // source follows this table's current record.
        contacts = Open(QStringLiteral("Adressen"));
        source = std::make_unique<TDataSource>(contacts.get());
        // Controls are placed at fixed positions, and the click and childAt checks rely on them
        // lying inside this 600 by 400 card.
        card.resize(600, 400);
    }

    // Clears the global hook and program folder, so no later test sends messages into this fixture
    // after it is gone.
    void TearDown() override
    {
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    // The administration folder, ending in a slash so file names can be appended directly.
    QString admin() const { return DataFolder() + QStringLiteral("Demo/"); }

    void Exec(const char* sql, const QVariantList& binds = {})
    {
        QString error;
        ASSERT_TRUE(db->Exec(QString::fromUtf8(sql), binds, &error)) << sql << ": " << error.toStdString();
    }

    // Reads straight from the database, so it shows only what was posted, unlike Field, which
    // reads the table's record buffer including unposted edits.
    QVariant Stored(const QString& sql)
    {
        return db->Scalar(sql);
    }

    // Open failures are reported with EXPECT, so the test goes on and fails later where the table
    // is used.
    std::unique_ptr<TTable> Open(const QString& name)
    {
        auto table = std::make_unique<TTable>();
        table->SetDatabase(db.get());
        table->SetTableName(name);
        EXPECT_TRUE(table->Open()) << table->LastError().toStdString();
        return table;
    }

    // Creates a data edit on the card, bound to the contacts source unless another source is
    // given; the card owns and deletes it.
    TBlDBEdit* Edit(const QString& field, int top, TDataSource* on = nullptr)
    {
        auto* edit = new TBlDBEdit(&card);
        edit->SetFieldName(field);
        edit->setGeometry(10, top, 150, 22);
        BindDBEdit(edit, on ? on : source.get());
        return edit;
    }

    // Like Edit, for an edit with a side button of the given kind; always bound to the contacts
    // source.
    TDBEditWBtn* ButtonEdit(int kind, const QString& field, int top)
    {
        auto* edit = new TDBEditWBtn(kind, &card);
        edit->SetFieldName(field);
        edit->setGeometry(10, top, 150, 22);
        BindDBEdit(edit, source.get());
        return edit;
    }

    // Waits until the card is the active window, because the key clicks and focus checks need
    // keyboard focus on the card's controls.
    void ShowCard()
    {
        card.show();
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
    }

    // Reads the open table's current record buffer, so an edit in progress shows here before Post.
    QString Field(const char* name) { return contacts->FieldByName(QString::fromLatin1(name))->AsString(); }

    // Declared first, so it is removed last, after the database files inside it are closed.
    TestFolder folder;
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TTable> contacts;
    std::unique_ptr<TDataSource> source;
    // Declared after the table and data source, so it is destroyed first: its child controls,
    // which refer to the source, go before the source and table they use.
    QWidget card;
    // Texts given to the message hook, in the order they were shown.
    QStringList messages;
};

// The first key in a bound edit starts an edit on the table and writes the text to the record at
// once; Post stores it, Esc restores the record, and moving shows the next record on every
// control.
TEST_F(CardControls, TypingStartsAnEditThatPostsAndEscCancels)
{
    TBlDBEdit* name = Edit(QStringLiteral("ComName"), 10);
    TBlDBEdit* other = Edit(QStringLiteral("Zip"), 40);
    ShowCard();
    EXPECT_EQ(name->text(), QStringLiteral("Janssens"));

    name->setFocus();
    // End first, so the typed text is appended: Janssens becomes Janssens bv.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral(" bv"));
    EXPECT_EQ(contacts->State(), TDataSetState::Edit);
    // Not posted yet: the record buffer already holds the new text while the table is in edit.
    EXPECT_EQ(Field("ComName"), QStringLiteral("Janssens bv"));
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(Stored(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = 1")).toString(), Field("ComName"));

    // Esc puts the record back as it was; the edit shows it again.
    QTest::keyClicks(name, QStringLiteral("xyz"));
    EXPECT_EQ(contacts->State(), TDataSetState::Edit);
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    // Esc cancels the edit, so the edit shows the posted Janssens bv again without the typed xyz.
    EXPECT_EQ(name->text(), Field("ComName"));
    EXPECT_FALSE(name->text().endsWith(QLatin1String("xyz")));

    // Moving the record shows the next one on every control.
    ASSERT_TRUE(contacts->Next());
    EXPECT_EQ(name->text(), QStringLiteral("Peeters"));
    // Record 2 has no Zip, so the second edit shows an empty text.
    EXPECT_EQ(other->text(), QString());
}

// A float field accepts digits and a decimal separator only; on a read-only table a key changes
// neither the record nor what is shown.
TEST_F(CardControls, NumberFieldsTakeNumbersOnlyAndAReadOnlyTableNothing)
{
    TBlDBEdit* amount = Edit(QStringLiteral("Amount"), 10);
    ShowCard();
    EXPECT_TRUE(amount->AllowOnlyNumbers());
    amount->setFocus();
    amount->selectAll();
    // The letter is dropped and the comma taken as the decimal separator, so 1a2,5 stores 12.5.
    QTest::keyClicks(amount, QStringLiteral("1a2,5"));
    ASSERT_TRUE(contacts->Post());
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("SELECT Amount FROM Adressen WHERE nummer = 1")).toDouble(), 12.5);

    // Read-only from here: the typed 9 starts no edit, and the edit shows the stored value again.
    contacts->SetReadOnly(true);
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("9"));
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_EQ(amount->text(), Field("Amount"));
}

// A memo and a check box both write into the record; moving to record 2 shows their null values as
// empty.
TEST_F(CardControls, MemoAndCheckBoxWriteTheirFields)
{
    auto* memo = new TDBMemo(&card);
    memo->Bind(source.get(), QStringLiteral("Notes"));
    auto* check = new TDBCheckBox(&card);
    check->setGeometry(10, 200, 100, 20);
    check->Bind(source.get(), QStringLiteral("Klant"));
    ShowCard();
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Belt graag"));
    EXPECT_EQ(contacts->State(), TDataSetState::Edit);
    // Clicked 5 pixels from the left at mid-height, on the box itself, which ticks it within the
    // edit the memo already started.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(Stored(QStringLiteral("SELECT Notes FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Belt graag"));
    EXPECT_TRUE(Stored(QStringLiteral("SELECT Klant FROM Adressen WHERE nummer = 1")).toBool());
    // Record 2 has Notes and Klant null, so the memo is empty and the box unticked.
    contacts->Next();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(check->isChecked());
}

// A date picker on a null field shows it as empty; only a picked date writes the field, and Delete
// makes it null again.
TEST_F(CardControls, AnEmptyDateStaysEmptyUntilTheUserPicksOne)
{
    TBlDBEdit* before = Edit(QStringLiteral("ComName"), 10);
    auto* born = new TDBDateTimePicker(11, &card);
    born->setGeometry(10, 40, 200, 22);
    born->Bind(source.get(), QStringLiteral("Born"));
    TBlDBEdit* after = Edit(QStringLiteral("Zip"), 70);
    QWidget::setTabOrder(before, born);
    QWidget::setTabOrder(born, after);
    ShowCard();
    EXPECT_TRUE(born->IsEmpty());
    // An empty field still shows today's date; IsEmpty and the colour, not the date, tell the user
    // it is empty.
    EXPECT_EQ(born->date(), QDate::currentDate());
    EXPECT_EQ(born->palette().color(QPalette::Base), TDBDateTimePicker::EmptyColor());

    // Tabbing through writes nothing and starts no edit; typing into a long date is ignored.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(born->hasFocus());
    // These keys neither change the date nor start an edit, as the checks after the next Tab show.
    QTest::keyClicks(born, QStringLiteral("12"));
    QTest::keyClick(born, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_TRUE(contacts->FieldByName(QStringLiteral("Born"))->IsNull());
    EXPECT_TRUE(born->IsEmpty());

    // An arrow key picks a date: written, no longer red.
    born->setFocus();
    // Up changes the shown date and so writes it, turning the field from null to a value.
    QTest::keyClick(born, Qt::Key_Up);
    EXPECT_EQ(contacts->State(), TDataSetState::Edit);
    EXPECT_FALSE(contacts->FieldByName(QStringLiteral("Born"))->IsNull());
    EXPECT_FALSE(born->IsEmpty());
    ASSERT_TRUE(contacts->Post());
    EXPECT_FALSE(Stored(QStringLiteral("SELECT Born FROM Adressen WHERE nummer = 1")).isNull());

    // Delete empties it again.
    QTest::keyClick(born, Qt::Key_Delete);
    // Delete clears the field while the picker keeps focus, and the picker reports empty again.
    EXPECT_TRUE(born->IsEmpty());
    EXPECT_TRUE(contacts->FieldByName(QStringLiteral("Born"))->IsNull());
    QTest::keyClick(born, Qt::Key_Tab);
    // The empty colour comes back once focus has left the picker.
    EXPECT_EQ(born->palette().color(QPalette::Base), TDBDateTimePicker::EmptyColor());
}

// A list combo completes typed text from its list file, adds new texts to that file when left, and
// removes an entry only when Delete is pressed in the dropped-down list.
TEST_F(CardControls, ListFieldCompletesAndKeepsItsListFile)
{
    const QString listFile = admin() + QStringLiteral("Soort.fld");
    ASSERT_TRUE(SaveTextLines(listFile, {QStringLiteral("Klant"), QStringLiteral("Leverancier"), QStringLiteral("Prospect")}));
    auto* combo = new TDBComboBoxQx(13, &card);
    combo->setGeometry(10, 10, 200, 22);
    // With this case mode the typed d'eigenaar is stored as D'eigenaar, as the checks below
    // expect.
    combo->SetCaseMode(1);
    combo->SetListFile(listFile);
    combo->Bind(source.get(), QStringLiteral("Soort"));
    TBlDBEdit* next = Edit(QStringLiteral("Zip"), 40);
    ShowCard();
    // The three lines of Soort.fld become the combo's entries.
    EXPECT_EQ(combo->Entries().size(), 3);

    combo->setFocus();
    // le matches Leverancier regardless of case; the completed tail verancier stays selected so
    // the next key replaces it, and the record already holds the full word.
    QTest::keyClicks(combo, QStringLiteral("le"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Leverancier"));
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("verancier"));
    EXPECT_EQ(Field("Soort"), QStringLiteral("Leverancier"));

    // Typing on replaces the completed tail; a new text with an apostrophe is kept as typed
    // and joins the list file when the combo is left.
    combo->lineEdit()->selectAll();
    // The apostrophe is kept, both in the stored text and in the list file.
    QTest::keyClicks(combo, QStringLiteral("d'eigenaar"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("D'eigenaar"));
    // Leaving the combo is what appends the new text to the list file, which then has four lines.
    next->setFocus();
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(Stored(QStringLiteral("SELECT Soort FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("D'eigenaar"));
    EXPECT_EQ(LoadTextLines(listFile).last(), QStringLiteral("D'eigenaar"));

    // Delete while editing the text deletes characters, never a list entry.
    combo->setFocus();
    combo->lineEdit()->setCursorPosition(0);
    // With the cursor at the start, Delete removes a character of the text; the file keeps its
    // four lines.
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(LoadTextLines(listFile).size(), 4);

    // Delete in the dropped-down list removes the selected entry from the list and the file.
    combo->showPopup();
    // Row 2 is Prospect, after Klant and Leverancier, so Delete in the list view removes Prospect
    // from the entries and from the file.
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    QTest::keyClick(combo->view(), Qt::Key_Delete);
    combo->hidePopup();
    EXPECT_EQ(LoadTextLines(listFile), (QStringList{QStringLiteral("Klant"), QStringLiteral("Leverancier"), QStringLiteral("D'eigenaar")}));
    EXPECT_EQ(combo->Entries(), LoadTextLines(listFile));
}

// A list file that cannot be written gives one message and does not stop the typed value from
// being posted.
TEST_F(CardControls, AnUnwritableListFileIsToldAndTheValueStillPosted)
{
    auto* combo = new TDBComboBoxQx(13, &card);
    combo->setGeometry(10, 10, 200, 22);
    // The folder does not exist, so no entries are read and the combo starts empty.
    combo->SetListFile(admin() + QStringLiteral("missing-folder/Soort.fld"));
    combo->Bind(source.get(), QStringLiteral("Soort"));
    TBlDBEdit* next = Edit(QStringLiteral("Zip"), 40);
    ShowCard();
    EXPECT_TRUE(combo->Entries().isEmpty());
    combo->setFocus();
    QTest::keyClicks(combo, QStringLiteral("Nieuw"));
    // Leaving the combo tries to add Nieuw to the file; the single message names the file.
    next->setFocus();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QLatin1String("Soort.fld")));
    ASSERT_TRUE(contacts->Post());
    EXPECT_EQ(Stored(QStringLiteral("SELECT Soort FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Nieuw"));
}

// The only product row holds BEF; the test expects EUR listed first and BEF after it.
TEST_F(CardControls, CurrencyListAlwaysOffersTheEuro)
{
    auto products = Open(QStringLiteral("Products"));
    TDataSource productSource(products.get());
    auto* currency = new TDBComboBoxQx(14, &card);
    currency->Bind(&productSource, QStringLiteral("P_CURRENCY"));
    ShowCard();
    currency->showPopup();
    EXPECT_EQ(currency->Entries(), (QStringList{QStringLiteral("EUR"), QStringLiteral("BEF")}));
    currency->hidePopup();
}

// A postcode of four characters fills the place; a code with several places asks in a pop-up list,
// where Esc changes nothing.
TEST_F(CardControls, PostcodeFillsThePlaceAndAsksAmongSeveral)
{
    TBlDBEdit* zip = Edit(QStringLiteral("Zip"), 10);
    // The lookup reads shared.Post through the connection that db->sql() gives.
    AttachPostcodeLookup(zip, db->sql());
    TBlDBEdit* place = Edit(QStringLiteral("place"), 40);
    ShowCard();

    zip->setFocus();
    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("200"));   // 3 characters: nothing
    // The partial code leaves record 1's GENT untouched.
    EXPECT_EQ(Field("place"), QStringLiteral("GENT"));
    // The fourth digit completes 2000, which has only ANTWERPEN, so the place is filled without
    // asking and the place edit shows it too.
    QTest::keyClicks(zip, QStringLiteral("0"));
    EXPECT_EQ(Field("place"), QStringLiteral("ANTWERPEN"));
    EXPECT_EQ(place->text(), QStringLiteral("ANTWERPEN"));

    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("100"));
    // Armed before the last digit, because 1000 has two places and the pop-up that asks blocks
    // until this action closes it.
    OnNextWindow([](QWidget* popup) {
        auto* list = popup->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 2);
        // Down moves from the first place to the second; the test expects that one to be
        // BRUXELLES.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    QTest::keyClicks(zip, QStringLiteral("0"));
    EXPECT_EQ(Field("place"), QStringLiteral("BRUXELLES"));

    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("100"));
    // Esc closes the list without a choice, so the place stays as it was.
    OnNextWindow([](QWidget* popup) { QTest::keyClick(popup->findChild<QListWidget*>(), Qt::Key_Escape); });
    QTest::keyClicks(zip, QStringLiteral("0"));
    EXPECT_EQ(Field("place"), QStringLiteral("BRUXELLES"));   // cancelled: unchanged
    ASSERT_TRUE(contacts->Post());
    // The posted record holds the new code with the place chosen earlier.
    EXPECT_EQ(Stored(QStringLiteral("SELECT Zip || '/' || place FROM Adressen WHERE nummer = 1")).toString(),
              QStringLiteral("1000/BRUXELLES"));
}

// A typed place keeps the Zip when it is one of that place's postcodes, and otherwise replaces it
// with the place's first postcode.
TEST_F(CardControls, TypedPlaceKeepsAZipThatIsOneOfItsPostcodes)
{
    TBlDBEdit* zip = Edit(QStringLiteral("Zip"), 10);
    AttachPostcodeLookup(zip, db->sql());
    TDBEditWBtn* place = ButtonEdit(112, QStringLiteral("place"), 40);
    // The place lookup compares the current Zip with the postcodes of the place typed here.
    AttachPlaceLookup(place, db->sql());
    ShowCard();

    // 2018 sets ANTWERPEN; the place lookup does not act on that and 2018 stays.
    zip->setFocus();
    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("2018"));
    EXPECT_EQ(Field("place"), QStringLiteral("ANTWERPEN"));
    EXPECT_EQ(Field("Zip"), QStringLiteral("2018"));
    // Typing the place again keeps 2018 as well.
    place->setFocus();
    place->selectAll();
    // ANTWERPEN has 2000 and 2018; 2018 is one of them, so it is kept.
    QTest::keyClicks(place, QStringLiteral("ANTWERPEN"));
    EXPECT_EQ(Field("Zip"), QStringLiteral("2018"));
    // Another place's Zip is replaced by the place's first postcode.
    zip->selectAll();
    zip->setFocus();
    zip->selectAll();
    // 9000 sets GENT as the place, so the Zip now belongs to another place than the one typed
    // next.
    QTest::keyClicks(zip, QStringLiteral("9000"));
    place->setFocus();
    place->selectAll();
    // Typed in mixed case, Antwerpen still matches; 9000 is not among its postcodes 2000 and 2018,
    // so the test expects 2000.
    QTest::keyClicks(place, QStringLiteral("Antwerpen"));
    EXPECT_EQ(Field("Zip"), QStringLiteral("2000"));
}

// The calculator button opens a modal calculator on the field's value, writes and posts the
// result, reports division by zero and cancels on Esc.
TEST_F(CardControls, CalculatorChainsAndPostsOrCancels)
{
    TDBEditWBtn* amount = ButtonEdit(110, QStringLiteral("Amount"), 10);
    ShowCard();
    // This kind has its button enabled without any registered action, unlike the kind checked in
    // the field button test.
    ASSERT_TRUE(amount->Button()->isEnabled());

    // Armed before the click: the dialog is modal and the click returns only after the action has
    // closed it.
    OnNextWindow([](QWidget* window) {
        auto* dialog = qobject_cast<TCalculatorDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Calculator"));
        // The display starts with record 1's Amount, 7.
        EXPECT_EQ(dialog->Display()->text(), QStringLiteral("7"));
        // Each operator applies to the running result: 7+3 gives 10, times 4 gives 40, so the
        // chain is not worked out by precedence.
        QTest::keyClicks(dialog, QStringLiteral("+3*4"));
        QTest::keyClick(dialog, Qt::Key_Return);
        // The test expects Return to give the result and Space to take it; the click then returns
        // with the table back in browse and 40 stored.
        QTest::keyClick(dialog, Qt::Key_Space);
    });
    QTest::mouseClick(amount->Button(), Qt::LeftButton);
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("SELECT Amount FROM Adressen WHERE nummer = 1")).toDouble(), 40.0);
    EXPECT_EQ(amount->text(), Field("Amount"));

    // Division by zero is told; Esc cancels the edit.
    OnNextWindow([](QWidget* window) {
        // 40/0 is refused with the single message checked below; Esc then closes the dialog
        // without changing the field.
        QTest::keyClicks(window, QStringLiteral("/0"));
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QTest::mouseClick(amount->Button(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Delen door nul is niet mogelijk")});
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("SELECT Amount FROM Adressen WHERE nummer = 1")).toDouble(), 40.0);

    // An integer field counts without decimals; Backspace takes back a key.
    TDBEditWBtn* count = ButtonEdit(110, QStringLiteral("Aantal"), 40);
    // Shown by hand: a child added after its parent is shown stays hidden until show is called.
    count->show();
    OnNextWindow([](QWidget* window) {
        // Backspace takes the last 2 back, leaving 3/2; the integer field then stores 1 for 1.5.
        QTest::keyClicks(window, QStringLiteral("/22"));
        QTest::keyClick(window, Qt::Key_Backspace);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Space);
    });
    QTest::mouseClick(count->Button(), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("SELECT Aantal FROM Adressen WHERE nummer = 1")).toInt(), 1);
}

// Field buttons open telephone numbers and web addresses through QDesktopServices, refuse other
// schemes with a message, and a kind with no registered action has its button disabled.
TEST_F(CardControls, FieldButtonsOpenOnlyWhatTheyMayAndOthersStayGreyed)
{
    UrlCatcher catcher;
    // Each scheme the buttons could open goes to the catcher, so nothing leaves the test and a
    // refused address would show up in the list if it were opened.
    for (const char* scheme : {"http", "https", "tel", "file", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    TDBEditWBtn* tel = ButtonEdit(101, QStringLiteral("Tel"), 10);
    TDBEditWBtn* web = ButtonEdit(105, QStringLiteral("Web"), 40);
    TDBEditWBtn* mail = ButtonEdit(104, QStringLiteral("ComName"), 70);
    ShowCard();

    // Clicking with an empty Tel gives only the message.
    QTest::mouseClick(tel->Button(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Veld is leeg")});
    tel->setFocus();
    QTest::keyClicks(tel, QStringLiteral("03/123 45 67"));
    // The click posts the pending edit before the number is opened.
    QTest::mouseClick(tel->Button(), Qt::LeftButton);
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);   // posted first
    EXPECT_EQ(Stored(QStringLiteral("SELECT Tel FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("03/123 45 67"));

    web->setFocus();
    QTest::keyClicks(web, QStringLiteral("www.x.be"));
    QTest::mouseClick(web->Button(), Qt::LeftButton);
    web->selectAll();
    QTest::keyClicks(web, QStringLiteral("file:///etc/passwd"));
    QTest::mouseClick(web->Button(), Qt::LeftButton);
    web->selectAll();
    QTest::keyClicks(web, QStringLiteral("javascript:alert(1)"));
    QTest::mouseClick(web->Button(), Qt::LeftButton);
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("tel:031234567")), QUrl(QStringLiteral("http://www.x.be"))}));
    // One refusal message for the file address and one for the javascript address.
    EXPECT_EQ(messages.count(QStringLiteral("Alleen webadressen (http of https) kunnen geopend worden")), 2);
    // Handlers are removed so the catcher, a local, is not called after this test.
    for (const char* scheme : {"http", "https", "tel", "file", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    // A kind without an action is greyed until its owner registers one.
    EXPECT_FALSE(mail->Button()->isEnabled());
    int runs = 0;
    RegisterFieldButtonAction(104, [&runs](TDBEditWBtn&) { ++runs; });
    // A newly registered action takes effect once RefreshButton reads it again.
    mail->RefreshButton();
    ASSERT_TRUE(mail->Button()->isEnabled());
    QTest::mouseClick(mail->Button(), Qt::LeftButton);
    // Unregistered again, since the lambda holds runs, a local, by reference.
    RegisterFieldButtonAction(104, nullptr);
    EXPECT_EQ(runs, 1);
    mail->RefreshButton();
    EXPECT_FALSE(mail->Button()->isEnabled());
}

// The side button keeps its width, stays at the edit's right edge when the edit is resized, and
// shows the arrow cursor.
TEST_F(CardControls, ButtonEditKeepsItsButtonFlushRight)
{
    TDBEditWBtn* edit = ButtonEdit(110, QStringLiteral("Amount"), 10);
    // A height of 12 is too low; the edit is expected to keep at least 21 pixels.
    edit->resize(200, 12);
    ShowCard();
    EXPECT_GE(edit->height(), 21);
    EXPECT_EQ(edit->Button()->width(), 23);
    // The button's right edge stays within 5 pixels of the edit's right edge at both sizes, so it
    // follows resizes.
    EXPECT_LE(edit->width() - edit->Button()->geometry().right(), 5);
    edit->resize(120, 24);
    EXPECT_LE(edit->width() - edit->Button()->geometry().right(), 5);
    // The button shows the arrow cursor rather than the edit's cursor.
    EXPECT_EQ(edit->Button()->cursor().shape(), Qt::ArrowCursor);
}

// Two linked price fields convert into each other while typing with the rate from EuroConvert.ini,
// and 0 in one sets 0, not null, in the other.
TEST_F(CardControls, EuroTwinsFollowEachOtherAndZeroSetsZero)
{
    // The conversion file lies in the data folder that AttachEuroTwin is given; the BEF line
    // carries 40,3399.
    ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"),
                              {QStringLiteral("EUR|1|2|"), QStringLiteral("BEF|40,3399|0|")}));
    auto products = Open(QStringLiteral("Products"));
    TDataSource productSource(products.get());
    TBlDBEdit* price = Edit(QStringLiteral("P_PRICE"), 10, &productSource);
    AttachEuroTwin(price, 122, DataFolder());
    TBlDBEdit* euro = Edit(QStringLiteral("P_PRICEE"), 40, &productSource);
    AttachEuroTwin(euro, 123, DataFolder());
    ShowCard();

    price->setFocus();
    price->selectAll();
    // 806,798 divided by 40,3399 is 20, written to the euro field while typing, and the euro edit
    // shows it.
    QTest::keyClicks(price, QStringLiteral("806,798"));
    EXPECT_NEAR(products->FieldByName(QStringLiteral("P_PRICEE"))->AsFloat(), 20.0, 1e-9);
    EXPECT_EQ(euro->text(), products->FieldByName(QStringLiteral("P_PRICEE"))->AsString());
    price->selectAll();
    // 0 gives 0 in the twin, not a null field.
    QTest::keyClicks(price, QStringLiteral("0"));
    EXPECT_EQ(products->FieldByName(QStringLiteral("P_PRICEE"))->AsFloat(), 0.0);
    EXPECT_FALSE(products->FieldByName(QStringLiteral("P_PRICEE"))->IsNull());

    euro->setFocus();
    euro->selectAll();
    // 5 times 40,3399 is 201.6995 in the BEF field.
    QTest::keyClicks(euro, QStringLiteral("5"));
    EXPECT_NEAR(products->FieldByName(QStringLiteral("P_PRICE"))->AsFloat(), 201.6995, 1e-9);
    euro->selectAll();
    QTest::keyClicks(euro, QStringLiteral("0"));
    EXPECT_EQ(products->FieldByName(QStringLiteral("P_PRICE"))->AsFloat(), 0.0);
    ASSERT_TRUE(products->Post());
    // Both columns store 0.0 after Post, and no message was shown by any conversion.
    EXPECT_EQ(Stored(QStringLiteral("SELECT P_PRICE || '/' || P_PRICEE FROM Products")).toString(), QStringLiteral("0.0/0.0"));
    EXPECT_TRUE(messages.isEmpty());
}

// A picture control shows the file named in the field from the administration's images folder,
// falls back to leeg.bmp for a file it cannot read, and its menu depends on whether the field has
// a value.
TEST_F(CardControls, ExternalPictureShowsTheFileOrLeeg)
{
    // The empty picture is looked for in the program folder's bmp folder, as EmptyPictureFile
    // confirms below.
    QDir().mkpath(folder.path() + QStringLiteral("bmp"));
    QImage empty(8, 8, QImage::Format_RGB32);
    empty.fill(Qt::green);
    ASSERT_TRUE(empty.save(folder.path() + QStringLiteral("bmp/leeg.bmp")));
    QDir().mkpath(admin() + QStringLiteral("images"));
    QImage photo(12, 10, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(admin() + QStringLiteral("images/Foto_1.jpg")));
    // A file with the picture's name but text content, so it cannot be read as an image.
    folder.write(QStringLiteral("data/Demo/images/kapot.jpg"), "no picture");
    Exec("UPDATE Adressen SET Foto = 'Foto_1.jpg' WHERE nummer = 1");
    Exec("UPDATE Adressen SET Foto = 'kapot.jpg' WHERE nummer = 2");
    // The updates went straight to the database; Refresh lets the open table see them.
    contacts->Refresh();

    auto* picture = new TDBStringImage(admin(), &card);
    picture->Bind(source.get(), QStringLiteral("Foto"));
    ShowCard();
    // Without setGeometry the control takes 105 by 105.
    EXPECT_EQ(picture->size(), QSize(105, 105));
    EXPECT_EQ(picture->PictureFile(), admin() + QStringLiteral("images/Foto_1.jpg"));
    EXPECT_EQ(picture->Picture().size(), QSize(12, 10));
    contacts->Next();
    // Record 2's kapot.jpg cannot be read, so no file is reported and leeg.bmp, 8 by 8, is shown
    // instead.
    EXPECT_TRUE(picture->PictureFile().isEmpty());
    EXPECT_EQ(picture->Picture().size(), QSize(8, 8));   // unreadable: leeg.bmp
    EXPECT_EQ(EmptyPictureFile(), folder.path() + QStringLiteral("bmp/leeg.bmp"));

    // The picture menu offers all but "Toevoegen" only when the field holds a value.
    std::unique_ptr<QMenu> menu(BuildPopDBimage(picture, 10, admin(), nullptr));
    // Record 2's Foto holds a value, so every action of the menu is enabled.
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    contacts->Edit();
    // Clearing Foto in an edit leaves only Toevoegen enabled of the five actions.
    contacts->FieldByName(QStringLiteral("Foto"))->Clear();
    menu.reset(BuildPopDBimage(picture, 10, admin(), nullptr));
    QStringList enabled;
    for (QAction* action : menu->actions())
        if (action->isEnabled())
            enabled << action->text();
    EXPECT_EQ(enabled, QStringList{QStringLiteral("Toevoegen")});
    EXPECT_EQ(menu->actions().size(), 5);
}

// A dropped image is saved as a file with its name stored for the external picture, and as bytes
// in the blob for the stored picture; a drop on a read-only table writes nothing.
TEST_F(CardControls, DroppedPicturesArePostedAndTheExternalOneByName)
{
    auto* external = new TDBStringImage(admin(), &card);
    auto* stored = new TDBImage(&card);
    stored->setGeometry(120, 0, 105, 105);
    CardContext context;
    context.source = source.get();
    context.administrationFolder = admin();
    // Attached by kind with the context, which supplies the source and the folder for the external
    // picture's file.
    ASSERT_TRUE(AttachControlBehaviour(external, 10, QStringLiteral("Foto"), context));
    ASSERT_TRUE(AttachControlBehaviour(stored, 6, QStringLiteral("Pic"), context));
    ShowCard();
    QImage dropped(20, 16, QImage::Format_RGB32);
    dropped.fill(Qt::red);
    // The same red 20 by 16 image goes to both controls in turn.
    for (QWidget* target : {static_cast<QWidget*>(external), static_cast<QWidget*>(stored)}) {
        QMimeData data;
        data.setImageData(dropped);
        // The enter event must be accepted for the drop to follow; both controls are expected to
        // accept image data.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    // Each drop is posted, so the table is back in browse.
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_EQ(Stored(QStringLiteral("SELECT Foto FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("drop_Foto_1.jpg"));
    EXPECT_EQ(external->PictureFile(), admin() + QStringLiteral("images/drop_Foto_1.jpg"));
    EXPECT_EQ(external->Picture().size(), QSize(20, 16));
    QImage back;
    // The blob decodes back into an image of the dropped size.
    ASSERT_TRUE(back.loadFromData(Stored(QStringLiteral("SELECT Pic FROM Adressen WHERE nummer = 1")).toByteArray()));
    EXPECT_EQ(back.size(), QSize(20, 16));
    EXPECT_EQ(stored->Picture().size(), QSize(20, 16));

    // A drop that cannot be stored clears the control's picture and leaves the field alone.
    contacts->SetReadOnly(true);
    QImage other(30, 30, QImage::Format_RGB32);
    other.fill(Qt::yellow);
    QMimeData data;
    data.setImageData(other);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(stored, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(stored, &drop);
    // The control clears its picture, and the blob still holds the earlier 20 by 16 image.
    EXPECT_TRUE(stored->Picture().isNull());
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    ASSERT_TRUE(back.loadFromData(Stored(QStringLiteral("SELECT Pic FROM Adressen WHERE nummer = 1")).toByteArray()));
    EXPECT_EQ(back.size(), QSize(20, 16));
}

// Bevels and data texts let mouse clicks through to the card and the controls under them; in
// design mode the bevel takes clicks again.
TEST_F(CardControls, ShapesAndTextsLetTheCardsClicksThrough)
{
    TBlDBEdit* edit = Edit(QStringLiteral("ComName"), 20);
    auto* bevel = new TBevelClick(&card);
    // Created after the edit, so it lies above it; childAt still finds the edit because the bevel
    // lets mouse events through.
    bevel->setGeometry(0, 0, 300, 100);
    auto* text = new TDBText(&card);
    text->setGeometry(10, 60, 100, 20);
    text->Bind(source.get(), QStringLiteral("ComName"));
    ShowCard();
    EXPECT_EQ(text->text(), QStringLiteral("Janssens"));
    EXPECT_EQ(card.childAt(QPoint(20, 30)), edit);
    // At 200,80 only the bevel lies, and it is passed over; at 20,65 the text is passed over as
    // well.
    EXPECT_EQ(card.childAt(QPoint(200, 80)), nullptr);
    EXPECT_EQ(card.childAt(QPoint(20, 65)), nullptr);
    // In design mode the bevel takes the mouse again.
    bevel->SetDesigning(true);
    EXPECT_EQ(card.childAt(QPoint(200, 80)), bevel);
}

// The edit's context menu shows the usual edit actions only, enables them by the selection, and
// its Cut edits the record.
TEST_F(CardControls, EditMenuHidesSendToWord)
{
    TBlDBEdit* edit = Edit(QStringLiteral("ComName"), 10);
    ShowCard();
    // Jan is selected, so Cut and Delete have text to act on.
    edit->setSelection(0, 3);
    std::unique_ptr<QMenu> menu(BuildPopEdits(edit, nullptr));
    QStringList shown, enabled;
    for (QAction* action : menu->actions()) {
        // Separators and hidden actions are skipped, so the shown list leaves out what the menu
        // hides.
        if (action->isSeparator() || !action->isVisible())
            continue;
        shown << action->text();
        if (action->isEnabled())
            enabled << action->text();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Ongedaan maken"), QStringLiteral("Knippen"), QStringLiteral("Kopiëren"),
                                  QStringLiteral("Verwijderen"), QStringLiteral("Plakken"), QStringLiteral("Alles selecteren")}));
    EXPECT_TRUE(enabled.contains(QStringLiteral("Knippen")));
    // Nothing has been typed, so Undo is disabled.
    EXPECT_FALSE(enabled.contains(QStringLiteral("Ongedaan maken")));
    // Cutting through the menu edits the record like typing.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Knippen"))
            action->trigger();
    // Cutting Jan from Janssens leaves ssens in the record buffer, with the table in edit.
    EXPECT_EQ(Field("ComName"), QStringLiteral("ssens"));
    EXPECT_EQ(contacts->State(), TDataSetState::Edit);
}

// AttachControlBehaviour binds each data-aware control by its kind and field, adds the kind's
// lookup, list or menu, and refuses a widget it does not handle.
TEST_F(CardControls, BehaviourByKindBindsEveryDataAwareControl)
{
    // The list control finds this file in the administration folder, as ListFile shows below.
    ASSERT_TRUE(SaveTextLines(admin() + QStringLiteral("Soort.fld"), {QStringLiteral("Klant"), QStringLiteral("Prospect")}));
    CardContext context;
    context.source = source.get();
    context.administrationFolder = admin();
    context.dataFolder = DataFolder();
    context.postcodes = db->sql();
    auto* zip = new TBlDBEdit(&card);
    auto* place = new TDBEditWBtn(112, &card);
    auto* amount = new TDBEditWBtn(110, &card);
    auto* list = new TDBComboBoxQx(13, &card);
    auto* choice = new TDBComboBoxQx(1013, &card);
    auto* memo = new TDBMemo(&card);
    auto* icon = new TBlDBEdit(&card);
    EXPECT_TRUE(AttachControlBehaviour(zip, 20, QStringLiteral("Zip"), context));
    EXPECT_TRUE(AttachControlBehaviour(place, 112, QStringLiteral("place"), context));
    EXPECT_TRUE(AttachControlBehaviour(amount, 110, QStringLiteral("Amount"), context));
    EXPECT_TRUE(AttachControlBehaviour(list, 13, QStringLiteral("Soort"), context));
    EXPECT_TRUE(AttachControlBehaviour(choice, 1013, QStringLiteral("Soort"), context));
    EXPECT_TRUE(AttachControlBehaviour(memo, 1, QStringLiteral("Notes"), context));
    // An empty field name binds nothing, so this edit gets no field link.
    EXPECT_TRUE(AttachControlBehaviour(icon, 80, QString(), context));
    // A plain label is not a control this function handles, so it returns false.
    EXPECT_FALSE(AttachControlBehaviour(new QLabel(&card), 7, QString(), context));
    ShowCard();

    EXPECT_EQ(zip->text(), QStringLiteral("9000"));
    EXPECT_EQ(place->text(), QStringLiteral("GENT"));
    EXPECT_TRUE(amount->AllowOnlyNumbers());
    // Attached edits use a custom context menu.
    EXPECT_EQ(zip->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(FieldLinkOf(icon), nullptr);
    EXPECT_EQ(list->ListFile(), admin() + QStringLiteral("Soort.fld"));
    EXPECT_EQ(list->Entries(), (QStringList{QStringLiteral("Klant"), QStringLiteral("Prospect")}));
    // Kind 13 accepts free text; kind 1013 does not.
    EXPECT_TRUE(list->FreeText());
    EXPECT_FALSE(choice->FreeText());
    // The postcode lookup is attached: typing a code sets the place.
    zip->setFocus();
    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("2018"));
    EXPECT_EQ(place->text(), QStringLiteral("ANTWERPEN"));
    // A choice-only list writes what is chosen.
    choice->setCurrentIndex(1);
    Q_EMIT choice->activated(1);
    EXPECT_EQ(Field("Soort"), QStringLiteral("Prospect"));
}

// Kind 123 shows the euro price as ",#.0000 "EUR"" until the user edits it; focused, the plain
// value is edited, and leaving shows the new value formatted.
TEST_F(CardControls, TheEuroPriceShowsItsFormatUntilItIsEdited)
{
    auto products = Open(QStringLiteral("Products"));
    TDataSource productSource(products.get());
    auto* euro = new TDBEditWBtn(123, &card);
    euro->setGeometry(10, 10, 150, 22);
    TBlDBEdit* code = Edit(QStringLiteral("P_CODE"), 40, &productSource);
    CardContext context;
    context.source = &productSource;
    context.dataFolder = DataFolder();
    ASSERT_TRUE(AttachControlBehaviour(euro, 123, QStringLiteral("P_PRICEE"), context));
    ShowCard();
    // Focus goes elsewhere first, so the euro edit shows the formatted text.
    code->setFocus();
    // The expected strings are built from the locale's decimal separator.
    const QString d = QString(DecimalSeparator());
    EXPECT_EQ(euro->text(), QStringLiteral("10") + d + QStringLiteral("0000 EUR"));
    euro->setFocus();
    // Focused, the edit shows the field's plain text for editing.
    EXPECT_EQ(euro->text(), products->FieldByName(QStringLiteral("P_PRICEE"))->AsString());
    euro->selectAll();
    QTest::keyClicks(euro, QStringLiteral("1234.5"));
    code->setFocus();
    EXPECT_NEAR(products->FieldByName(QStringLiteral("P_PRICEE"))->AsFloat(), 1234.5, 1e-9);
    // The group separator is taken as the other of comma and period: with a comma decimal, 1234.5
    // shows as 1.234,5000 EUR.
    const QString g = d == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
    EXPECT_EQ(euro->text(), QStringLiteral("1") + g + QStringLiteral("234") + d + QStringLiteral("5000 EUR"));
    // Cancel restores 10, and the formatted text follows it.
    products->Cancel();
    EXPECT_EQ(euro->text(), QStringLiteral("10") + d + QStringLiteral("0000 EUR"));
}

// The designer moves the card's controls as plain widgets: detached, a control edits no record,
// runs no lookup, menu, button or drop; attached again it has all of it back, bound once.
TEST_F(CardControls, DetachTakesTheBehaviourOffAndAttachingGivesItBack)
{
    CardContext context;
    context.source = source.get();
    context.administrationFolder = admin();
    context.postcodes = db->sql();
    auto* zip = new TBlDBEdit(&card);
    zip->setGeometry(10, 10, 150, 22);
    auto* place = new TBlDBEdit(&card);
    place->setGeometry(10, 40, 150, 22);
    auto* mail = new TDBEditWBtn(104, &card);
    mail->setGeometry(10, 70, 150, 22);
    auto* memo = new TDBMemo(&card);
    memo->setGeometry(10, 100, 150, 60);
    auto* picture = new TDBStringImage(admin(), &card);
    picture->setGeometry(200, 10, 105, 105);
    auto* list = new TDBComboBoxQx(13, &card);
    list->setGeometry(200, 130, 150, 22);
    // Each control with the kind and field it is attached with, so attaching and detaching walk
    // the same list.
    const struct
    {
        QWidget* control;
        int kind;
        const char* field;
    } controls[] = {{zip, 20, "Zip"}, {place, 1, "place"}, {mail, 104, "ComName"},
                    {memo, 1, "Notes"}, {picture, 10, "Foto"}, {list, 13, "Soort"}};
    // ASSERT inside a lambda returns only from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto attachAll = [&] {
        for (const auto& c : controls)
            ASSERT_TRUE(AttachControlBehaviour(c.control, c.kind, QString::fromLatin1(c.field), context));
    };
    int runs = 0;
    // Kind 104 gets an action that counts clicks, to show whether the button still runs it.
    RegisterFieldButtonAction(104, [&runs](TDBEditWBtn&) { ++runs; });
    ASSERT_NO_FATAL_FAILURE(attachAll());
    ShowCard();
    // Sends only a drag-enter and reports whether it was accepted; nothing is dropped.
    const auto pictureTakesDrops = [picture] {
        QMimeData data;
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &enter);
        return enter.isAccepted();
    };
    ASSERT_TRUE(pictureTakesDrops());

    // Detached, each control stays on the card as a plain widget.
    for (const auto& c : controls)
        DetachControlBehaviour(c.control);
    zip->setFocus();
    zip->selectAll();
    // 2018 reaches neither the record nor the postcode lookup: no edit starts and the place stays
    // GENT.
    QTest::keyClicks(zip, QStringLiteral("2018"));
    EXPECT_EQ(contacts->State(), TDataSetState::Browse);
    EXPECT_EQ(Field("place"), QStringLiteral("GENT"));
    QTest::mouseClick(mail->Button(), Qt::LeftButton);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(zip->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(memo->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(picture->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_FALSE(pictureTakesDrops());
    // Record 2 would show Peeters in an edit bound to ComName.
    contacts->Next();
    EXPECT_NE(mail->text(), QStringLiteral("Peeters")) << "a detached control follows no record";
    // Back to record 1 before attaching again, so the controls show its values.
    contacts->First();
    EXPECT_EQ(Stored(QStringLiteral("SELECT Zip FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("9000"));

    ASSERT_NO_FATAL_FAILURE(attachAll());
    // Exactly one field link per control after the second attach, so attaching again does not bind
    // twice.
    for (const auto& c : controls)
        EXPECT_EQ(c.control->findChildren<TFieldLink*>().size(), 1) << c.field;
    EXPECT_EQ(zip->text(), QStringLiteral("9000"));
    zip->setFocus();
    zip->selectAll();
    QTest::keyClicks(zip, QStringLiteral("2018"));
    EXPECT_EQ(Field("place"), QStringLiteral("ANTWERPEN"));
    EXPECT_EQ(place->text(), QStringLiteral("ANTWERPEN"));
    // The click posts the pending Zip before running the action, which is why 2018 is stored
    // afterwards.
    QTest::mouseClick(mail->Button(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(zip->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(pictureTakesDrops());
    EXPECT_EQ(Stored(QStringLiteral("SELECT Zip FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("2018"));
    // Removed because runs is a local captured by reference.
    RegisterFieldButtonAction(104, nullptr);
}

// Kind 105 takes a dropped web address as its value, posted; what the web button would not
// open is not taken, and the stored address stays.
TEST_F(CardControls, AWebAddressDroppedOnTheWebFieldIsPosted)
{
    auto* web = new TDBEditWBtn(105, &card);
    web->setGeometry(10, 10, 200, 22);
    CardContext context;
    context.source = source.get();
    ASSERT_TRUE(AttachControlBehaviour(web, 105, QStringLiteral("Web"), context));
    ShowCard();
    const struct
    {
        const char* url;   // dropped as a link
        const char* text;  // dropped as text
        // Whether the drag-enter is accepted.
        bool taken;
        // What Web holds after the drop; a refused drop leaves the value of the case before.
        const char* stored;
    } cases[] = {
        {"https://www.quillon.be/contact", nullptr, true, "https://www.quillon.be/contact"},
        {nullptr, " www.x.be ", true, "www.x.be"},
        {"file:///etc/passwd", nullptr, false, "www.x.be"},
        {nullptr, "javascript:alert(1)", false, "www.x.be"},
        {"mailto:jan@x.be", nullptr, false, "www.x.be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : c.text);
        QMimeData data;
        if (c.url)
            data.setUrls({QUrl(QString::fromLatin1(c.url))});
        else
            data.setText(QString::fromLatin1(c.text));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(web, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        // The drop is sent even when the enter was refused, to check that a refused drop writes
        // nothing.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(web, &drop);
        EXPECT_EQ(contacts->State(), TDataSetState::Browse);
        EXPECT_EQ(Stored(QStringLiteral("SELECT Web FROM Adressen WHERE nummer = 1")).toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(web->text(), QString::fromLatin1(c.stored));
    }
    // A record that cannot be written keeps its address.
    contacts->SetReadOnly(true);
    // A drop on a read-only table is not accepted, and neither the stored nor the shown address
    // changes.
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://elders.be"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(web, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(Stored(QStringLiteral("SELECT Web FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("www.x.be"));
    EXPECT_EQ(web->text(), QStringLiteral("www.x.be"));
}

#include "cardcontrols_test.moc"

// The card on its panel: screen files made into widgets and read back.

namespace {

// Builds one screen-file record; tabOrder -1 keeps a control out of the tab chain, which the
// screen test relies on to find the bevel among the written controls.
CardControl Control(const char* className, const char* name, int kind, QRect bounds, const char* field = "",
                    int tabOrder = -1, int stackOrder = 0)
{
    CardControl control;
    control.className = QString::fromLatin1(className);
    control.name = QString::fromLatin1(name);
    control.kind = kind;
    control.bounds = bounds;
    control.field = QString::fromLatin1(field);
    control.tabOrder = tabOrder;
    control.stackOrder = stackOrder;
    return control;
}

// A small card: a shape listed in front of the edits it frames, the edits' tab order not their
// stacking order, and one of each kind of widget.
QList<CardControl> SmallCard()
{
    // The label lies over the bevel yet must let clicks through, as the screen test checks.
    CardControl label = Control("TLabel", "Label", kKindLabel, {10, 10, 60, 13}, "", -1, 3);
    label.caption = QStringLiteral("Naam | voornaam");
    label.fontBold = true;
    label.fontColor = QColor(Qt::darkBlue);
    // Listed second with stack order 9; the loaded card must still put it behind each other
    // control.
    CardControl bevel = Control("TBevelClick", "BevelClick", kKindBevel, {0, 0, 400, 200}, "", -1, 9);
    bevel.bevelShape = 1;
    bevel.bevelStyle = kBevelRaised;
    // A button with no field, so it gets no field link.
    CardControl button = Control("TSpeedButton", "SpeedButton", 200, {300, 10, 23, 22}, "", -1, 4);
    button.caption = QStringLiteral("Go");
    button.hint = QStringLiteral("Actie");
    // Tab orders run Zip 0, ComName 1, list 2, Tel 3, check box 4, memo 5, date 6, differing from
    // the stack orders.
    CardControl check = Control("TDBCheckBox", "DBCheckBox", 4, {80, 150, 97, 17}, "Klant", 4, 6);
    check.caption = QStringLiteral("Klant");
    return {label, bevel, button, check,
            Control("TBlDBEdit", "BlDBEdit", 2, {80, 10, 150, 21}, "ComName", 1, 1),
            Control("TBlDBEdit", "BlDBEdit1", 20, {80, 40, 80, 21}, "Zip", 0, 2),
            Control("TDBEditWBtn", "DBEditWBtn", 101, {80, 70, 150, 21}, "Tel", 3, 5),
            Control("TDBComboBoxQx", "DBComboBoxQx", 13, {80, 100, 145, 21}, "Soort", 2, 7),
            Control("TDBMemo", "DBMemo", 1, {240, 40, 150, 80}, "Notes", 5, 8),
            Control("TDBDateTimePicker", "DBDateTimePicker", 11, {240, 130, 150, 21}, "Born", 6, 10)};
}

// The Adressen table's columns, passed to LoadScreen; a control whose field is not among them is
// left off.
QStringList Columns()
{
    return {QStringLiteral("nummer"), QStringLiteral("ComName"), QStringLiteral("Zip"), QStringLiteral("place"),
            QStringLiteral("Born"), QStringLiteral("Amount"), QStringLiteral("Aantal"), QStringLiteral("Soort"),
            QStringLiteral("Tel"), QStringLiteral("Web"), QStringLiteral("Foto"), QStringLiteral("Notes"),
            QStringLiteral("Klant"), QStringLiteral("Pic")};
}

template <typename T>
T* Named(QWidget& card, const char* name)
{
    // Searches only the card's direct children, where LoadScreen puts the controls.
    return card.findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace

// A screen file written from SmallCard loads into bound, working controls in the file's tab order
// with the bevel at the back, and SaveScreen writes the same controls back with a moved position
// kept.
TEST_F(CardControls, AScreenFileBecomesTheCardAndIsWrittenBackTheSame)
{
    const QString file = admin() + QStringLiteral("Default.cmp");
    ASSERT_TRUE(WriteScreenFile(file, SmallCard()));
    // The source and administration folder fill the first two members; the other two stay empty.
    CardContext context{source.get(), admin(), {}, {}};
    ASSERT_EQ(LoadScreen(&card, file, Columns(), context), ScreenLoad::Loaded);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ShowCard();

    auto* name = Named<TBlDBEdit>(card, "BlDBEdit");
    auto* zip = Named<TBlDBEdit>(card, "BlDBEdit1");
    ASSERT_TRUE(name && zip);
    EXPECT_EQ(name->text(), QStringLiteral("Janssens"));
    EXPECT_EQ(zip->text(), QStringLiteral("9000"));
    EXPECT_EQ(name->geometry(), QRect(80, 10, 150, 21));
    EXPECT_TRUE(Named<TDBEditWBtn>(card, "DBEditWBtn"));
    EXPECT_TRUE(Named<TDBComboBoxQx>(card, "DBComboBoxQx"));
    EXPECT_TRUE(Named<TDBMemo>(card, "DBMemo"));
    EXPECT_TRUE(Named<TDBDateTimePicker>(card, "DBDateTimePicker"));
    EXPECT_TRUE(Named<TDBCheckBox>(card, "DBCheckBox"));
    auto* label = Named<QLabel>(card, "Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Naam | voornaam"));
    EXPECT_TRUE(label->font().bold());
    // The label lets mouse events through to what lies under it.
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The shape lies behind everything although it was listed in front.
    auto* bevel = Named<TBevelClick>(card, "BevelClick");
    ASSERT_TRUE(bevel);
    EXPECT_EQ(bevel->BevelShape(), TBevelClick::Frame);
    // Earlier children are lower in Qt's stacking, so the bevel's index must not exceed any other
    // control's.
    for (QWidget* control : card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_LE(card.children().indexOf(bevel), card.children().indexOf(control)) << control->objectName().toStdString();

    // Tab walks the file's tab order: Zip, name, list, telephone.
    EXPECT_EQ(FirstTabControl(&card), zip);
    zip->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Named<TDBComboBoxQx>(card, "DBComboBoxQx"));

    // Typing on the loaded card edits the record.
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Maes"));
    QTest::keyClick(name, Qt::Key_Tab);
    // Tab has left the edit, so the typed text is in the record when Post runs.
    contacts->Post();
    EXPECT_EQ(Stored(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Maes"));

    // Moved and written back: the same controls, the move kept.
    zip->move(85, 45);
    const QString copy = admin() + QStringLiteral("Copy.cmp");
    ASSERT_TRUE(SaveScreen(&card, copy));
    const ScreenFileContent read = ReadScreenFile(copy);
    ASSERT_EQ(read.state, ScreenFileState::Whole);
    QList<CardControl> expected = SmallCard();
    ASSERT_EQ(read.controls.size(), expected.size());
    for (const CardControl& original : expected) {
        const auto found = std::find_if(read.controls.begin(), read.controls.end(),
                                        [&](const CardControl& c) { return c.name == original.name; });
        ASSERT_NE(found, read.controls.end()) << original.name.toStdString();
        EXPECT_EQ(found->className, original.className);
        EXPECT_EQ(found->kind, original.kind);
        EXPECT_EQ(found->field, original.field);
        EXPECT_EQ(found->caption, original.caption);
        EXPECT_EQ(found->tabOrder, original.tabOrder) << original.name.toStdString();
        EXPECT_EQ(found->bounds, original.name == u"BlDBEdit1" ? QRect(85, 45, 80, 21) : original.bounds);
    }
    // The shape is written first of the unfocusable ones: it is at the back.
    const auto bevelRead = std::find_if(read.controls.begin(), read.controls.end(),
                                        [](const CardControl& c) { return c.tabOrder < 0; });
    // Three controls lie outside the tab chain: the label, bevel and button; the bevel, lowest in
    // the stack, is expected to be written first of them.
    EXPECT_EQ(bevelRead->name, QStringLiteral("BevelClick"));

    // ClearCard removes every control and leaves no first tab control.
    ClearCard(&card);
    EXPECT_TRUE(card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(FirstTabControl(&card), nullptr);
}

// The designer takes the whole card: every bound control is unbound, moved as a plain widget,
// and bound again where it was put; the screen written afterwards has it there.
TEST_F(CardControls, TheWholeCardIsDetachedForTheDesignerAndAttachedAgain)
{
    const QString file = admin() + QStringLiteral("Default.cmp");
    ASSERT_TRUE(WriteScreenFile(file, SmallCard()));
    CardContext context{source.get(), admin(), {}, {}};
    ASSERT_EQ(LoadScreen(&card, file, Columns(), context), ScreenLoad::Loaded);
    ShowCard();
    QList<TFieldLink*> links;
    for (QWidget* widget : card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (TFieldLink* link = FieldLinkOf(widget))
            links.append(link);
    }
    // Seven controls have fields: the two edits, the button edit, the list, the memo, the date
    // picker and the check box.
    ASSERT_EQ(links.size(), 7);

    // Detaching clears each link's data source but keeps the link, so the same pointers are
    // checked again after attaching.
    DetachCardBehaviour(&card);
    for (TFieldLink* link : links)
        EXPECT_EQ(link->DataSource(), nullptr) << link->FieldName().toStdString();
    auto* zip = Named<TBlDBEdit>(card, "BlDBEdit1");
    zip->move(250, 160);
    // Detached, the button edit's button is inactive.
    EXPECT_FALSE(Named<TDBEditWBtn>(card, "DBEditWBtn")->ButtonActive());

    AttachCardBehaviour(&card, context);
    for (TFieldLink* link : links)
        EXPECT_EQ(link->DataSource(), source.get()) << link->FieldName().toStdString();
    // Still seven links: attaching uses the existing ones rather than adding new.
    EXPECT_EQ(card.findChildren<TFieldLink*>().size(), 7);
    EXPECT_EQ(zip->text(), QStringLiteral("9000"));
    EXPECT_TRUE(Named<TDBEditWBtn>(card, "DBEditWBtn")->ButtonActive());
    // The screen is saved over the loaded file, and its Zip edit is expected at the moved
    // position.
    ASSERT_TRUE(SaveScreen(&card, file));
    for (const CardControl& control : ReadScreenFile(file).controls) {
        if (control.name == QLatin1String("BlDBEdit1")) {
            EXPECT_EQ(control.bounds.topLeft(), QPoint(250, 160));
        }
    }
}

TEST_F(CardControls, AControlOfAColumnTheTableLostIsLeftOffAndToldOnce)
{
    QList<CardControl> controls = SmallCard();
    // Two controls on Fax, which Columns lacks; both are left off, yet the column is named only
    // once in the single message.
    controls.append(Control("TBlDBEdit", "Gone1", 2, {10, 300, 100, 21}, "Fax", 7, 11));
    controls.append(Control("TDBEditWBtn", "Gone2", 102, {10, 330, 100, 21}, "Fax", 8, 12));
    const QString file = admin() + QStringLiteral("Default.cmp");
    ASSERT_TRUE(WriteScreenFile(file, controls));
    ASSERT_EQ(LoadScreen(&card, file, Columns(), CardContext{source.get(), admin(), {}, {}}), ScreenLoad::Loaded);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("Fax")));
    EXPECT_EQ(messages.at(0).count(QStringLiteral("Fax")), 1);
    EXPECT_FALSE(Named<QWidget>(card, "Gone1"));
    EXPECT_FALSE(Named<QWidget>(card, "Gone2"));
    EXPECT_TRUE(Named<QWidget>(card, "BlDBEdit"));
}

TEST_F(CardControls, ADamagedScreenIsKeptToldAndWrittenSound)
{
    const QList<CardControl> controls = SmallCard();
    // The encoded screen is damaged in memory and then written as the file.
    const QByteArray whole = EncodeScreen(controls);
    // Change one byte inside the second record.
    qsizetype pos = 8;
    // From offset 8, the position skips 6 bytes plus the big-endian 32-bit length read there, so
    // the search for left below starts past the first record.
    pos += 6 + qFromBigEndian<quint32>(whole.constData() + pos);
    QByteArray damaged = whole;
    // The first left from that position; one bit of the byte six past it is flipped.
    const qsizetype left = damaged.indexOf("left", pos);
    damaged[left + 6] = char(damaged[left + 6] ^ 0x40);
    const QString file = admin() + QStringLiteral("Default.cmp");
    ASSERT_TRUE(SaveBytesAtomically(file, damaged));

    // The damaged screen still loads: the intact controls are made, a .bak copy is kept and one
    // message tells of it.
    ASSERT_EQ(LoadScreen(&card, file, Columns(), CardContext{source.get(), admin(), {}, {}}), ScreenLoad::Loaded);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral(".bak")));
    // One control fewer than written: the damaged record is left off.
    EXPECT_EQ(card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), controls.size() - 1);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".bak")));
    // The file is written anew, whole, with the remaining controls.
    const ScreenFileContent rewritten = ReadScreenFile(file);
    EXPECT_EQ(rewritten.state, ScreenFileState::Whole);
    EXPECT_EQ(rewritten.controls.size(), controls.size() - 1);
}

TEST_F(CardControls, AMissingOrUnreadableScreenLeavesTheCardEmpty)
{
    const QString file = admin() + QStringLiteral("Default.cmp");
    ASSERT_TRUE(WriteScreenFile(file, SmallCard()));
    CardContext context{source.get(), admin(), {}, {}};
    ASSERT_EQ(LoadScreen(&card, file, Columns(), context), ScreenLoad::Loaded);
    // Loading a file that does not exist still clears the card's earlier controls and reports
    // Missing.
    EXPECT_EQ(LoadScreen(&card, admin() + QStringLiteral("Other.cmp"), Columns(), context), ScreenLoad::Missing);
    EXPECT_TRUE(card.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    // Content that is no screen file at all is treated like a missing file, and no message is
    // shown.
    ASSERT_TRUE(SaveBytesAtomically(file, QByteArray("garbage, no card")));
    EXPECT_EQ(LoadScreen(&card, file, Columns(), context), ScreenLoad::Missing);
    EXPECT_TRUE(messages.isEmpty());
}
