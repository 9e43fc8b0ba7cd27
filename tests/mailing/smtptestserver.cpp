/*
 * Runs smtpserver.py as a child process and reads what it received from files in a folder of its
 * own. The constructor makes a certificate with openssl, starts the script and learns the port
 * from the script's first output line. events.log, msg-NNN.eml and msg-NNN.json are read
 * afterwards, and a file named hold passes HoldAfter on to the script.
 */
#include "smtptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "mailtestutil.h"

namespace {

void MakeCertificate(const QString& folder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
}

} // namespace

SmtpTestServer::SmtpTestServer(Mode mode, const QStringList& refused)
{
    MakeCertificate(m_folder.path());
    const QString modeName = mode == Mode::Plain ? QStringLiteral("plain")
                             : mode == Mode::Tls ? QStringLiteral("tls")
                                                 : QStringLiteral("starttls");
    // The script's standard error goes to the test's, so its standard output carries only what is
    // read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(QUILLON_PYTHON3),
                    {QStringLiteral(QUILLON_SOURCE_DIR "/tests/mailing/smtpserver.py"), QStringLiteral("--out"),
                     m_folder.path(), QStringLiteral("--mode"), modeName, QStringLiteral("--cert"), certificate(),
                     QStringLiteral("--key"), m_folder.file(QStringLiteral("key.pem")), QStringLiteral("--refuse"),
                     refused.join(u',')});
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "smtpserver.py did not start";
        return;
    }
    // Waits until a whole line is available, giving up when 20 seconds pass with no new data.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
    }
    const QByteArray line = m_process.readLine().trimmed();
    // Any first line other than PORT followed by the number fails the test. mid(5) skips "PORT ",
    // and toInt gives 0 when no number follows.
    if (!line.startsWith("PORT "))
        ADD_FAILURE() << "smtpserver.py said: " << line.constData();
    m_port = line.mid(5).toInt();
}

SmtpTestServer::~SmtpTestServer()
{
    // Closes the script's input, then waits up to 10 seconds before killing it and waiting up to 5
    // more.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList SmtpTestServer::events() const
{
    // Gives one event per line, with empty lines dropped; the counters in the header compare whole
    // lines.
    return QString::fromUtf8(m_folder.read(QStringLiteral("events.log"))).split(u'\n', Qt::SkipEmptyParts);
}

int SmtpTestServer::messageCount() const
{
    return int(QDir(m_folder.path()).entryList({QStringLiteral("msg-*.eml")}).size());
}

void SmtpTestServer::HoldAfter(int n)
{
    QFile hold(m_folder.file(QStringLiteral("hold")));
    ASSERT_TRUE(hold.open(QIODevice::WriteOnly));
    hold.write(QByteArray::number(n));
}

void SmtpTestServer::Release()
{
    QFile::remove(m_folder.file(QStringLiteral("hold")));
}

QJsonObject SmtpTestServer::message(int n) const
{
    // Files are numbered with three digits: message 7 is msg-007.eml, and its envelope is
    // msg-007.json.
    return ParseWithPython(m_folder.file(QStringLiteral("msg-%1.eml").arg(n, 3, 10, QLatin1Char('0'))));
}

QJsonObject SmtpTestServer::envelope(int n) const
{
    // A missing or unreadable envelope gives an empty object.
    return QJsonDocument::fromJson(m_folder.read(QStringLiteral("msg-%1.json").arg(n, 3, 10, QLatin1Char('0')))).object();
}
