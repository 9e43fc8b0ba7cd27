/*
 * Turns a layout template into a card screen file, and rebuilds screen files that are absent or
 * unreadable. ControlsFromTemplate reads the template in the user's language and the table's
 * columns from the administration's ".dat", then builds control records; BuildScreenFromTemplate
 * writes them as the screen file. EnsureScreenFile first decodes the existing file and rebuilds
 * only when no control could be read, renaming an unreadable file aside before writing.
 * CurrentScreenName takes the screen name from admin.ini, falling back to "Default".
 */
#include "cards/screenbuild.h"

#include "cards/layouttemplate.h"
#include "cards/screenfile.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stores the message only when the caller asked for one and returns false, so every failure is a
// single return.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool ControlsFromTemplate(const ScreenBuildRequest& request, QList<CardControl>* controls, QString* error)
{
    LayoutTemplate layout;
    if (!ReadLayoutTemplate(request.templateFile, LanguageIndex(), &layout, error))
        return false;
    const QString folder = NormaliseFolder(request.administrationFolder);
    const QString definitions = FindFileCaseInsensitive(folder + request.tableName + QStringLiteral(".dat"));
    bool read = false;
    LayoutBuildContext context;
    // The read flag, not an empty column list, decides whether the definitions failed.
    context.columns = LoadFieldDefinitions(definitions, &read);
    if (!read)
        return Fail(error, QStringLiteral("cannot read %1").arg(QDir::toNativeSeparators(definitions)));
    const QFileInfo templateFile(request.templateFile);
    const QString datadefs = NormaliseFolder(templateFile.absolutePath());
    // For a template "standaard.cb" the first picture folder is "standaard" beside it, the second
    // the one named after the administration; they are searched in that order.
    context.pictureFolders = {datadefs + templateFile.completeBaseName(), datadefs + request.administrationName};
    *controls = ControlsFromLayout(layout.lines, context);
    return true;
}

bool BuildScreenFromTemplate(const ScreenBuildRequest& request, QString* error)
{
    QList<CardControl> controls;
    if (!ControlsFromTemplate(request, &controls, error))
        return false;
    const QString file = ScreenFilePath(request.administrationFolder, request.screenName, request.module);
    if (!WriteScreenFile(file, controls))
        return Fail(error, QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(file)));
    return true;
}

bool IsPlainFileName(const QString& name)
{
    // Rejects blank names, a leading dot (".." too), any slash or backslash, and a drive colon, so
    // the name cannot reach outside its folder.
    if (name.trimmed().isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u'\\')
        || name.contains(u':'))
        return false;
    // Control characters such as a tab or line break also disqualify the name.
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString CurrentScreenName(const QString& administrationFolder, int module)
{
    // A module whose screen extension is ".cma" reads key SCHERMP, every other module SCHERMA.
    const QString key = ScreenFileExtension(module) == u".cma" ? QStringLiteral("SCHERMP") : QStringLiteral("SCHERMA");
    const QString name = ReadSetting(NormaliseFolder(administrationFolder) + QStringLiteral("admin.ini"), key);
    return IsPlainFileName(name) ? name : QStringLiteral("Default");
}

ScreenRepair EnsureScreenFile(const QString& administrationFolder, const QString& administrationName, int module,
                              const QString& screenName, QString* error, int screenWidth)
{
    const QString file = ScreenFilePath(administrationFolder, screenName, module);
    const ScreenFileState state = ReadScreenFile(file).state;
    // A Damaged file still has readable controls and is left as it is; any other state goes on to
    // be built.
    if (state == ScreenFileState::Whole || state == ScreenFileState::Damaged)
        return ScreenRepair::Present;

    const QString datadefs = ProgramFolder() + QStringLiteral("datadefs/");
    // Products modules take ".pb" templates, every other module ".cb".
    const QString extension = CardTableOfModule(module) == u"Products" ? QStringLiteral(".pb") : QStringLiteral(".cb");
    ScreenBuildRequest request;
    request.templateFile = TemplateFileFor(datadefs, QStringLiteral("User_") + administrationName, extension, screenWidth);
    request.tableName = CardTableOfModule(module);
    request.screenName = screenName;
    request.module = module;
    request.administrationFolder = NormaliseFolder(administrationFolder);
    request.administrationName = administrationName;
    // An empty template path means no template could be found; the message then names the
    // standaard template of this extension.
    if (request.templateFile.isEmpty()) {
        Fail(error, FillPlaceholders(Translate(NL("Het sjabloon %s kan niet gelezen worden.")),
                                     {QDir::toNativeSeparators(datadefs + QStringLiteral("standaard") + extension)}));
        return ScreenRepair::Failed;
    }
    // What the user had is kept, never overwritten.
    QString kept;
    // An unreadable file is renamed aside before building so the new file cannot replace it; for
    // any other state nothing is renamed and kept stays empty.
    if (state == ScreenFileState::Unreadable && !KeepDamagedScreenFile(file, &kept)) {
        Fail(error, QStringLiteral("cannot rename %1").arg(QDir::toNativeSeparators(file)));
        return ScreenRepair::Failed;
    }
    // On failure the error already holds BuildScreenFromTemplate's message, and no notice is
    // shown.
    if (!BuildScreenFromTemplate(request, error))
        return ScreenRepair::Failed;
    const QString shownTemplate = QFileInfo(request.templateFile).fileName();
    // An empty kept means there was no unreadable file to rename aside, so the notice names only
    // the template; otherwise it also names the kept copy.
    if (kept.isEmpty())
        ShowNotice(FillPlaceholders(Translate(NL("Het schermbestand %s ontbrak en is opnieuw opgebouwd uit het sjabloon %s.")),
                                    {screenName + ScreenFileExtension(module), shownTemplate}),
                   false);
    else
        ShowNotice(FillPlaceholders(Translate(NL("Het schermbestand %s was onleesbaar en is bewaard als %s; het is opnieuw opgebouwd uit het sjabloon %s.")),
                                    {screenName + ScreenFileExtension(module), QDir::toNativeSeparators(kept),
                                     shownTemplate}),
                   false);
    return ScreenRepair::Built;
}
