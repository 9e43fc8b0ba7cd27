#pragma once

// The local SMTP server of the mail benchmarks: tests/mailing/smtpserver.py (aiosmtpd,
// STARTTLS, messages discarded) with a certificate made for 127.0.0.1 by openssl.
// Needs QUILLON_SOURCE_DIR and QUILLON_PYTHON3 (Debian's interpreter, which has aiosmtpd).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

inline const QString& BenchPython()
{
    static const QString python = QStringLiteral(QUILLON_PYTHON3);
    return python;
}

// cert.pem and key.pem in folder.
inline bool MakeCertificate(const QString& folder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

// Starts the server with the certificate of folder; its port, or 0 (said on stderr by who).
inline int StartBenchSmtpServer(QProcess& server, const QString& folder, const char* who)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(BenchPython(),
                 {QStringLiteral(QUILLON_SOURCE_DIR "/tests/mailing/smtpserver.py"), QStringLiteral("--out"), folder,
                  QStringLiteral("--mode"), QStringLiteral("starttls"), QStringLiteral("--cert"),
                  folder + QStringLiteral("/cert.pem"), QStringLiteral("--key"), folder + QStringLiteral("/key.pem"),
                  QStringLiteral("--discard")});
    while (server.waitForReadyRead(20000) && !server.canReadLine()) {
    }
    const QByteArray line = server.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        std::fprintf(stderr, "%s: the SMTP server did not start\n", who);
        return 0;
    }
    return line.mid(5).toInt();
}
