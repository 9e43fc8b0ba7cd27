#pragma once

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

// A session bus of its own for one test: a dbus-daemon the test starts and ends, so tests that
// run at the same time never meet on one bus name. With a services folder, a call to a name
// that nobody holds starts the program its service file names, with the given environment.
class PrivateBus
{
public:
    ~PrivateBus() { Stop(); }

    bool Start(const QString& servicesFolder = QString(),
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        if (!m_folder.isValid())
            return false;
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QString xml = QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=%1</listen>\n").arg(m_folder.path());
        if (!servicesFolder.isEmpty())
            xml += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(servicesFolder);
        xml += QStringLiteral("  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
        file.write(xml.toUtf8());
        file.close();
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(5000))
                return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }

    void Stop()
    {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        m_connections.clear();
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
        }
    }

    QString Address() const { return m_address; }

    // A new connection to the bus (each one is its own client).
    QDBusConnection Connect()
    {
        const QString name = QStringLiteral("privatebus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

    // The environment for a client program (gdbus) that talks to this bus as its session bus.
    QProcessEnvironment ClientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return environment;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};
