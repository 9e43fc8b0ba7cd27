/*
 * Tests the mail settings kept as keyed lines in an ini file and where the mail password is
 * stored. The port falls back to the default of the security mode when it is missing or unusable.
 * SenderAddress prefers the configured sender and otherwise uses only the open administration's
 * profile. Passwords go to a Secret Service on the session bus when one answers, and otherwise
 * into the file, which is then kept readable by its owner only. One test starts a Python Secret
 * Service script that records secrets in a JSON file, so the stored entries can be inspected.
 */
#include "mailing/mailsettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

namespace {

// OwnerOnly is read and write for the owner, while Others holds every group and other bit, so a
// file counts as closed when its permissions masked with Others are empty.
constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;

} // namespace

TEST(MailSettings, ReadsKeysWithDefaultPortsPerSecurity)
{
    TestFolder folder;
    const QString ini = folder.file(QStringLiteral("ovra.ini"));
    struct Case { QString security; QString port; MailSecurity expected; int expectedPort; };
    // An empty or unknown mode means StartTls. A usable port is kept whatever the mode, so 2525
    // stays 2525. An unusable one takes the mode's default: 99999 with TLS gives 465, and abc with
    // GEEN gives 25.
    const Case cases[] = {
        {QString(), QString(), MailSecurity::StartTls, 587},
        {QStringLiteral("starttls"), QString(), MailSecurity::StartTls, 587},
        {QStringLiteral("TLS"), QString(), MailSecurity::Tls, 465},
        {QStringLiteral("GEEN"), QString(), MailSecurity::None, 25},
        {QStringLiteral("onzin"), QStringLiteral("2525"), MailSecurity::StartTls, 2525},
        {QStringLiteral("TLS"), QStringLiteral("99999"), MailSecurity::Tls, 465},
        {QStringLiteral("GEEN"), QStringLiteral("abc"), MailSecurity::None, 25},
    };
    for (const Case& c : cases) {
        // MAILSECURITY and MAILPORT are written even when their value is empty, which leaves a key
        // with nothing after it.
        ASSERT_TRUE(SaveTextLines(ini, {QStringLiteral("HOSTNAME smtp.example.be"), QStringLiteral("MAILSECURITY ") + c.security,
                                        QStringLiteral("MAILPORT ") + c.port, QStringLiteral("MAILUSERNAME jan"),
                                        QStringLiteral("MAILEMAIL jan@example.be"), QStringLiteral("MAILCAFILE /etc/ca.pem"),
                                        QStringLiteral("FAXGATEWAY fax.example.be")}));
        const MailSettings settings = ReadMailSettings(ini);
        EXPECT_EQ(settings.security, c.expected) << c.security.toStdString();
        EXPECT_EQ(settings.port, c.expectedPort) << c.port.toStdString();
        EXPECT_EQ(settings.host, QStringLiteral("smtp.example.be"));
        EXPECT_EQ(settings.userName, QStringLiteral("jan"));
        EXPECT_EQ(settings.sender, QStringLiteral("jan@example.be"));
        EXPECT_EQ(settings.caFile, QStringLiteral("/etc/ca.pem"));
        EXPECT_EQ(settings.faxGateway, QStringLiteral("fax.example.be"));
    }
    // This is a round trip, and fields left unset, such as sender, must come back empty.
    MailSettings written;
    written.host = QStringLiteral("mail.example.be");
    written.security = MailSecurity::None;
    written.port = 2525;
    written.userName = QStringLiteral("piet");
    ASSERT_TRUE(WriteMailSettings(ini, written));
    const MailSettings back = ReadMailSettings(ini);
    EXPECT_EQ(back.host, written.host);
    EXPECT_EQ(back.security, MailSecurity::None);
    EXPECT_EQ(back.port, 2525);
    EXPECT_EQ(back.userName, QStringLiteral("piet"));
    EXPECT_TRUE(back.sender.isEmpty());
    // A missing file gives settings without a server instead of an error.
    EXPECT_FALSE(ReadMailSettings(folder.file(QStringLiteral("none.ini"))).HasServer());
}

