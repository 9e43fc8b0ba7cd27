/*
 * Tests TEmail end to end against an SmtpTestServer that runs in StartTls, Tls or Plain mode. Each
 * test builds settings with ServerSettings and sets the sender with Account, then fills the
 * recipient lists and calls SendMail, either alone or between Logon and Logoff. It then checks
 * three things: the returned code, the counts of signals caught by QSignalSpy, and what the server
 * recorded, meaning the envelope, the parsed headers and parts, and its counts of connections,
 * logins and refused logins. The later tests cover failures, checks made before any connection,
 * name lookup in a contact table, and an account loaded from an ini file and a shared profile
 * table.
 */
#include "mailing/email.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "foundation/settingsfile.h"
#include "mailing/mailsettings.h"
#include "smtptestserver.h"

namespace {

MailSettings ServerSettings(const SmtpTestServer& server, MailSecurity security, bool trustCertificate = true)
{
    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.security = security;
    settings.userName = QStringLiteral("jan");
    if (trustCertificate)
        settings.caFile = server.certificate();
    settings.faxGateway = QStringLiteral("fax.example.be");
    return settings;
}

// The default password is the one every success case relies on; the failure cases pass "fout" to
// get a refused login. The sender name holds a non-ASCII letter, so the tests also check that the
// From header keeps it.
void Account(TEmail& mail, const MailSettings& settings, const QString& password = QStringLiteral("geheim"))
{
    mail.SetAccount(settings, password, {QStringLiteral("Zaakvoerder Ëlla"), QStringLiteral("ella@example.be")});
    mail.SetTimeouts(5, 10);
}

// Collects what the program logs while it lives.
class LogCapture
{
public:
    // The constructor installs the handler and the destructor restores the previous one. lines()
    // is a function-local static, so captured text outlives the object and is never cleared. Lines
    // therefore add up across every LogCapture in the process.
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::Handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    // Ignores the message type and context and keeps only the text, so the checks below see every
    // level of message.
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; }
    QtMessageHandler m_previous = nullptr;
};

// Turns a JSON array into a list of strings. A value that is not an array gives an empty list,
// because toArray returns an empty array for it.
QStringList Strings(const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace

// Only the "kort" text is missing from the parts checked below: part 0 holds the long text, with
// CRLF turned into LF, and part 1 holds the attachment. The attachment's bytes include 0xff and
// its name has an accented letter, so both must survive the base64 and filename encoding.
TEST(Email, SendsOneMessageOverStartTlsWithBccOnlyInTheEnvelope)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls);
    TestFolder folder;
    folder.write(QStringLiteral("prijslijst é.pdf"), QByteArray("%PDF-1.4\n\x01\x02\xff", 12));
    TEmail mail;
    Account(mail, ServerSettings(server, MailSecurity::StartTls));
    QSignalSpy before(&mail, &TEmail::OnBeforeSendMail);
    QSignalSpy after(&mail, &TEmail::OnAfterSendMail);
    mail.Recipient = {QStringLiteral("José <jose@example.be>")};
    mail.CC = {QStringLiteral("ann@example.be")};
    mail.Bcc = {QStringLiteral("stil@example.be")};
    // The CR LF inside the subject must not start a new header. The expected subject has both
    // characters replaced by spaces, so "Bcc:" stays subject text.
    mail.Subject = QStringLiteral("Prijslijst\r\nBcc: x@example.be");
    mail.Text = QStringLiteral("kort");
    mail.SetLongText(QStringLiteral("Beste José,\r\nhier is de prijslijst.\r\n"));
    mail.Attachment = {folder.file(QStringLiteral("prijslijst é.pdf"))};
    mail.Acknowledge = true;

    ASSERT_EQ(mail.SendMail(), MailSuccess) << mail.ErrorText().toStdString();
    // SendMail without an earlier Logon opens its own session and closes it again, so no login is
    // left behind.
    EXPECT_FALSE(mail.LoggedOn());
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);
    ASSERT_EQ(server.messageCount(), 1);
    const QJsonObject envelope = server.envelope(1);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), QStringLiteral("ella@example.be"));
    // Bcc reaches the envelope after To and CC, in that order, but the header check below shows
    // there is no bcc header.
    EXPECT_EQ(Strings(envelope[QStringLiteral("to")]),
              (QStringList{"jose@example.be", "ann@example.be", "stil@example.be"}));
    const QJsonObject parsed = server.message(1);
    const QJsonObject headers = parsed[QStringLiteral("headers")].toObject();
    EXPECT_FALSE(parsed[QStringLiteral("names")].toArray().contains(QStringLiteral("bcc")));
    EXPECT_EQ(headers[QStringLiteral("subject")].toString(), QStringLiteral("Prijslijst  Bcc: x@example.be"));
    EXPECT_EQ(headers[QStringLiteral("to")].toString(), QStringLiteral("José <jose@example.be>"));
    EXPECT_EQ(headers[QStringLiteral("from")].toString(), QStringLiteral("Zaakvoerder Ëlla <ella@example.be>"));
    EXPECT_EQ(headers[QStringLiteral("disposition-notification-to")].toString(),
              QStringLiteral("Zaakvoerder Ëlla <ella@example.be>"));
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("Beste José,\nhier is de prijslijst.\n"));
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("prijslijst é.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()[QStringLiteral("base64")].toString().toLatin1()),
              QByteArray("%PDF-1.4\n\x01\x02\xff", 12));
}

