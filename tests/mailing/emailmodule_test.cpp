/*
 * Drives the e-mail and fax window offscreen through its real widgets, found by object name, then
 * checks record states, the send journal, a local SMTP test server's log and the messages the
 * window shows. Before each test the fixture starts a journal run and hooks the message box, so
 * each text lands in shown and no dialog blocks. Most tests build a window over records prepared
 * from a scope, type and click, and compare. The fax tests build their setups by hand, either for
 * a mail gateway or for a fax printer whose body goes to a rich-text file or a printer. The
 * printed PDF is read back with pdftotext and pdffonts.
 */
#include "mailing/windows/emailmodule.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "mailing/sendjournal.h"
#include "mailrunfixture.h"
#include "selections/history.h"
#include "smtptestserver.h"

namespace {

// The e-mail window over the fixture's three contacts, offscreen, driven by keys and clicks;
// every message shown is kept.
class EmailModuleTest : public MailRunFixture
{
protected:
    // The journal must exist and have started its run before any window is built, because Window
    // passes it both to PrepareMailRecords and to the window.
    void SetUp() override
    {
        MailRunFixture::SetUp();
        journal = std::make_unique<TSendJournal>(*db, QStringLiteral("Offerte"), HistoryPlaceAt(db.get(), data.path()));
        ASSERT_TRUE(journal->StartRun(false));
        // The hook answers every message with AskFirst and no text, so no dialog waits for a
        // click; tests later check shown for a count or a phrase.
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{AskFirst, {}, false};
        });
    }
    // Clearing the hook keeps the lambda, which captures this, from being called after the fixture
    // is gone.
    void TearDown() override { SetMessageHook(nullptr); }

    // Records come from PrepareMailRecords against the journal, so a record the journal already
    // has as sent starts in state 1, as the second window in the card test shows. The window is
    // shown and waited on, so key and mouse events reach exposed widgets.
    std::unique_ptr<TfrmEmailModule> Window(const TMailScope& scope, bool single = false)
    {
        TEmailModuleSetup setup;
        setup.mail = &mail;
        setup.journal = journal.get();
        setup.run = run;
        setup.records = PrepareMailRecords(*contacts, scope, run, *journal);
        setup.singleRecipient = single;
        auto window = std::make_unique<TfrmEmailModule>(std::move(setup));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    template <typename T>
    static T* Child(QWidget* window, const char* name)
    {
        // findChild looks up the Qt object name; a missing child records a failure that names it.
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Reads each record's state in list order, so a test can compare the whole list at once, e.g.
    // {0, 2, 0} when only the second contact has an unusable address.
    static QList<int> States(const TfrmEmailModule& window)
    {
        QList<int> states;
        for (const TMailRecord& record : window.Records())
            states << record.state;
        return states;
    }
    static void Select(TfrmEmailModule& window, int row)
    {
        auto* tree = Child<QTreeWidget>(&window, "TreeView1");
        // Making the tree item current is what makes the edit fields show and edit that record.
        tree->setCurrentItem(tree->topLevelItem(row));
    }

    TEmail mail;
    std::unique_ptr<TSendJournal> journal;
    QStringList shown;
};

TEST_F(EmailModuleTest, TypingAValidAddressMakesAFailedRecordReady)
{
    auto window = Window(WholeListScope(*contacts));
    // The second contact starts in state 2, and its address field shows nothing instead of the
    // invalid address.
    EXPECT_EQ(States(*window), (QList<int>{0, 2, 0}));
    Select(*window, 1);
    auto* edEmail = Child<QLineEdit>(window.get(), "edEmail");
    EXPECT_EQ(edEmail->text(), QString()) << "an invalid address is cleared";
    edEmail->setFocus();
    // "twee@" is still no valid address, so the state stays 2; adding "x.be" completes it, and the
    // record moves to 0 with the typed text as its address.
    QTest::keyClicks(edEmail, QStringLiteral("twee@"));
    EXPECT_EQ(States(*window)[1], 2);
    QTest::keyClicks(edEmail, QStringLiteral("x.be"));
    EXPECT_EQ(States(*window)[1], 0);
    EXPECT_EQ(window->Records()[1].message.to, QStringLiteral("twee@x.be"));
    auto* subject = Child<QLineEdit>(window.get(), "edSubject");
    subject->setFocus();
    // The edit goes only to the selected record's subject; record 0 keeps the subject it was
    // prepared with.
    QTest::keyClicks(subject, QStringLiteral("!"));
    EXPECT_EQ(window->Records()[1].message.subject, QStringLiteral("Offerte voor !"));
    EXPECT_EQ(window->Records()[0].message.subject, QStringLiteral("Offerte voor Jan Peeters"));
}

TEST_F(EmailModuleTest, SendAllLogsOnOnceSkipsFailedRecordsAndSendOneServesTheRest)
{
    // Account points mail at the plain-mode test server's port on this machine.
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    Account(mail, server.port());
    auto window = Window(WholeListScope(*contacts));
    // One Send All logs on once and sends to both records with an address; the one in state 2 is
    // skipped, and two history entries are written. Because every record with an address was
    // tried, the journal's run is finished.
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    EXPECT_EQ(States(*window), (QList<int>{1, 2, 1}));
    EXPECT_EQ(server.logins(), 1);
    EXPECT_EQ(server.messageCount(), 2);
    EXPECT_EQ(HistoryEntries(), 2);
    EXPECT_FALSE(journal->HasUnfinishedRun()) << "every record with an address was tried";

    Select(*window, 1);
    auto* edEmail = Child<QLineEdit>(window.get(), "edEmail");
    edEmail->setFocus();
    QTest::keyClicks(edEmail, QStringLiteral("twee@x.be"));
    // Send One sends only the selected record, now holding a valid address; its envelope lists
    // that address alone.
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_EQ(States(*window), (QList<int>{1, 1, 1}));
    ASSERT_EQ(server.messageCount(), 3);
    EXPECT_EQ(Strings(server.envelope(3)[QStringLiteral("to")]),
              (QStringList{QStringLiteral("twee@x.be")})) << "the invalid cc stays out";

    // Every record is now 1, so neither button sends anything more, and nothing is shown to the
    // user.
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_EQ(server.messageCount(), 3) << "a sent record is never sent again";
    EXPECT_FALSE(journal->HasUnfinishedRun());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(EmailModuleTest, AnUnreachableServerEndsSendAllWithOneMessageAndRecordsLeftReady)
{
    // Port 1, where this test expects no server, makes the logon fail: one message ends the run,
    // no state changes and the journal records none.
    Account(mail, 1);
    auto window = Window(WholeListScope(*contacts));
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(States(*window), (QList<int>{0, 2, 0}));
    EXPECT_TRUE(journal->States().isEmpty());
}

TEST_F(EmailModuleTest, WithoutAServerSendAllRefusesNamingTheSettings)
{
    // Without an Account call mail has no server, so Send All refuses at once with one message
    // naming the mail server settings.
    auto window = Window(WholeListScope(*contacts));
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("mailserver"))) << shown[0].toStdString();
    EXPECT_EQ(States(*window), (QList<int>{0, 2, 0}));
}

