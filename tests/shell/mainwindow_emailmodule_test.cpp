/*
 * Tests the e-mail run that the main window starts from a template. The fixture adds three
 * contacts, one of them without an address, and replaces the module's window with a runEmailModule
 * hook that records each record as "name/state". The runSettings and runChooser hooks also stand
 * in for their dialogs, so the tests drive them in-process. The tests cover the template
 * selector's caption, direct mode demanding a mail server and then sending to a local SMTP test
 * server, and the To, CC and BCC chooser offering only contacts with an address. They also check
 * that marked explorer rows stay marked across runs.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "documents/windows/kiezer.h"
#include "mailing/windows/emailmodule.h"
#include "reports/windows/templateselector.h"
#include "shell/features.h"
#include "shell/windows/settingsdialog.h"
#include "smtptestserver.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

namespace {

// The Demo administration with three more contacts, the second without an address; no mail
// server is set.
class MainWindowEmailModuleTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, then the administration is made and the contacts are inserted
        // before ShowStartedWindow, so the started window sees them.
        ShownMainWindowTest::SetUp();
        MakeAdministration();
        {
            // The braces end db's lifetime before the window is started.
            auto db = AdministrationDatabase();
            ASSERT_TRUE(db);
            QString error;
            // An ASSERT in SetUp only returns from SetUp; the error text from Exec is streamed
            // into the failure message.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Emailaddress) VALUES "
                                                "(9001, 'Mailtest Aerts', 'info@aerts.be'), (9002, 'Mailtest Claes', NULL), "
                                                "(9003, 'Mailtest Dewilde', 'post@dewilde.be')"),
                                 {}, &error))
                << error.toStdString();
        }
        ShowStartedWindow();
        // The hook replaces the module's window and returns 0. Claes, who has no address, shows as
        // "Mailtest Claes/2", while the two with addresses show state 0.
        window->runEmailModule = [this](TfrmEmailModule& mail) {
            for (const TMailRecord& record : mail.Records())
                shown << record.message.name + QLatin1Char('/') + QString::number(record.state);
            return 0;
        };
    }

    // Holds one entry per record for every run in the test, in the module's record order; tests
    // clear it between runs.
    QStringList shown;
};

TEST_F(MainWindowEmailModuleTest, TheSelectorsEmailChoiceMailsTheExplorersScope)
{
    EXPECT_TRUE(IsFeatureAvailable(TFeature::Email));
    EXPECT_TRUE(HasTemplateAction(4));
    QAction* item = FindMenuAction(window->FileMenu(), QStringLiteral("E-&mail"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());

    // The whole list; the selector says how many contacts it covers.
    window->findChild<TDBGridwListX*>()->SetAllSelected(true);
    QString caption;
    // The handler runs when the selector becomes modal. It keeps the title and rejects, so
    // triggering the menu item sends nothing.
    WhenModal<TTemplateSelector>([&caption](TTemplateSelector* selector) {
        caption = selector->windowTitle();
        selector->reject();
    });
    item->trigger();
    // The caption must end with this count, so 7 contacts in the data set would give ": <7>".
    const int contacts = window->Explorer()->DataSet()->RecordCount();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("E-mail sjablonen. Aantal geselecteerde ")) &&
                caption.endsWith(QStringLiteral(": <%1>").arg(contacts)))
        << caption.toStdString();
    // A non-direct run only hands the records to the hook; Claes is listed with state 2 rather
    // than left out.
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), false);
    EXPECT_EQ(shown.filter(QStringLiteral("Mailtest")),
              (QStringList{QStringLiteral("Mailtest Aerts/0"), QStringLiteral("Mailtest Claes/2"),
                           QStringLiteral("Mailtest Dewilde/0")}));

    // Direct mode without a server names the settings and offers their mail page; cancelled,
    // nothing is sent.
    messages.clear();
    QStringList pagesShown;
    // The settings hook records which page was current and then cancels. The run must then stop
    // with one message naming the mail server, and without writing directmail.log.
    window->runSettings = [&pagesShown](TfrmSettings& dialog) {
        pagesShown << dialog.Pages()->currentWidget()->objectName();
        dialog.reject();
    };
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("mailserver"))) << messages[0].toStdString();
    EXPECT_EQ(pagesShown, QStringList{QStringLiteral("tsFaxInternet")});
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("directmail.log")));

    // Filled in there, the same run goes on to the server.
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    // This time the dialog is filled in through its key fields: host, login, sender, the test
    // server's port and security "GEEN". It is then accepted, so the same OpenEmailModule call
    // goes on to send.
    window->runSettings = [&server](TfrmSettings& dialog) {
        dialog.show();
        // An ASSERT failure inside this lambda returns only from the lambda, so later fields are
        // still typed.
        const auto type = [&dialog](const char* key, const QString& text) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("key") + QString::fromLatin1(key));
            ASSERT_TRUE(edit) << key;
            edit->setFocus();
            // selectAll makes the typed text replace whatever the field already held.
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        type("HOSTNAME", QStringLiteral("127.0.0.1"));
        type("MAILUSERNAME", QStringLiteral("jan"));
        type("MAILPWD", QStringLiteral("geheim"));
        type("MAILEMAIL", QStringLiteral("jan@bakkerij.be"));
        dialog.findChild<QSpinBox*>(QStringLiteral("keyMAILPORT"))->setValue(server.port());
        dialog.findChild<QComboBox*>(QStringLiteral("keyMAILSECURITY"))->setCurrentText(QStringLiteral("GEEN"));
        dialog.accept();
    };
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), true);
    // One message per contact with an address. Claes is skipped, so two messages arrive.
    EXPECT_EQ(server.messageCount(), 2) << "Aerts and Dewilde; Claes has no address";
    // The direct run writes its log to the program folder, which the cancelled run above must not.
    EXPECT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("directmail.log")));
}

} // namespace

namespace {

// Chooses the contact the keys find in the chooser, or cancels for empty keys; keeps what the
// chooser offered.
struct ChooserUser
{
    // One entry is queued by the test before each chooser opening and taken from the front.
    QStringList keys;
    // Accumulates across every opening, so it ends as the union of everything the chooser listed.
    QStringList offered;

    // Walks the chooser's table from the first row, collecting each ComName. It then takes the
    // next queued key: an empty key returns 0 without touching the chooser, while any other is
    // typed into the search box and confirmed with OK. The chooser's Result() is returned.
    qint64 operator()(TdlKiezer& chooser)
    {
        TTable& table = *chooser.Table();
        // The loop ends as soon as First or Next returns false or the table reports Eof.
        for (bool more = table.First(); more && !table.Eof(); more = table.Next())
            offered << table.FieldByName(QStringLiteral("ComName"))->AsString();
        const QString typed = keys.takeFirst();
        if (typed.isEmpty())
            return 0;
        chooser.SearchBox()->setFocus();
        QTest::keyClicks(chooser.SearchBox(), typed);
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    }
};

} // namespace

TEST_F(MainWindowEmailModuleTest, ToCcAndBccAddContactsChosenAmongThoseWithAnAddress)
{
    // Claes, who has no address, is the one being mailed.
    ASSERT_TRUE(window->Explorer()->DataSet()->Locate(QStringLiteral("nummer"), 9002));
    // Shared so the hook's copy and the test see the same key queue and offered list.
    auto user = std::make_shared<ChooserUser>();
    window->runChooser = [user](TdlKiezer& chooser) { return (*user)(chooser); };

    // The field clicked, what was typed there first, the keys typed in the chooser ("" cancels),
    // and the field afterwards.
    const struct
    {
        const char* button;
        const char* field;
        const char* typed;
        const char* keys;
        const char* after;
    } steps[] = {
        {"sbTo", "edEmail", "", "Mailtest Dew", "Mailtest Dewilde <post@dewilde.be>;"},
        {"sbCC", "editCC", "mailtest aerts", "Mailtest Dew",
         "mailtest aerts <info@aerts.be>;Mailtest Dewilde <post@dewilde.be>;"},
        {"sbBCC", "editBCC", "[FAX:0123 45]", "Mailtest Ae", "[FAX:0123 45];Mailtest Aerts <info@aerts.be>;"},
        {"sbBCC", "editBCC", "", "", "[FAX:0123 45];Mailtest Aerts <info@aerts.be>;"},
    };
    // One state before the steps plus one after each of the four steps, five in all.
    QList<int> states;
    window->runEmailModule = [&](TfrmEmailModule& mail) {
        mail.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&mail));
        states << mail.State(0);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.button);
            auto* field = mail.findChild<QLineEdit*>(QString::fromLatin1(step.field));
            field->setFocus();
            QTest::keyClicks(field, QString::fromUtf8(step.typed));
            user->keys << QString::fromUtf8(step.keys);
            QTest::mouseClick(mail.findChild<QPushButton*>(QString::fromLatin1(step.button)), Qt::LeftButton);
            EXPECT_EQ(field->text(), QString::fromUtf8(step.after));
            states << mail.State(0);
        }
        // The record's message follows the edited fields; BCC ends as it stood after the cancelled
        // step.
        const TContactMessage& message = mail.Records().at(0).message;
        EXPECT_EQ(message.to, QStringLiteral("Mailtest Dewilde <post@dewilde.be>;"));
        EXPECT_EQ(message.bcc, QString::fromUtf8(steps[3].after));
        return 0;
    };
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), false);
    EXPECT_EQ(states, (QList<int>{2, 0, 0, 0, 0})) << "an address chosen makes the record ready";
    // Only contacts with an address are offered, so Claes never appears while Dewilde does.
    EXPECT_FALSE(user->offered.contains(QStringLiteral("Mailtest Claes")));
    EXPECT_TRUE(user->offered.contains(QStringLiteral("Mailtest Dewilde")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

namespace {

// Marks the first rows of the explorer with Ctrl+Home and Shift+Down; the rows marked.
QList<int> MarkFirstRows(TDBGridwListX* grid, int downs)
{
    // Ctrl+Home moves to the first row and each Shift+Down extends the marking by one row. The
    // rows are sorted so the comparisons do not depend on the order the grid reports them in.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QList<int> rows = grid->MarkedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_F(MainWindowEmailModuleTest, MailingTheMarkedRowsKeepsThemMarkedForTheNextRun)
{
    TDBGridwListX* grid = window->Explorer()->Grid();
    // Four downs from the first row should mark at least four rows.
    const QList<int> marked = MarkFirstRows(grid, 4);
    ASSERT_GE(marked.size(), 4);
    const int current = window->Explorer()->DataSet()->CurrentRow();

    // Twice: a second run (continuing the first, say) finds the same marks.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        shown.clear();
        window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), false);
        EXPECT_EQ(shown.size(), marked.size()) << shown.join(u'|').toStdString();
        QList<int> after = grid->MarkedRows();
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, marked) << "the mailing moved through the records, the marks stay";
        EXPECT_EQ(window->Explorer()->DataSet()->CurrentRow(), current);
    }
}

} // namespace