// One Logon followed by ten sends must reuse the same connection. The body's lines that start with
// a dot test SMTP dot-stuffing: the server's parsed text must show the dots unchanged.
TEST(Email, TenMessagesInOneRunUseOneConnectionAndOneLogin)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls);
    TEmail mail;
    Account(mail, ServerSettings(server, MailSecurity::StartTls));
    QSignalSpy logons(&mail, &TEmail::OnAfterLogon);
    ASSERT_EQ(mail.Logon(), MailSuccess) << mail.ErrorText().toStdString();
    for (int i = 1; i <= 10; ++i) {
        mail.Recipient = {QStringLiteral("klant%1@example.be").arg(i)};
        mail.Subject = QStringLiteral("Bericht %1").arg(i);
        mail.SetLongText(QStringLiteral(".\r\nregel met een punt vooraan\r\n.\r\n"));
        ASSERT_EQ(mail.SendMail(), MailSuccess) << i << mail.ErrorText().toStdString();
        EXPECT_TRUE(mail.LoggedOn());
    }
    EXPECT_EQ(mail.Logoff(), MailSuccess);
    EXPECT_EQ(logons.count(), 1);
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.logins(), 1);
    ASSERT_EQ(server.messageCount(), 10);
    EXPECT_EQ(server.message(10)[QStringLiteral("headers")].toObject()[QStringLiteral("subject")].toString(),
              QStringLiteral("Bericht 10"));
    EXPECT_EQ(server.message(10)[QStringLiteral("parts")].toArray()[0].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral(".\nregel met een punt vooraan\n.\n"));
}

TEST(Email, RefusedRecipientIsReportedAndTheRunGoesOn)
{
    // The second constructor argument lists addresses the server refuses with reply 550.
    SmtpTestServer server(SmtpTestServer::Mode::StartTls, {QStringLiteral("weg@example.be")});
    TEmail mail;
    Account(mail, ServerSettings(server, MailSecurity::StartTls));
    QSignalSpy refusals(&mail, &TEmail::OnRecipientRefused);
    QSignalSpy errors(&mail, &TEmail::OnMapiError);
    ASSERT_EQ(mail.Logon(), MailSuccess);

    mail.Recipient = {QStringLiteral("goed@example.be"), QStringLiteral("weg@example.be")};
    // A mix of accepted and refused recipients still counts as MailSuccess. The message goes to
    // the accepted address only, and each refusal is recorded and signalled once.
    EXPECT_EQ(mail.SendMail(), MailSuccess);
    ASSERT_EQ(mail.RefusedRecipients().size(), 1);
    EXPECT_EQ(mail.RefusedRecipients().first().address, QStringLiteral("weg@example.be"));
    EXPECT_EQ(mail.RefusedRecipients().first().replyCode, 550);
    EXPECT_EQ(refusals.count(), 1);

    mail.Recipient = {QStringLiteral("weg@example.be")};
    // When every recipient is refused, the send fails with MailUnknownRecipient. That code does
    // not end a run, so the next message can still go out.
    EXPECT_EQ(mail.SendMail(), MailUnknownRecipient);
    EXPECT_TRUE(mail.ErrorText().contains(QStringLiteral("weg@example.be")));
    EXPECT_FALSE(MailFailureEndsRun(MailUnknownRecipient));

    mail.Recipient = {QStringLiteral("ook@example.be")};
    EXPECT_EQ(mail.SendMail(), MailSuccess);
    mail.Logoff();
    // Only the fully refused send raised OnMapiError. The partial refusal emitted
    // OnRecipientRefused alone.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(server.messageCount(), 2);
    EXPECT_EQ(Strings(server.envelope(1)[QStringLiteral("to")]), QStringList{"goed@example.be"});
    EXPECT_EQ(Strings(server.envelope(2)[QStringLiteral("to")]), QStringList{"ook@example.be"});
    // libcurl closes a link after a failed transfer: the message nobody could take costs one
    // new connection and login, never one per message.
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.logins(), 2);
}

