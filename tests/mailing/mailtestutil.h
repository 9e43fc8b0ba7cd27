#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Runs a python3 script of this folder with the arguments and returns its standard output
// (empty, with a test failure, when it fails).
QByteArray RunTestScript(const QString& script, const QStringList& arguments);

// The message file as python's e-mail parser reads it (see mailparse.py).
QJsonObject ParseWithPython(const QString& messageFile);
