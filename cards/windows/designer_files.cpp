// The designer's saving: the save question, the screen file and the layout template, and the
// file menu's screen commands.
#include "cards/designrules.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Name of a card held in memory only; IsUnsaved compares it case-insensitively, so "NIL" counts as
// well.
const QString kUnsaved = QStringLiteral("nil");

bool IsUnsaved(const QString& screenName)
{
    // An empty name is treated the same as the "nil" name.
    return screenName.isEmpty() || screenName.compare(kUnsaved, Qt::CaseInsensitive) == 0;
}

void TellWriteFailed(const QString& file)
{
    ShowNotice(FillPlaceholders(Translate(NL("Kan %s niet schrijven.")), {QDir::toNativeSeparators(file)}), false);
}

} // namespace

// Joins the administration folder with the name plus the module's extension; for a name main and
// an extension .scr it gives <folder>/main.scr.
QString TDesigner::ScreenFile(const QString& screenName) const
{
    return QDir(m_target.context.administrationFolder).filePath(screenName + ScreenFileExtension(m_target.module));
}

QStringList TDesigner::ScreenNames() const
{
    // Lists the folder's files sorted by name, keeps those ending in the extension regardless of
    // case, and strips that extension; with .scr, "Main.SCR" becomes "Main".
    const QString extension = ScreenFileExtension(m_target.module);
    QStringList names;
    const QFileInfoList files = QDir(m_target.context.administrationFolder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(extension, Qt::CaseInsensitive))
            names.append(file.fileName().chopped(extension.size()));
    }
    return names;
}

// A failed write shows the notice with the native path and returns false.
bool TDesigner::WriteScreen(const QString& screenName)
{
    const QString file = ScreenFile(screenName);
    if (SaveScreen(m_panel, file))
        return true;
    TellWriteFailed(file);
    return false;
}

bool TDesigner::StoreDesign(const QString& screenName)
{
    if (IsUnsaved(screenName))
        return false;   // a "nil" screen has no file: its controls change in memory only
    // The write runs with design mode ended, and design mode is begun again whether or not the
    // write succeeded.
    EndDesignMode();
    const bool written = WriteScreen(screenName);
    BeginDesignMode();
    return written;
}

// Only ever clears *ok, never sets it, so callers start with true and can add other results; the
// notice also shows the error text from WriteLayoutTemplate.
void TDesigner::WriteTemplate(bool* ok)
{
    QString error;
    if (!WriteLayoutTemplate(m_target.templateTarget, CardControlsOf(m_panel), &error)) {
        const QString file = QDir::toNativeSeparators(UserTemplateFile(m_target.templateTarget));
        ShowNotice(FillPlaceholders(Translate(NL("Kan %s niet schrijven.")), {file}) + QLatin1Char('\n') + error, false);
        *ok = false;
    }
}

bool TDesigner::WriteLayoutTemplateOnly()
{
    bool ok = true;
    WriteTemplate(&ok);
    return ok;
}

// Deselects before leaving design mode, loads the file, detaches card behaviour, and records the
// name as both the current and the loaded screen before design mode starts again.
void TDesigner::ReloadScreen(const QString& screenName)
{
    DeselectAll();
    EndDesignMode();
    LoadScreen(m_panel, ScreenFile(screenName), m_target.columns, m_target.context);
    DetachCardBehaviour(m_panel);
    m_target.screenName = screenName;
    m_loadedScreen = screenName;
    BeginDesignMode();
}

