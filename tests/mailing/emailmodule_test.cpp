#include "mailing/windows/emailmodule.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    void SetUp() override
    {
        MailRunFixture::SetUp();
        journal = std::make_unique<TSendJournal>(*db, QStringLiteral("Offerte"), HistoryPlaceAt(db.get(), data.path()));
        ASSERT_TRUE(journal->StartRun(false));
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{AskFirst, {}, false};
        });
    }
    void TearDown() override { SetMessageHook(nullptr); }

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
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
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
        tree->setCurrentItem(tree->topLevelItem(row));
    }

    TEmail mail;
    std::unique_ptr<TSendJournal> journal;
    QStringList shown;
};

TEST_F(EmailModuleTest, TypingAValidAddressMakesAFailedRecordReady)
{
    auto window = Window(WholeListScope(*contacts));
    EXPECT_EQ(States(*window), (QList<int>{0, 2, 0}));
    Select(*window, 1);
    auto* edEmail = Child<QLineEdit>(window.get(), "edEmail");
    EXPECT_EQ(edEmail->text(), QString()) << "an invalid address is cleared";
    edEmail->setFocus();
    QTest::keyClicks(edEmail, QStringLiteral("twee@"));
    EXPECT_EQ(States(*window)[1], 2);
    QTest::keyClicks(edEmail, QStringLiteral("x.be"));
    EXPECT_EQ(States(*window)[1], 0);
    EXPECT_EQ(window->Records()[1].message.to, QStringLiteral("twee@x.be"));
    auto* subject = Child<QLineEdit>(window.get(), "edSubject");
    subject->setFocus();
    QTest::keyClicks(subject, QStringLiteral("!"));
    EXPECT_EQ(window->Records()[1].message.subject, QStringLiteral("Offerte voor !"));
    EXPECT_EQ(window->Records()[0].message.subject, QStringLiteral("Offerte voor Jan Peeters"));
}

TEST_F(EmailModuleTest, SendAllLogsOnOnceSkipsFailedRecordsAndSendOneServesTheRest)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    Account(mail, server.port());
    auto window = Window(WholeListScope(*contacts));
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
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_EQ(States(*window), (QList<int>{1, 1, 1}));
    ASSERT_EQ(server.messageCount(), 3);
    EXPECT_EQ(Strings(server.envelope(3)[QStringLiteral("to")]),
              (QStringList{QStringLiteral("twee@x.be")})) << "the invalid cc stays out";

    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_EQ(server.messageCount(), 3) << "a sent record is never sent again";
    EXPECT_FALSE(journal->HasUnfinishedRun());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(EmailModuleTest, AnUnreachableServerEndsSendAllWithOneMessageAndRecordsLeftReady)
{
    Account(mail, 1);
    auto window = Window(WholeListScope(*contacts));
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendAll"), Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(States(*window), (QList<int>{0, 2, 0}));
    EXPECT_TRUE(journal->States().isEmpty());
}

TEST_F(EmailModuleTest, WithoutAServerSendAllRefusesNamingTheSettings)
{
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
    ASSERT_TRUE(contacts->SetRecNo(3));
    auto window = Window(CurrentRecordScope(), true);
    EXPECT_FALSE(Child<QWidget>(window.get(), "TreeView1")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(window.get(), "btnSendAll")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(window.get(), "btnSendOne")->text(), QStringLiteral("Versturen"));
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnSendOne"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    ASSERT_EQ(server.messageCount(), 1);

    auto again = Window(CurrentRecordScope(), true);
    EXPECT_EQ(States(*again), QList<int>{1}) << "the journal knows it was sent";
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(again->result(), QDialog::Rejected);
    EXPECT_EQ(server.messageCount(), 1);
}

} // namespace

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
        setup.openMailSettings = [&settingsOpened] { return ++settingsOpened, false; };
        TfrmEmailModule window(std::move(setup));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Fax"));
        EXPECT_FALSE(Child<QPushButton>(&window, "btnSendAll")->isEnabled());
        auto* body = Child<QPlainTextEdit>(&window, "Memo1");
        body->setFocus();
        QTest::keyClicks(body, QStringLiteral("Graag terugbellen."));
        QTest::mouseClick(Child<QPushButton>(&window, "btnSendOne"), Qt::LeftButton);

        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.said))) << shown[0].toStdString();
        EXPECT_EQ(settingsOpened, c.server ? 0 : 1) << "the settings are offered only when they lack the way";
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

TEST_F(EmailModuleTest, AFaxBodyIsSavedAsRichTextAndReadBackThroughLibreOffice)
{
    TestFolder files;
    const QString rtf = files.file(QStringLiteral("fax.rtf"));
    TMailRecord record;
    record.message = {QStringLiteral("Jan Peeters"), QStringLiteral("[FAX:0123]"), {}, {}, {}, {}, 1};
    TEmailModuleSetup setup;
    setup.mail = &mail;
    setup.journal = journal.get();
    setup.records = {record};
    setup.fax = true;
    setup.useFaxPrinter = true;
    setup.faxPrinter = QStringLiteral("Faxprinter");
    setup.chooseBodyFile = [&rtf](QWidget*, bool) { return rtf; };
    TfrmEmailModule window(std::move(setup));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Child<QWidget>(&window, "PanelREButtons")->isVisible());
    auto* edEmail = Child<QLineEdit>(&window, "edEmail");
    EXPECT_EQ(edEmail->text(), QStringLiteral("Faxprinter"));
    EXPECT_TRUE(edEmail->isReadOnly());
    EXPECT_FALSE(Child<QPushButton>(&window, "sbTo")->isEnabled());

    auto* body = Child<QPlainTextEdit>(&window, "Memo1");
    body->setFocus();
    const QString text = QStringLiteral("Graag terugbellen over één offerte.");
    QTest::keyClicks(body, QStringLiteral("Graag terugbellen over "));
    body->insertPlainText(QStringLiteral("één offerte.")); // keys beyond ASCII can't be typed here
    QTest::mouseClick(Child<QPushButton>(&window, "SpeedButton5"), Qt::LeftButton);
    QFile saved(rtf);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(saved.readAll().startsWith("{\\rtf"));

    body->clear();
    QTest::mouseClick(Child<QPushButton>(&window, "SpeedButton2"), Qt::LeftButton);
    EXPECT_EQ(body->toPlainText().trimmed(), text);
    EXPECT_EQ(window.Records().at(0).message.body.trimmed(), text) << "the loaded text is the record's";
    EXPECT_EQ(window.Records().at(0).message.to, QStringLiteral("[FAX:0123]")) << "the printer is no address";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
}
