/*
 * Finds the soffice program and starts it in one of two ways: detached, to show files to the user,
 * or as a blocking headless conversion. Both entry points get the program from LibreOfficeProgram.
 * When it cannot be started, both report through NotStarted, which lists the folders that hold the
 * files. Conversion runs under its own user-profile folder and waits up to the caller's timeout.
 * It then checks that each expected output file exists.
 */
#include "mailing/libreoffice.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

// Builds the start-failure message from the distinct folders of the files, in first-seen order.
// For example, /a/x.odt and /a/y.odt give one folder; several folders are joined with ", ".
QString NotStarted(const QStringList& files)
{
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return FillPlaceholders(Translate(NL("LibreOffice kan niet opgestart worden. De documenten zijn bewaard in %s")),
                            {folders.join(QStringLiteral(", "))});
}

}  // namespace

QString LibreOfficeProgram()
{
    const QString configured = qEnvironmentVariable("QUILLON_SOFFICE");
    // A set QUILLON_SOFFICE is accepted when it is an executable name found on the PATH or is
    // itself an executable path. Otherwise the result is empty, with no fallback to soffice on the
    // PATH.
    if (!configured.isEmpty())
        return QStandardPaths::findExecutable(configured).isEmpty() && !QFileInfo(configured).isExecutable()
                   ? QString()
                   : configured;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool OpenInLibreOffice(const QStringList& files, bool asTemplate, QString* error)
{
    const QString program = LibreOfficeProgram();
    QStringList arguments;
    // -o opens the file itself for editing rather than a new document made from it.
    if (asTemplate)
        arguments << QStringLiteral("-o");
    arguments << files;
    // startDetached does not wait, so the started process outlives this call.
    if (program.isEmpty() || !QProcess::startDetached(program, arguments)) {
        *error = NotStarted(files);
        return false;
    }
    return true;
}

bool ConvertWithLibreOffice(const QStringList& files, const QString& format, const QString& outFolder,
                            const QString& profileFolder, int timeoutMs, QString* error)
{
    const QString program = LibreOfficeProgram();
    if (program.isEmpty()) {
        *error = NotStarted(files);
        return false;
    }
    QTemporaryDir temporaryProfile;
    // The temporary folder is removed when temporaryProfile leaves scope at the end of this
    // function, after the process has finished or been killed.
    const QString profile = profileFolder.isEmpty() ? temporaryProfile.path() : profileFolder;
    QProcess process;
    // Merged channels let one readAll return stdout and stderr together as the error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // UserInstallation takes a file URL, so the local profile path is converted and fully encoded.
    process.start(program, QStringList{QStringLiteral("-env:UserInstallation=")
                                           + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                       QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outFolder}
                               + files);
    if (!process.waitForStarted()) {
        *error = NotStarted(files);
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // After a timeout the process is killed and waited for, so it has ended before the
        // QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
        *error = Translate(NL("LibreOffice gaf geen antwoord"));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    for (const QString& file : files) {
        // The output extension is the part of format before any ':' filter name:
        // "pdf:writer_pdf_Export" gives "pdf".
        const QString extension = format.section(QLatin1Char(':'), 0, 0);
        // The output is looked for as completeBaseName plus that extension in outFolder:
        // brief.v2.odt converted to pdf is expected as brief.v2.pdf.
        const QString converted = QDir(outFolder).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + extension);
        // A zero exit code alone is not taken as success. A missing output fails with the file
        // name and whatever the process printed.
        if (!QFileInfo::exists(converted)) {
            *error = FillPlaceholders(Translate(NL("%s is niet omgezet")), {QFileInfo(file).fileName()})
                     + QLatin1Char(' ') + QString::fromLocal8Bit(process.readAll()).trimmed();
            return false;
        }
    }
    return true;
}
