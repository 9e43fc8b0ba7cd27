/*
 * Shows a notice to the user, or writes it to a file when the environment variable named by
 * LanternNoticeVariable holds a path; also sets up language and translations once per process.
 */
#include "lantern/notice.h"

#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"

#include <QFile>

void LanternNotice(const QString& text, bool translate)
{
    // A set variable sends the text only to that file, even when the file cannot be opened.
    const QString log = qEnvironmentVariable(LanternNoticeVariable);
    if (!log.isEmpty()) {
        QFile file(log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write((translate ? Translate(text) : text).toUtf8() + '\n');
        return;
    }
    ShowNotice(text, translate);
}

void PrepareLanternLanguage()
{
    // The static flag makes every call after the first do nothing.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    InstallFoundationWindows();
    SetLanguageIndex(LanguageIndexOf(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE"))));
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
}
