#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// The folder of the official validation rules: QUILLON_EINVOICE_RULES, else the build's
// setting (the shared folder beside the source tree); empty when validate.sh is not there.
inline QString EInvoiceRulesFolder()
{
    QString folder = qEnvironmentVariable("QUILLON_EINVOICE_RULES");
    if (folder.isEmpty())
        folder = QStringLiteral(QUILLON_EINVOICE_RULES);
    return QFileInfo::exists(folder + QStringLiteral("/validate.sh")) ? folder : QString();
}

// Runs the official rules over all files in one call; the output when a fatal rule failed.
inline bool RunOfficialRules(const QStringList& files, QString* output)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(EInvoiceRulesFolder() + QStringLiteral("/validate.sh"), files);
    validate.waitForFinished(-1);
    *output = QString::fromUtf8(validate.readAll());
    return validate.exitStatus() == QProcess::NormalExit && validate.exitCode() == 0;
}
