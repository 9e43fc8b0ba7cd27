// Direct sending to a local SMTP server (aiosmtpd on 127.0.0.1, STARTTLS, AUTH) through TEmail,
// beside python3's smtplib sending the same messages in the same run: N messages over one
// connection and login, and N/4 with a connection and login each. Alternating rounds; medians.
//   mail_bench [messages per run, default 200]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchsmtp.h"
#include "mailing/email.h"

namespace {


// Times sending the same offer messages to a local SMTP server through TEmail and through a Python
// smtplib script. The test certificate, the server and the body file are made in a temporary
// folder first. Each case runs five rounds, and each round times our side and then the peer, so
// slow drift of the machine falls on both; the medians and their ratio are printed. Every failed
// logon, send or peer run is counted in one shared tally, and any failure makes the exit code 1
// whatever the timings.
QString Body()
{
    QString body = QStringLiteral("Beste klant,\r\n\r\nHierbij onze offerte voor de werken aan uw zaak. ");
    for (int i = 0; i < 20; ++i)
        body += QStringLiteral("Regel %1 van de offerte: prijs per stuk € 12,50, levering binnen één week.\r\n").arg(i);
    return body + QStringLiteral("\r\nMet vriendelijke groeten,\r\nElla");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 200; text that is not a number gives 0, so the one-login case then
    // sends nothing.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    QTemporaryDir folder;
    if (!MakeCertificate(folder.path())) {
        std::fprintf(stderr, "mail_bench: openssl failed\n");
        return 1;
    }
    const QString cert = folder.filePath(QStringLiteral("cert.pem"));
    QProcess server;
    // 0 is the helper's failure result; any other value is the port, which the peer is also given.
    const int port = StartBenchSmtpServer(server, folder.path(), "mail_bench");
    if (port == 0)
        return 1;
    const QString body = Body();
    // The peer reads the body from this file, so it is written as UTF-8 to keep the euro sign and
    // accented letters identical on both sides.
    QFile bodyFile(folder.filePath(QStringLiteral("body.txt")));
    bodyFile.open(QIODevice::WriteOnly);
    bodyFile.write(body.toUtf8());
    bodyFile.close();

    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.userName = QStringLiteral("jan");
    // The same cert.pem is also passed to the smtplib peer.
    settings.caFile = cert;

    int failures = 0;
    // One run: TEmail logs on once when oneLogin, else SendMail logs on and off per message.
    const auto ours = [&](int messages, bool oneLogin) {
        QElapsedTimer timer;
        timer.start();
        TEmail mail;
        // Account setup falls inside the timed span, so it counts towards our result.
        mail.SetAccount(settings, QStringLiteral("geheim"), {QStringLiteral("Zaakvoerder"), QStringLiteral("ella@example.be")});
        if (oneLogin && mail.Logon() != MailSuccess)
            ++failures;
        for (int i = 0; i < messages; ++i) {
            // Recipient and subject change with each message, so no two sends are identical.
            mail.Recipient = {QStringLiteral("Klant %1 <klant%1@example.be>").arg(i)};
            mail.Subject = QStringLiteral("Offerte nummer %1 voor uw zaak").arg(i);
            mail.SetLongText(body);
            if (mail.SendMail() != MailSuccess)
                ++failures;
        }
        mail.Logoff();
        return timer.nsecsElapsed() / 1e6;
    };
    const auto peer = [&](int messages, bool oneLogin) {
        QProcess process;
        QStringList arguments{QStringLiteral(QUILLON_SOURCE_DIR "/bench/smtplib_peer.py"), QString::number(port), cert,
                              QStringLiteral("jan"), QStringLiteral("geheim"), QString::number(messages), bodyFile.fileName()};
        if (!oneLogin)
            arguments << QStringLiteral("--per-message");
        process.start(BenchPython(), arguments);
        // The peer gets up to ten minutes; a timeout or a non-zero exit counts one failure and
        // contributes 0 ms to the median.
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            std::fprintf(stderr, "mail_bench: smtplib peer failed: %s\n", process.readAllStandardError().constData());
            ++failures;
            return 0.0;
        }
        // The figure is whatever the script prints on standard output, read as milliseconds;
        // unreadable output becomes 0.
        return process.readAllStandardOutput().trimmed().toDouble();
    };

    struct Case { const char* what; int messages; bool oneLogin; };
    // The per-message case sends a quarter as many messages: 200 gives 50, and qMax keeps it at 1
    // for counts under 4.
    const int perMessageCount = qMax(1, count / 4);
    const Case cases[] = {{"send all, one connection and login (ms)", count, true},
                          {"a connection and login per message (ms)", perMessageCount, false}};
    std::printf("\nMail benchmark: messages to aiosmtpd on 127.0.0.1 (STARTTLS, AUTH), alternating, median of 5\n");
    std::printf("%-44s %6s %10s %10s %7s  %s\n", "operation", "count", "TEmail", "smtplib", "ratio", "target");
    bool met = true;
    for (const Case& c : cases) {
        std::vector<double> mine;
        std::vector<double> plain;
        for (int round = 0; round < 5; ++round) {
            mine.push_back(ours(c.messages, c.oneLogin));
            plain.push_back(peer(c.messages, c.oneLogin));
        }
        const double o = Median(mine);
        const double p = Median(plain);
        met = met && o <= p;
        // The ratio is shown as 0 when the smtplib median is 0, as happens when most peer runs
        // failed.
        std::printf("%-44s %6d %10.1f %10.1f %7.2f  <= smtplib %s\n", c.what, c.messages, o, p, p > 0 ? o / p : 0.0,
                    o <= p ? "ok" : "MISSED");
    }
    server.closeWriteChannel();
    server.waitForFinished(10000);
    if (failures)
        std::printf("%d sends failed\n", failures);
    return failures ? 1 : 0;
}
