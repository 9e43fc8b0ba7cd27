#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "common/testfolder.h"

// smtpserver.py on 127.0.0.1, for the life of the object, with its own folder for what arrives.
class SmtpTestServer
{
public:
    enum class Mode { Plain, StartTls, Tls };
    explicit SmtpTestServer(Mode mode, const QStringList& refused = {});
    ~SmtpTestServer();

    int port() const { return m_port; }
    // The certificate the server shows (made by openssl for 127.0.0.1 when the server starts).
    QString certificate() const { return m_folder.file(QStringLiteral("cert.pem")); }
    int connections() const { return events().count(QStringLiteral("CONNECT")); }
    int logins() const { return events().count(QStringLiteral("LOGIN ok")); }
    int refusedLogins() const { return events().count(QStringLiteral("LOGIN refused")); }
    int messageCount() const;
    // Holds every message after the n-th unanswered until Release(); a held message is never kept.
    void HoldAfter(int n);
    void Release();
    // The n-th message (from 1) as python's parser reads it, and its envelope.
    QJsonObject message(int n) const;
    QJsonObject envelope(int n) const;

private:
    QStringList events() const;
    TestFolder m_folder;
    QProcess m_process;
    int m_port = 0;
};
