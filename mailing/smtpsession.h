#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <memory>

#include "mailing/mailsettings.h"

// "quillon.mail": reply codes and failures of the transport; never a password.
Q_DECLARE_LOGGING_CATEGORY(lcMail)

// Where and how to log on. The password only lives here and in libcurl, never in a log.
struct SmtpServer
{
    QString host;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    QString userName;
    QString password;
    QString caFile;               // an own authority, trusted beside the system's
    int connectTimeoutSeconds = 15;
    int replyTimeoutSeconds = 60; // per server reply, and for a stalled upload
};

enum class SmtpFailure {
    None,
    Unreachable,      // no connection (refused, unknown host, timed out)
    Tls,              // no encrypted connection, or a certificate that isn't trusted
    Login,            // the server refused the user name or password
    RecipientsRefused,// every recipient was refused
    SenderRefused,    // MAIL FROM refused
    MessageRefused,   // the message itself refused after DATA
    Other,
};

struct SmtpRefusal
{
    QString address;
    int replyCode = 0;
};

struct SmtpOutcome
{
    SmtpFailure failure = SmtpFailure::None;
    long replyCode = 0;               // the server's last reply code
    QList<SmtpRefusal> refused;       // recipients refused while the message went to others
    QString detail;                   // libcurl's description of a failure
    bool ok() const { return failure == SmtpFailure::None; }
};

// One SMTP connection over libcurl, kept open between messages so a run logs on once. Blocking:
// it runs on a worker thread, one call at a time. Certificates are always verified.
class SmtpSession
{
public:
    explicit SmtpSession(const SmtpServer& server);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Connects and logs on now (a NOOP after the greeting, the encryption and the login).
    SmtpOutcome Login();
    // Sends one message to the recipients; the connection of Login is reused while it lives.
    SmtpOutcome Send(const QString& sender, const QStringList& recipients, const QByteArray& message);
    // Says QUIT and drops the connection.
    void Close();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