TEST_F(EmailModuleTest, OneContactFromTheCardSendsAndClosesAndEscCloses)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    Account(mail, server.port());
    // SetRecNo makes the third contact current; CurrentRecordScope then yields that one record,
    // and single mode hides the tree and disables Send All.
    ASSERT_TRUE(contacts->SetRecNo(3));
    auto window = Window(CurrentRecordScope(), true);
    EXPECT_FALSE(Child<QWidget>(window.get(), "TreeView1")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(window.get(), "btnSendAll")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(window.get(), "btnSendOne")->text(), QStringLiteral("Versturen"));
    // In single mode a successful send also accepts and closes the dialog.
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    ASSERT_EQ(server.messageCount(), 1);

    // A new window over the same contact reads the journal and starts with the record already
    // sent; Escape rejects the dialog, and nothing more is sent.
    auto again = Window(CurrentRecordScope(), true);
    EXPECT_EQ(States(*again), QList<int>{1}) << "the journal knows it was sent";
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->result(), QDialog::Rejected);
    EXPECT_EQ(server.messageCount(), 1);
}

} // namespace

// Table-driven: each case builds a fresh TEmail, with or without the gateway account, and one
// record whose address is a fax marker. The server lives across cases, so arrived tracks how many
// messages it should hold so far.
TEST_F(EmailModuleTest, AFaxGoesToTheGatewayOrTheUserIsToldWhyNot)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    MailSettings gatewayed;
    gatewayed.host = QStringLiteral("127.0.0.1");
    gatewayed.port = server.port();
    gatewayed.security = MailSecurity::None;
    gatewayed.userName = QStringLiteral("jan");
    gatewayed.faxGateway = QStringLiteral("fax.example.be");

    // How the fax is set up, and what the user sees and the server gets.
    const struct
    {
        const char* name;
        bool server;          // a mail server with the fax gateway
        bool useFaxPrinter;
        const char* faxPrinter;
        const char* said;     // the one message shown
        const char* arrivedAt; // empty: nothing sent
    } cases[] = {
        {"gateway", true, false, "", "Fax is verstuurd", "0123456789@fax.example.be"},
        {"neither", false, false, "", "geen faxprinter en geen fax gateway", ""},
        {"no printer named", true, true, "", "Er is geen FAXPRINTER ingesteld", ""},
        {"printer gone", true, true, "Fax van vroeger", "FAXPRINTER is niet meer beschikbaar", ""},
    };
    int arrived = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        TEmail faxMail;
        if (c.server) {
            faxMail.SetAccount(gatewayed, QStringLiteral("geheim"), {QStringLiteral("Acme"), QStringLiteral("piet@acme.be")});
            faxMail.SetTimeouts(5, 10);
        }
        TMailRecord record;
        record.message = {QStringLiteral("Jan Peeters"), QStringLiteral("[FAX:012/34.56 789]"), {}, {}, {}, {}, 1};
        TEmailModuleSetup setup;
        setup.mail = &faxMail;
        setup.journal = journal.get();
        setup.records = {record};
        setup.fax = true;
        setup.useFaxPrinter = c.useFaxPrinter;
        setup.faxPrinter = QString::fromUtf8(c.faxPrinter);
        setup.logFax = true;
        setup.history = HistoryPlaceAt(db.get(), data.path());
        int settingsOpened = 0;
        // Counts how often the window offers the settings and declines; only the case without a
        // server may do so, once.
        setup.openMailSettings = [&settingsOpened] { return ++settingsOpened, false; };
        TfrmEmailModule window(std::move(setup));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Fax"));
        // A fax window offers a single send, so Send All is disabled.
        EXPECT_FALSE(Child<QPushButton>(&window, "btnSendAll")->isEnabled());
        auto* body = Child<QTextEdit>(&window, "Memo1");
        body->setFocus();
        QTest::keyClicks(body, QStringLiteral("Graag terugbellen."));
        QTest::mouseClick(Child<QPushButton>(&window, "btnSendOne"), Qt::LeftButton);

        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.said))) << shown[0].toStdString();
        EXPECT_EQ(settingsOpened, c.server ? 0 : 1) << "the settings are offered only when they lack the way";
        // When a fax is sent, the first message part must hold the typed body, the record turns 1,
        // one Log row of ltype 2 exists and the window closes; otherwise the server's count is
        // unchanged, the record stays 0 and the window stays open.
        if (*c.arrivedAt) {
            ASSERT_EQ(server.messageCount(), ++arrived);
            EXPECT_EQ(Strings(server.envelope(arrived)[QStringLiteral("to")]), QStringList{QString::fromUtf8(c.arrivedAt)});
            EXPECT_TRUE(server.message(arrived)[QStringLiteral("parts")].toArray().first()[QStringLiteral("text")]
                            .toString()
                            .contains(QStringLiteral("Graag terugbellen.")));
            EXPECT_EQ(window.State(0), 1);
            EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 2")).toInt(), 1);
            EXPECT_FALSE(window.isVisible()) << "a sent fax closes the window";
        } else {
            EXPECT_EQ(server.messageCount(), arrived);
            EXPECT_EQ(window.State(0), 0);
            EXPECT_TRUE(window.isVisible());
        }
    }
}

