// Extra > "Adresblok": the administration's address block merged for the current contact
// onto the clipboard, and its page of the settings dialog.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "mailing/mergetext.h"

void TfrmMain::ConnectAddressBlockCommands()
{
    QAction* block = FindMenuAction(m_popExtra, QStringLiteral("Adresblok"));
    QMenu* items = block ? block->menu() : nullptr;
    if (!items)
        return;
    // Sending text into a running word processor needs live automation, which LibreOffice
    // isn't driven by here.
    if (QAction* word = FindMenuAction(items, QStringLiteral("Naar Word")))
        word->setVisible(false);
    if (QAction* clipboard = FindMenuAction(items, QStringLiteral("Naar Klembord")))
        connect(clipboard, &QAction::triggered, this, &TfrmMain::AddressBlockToClipboard);
    if (QAction* change = FindMenuAction(items, QStringLiteral("Wijzigen")))
        connect(change, &QAction::triggered, this, [this] { OpenSettings(QStringLiteral("adresblok")); });
}

void TfrmMain::AddressBlockToClipboard()
{
    if (!m_admin || m_admin->Status() != asOpen || !m_dm->tabContacts->Active())
        return;
    bool ok = false;
    const QString block = LoadTextFile(m_dm->AdministrationFolder() + QStringLiteral("addressblok.dat"), &ok);
    if (!ok || block.trimmed().isEmpty()) {
        ShowNotice(NL("Er is nog geen adresblok: maak het met Adresblok > Wijzigen."));
        return;
    }
    m_dm->tabContacts->CheckBrowseMode();
    QGuiApplication::clipboard()->setText(MergeText(block, *m_dm->tabContacts));
}
