// Direct sending to a local SMTP server (aiosmtpd on 127.0.0.1, STARTTLS, AUTH): N messages
// through TEmail in one run (one connection and login), beside python3's smtplib sending the
// same messages over one connection in the same run. Alternating rounds; medians.
//   mail_bench [messages per round, default 200]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "mailing/email.h"

namespace {

const QString Python = QStringLiteral(QUILLON_PYTHON3);

QString Body()
{
    QString body = QStringLiteral("Beste klant,\r\n\r\nHierbij onze offerte voor de werken aan uw zaak. ");
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("Regel %1 van de offerte: prijs per stuk € 12,50, levering binnen één week.\r\n").arg(i);
    return body + QStringLiteral("\r\nMet vriendelijke groeten,\r\nElla");
}

bool MakeCertificate(const QString& folder)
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    QTemporaryDir folder;
    if (!MakeCertificate(folder.path())) {
        std::fprintf(stderr, "mail_bench: openssl failed\n");
        return 1;
    }
    const QString cert = folder.filePath(QStringLiteral("cert.pem"));
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(Python, {QStringLiteral(QUILLON_SOURCE_DIR "/tests/mailing/smtpserver.py"), QStringLiteral("--out"),
                          folder.path(), QStringLiteral("--mode"), QStringLiteral("starttls"), QStringLiteral("--cert"),
                          cert, QStringLiteral("--key"), folder.filePath(QStringLiteral("key.pem")),
                          QStringLiteral("--discard")});
    while (server.waitForReadyRead(20000) && !server.canReadLine()) {
    }
    const QByteArray line = server.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        std::fprintf(stderr, "mail_bench: the SMTP server did not start\n");
        return 1;
    }
    const int port = line.mid(5).toInt();
    const QString body = Body();
    QFile bodyFile(folder.filePath(QStringLiteral("body.txt")));
    bodyFile.open(QIODevice::WriteOnly);
    bodyFile.write(body.toUtf8());
    bodyFile.close();

    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.userName = QStringLiteral("jan");
    settings.caFile = cert;

    std::vector<double> ours;
    std::vector<double> plain;
    int failures = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        TEmail mail;
        mail.SetAccount(settings, QStringLiteral("geheim"), {QStringLiteral("Zaakvoerder"), QStringLiteral("ella@example.be")});
        if (mail.Logon() != MailSuccess)
            ++failures;
        for (int i = 0; i < count; ++i) {
            mail.Recipient = {QStringLiteral("Klant %1 <klant%1@example.be>").arg(i)};
            mail.Subject = QStringLiteral("Offerte nummer %1 voor uw zaak").arg(i);
            mail.SetLongText(body);
            if (mail.SendMail() != MailSuccess)
                ++failures;
        }
        mail.Logoff();
        ours.push_back(timer.nsecsElapsed() / 1e6);

        QProcess peer;
        peer.start(Python, {QStringLiteral(QUILLON_SOURCE_DIR "/bench/smtplib_peer.py"), QString::number(port), cert,
                            QStringLiteral("jan"), QStringLiteral("geheim"), QString::number(count), bodyFile.fileName()});
        if (!peer.waitForFinished(600000) || peer.exitCode() != 0) {
            std::fprintf(stderr, "mail_bench: smtplib peer failed: %s\n", peer.readAllStandardError().constData());
            return 1;
        }
        plain.push_back(peer.readAllStandardOutput().trimmed().toDouble());
    }
    server.closeWriteChannel();
    server.waitForFinished(10000);

    const double o = Median(ours);
    const double p = Median(plain);
    std::printf("\nMail benchmark: %d messages per run to aiosmtpd on 127.0.0.1 (STARTTLS, AUTH), median of 5\n", count);
    std::printf("%-44s %10s %10s %7s  %s\n", "operation", "TEmail", "smtplib", "ratio", "target");
    std::printf("%-44s %10.1f %10.1f %7.2f  <= smtplib %s\n", "send all in one run (ms)", o, p, o / p,
                o <= p && failures == 0 ? "ok" : "MISSED");
    std::printf("%-44s %10.2f %10.2f\n", "per message (ms)", o / count, p / count);
    if (failures)
        std::printf("%d sends failed\n", failures);
    return failures ? 1 : 0;
}