namespace {

// A fax-printer window over one contact, the body files going to rtf.
std::unique_ptr<TfrmEmailModule> FaxPrinterWindow(TEmail* mail, TSendJournal* journal, const QString& rtf)
{
    // One record with a fax marker as address; the fax printer's name is set, so the window works
    // in printer mode.
    TMailRecord record;
    record.message = {QStringLiteral("Jan Peeters"), QStringLiteral("[FAX:0123]"), {}, {}, {}, {}, 1};
    TEmailModuleSetup setup;
    setup.mail = mail;
    setup.journal = journal;
    setup.records = {record};
    setup.fax = true;
    setup.useFaxPrinter = true;
    setup.faxPrinter = QStringLiteral("Faxprinter");
    // The chooser ignores its flag and always returns rtf, so saving and loading use the same
    // file.
    setup.chooseBodyFile = [rtf](QWidget*, bool) { return rtf; };
    auto window = std::make_unique<TfrmEmailModule>(std::move(setup));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// Selects the first occurrence of the words in the body (or puts the cursor in that
// paragraph) and clicks the toolbar button.
void FormatWords(QTextEdit* body, const QString& words, QWidget* window, const char* button)
{
    // find returns a null cursor when the words are absent; the assert then leaves this helper
    // before clicking anything.
    QTextCursor cursor = body->document()->find(words);
    ASSERT_FALSE(cursor.isNull()) << words.toStdString();
    body->setTextCursor(cursor);
    QTest::mouseClick(window->findChild<QToolButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

QTextCharFormat FormatOf(QTextEdit* body, const QString& words)
{
    QTextCursor cursor = body->document()->find(words);
    EXPECT_FALSE(cursor.isNull()) << words.toStdString();
    // The format of the selection's middle character, not of what precedes it.
    cursor.setPosition(cursor.selectionStart() + 2);
    return cursor.charFormat();
}

// Which words get which format in the fax body, and how that shows in the file and after
// reading it back.
const struct FaxFormat
{
    const char* words;
    const char* button;
    const char* rtfWord; // the control word the rich-text file must hold
    // Checks the format in the live editor; alignment is a paragraph property, so the centre case
    // reads the block format instead of a character format.
    bool (*holds)(QTextEdit* body, const QString& words);
} kFaxFormats[] = {
    {"terugbellen", "BoldButton", "\\b", [](QTextEdit* b, const QString& w) { return FormatOf(b, w).fontWeight() >= QFont::Bold; }},
    {"offerte", "ItalicButton", "\\i", [](QTextEdit* b, const QString& w) { return FormatOf(b, w).fontItalic(); }},
    {"vandaag", "UnderlineButton", "\\ul", [](QTextEdit* b, const QString& w) { return FormatOf(b, w).fontUnderline(); }},
    {"Met vriendelijke groet", "CenterAlign", "\\qc",
     [](QTextEdit* b, const QString& w) { return bool(b->document()->find(w).blockFormat().alignment() & Qt::AlignHCenter); }},
};

// "\\b" matches "\b " or "\b0" but not "\bin"; escape makes the backslash literal, and the
// lookahead only rejects a following lowercase letter.
bool HoldsWord(const QByteArray& rtf, const char* controlWord)
{
    // A control word ends at anything that is not a letter ("\\b" is not "\\bin").
    const QRegularExpression word(QRegularExpression::escape(QString::fromLatin1(controlWord)) + QStringLiteral("(?![a-z])"));
    return word.match(QString::fromLatin1(rtf)).hasMatch();
}

// The first 23 characters are plain ASCII and can be typed; the rest holds accented letters.
const QString kFaxText = QStringLiteral("Graag terugbellen over \u00e9\u00e9n offerte, vandaag nog.\nMet vriendelijke groet");

} // namespace

TEST_F(EmailModuleTest, AFormattedFaxBodyIsSavedAsRichTextAndReadBackThroughLibreOffice)
{
    TestFolder files;
    const QString rtf = files.file(QStringLiteral("fax.rtf"));
    auto window = FaxPrinterWindow(&mail, journal.get(), rtf);
    // In fax-printer mode the formatting bar is shown, the address field shows the printer name
    // read-only and the address picker is disabled.
    ASSERT_TRUE(Child<QWidget>(window.get(), "PanelREButtons")->isVisible());
    auto* edEmail = Child<QLineEdit>(window.get(), "edEmail");
    EXPECT_EQ(edEmail->text(), QStringLiteral("Faxprinter"));
    EXPECT_TRUE(edEmail->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>(window.get(), "sbTo")->isEnabled());

    auto* body = Child<QTextEdit>(window.get(), "Memo1");
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("Graag terugbellen over "));
    // mid(23) is everything after the typed "Graag terugbellen over ", so the body ends up equal
    // to kFaxText.
    body->insertPlainText(kFaxText.mid(23)); // keys beyond ASCII can't be typed here
    // Each entry formats its words through its toolbar button, then checks the editor and the
    // button's checked state.
    for (const FaxFormat& f : kFaxFormats) {
        SCOPED_TRACE(f.button);
        FormatWords(body, QString::fromUtf8(f.words), window.get(), f.button);
        EXPECT_TRUE(f.holds(body, QString::fromUtf8(f.words))) << "the button formats the selection";
        EXPECT_TRUE(Child<QToolButton>(window.get(), f.button)->isChecked()) << "the bar shows the selection's format";
    }
    EXPECT_FALSE(FormatOf(body, QStringLiteral("Graag")).fontWeight() >= QFont::Bold) << "only the selection changes";
    // SpeedButton5 saves the body to the chosen file; it must be rich text holding each format's
    // control word.
    QTest::mouseClick(Child<QPushButton>(window.get(), "SpeedButton5"), Qt::LeftButton);
    QFile saved(rtf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << shown.join(u'|').toStdString();
    const QByteArray rtfBytes = saved.readAll();
    EXPECT_TRUE(rtfBytes.startsWith("{\\rtf"));
    for (const FaxFormat& f : kFaxFormats)
        EXPECT_TRUE(HoldsWord(rtfBytes, f.rtfWord)) << f.rtfWord;

    // After clearing, SpeedButton2 loads the same file, and the plain text and all four formats
    // must come back.
    body->clear();
    QTest::mouseClick(Child<QPushButton>(window.get(), "SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(body->toPlainText().trimmed(), kFaxText);
    for (const FaxFormat& f : kFaxFormats)
        EXPECT_TRUE(f.holds(body, QString::fromUtf8(f.words))) << f.words << " keeps its format when read back";
    EXPECT_FALSE(FormatOf(body, QStringLiteral("Graag")).fontWeight() >= QFont::Bold);
    // With the cursor on the bold word after an italic click, BoldButton stays checked, so the bar
    // reflects the format read from the file.
    FormatWords(body, QStringLiteral("terugbellen"), window.get(), "ItalicButton");
    EXPECT_TRUE(Child<QToolButton>(window.get(), "BoldButton")->isChecked()) << "selecting shows what was read";
    // The record keeps the plain text as its body and the fax marker as its address, never the
    // printer name.
    EXPECT_EQ(window->Records().at(0).message.body.trimmed(), kFaxText) << "the loaded text is the record's";
    EXPECT_EQ(window->Records().at(0).message.to, QStringLiteral("[FAX:0123]")) << "the printer is no address";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
}

TEST_F(EmailModuleTest, AFaxBodyIsPrintedAsFormatted)
{
    TestFolder files;
    // An empty path is passed because this test neither saves nor loads a file.
    auto window = FaxPrinterWindow(&mail, journal.get(), QString());
    auto* body = Child<QTextEdit>(window.get(), "Memo1");
    EXPECT_EQ(body->document()->defaultFont().pointSize(), 10);
    body->setFocus();
    QTest::keyClicks(body, QStringLiteral("Graag terugbellen vandaag."));
    FormatWords(body, QStringLiteral("terugbellen"), window.get(), "BoldButton");

    // A high-resolution printer writing to a PDF file; PrintBody renders the formatted body into
    // it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = files.file(QStringLiteral("fax.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(window->PrintBody(printer));
    // Runs a tool, waits up to 30 s and returns its standard output.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Graag terugbellen vandaag.")));
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // pdffonts lists the embedded fonts; a name holding "Bold" shows the bold word was printed in
    // a bold face.
    EXPECT_TRUE(fonts.contains(QStringLiteral("Bold"))) << "the bold word is printed bold\n" << fonts.toStdString();
    // Printing leaves the record's body as the plain text.
    EXPECT_EQ(window->Records().at(0).message.body, QStringLiteral("Graag terugbellen vandaag."));
}