// Each failure: its code, one error signal, a run-ending verdict, and a message naming the
// server; nothing arrives.
TEST(Email, FailuresEndTheRunWithOneClearMessage)
{
    SmtpTestServer startTls(SmtpTestServer::Mode::StartTls);
    SmtpTestServer plain(SmtpTestServer::Mode::Plain);
    SmtpTestServer tls(SmtpTestServer::Mode::Tls);
    struct Case {
        const char* what;
        const SmtpTestServer& server;
        MailSettings settings;
        QString password;
        int code;
    };
    // Port 1 on loopback serves as an address with no listener, to produce a network failure.
    MailSettings unreachable = ServerSettings(startTls, MailSecurity::StartTls);
    unreachable.port = 1;
    const Case cases[] = {
        {"wrong password", startTls, ServerSettings(startTls, MailSecurity::StartTls), QStringLiteral("fout"), MailLoginFailure},
        {"wrong password over TLS", tls, ServerSettings(tls, MailSecurity::Tls), QStringLiteral("fout"), MailLoginFailure},
        {"untrusted certificate on STARTTLS", startTls, ServerSettings(startTls, MailSecurity::StartTls, false),
         QStringLiteral("geheim"), MailTlsFailure},
        {"untrusted certificate on TLS", tls, ServerSettings(tls, MailSecurity::Tls, false), QStringLiteral("geheim"),
         MailTlsFailure},
        {"server without STARTTLS", plain, ServerSettings(plain, MailSecurity::StartTls), QStringLiteral("geheim"),
         MailTlsFailure},
        {"TLS spoken to a plain server", plain, ServerSettings(plain, MailSecurity::Tls), QStringLiteral("geheim"),
         MailTlsFailure},
        {"unreachable port", startTls, unreachable, QStringLiteral("geheim"), MailNetworkFailure},
    };
    // Each case calls Logon and then SendMail. SendMail tries to connect again after the failed
    // Logon, which is why every case expects two error signals.
    LogCapture log;
    for (const Case& c : cases) {
        TEmail mail;
        Account(mail, c.settings, c.password);
        QSignalSpy errors(&mail, &TEmail::OnMapiError);
        mail.Recipient = {QStringLiteral("klant@example.be")};
        EXPECT_EQ(mail.Logon(), c.code) << c.what;
        EXPECT_FALSE(mail.LoggedOn()) << c.what;
        EXPECT_EQ(mail.SendMail(), c.code) << c.what;
        EXPECT_EQ(errors.count(), 2) << c.what;
        EXPECT_TRUE(MailFailureEndsRun(c.code)) << c.what;
        // The error text must name the host, so a user knows which server failed, and must never
        // contain the password that was tried.
        EXPECT_TRUE(mail.ErrorText().contains(QStringLiteral("127.0.0.1"))) << c.what << mail.ErrorText().toStdString();
        EXPECT_FALSE(mail.ErrorText().contains(c.password)) << c.what;
    }
    for (const SmtpTestServer* server : {&startTls, &plain, &tls})
        EXPECT_EQ(server->messageCount(), 0);
    // The reply codes are logged; the passwords never, not even as sent in the login.
    EXPECT_FALSE(LogCapture::lines().isEmpty());
    for (const QString& line : LogCapture::lines()) {
        // Every captured line is checked for both passwords and for two further fixed strings.
        EXPECT_FALSE(line.contains(QStringLiteral("fout")) || line.contains(QStringLiteral("geheim"))
                     || line.contains(QStringLiteral("AGphbgBmb3V0")) || line.contains(QStringLiteral("AGphbgBnZWhlaW0")))
            << line.toStdString();
    }
    // Each of these two servers gets exactly one wrong-password case, refused once at Logon and
    // once more at SendMail.
    EXPECT_EQ(startTls.refusedLogins(), 2);
    EXPECT_EQ(tls.refusedLogins(), 2);
}

