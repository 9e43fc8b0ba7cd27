/*
 * Runs the admintool helper named by QUILLON_ADMINTOOL with hold and a database file, so a second
 * process keeps that database open. WaitReady blocks until the helper prints ready, allowing 20
 * seconds per read. Output may arrive in pieces, so it is gathered until the whole line appears.
 * Stop, also run by the destructor, closes the helper's standard input, which ends its hold, and
 * kills it after five seconds.
 */
#pragma once

#include <QProcess>
#include <QString>

// Another program with a database open (tests/shell/admintool), for as long as this lives.
class AdminHolder
{
public:
    explicit AdminHolder(const QString& databaseFile)
    {
        m_process.start(QStringLiteral(QUILLON_ADMINTOOL), {QStringLiteral("hold"), databaseFile});
    }
    ~AdminHolder() { Stop(); }
    AdminHolder(const AdminHolder&) = delete;
    AdminHolder& operator=(const AdminHolder&) = delete;

    bool WaitReady()
    {
        QByteArray seen;
        while (!seen.contains("ready\n")) {
            if (!m_process.waitForReadyRead(20000))
                return false;
            seen += m_process.readAllStandardOutput();
        }
        return true;
    }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};
