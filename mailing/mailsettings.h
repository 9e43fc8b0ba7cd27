#pragma once

#include <QString>

class TDatabase;

// The mail server as "ovra.ini" keeps it: HOSTNAME, MAILPORT, MAILSECURITY ("STARTTLS", "TLS"
// or "GEEN"), MAILUSERNAME, MAILEMAIL (the sender), MAILCAFILE (an own certificate authority
// next to the system's) and FAXGATEWAY (the domain a "[FAX:n]" recipient is mailed to).
// The password is kept apart: see ReadMailPassword.
enum class MailSecurity { StartTls, Tls, None };

struct MailSettings
{
    QString host;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    QString userName;
    QString sender;
    QString caFile;
    QString faxGateway;

    // Without a server the desktop's mail program takes the messages.
    bool HasServer() const { return !host.isEmpty(); }
};

// 587 for STARTTLS, 465 for TLS, 25 without.
int DefaultMailPort(MailSecurity security);
// "STARTTLS", "TLS", "GEEN"; an empty or unknown name reads as STARTTLS, so nothing goes out
// unencrypted unless asked for.
MailSecurity MailSecurityFromName(const QString& name);
QString MailSecurityName(MailSecurity security);

// A missing or invalid MAILPORT takes the security's default port.
MailSettings ReadMailSettings(const QString& ovraIni);
// Writes every key above but the password.
bool WriteMailSettings(const QString& ovraIni, const MailSettings& settings);

// The one pair that reads and keeps the mail password. It lives in the desktop's secret store
// (the Secret Service, over the session bus) when one runs; only without one is it written to
// MAILPWD of the file, which is then made readable by its owner alone. Storing in the secret
// store clears MAILPWD. The password is never logged.
QString ReadMailPassword(const QString& ovraIni);
bool StoreMailPassword(const QString& ovraIni, const QString& password, QString* error = nullptr);
// True when a Secret Service answers on the session bus.
bool SecretServiceAvailable();

// The sender: MAILEMAIL, else the "Email" of the open administration's own profile row (never
// another administration's).
QString SenderAddress(const MailSettings& settings, TDatabase& db, const QString& administration);