// True lets the caller go on (saved, discarded or nothing to save); false means the designer stays
// as it is; keepCard stops the card from being reloaded.
bool TDesigner::AskSaveDesign(bool keepCard)
{
    if (!IsModified()) {
        // A new card left as it was is no screen: the card goes back to the stored one.
        if (!keepCard && IsUnsaved(m_target.screenName))
            ReloadScreen(m_loadedScreen);
        return true;
    }
    DeselectAll();
    const int answer = Ask(NL("Door de gemaakte wijzigingen te accepteren kan de functionaliteit van de software ingrijpend gewijzigd worden. Wijzigingen Opslaan?"));
    // The first answer saves: the template first, then either a named save or the screen file; a
    // failed template write also blocks closing, because ok holds both results.
    if (answer == AskFirst) {
        bool ok = true;
        WriteTemplate(&ok);
        if (IsUnsaved(m_target.screenName)) {
            // Cancelling the name keeps the designer open with the design.
            if (!SaveAs())
                return false;
        } else {
            EndDesignMode();
            ok = WriteScreen(m_target.screenName) && ok;
            BeginDesignMode();
        }
        if (!ok)
            return false;   // the designer stays open and modified
        SetModified(false);
        return true;
    }
    // The second answer discards: the modified flag and undo history are cleared, and the stored
    // screen is reloaded unless the card is kept; any other answer cancels.
    if (answer == AskSecond) {
        SetModified(false);
        m_undo.clear();
        if (!keepCard)
            ReloadScreen(m_loadedScreen);
        return true;
    }
    return false;
}

// An unsaved card is sent to SaveAs for a name; otherwise StoreDesign writes the current screen
// file.
bool TDesigner::Save()
{
    if (IsUnsaved(m_target.screenName))
        return SaveAs();
    DeselectAll();
    if (!StoreDesign(m_target.screenName))
        return false;
    SetModified(false);
    return true;
}

// An empty answer cancels, and a non-empty refusal text from ScreenNameRefusal blocks the name;
// the screen names and the persistScreenName callback are updated only after a successful write.
bool TDesigner::SaveAs()
{
    const QStringList existing = ScreenNames();
    const QString name = AskText(NL("Geef naam voor sjabloon"), existing);
    if (name.isEmpty())
        return false;
    const QString refusal = ScreenNameRefusal(name, existing);
    if (!refusal.isEmpty()) {
        ShowNotice(refusal, false);
        return false;
    }
    DeselectAll();
    EndDesignMode();
    const bool written = WriteScreen(name);
    if (written) {
        m_target.screenName = name;
        m_loadedScreen = name;
        if (m_target.persistScreenName)
            m_target.persistScreenName(name);
    }
    BeginDesignMode();
    if (written)
        SetModified(false);
    return written;
}

// keepCard is true so the stored screen is not reloaded just before the card is cleared.
bool TDesigner::NewScreen()
{
    if (!AskSaveDesign(true))
        return false;
    DeselectAll();
    EndDesignMode();
    ClearCard(m_panel);
    // In memory only: the module's stored screen stays until a save names the new one.
    m_target.screenName = kUnsaved;
    BeginDesignMode();
    m_undo.clear();
    SetModified(false);
    return true;
}

// Needs the chooseScreen callback; an empty choice cancels after any save question has been
// answered.
bool TDesigner::OpenScreen()
{
    if (!AskSaveDesign(true) || !m_target.chooseScreen)
        return false;
    const QString name = m_target.chooseScreen(Translate(NL("Openen")), ScreenNames());
    if (name.isEmpty())
        return false;
    ReloadScreen(name);
    if (m_target.persistScreenName)
        m_target.persistScreenName(name);
    m_undo.clear();
    SetModified(false);
    return true;
}

// The open screen is removed from the choices case-insensitively, and a chosen name outside that
// list is refused, so the screen in use cannot be deleted; deleting also needs the first answer to
// the confirmation.
bool TDesigner::DeleteScreen()
{
    if (!m_target.chooseScreen)
        return false;
    QStringList others = ScreenNames();
    others.removeIf([&](const QString& name) { return name.compare(m_target.screenName, Qt::CaseInsensitive) == 0; });
    const QString name = m_target.chooseScreen(Translate(NL("Verwijderen")), others);
    if (name.isEmpty() || !others.contains(name))
        return false;
    if (Ask(FillPlaceholders(Translate(NL("Scherm %s verwijderen?")), {name}), false) != AskFirst)
        return false;
    const QString file = ScreenFile(name);
    if (!QFile::remove(file)) {
        ShowNotice(FillPlaceholders(Translate(NL("Kan %s niet verwijderen.")), {QDir::toNativeSeparators(file)}), false);
        return false;
    }
    return true;
}
