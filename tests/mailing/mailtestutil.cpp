/*
 * Runs the Python helper scripts next to these tests and returns their standard output. A run
 * longer than 30 seconds or a nonzero exit code is reported as a test failure together with the
 * script's stderr. Either case returns empty bytes, which ParseWithPython turns into an empty JSON
 * object.
 */
#include "mailtestutil.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

QByteArray RunTestScript(const QString& script, const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_PYTHON3),
                  QStringList{QStringLiteral(QUILLON_SOURCE_DIR "/tests/mailing/") + script} + arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

QJsonObject ParseWithPython(const QString& messageFile)
{
    return QJsonDocument::fromJson(RunTestScript(QStringLiteral("mailparse.py"), {messageFile})).object();
}