TEST(Email, EveryModeDeliversWithItsOwnSecurity)
{
    const QList<QPair<SmtpTestServer::Mode, MailSecurity>> modes = {
        {SmtpTestServer::Mode::StartTls, MailSecurity::StartTls},
        {SmtpTestServer::Mode::Tls, MailSecurity::Tls},
        {SmtpTestServer::Mode::Plain, MailSecurity::None},
    };
    // Each mode gets a fresh server, so the counts of one message and one login apply to that mode
    // alone.
    for (const auto& [mode, security] : modes) {
        SmtpTestServer server(mode);
        TEmail mail;
        Account(mail, ServerSettings(server, security));
        mail.Recipient = {QStringLiteral("klant@example.be")};
        EXPECT_EQ(mail.SendMail(), MailSuccess) << MailSecurityName(security).toStdString() << mail.ErrorText().toStdString();
        EXPECT_EQ(server.messageCount(), 1);
        EXPECT_EQ(server.logins(), 1);
    }
}

// Refused before any connection: the run learns it without a server round trip.
TEST(Email, MissingAttachmentOrNoSenderIsRefusedAndNamed)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls);
    TestFolder folder;
    TEmail mail;
    Account(mail, ServerSettings(server, MailSecurity::StartTls));
    mail.Recipient = {QStringLiteral("klant@example.be")};
    mail.Attachment = {folder.file(QStringLiteral("factuur_1.pdf"))};
    // The missing attachment is detected before any connection is made, and its file name appears
    // in the error. The code does not end a run, so a run can skip this contact and go on.
    EXPECT_EQ(mail.SendMail(), MailAttachmentNotFound);
    EXPECT_TRUE(mail.ErrorText().contains(QStringLiteral("factuur_1.pdf")));
    EXPECT_FALSE(MailFailureEndsRun(MailAttachmentNotFound));

    mail.Attachment.clear();
    // An empty sender pair leaves no From address, which ends a run.
    mail.SetAccount(ServerSettings(server, MailSecurity::StartTls), QStringLiteral("geheim"), {});
    EXPECT_EQ(mail.SendMail(), MailNoSender);
    EXPECT_TRUE(MailFailureEndsRun(MailNoSender));

    // A TEmail that never got an account has no server: MapiAvail is false and SendMail returns
    // MailNoServer. The connection count of zero then shows that none of the three refusals
    // reached the server.
    TEmail noServer;
    noServer.Recipient = {QStringLiteral("klant@example.be")};
    EXPECT_FALSE(noServer.MapiAvail());
    EXPECT_EQ(noServer.SendMail(), MailNoServer);
    EXPECT_EQ(server.connections(), 0);
}

