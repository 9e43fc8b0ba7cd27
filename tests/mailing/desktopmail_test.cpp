/*
 * Checks that TDesktopMail hands a message to the desktop's mailto handler and reports the outcome
 * through its Finished signal. RecordingDesktop points the XDG variables at a temporary folder, so
 * only the handler it installs can be found: a script that writes the URL it gets to recorded.txt.
 * The test parses that file as a mailto URL and compares each part. Every variable it changes is
 * saved on first change and restored in the destructor, so the object must live until the mail run
 * is over.
 */
#include "mailing/desktopmail.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "common/testfolder.h"

namespace {

// A desktop of its own for xdg-email: a display, no known desktop environment, and a mailto
// handler (a desktop file running a script that records the address it gets) when asked.
class RecordingDesktop
{
public:
    // Creates the config and applications folders even without a handler, so the XDG variables
    // point at places that exist but are empty.
    explicit RecordingDesktop(bool withHandler)
    {
        const QString config = m_folder.file(QStringLiteral("config"));
        const QString applications = m_folder.file(QStringLiteral("data/applications"));
        QDir().mkpath(config);
        QDir().mkpath(applications);
        if (withHandler) {
            const QString script = m_folder.file(QStringLiteral("record.sh"));
            // printf '%s' writes the first argument with no newline, so the file holds exactly the
            // URL the handler got.
            m_folder.write(QStringLiteral("record.sh"),
                           "#!/bin/sh\nprintf '%s' \"$1\" > \"" + recorded().toUtf8() + "\"\n");
            // The script needs the owner's execute bit to be run from the desktop entry.
            QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
            // %u passes the URL as one argument. MimeType and the mimeapps.list default make this
            // entry the mailto handler.
            m_folder.write(QStringLiteral("data/applications/quillon-recorder.desktop"),
                           "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.toUtf8()
                               + " %u\nMimeType=x-scheme-handler/mailto;\n");
            m_folder.write(QStringLiteral("config/mimeapps.list"),
                           "[Default Applications]\nx-scheme-handler/mailto=quillon-recorder.desktop\n");
        }
        Set("XDG_CONFIG_HOME", config);
        Set("XDG_CONFIG_DIRS", config);
        Set("XDG_DATA_HOME", m_folder.file(QStringLiteral("data")));
        Set("XDG_DATA_DIRS", m_folder.file(QStringLiteral("data")));
        Set("DISPLAY", QStringLiteral(":99"));
        // BROWSER names a program that does not exist, so no browser can take the URL in place of
        // the handler.
        Set("BROWSER", QStringLiteral("quillon-no-such-browser"));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "MAILER", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY"})
            Set(name, QString(), true);
    }
    ~RecordingDesktop()
    {
        // A value saved as a null array marks a variable that was unset before, and it is unset
        // again; the others get their old value back.
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    QString recorded() const { return m_folder.file(QStringLiteral("recorded.txt")); }
    const TestFolder& folder() const { return m_folder; }

private:
    // Only the first save of a name is kept, so setting a variable twice still restores the value
    // it had before the object.
    void Set(const char* name, const QString& value, bool unset = false)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (unset)
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    TestFolder m_folder;
    QMap<QByteArray, QByteArray> m_saved;
};

} // namespace

TEST(DesktopMail, XdgEmailHandsEverythingToTheMailtoHandler)
{
    RecordingDesktop desktop(true);
    desktop.folder().write(QStringLiteral("offerte é.pdf"), "pdf");
    const QString attachment = desktop.folder().file(QStringLiteral("offerte é.pdf"));
    DesktopMessage message;
    // An address starting with '-' must reach the handler intact and not be taken as an option.
    message.to = {QStringLiteral("jan@example.be"), QStringLiteral("-piet@example.be")};
    message.cc = {QStringLiteral("ann@example.be")};
    message.bcc = {QStringLiteral("stil@example.be")};
    message.subject = QStringLiteral("Offerte voor Zoë\nen meer");
    message.body = QStringLiteral("Beste Jan,\nprijs: 10 € & 5% korting?\nGroeten");
    message.attachments = {attachment};

    TDesktopMail mail;
    QSignalSpy finished(&mail, &TDesktopMail::Finished);
    ASSERT_TRUE(mail.Open(message)) << mail.ErrorText().toStdString();
    // Open only starts the hand-over. The result arrives with Finished, waited for up to 30
    // seconds, whose arguments are success and a text.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();

    QFile recorded(desktop.recorded());
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QUrl url(QString::fromUtf8(recorded.readAll()));
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(QUrl::FullyDecoded), QStringLiteral("jan@example.be,-piet@example.be"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded), QStringLiteral("ann@example.be"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("bcc"), QUrl::FullyDecoded), QStringLiteral("stil@example.be"));
    // The subject's newline becomes a space and the body's LF becomes CRLF; €, & and % come back
    // intact once decoded.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Offerte voor Zoë en meer"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("Beste Jan,\r\nprijs: 10 € & 5% korting?\r\nGroeten"));
    // The attachment path, with its space and é, is passed as attach.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("attach"), QUrl::FullyDecoded), attachment);
}

TEST(DesktopMail, NoMailProgramOrAMissingAttachmentIsSaid)
{
    RecordingDesktop desktop(false);
    TDesktopMail mail;
    QSignalSpy finished(&mail, &TDesktopMail::Finished);
    DesktopMessage message;
    message.to = {QStringLiteral("jan@example.be")};
    // Without a handler, Open still succeeds; the missing program is reported only through
    // Finished and ErrorText.
    ASSERT_TRUE(mail.Open(message));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_EQ(mail.ErrorText(), QStringLiteral("Er is geen e-mailprogramma ingesteld op deze computer"));

    message.attachments = {desktop.folder().file(QStringLiteral("weg.pdf"))};
    // A missing attachment fails Open itself, naming the file, and nothing reaches a handler.
    EXPECT_FALSE(mail.Open(message));
    EXPECT_TRUE(mail.ErrorText().contains(QStringLiteral("weg.pdf")));
    EXPECT_FALSE(QFile::exists(desktop.recorded()));
}