// Without a Secret Service (here: no session bus at all) the password goes into the file,
// closed to others, and stays closed when the file is rewritten.
TEST(MailSettings, PasswordWithoutSecretServiceIsOwnerOnlyInTheFile)
{
    // The bus address is removed for this test, and the guard puts it back on every exit,
    // including a failed ASSERT. An address that was empty stays unset.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto restore = qScopeGuard([&] {
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    });
    ASSERT_FALSE(SecretServiceAvailable());
    TestFolder folder;
    // A file that already existed with read bits for group and others must end up closed, and so
    // must one first created by storing the password.
    for (const bool fileExisted : {true, false}) {
        const QString ini = folder.file(fileExisted ? QStringLiteral("old.ini") : QStringLiteral("new.ini"));
        if (fileExisted) {
            ASSERT_TRUE(WriteSetting(ini, QStringLiteral("HOSTNAME"), QStringLiteral("smtp.example.be")));
            ASSERT_TRUE(QFile::setPermissions(ini, OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        // The password holds a non-ASCII character and a blank, and both must survive the file
        // round trip.
        ASSERT_TRUE(StoreMailPassword(ini, QStringLiteral("gEh€im wachtwoord")));
        EXPECT_EQ(QFile::permissions(ini) & Others, QFileDevice::Permissions());
        EXPECT_EQ(ReadMailPassword(ini), QStringLiteral("gEh€im wachtwoord"));
        EXPECT_EQ(ReadSetting(ini, QStringLiteral("MAILPWD")), QStringLiteral("gEh€im wachtwoord"));
        // Writing another key rewrites the file, and the check below makes sure that path does not
        // reopen the permissions.
        ASSERT_TRUE(WriteSetting(ini, QStringLiteral("MAILPORT"), QStringLiteral("465")));
        EXPECT_EQ(QFile::permissions(ini) & Others, QFileDevice::Permissions()) << "a rewrite opened the file";
        if (fileExisted) {
            EXPECT_EQ(ReadSetting(ini, QStringLiteral("HOSTNAME")), QStringLiteral("smtp.example.be"));
        }
    }
    // A file that came with a password and open permissions is closed once it is read.
    const QString copied = folder.file(QStringLiteral("copied.ini"));
    // This file is given a password and then opened to others, so only reading it can close it
    // again.
    ASSERT_TRUE(WriteSetting(copied, QStringLiteral("MAILPWD"), QStringLiteral("x")));
    ASSERT_TRUE(QFile::setPermissions(copied, OwnerOnly | QFileDevice::ReadOther));
    EXPECT_EQ(ReadMailPassword(copied), QStringLiteral("x"));
    EXPECT_EQ(QFile::permissions(copied) & Others, QFileDevice::Permissions());
}

TEST(MailSettings, SenderFromSettingsElseOwnProfileOnly)
{
    TestFolder folder;
    QString error;
    // This is a bare database without the fixture, so the profile table has just the columns
    // SenderAddress needs.
    auto db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), folder.file(QStringLiteral("shared.sqlite")), &error);
    ASSERT_TRUE(db) << error.toStdString();
    QSqlQuery query(db->sql());
    ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE shared.profiles (id INTEGER, admin TEXT, \"Email\" TEXT)")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO shared.profiles VALUES (1, 'Andere', 'andere@example.be'), "
                                          "(2, 'Mijn Zaak', ' zaak@example.be ')")));
    MailSettings settings;
    // The administration name matches without regard to case, and the stored address loses its
    // surrounding blanks.
    EXPECT_EQ(SenderAddress(settings, *db, QStringLiteral("mijn zaak")), QStringLiteral("zaak@example.be"));
    EXPECT_EQ(SenderAddress(settings, *db, QStringLiteral("Zonder Profiel")), QString()) << "never another's profile";
    // From here on a configured sender wins over the profile.
    settings.sender = QStringLiteral("ingesteld@example.be");
    EXPECT_EQ(SenderAddress(settings, *db, QStringLiteral("Mijn Zaak")), QStringLiteral("ingesteld@example.be"));
}

// A Secret Service on the session bus keeps the password: none is written to the file, and one
// the file held before is taken out of it. The bus without the service falls back to the file.
TEST(MailSettings, PasswordGoesToTheSecretServiceWhenOneRuns)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a session bus (the suite runs under dbus-run-session)";
    TestFolder folder;
    const QString ini = folder.file(QStringLiteral("ovra.ini"));
    ASSERT_TRUE(WriteSetting(ini, QStringLiteral("MAILPWD"), QStringLiteral("oud")));
    // A bus is present but no service has started yet, so this must report false.
    EXPECT_FALSE(SecretServiceAvailable());

    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(QUILLON_PYTHON3), {QStringLiteral(QUILLON_SOURCE_DIR "/tests/mailing/secretservice.py"),
                                                    folder.file(QStringLiteral("secrets.json"))});
    // The loop waits up to 20 seconds per read for the script's first full line. A timeout ends
    // the loop and then fails the READY check.
    while (service.waitForReadyRead(20000) && !service.canReadLine()) {
    }
    ASSERT_EQ(service.readLine().trimmed(), QByteArray("READY"));
    // The script is stopped by closing its standard input, and it is killed if it has not ended
    // within 10 seconds.
    const auto stop = qScopeGuard([&] {
        service.closeWriteChannel();
        if (!service.waitForFinished(10000))
            service.kill();
    });

    ASSERT_TRUE(SecretServiceAvailable());
    EXPECT_EQ(ReadMailPassword(ini), QStringLiteral("oud")) << "an older file's password is still read";
    ASSERT_TRUE(StoreMailPassword(ini, QStringLiteral("gEh€im")));
    // inFile starts true, so a false result proves that storing into the service removed MAILPWD
    // from the file.
    bool inFile = true;
    ReadSetting(ini, QStringLiteral("MAILPWD"), &inFile);
    EXPECT_FALSE(inFile);
    EXPECT_EQ(ReadMailPassword(ini), QStringLiteral("gEh€im"));
    // The script's JSON file holds one secret, tagged with the settings file path as its settings
    // attribute.
    const QJsonArray stored = QJsonDocument::fromJson(folder.read(QStringLiteral("secrets.json"))).array();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject()[QStringLiteral("secret")].toString(), QStringLiteral("gEh€im"));
    EXPECT_EQ(stored[0].toObject()[QStringLiteral("attributes")].toObject()[QStringLiteral("settings")].toString(), ini);

    // Another settings file has its own password.
    EXPECT_EQ(ReadMailPassword(folder.file(QStringLiteral("other.ini"))), QString());
    // Storing again for the same settings file must replace the secret, leaving one entry instead
    // of two.
    ASSERT_TRUE(StoreMailPassword(ini, QStringLiteral("nieuw")));
    EXPECT_EQ(ReadMailPassword(ini), QStringLiteral("nieuw"));
    EXPECT_EQ(QJsonDocument::fromJson(folder.read(QStringLiteral("secrets.json"))).array().size(), 1);
}