TEST(Email, NamesResolveToOneContactAndLiteralsStayLiteral)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls);
    TestFolder folder;
    QString error;
    auto db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    QSqlQuery query(db->sql());
    // The rows cover each lookup case: a unique name with an address, a duplicated name (Dubbel),
    // a contact with an empty address, and a name (Half) with one malformed address and one valid
    // one.
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE Adressen (Nr INTEGER, ComName TEXT, emailaddress TEXT)")));
    ASSERT_TRUE(query.exec(QStringLiteral(
        "INSERT INTO Adressen VALUES (1, 'Jan Peeters', 'jan@example.be'), (2, 'Dubbel', 'a@example.be'), "
        "(3, 'Dubbel', 'b@example.be'), (4, 'Zonder Adres', ''), (5, 'Half', 'kapot@@example.be'), (6, 'Half', 'heel@example.be')")));
    TEmail mail;
    Account(mail, ServerSettings(server, MailSecurity::StartTls));
    mail.SetNameLookup(ContactAddressLookup(*db));

    mail.Recipient = {QStringLiteral("jan peeters"), QStringLiteral("Dubbel"), QStringLiteral("[FAX:012 34 56]")};
    mail.CC = {QStringLiteral("Zonder Adres"), QStringLiteral("Half")};
    mail.Bcc = {QStringLiteral("[SMTP:stil@example.be]"), QStringLiteral("Niemand")};
    // Address resolves the names in place. "jan peeters" matches "Jan Peeters" and keeps the
    // spelling as typed. "Half" takes its valid address. Bracketed literals stay as written. Names
    // that are duplicated, have no address or are unknown stay unresolved, so the call returns
    // MailUnknownRecipient.
    EXPECT_EQ(mail.Address(), MailUnknownRecipient);
    EXPECT_EQ(mail.Recipient, (QStringList{"jan peeters <jan@example.be>", "Dubbel", "[FAX:012 34 56]"}));
    EXPECT_EQ(mail.CC, (QStringList{"Zonder Adres", "Half <heel@example.be>"}));

    // Unresolved names do not stop the send. They are listed as refusals in the order To, CC, Bcc,
    // and the fax literal becomes its digits at the fax gateway.
    ASSERT_EQ(mail.SendMail(), MailSuccess) << mail.ErrorText().toStdString();
    QStringList left;
    for (const SmtpRefusal& r : mail.RefusedRecipients())
        left << r.address;
    EXPECT_EQ(left, (QStringList{"Dubbel", "Zonder Adres", "Niemand"}));
    EXPECT_EQ(Strings(server.envelope(1)[QStringLiteral("to")]),
              (QStringList{"jan@example.be", "0123456@fax.example.be", "heel@example.be", "stil@example.be"}));
    EXPECT_EQ(server.message(1)[QStringLiteral("headers")].toObject()[QStringLiteral("to")].toString(),
              QStringLiteral("jan peeters <jan@example.be>, \"FAX:012 34 56\" <0123456@fax.example.be>"));
}

TEST(Email, AccountFromOvraIniAndTheOwnProfile)
{
    SmtpTestServer server(SmtpTestServer::Mode::StartTls);
    TestFolder folder;
    QString error;
    auto db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), folder.file(QStringLiteral("shared.sqlite")), &error);
    ASSERT_TRUE(db) << error.toStdString();
    QSqlQuery query(db->sql());
    // The table lives in the attached shared database. LoadMailAccount takes the sender address
    // from the row whose admin column matches the name passed in.
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE shared.profiles (id INTEGER, admin TEXT, \"Email\" TEXT)")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO shared.profiles VALUES (1, 'Andere', 'andere@example.be'), (2, 'Zaak', 'zaak@example.be')")));
    const QString ini = folder.file(QStringLiteral("ovra.ini"));
    MailSettings settings = ServerSettings(server, MailSecurity::StartTls);
    ASSERT_TRUE(WriteMailSettings(ini, settings));
    ASSERT_TRUE(StoreMailPassword(ini, QStringLiteral("geheim")));

    TEmail mail;
    LoadMailAccount(mail, ini, *db, QStringLiteral("Zaak"));
    mail.Recipient = {QStringLiteral("klant@example.be")};
    ASSERT_EQ(mail.SendMail(), MailSuccess) << mail.ErrorText().toStdString();
    EXPECT_EQ(server.envelope(1)[QStringLiteral("from")].toString(), QStringLiteral("zaak@example.be"));

    TEmail stranger;
    // An administration with no profile row gets no sender. Its send fails with MailNoSender and
    // delivers nothing, so the server still holds one message.
    LoadMailAccount(stranger, ini, *db, QStringLiteral("Zonder Profiel"));
    stranger.Recipient = {QStringLiteral("klant@example.be")};
    EXPECT_EQ(stranger.SendMail(), MailNoSender);
    EXPECT_EQ(server.messageCount(), 1);
}
