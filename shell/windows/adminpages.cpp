/*
 * Two pages of the settings dialog. The administrations page lists the administrations found in
 * the data folder and runs new, switch, copy, rename and delete through the dialog's services and
 * the core's administration functions. It reloads the list after each change, and it closes the
 * dialog without saving when another administration becomes open. The backup page shows the
 * archive folder and lists the open administration's archives followed by the template archives;
 * it restores one of them or deletes several, and on Save it hands BACKUPDIR and BACKUPTEMPLATES
 * back to the dialog. Every service is optional and is checked before use.
 */
#include "shell/windows/adminpages.h"

#include "data/newadministration.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/exitbackup.h"
#include "shell/restore.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Shows a refusal or failure the core reported; true when the operation went through.
bool Report(const AdministrationResult& result)
{
    // A failure without a message shows nothing but still returns false, so callers skip their
    // reload and reselect.
    if (!result.ok && !result.message.isEmpty())
        ShowNotice(result.message, false);
    return result.ok;
}

} // namespace

TAdministrationsPage::TAdministrationsPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsAlgemeen"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(NL("Administraties"), this);
    group->setObjectName(QStringLiteral("gbAdministraties"));
    layout->addWidget(group);
    auto* inner = new QHBoxLayout(group);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("lbAdmins"));
    inner->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_new = Button(group, "btnNieuwAdmin", NL("Nieuw"));
    m_switch = Button(group, "btnOpenAdmin", NL("Openen"));
    m_copy = Button(group, "btnKopieerAdmin", NL("Kopiëren"));
    m_rename = Button(group, "btnHernoemAdmin", NL("Hernoemen"));
    m_delete = Button(group, "btnVerwijderAdmin", NL("Verwijderen"));
    for (QPushButton* button : {m_new, m_switch, m_copy, m_rename, m_delete})
        buttons->addWidget(button);
    buttons->addStretch();
    inner->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TAdministrationsPage::NewAdministration);
    connect(m_switch, &QPushButton::clicked, this, &TAdministrationsPage::SwitchToChosen);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TAdministrationsPage::SwitchToChosen);
    connect(m_copy, &QPushButton::clicked, this, &TAdministrationsPage::CopyChosen);
    connect(m_rename, &QPushButton::clicked, this, &TAdministrationsPage::RenameChosen);
    connect(m_delete, &QPushButton::clicked, this, &TAdministrationsPage::DeleteChosen);
    // Both signals are connected because Chosen needs the current item to also be selected, and a
    // selection can change without the current row moving.
    connect(m_list, &QListWidget::currentRowChanged, this, &TAdministrationsPage::UpdateButtons);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TAdministrationsPage::UpdateButtons);
}

// A reload keeps the name chosen before it. On the first load, when nothing is chosen yet, the
// open administration is selected instead. Names are sorted without regard to case.
void TAdministrationsPage::Load()
{
    const QString current = Chosen();
    m_list->clear();
    QStringList names = AdministrationNames(DataFolder());
    names.sort(Qt::CaseInsensitive);
    m_list->addItems(names);
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    Select(current.isEmpty() ? open : current);
    UpdateButtons();
}

// A current item whose selection was cleared counts as no choice, so every button needing one
// turns off.
QString TAdministrationsPage::Chosen() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TAdministrationsPage::Select(const QString& name)
{
    // MatchFixedString compares without case, so "demo" finds "Demo"; when nothing matches, the
    // current item is left as it was.
    const QList<QListWidgetItem*> found = m_list->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
}

// The open administration, compared without case, can never be renamed or deleted. For example,
// with the list {A, B}, A open and B chosen, delete and rename are on; with one entry, delete
// stays off. Without an openAdministration service, open is empty and every chosen name counts as
// another.
void TAdministrationsPage::UpdateButtons()
{
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    const QString chosen = Chosen();
    const bool other = !chosen.isEmpty() && chosen.compare(open, Qt::CaseInsensitive) != 0;
    m_delete->setEnabled(m_list->count() >= 2 && other);
    m_rename->setEnabled(other);
    m_copy->setEnabled(!chosen.isEmpty());
    m_switch->setEnabled(!chosen.isEmpty());
    m_new->setEnabled(bool(m_dialog.Services().newAdministration));
}

void TAdministrationsPage::NewAdministration()
{
    // The dialog closes only when the service reports that a new administration was made.
    if (m_dialog.Services().newAdministration && m_dialog.Services().newAdministration())
        m_dialog.reject();   // the new administration is open: the settings were of the old one
}

void TAdministrationsPage::SwitchToChosen()
{
    const QString chosen = Chosen();
    if (chosen.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    // Choosing the open administration simply closes the dialog. A refused or failed switch
    // reloads the list and leaves the dialog open.
    if (chosen.compare(open, Qt::CaseInsensitive) != 0) {
        if (!m_dialog.Services().switchAdministration || !m_dialog.Services().switchAdministration(chosen)) {
            Load();
            return;
        }
    }
    // The pages showed the previous administration's settings: nothing of them is saved.
    m_dialog.reject();
}

void TAdministrationsPage::CopyChosen()
{
    const QString chosen = Chosen();
    if (chosen.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    // An empty answer cancels. After a successful copy the new entry is selected by its trimmed
    // name, since that is how it appears in the reloaded list.
    const QString name = AskText(NL("Naam van de kopie"), AdministrationNames(DataFolder()));
    if (name.isEmpty())
        return;
    if (Report(CopyAdministration(chosen, name))) {
        Load();
        Select(name.trimmed());
    }
}

void TAdministrationsPage::RenameChosen()
{
    const QString chosen = Chosen();
    if (chosen.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    // The current name is offered as the starting text, and the open administration's name is
    // passed to the core with the request.
    const QString name = AskText(NL("Nieuwe naam van de administratie"), AdministrationNames(DataFolder()), chosen);
    if (name.isEmpty())
        return;
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    if (Report(RenameAdministration(chosen, name, open))) {
        Load();
        Select(name.trimmed());
    }
}

void TAdministrationsPage::DeleteChosen()
{
    const QString chosen = Chosen();
    if (chosen.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    // Only the first answer goes ahead. The wait cursor is restored before Report, so any notice
    // appears with the normal cursor. The list reloads whether or not the deletion worked.
    if (Ask(FillPlaceholders(Translate(NL("Administratie <%s> wordt verwijderd!")), {chosen}), false) != AskFirst)
        return;
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AdministrationResult result = DeleteAdministrationFolder(chosen, open);
    QApplication::restoreOverrideCursor();
    Report(result);
    Load();
}

TBackupPage::TBackupPage(TfrmSettings& dialog)
    : m_dialog(dialog)
{
    setObjectName(QStringLiteral("tsBackup"));
    auto* layout = new QGridLayout(this);
    auto* caption = new QLabel(NL("Back-Up folder"), this);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QStringLiteral("lblBackupDir"));
    m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* change = Button(this, "btnBackupDir", NL("Wijzigen"));
    layout->addWidget(caption, 0, 0);
    layout->addWidget(m_folder, 0, 1);
    layout->addWidget(change, 0, 2);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbBackups"));
    // Extended selection lets delete take several archives, while restore insists on exactly one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    m_restore = Button(this, "btnRestore", NL("Herstellen van Back-up"));
    m_deleteArchives = Button(this, "btnDeleteBackups", NL("Back-up's verwijderen"));
    buttons->addWidget(m_restore);
    buttons->addWidget(m_deleteArchives);
    buttons->addStretch();
    layout->addLayout(buttons, 1, 2);
    m_templates = new QCheckBox(NL("Back-Up van sjablonen"), this);
    m_templates->setObjectName(QStringLiteral("cbBackupTemplates"));
    layout->addWidget(m_templates, 2, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    connect(change, &QPushButton::clicked, this, &TBackupPage::ChangeFolder);
    connect(m_restore, &QPushButton::clicked, this, &TBackupPage::RestoreChosen);
    connect(m_deleteArchives, &QPushButton::clicked, this, &TBackupPage::DeleteChosen);
}

void TBackupPage::Load()
{
    const QString configured = m_dialog.Value(QStringLiteral("BACKUPDIR")).toString();
    // An empty BACKUPDIR shows the program folder's "backup/" subfolder instead.
    m_folder->setText(configured.isEmpty() ? ProgramFolder() + QStringLiteral("backup/") : configured);
    m_templates->setChecked(m_dialog.Value(QStringLiteral("BACKUPTEMPLATES")).toBool());
    ListArchives();
}

bool TBackupPage::Save()
{
    QString message;
    // The checked folder may differ from the label and may come with a message. The message is
    // shown, the checked folder is stored, and true is still returned, so OK goes on.
    const QString folder = CheckedBackupFolderSetting(m_folder->text(), &message);
    if (!message.isEmpty())
        ShowNotice(message, false);
    m_dialog.SetValue(QStringLiteral("BACKUPDIR"), folder);
    m_dialog.SetValue(QStringLiteral("BACKUPTEMPLATES"), m_templates->isChecked());
    return true;
}

// Archive names are relative, so the folders they came from are remembered for restore and delete.
// The administration archives fill the first rows, and their count marks where the template
// archives begin.
void TBackupPage::ListArchives()
{
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    const ArchiveList list = ::ListArchives(m_folder->text(), open);
    m_listedFolder = list.folder;
    m_templateFolder = list.templateFolder;
    m_list->clear();
    m_list->addItems(list.archives);
    m_administrationArchives = int(list.archives.size());
    m_list->addItems(list.templateArchives);
    // The first row is made current; with no archives, restore and delete are turned off.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_restore->setEnabled(m_list->count() > 0);
    m_deleteArchives->setEnabled(m_list->count() > 0);
}

void TBackupPage::ChangeFolder()
{
    // With no chooser service, or when the chooser returns nothing, the folder stays as it was.
    if (!m_dialog.Services().chooseFolder)
        return;
    const QString chosen = m_dialog.Services().chooseFolder(this, m_folder->text());
    if (chosen.isEmpty())
        return;
    m_folder->setText(NormaliseFolder(chosen));
    ListArchives();
}

QStringList TBackupPage::ChosenNames() const
{
    QStringList names;
    // Names are collected in row order, whatever order they were clicked in.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            names.append(m_list->item(row)->text());
    return names;
}

void TBackupPage::RestoreChosen()
{
    const QStringList chosen = ChosenNames();
    if (chosen.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return;
    }
    if (chosen.size() > 1) {
        ShowNotice(NL("Selecteer één back-up bestand!"));
        return;
    }
    // The row decides the kind of archive: with three administration archives, rows 0 to 2 are the
    // administration's and row 3 onward are templates, restored from the template folder.
    const int row = m_list->row(m_list->findItems(chosen.first(), Qt::MatchExactly).first());
    const bool isTemplate = row >= m_administrationArchives;
    const QString archive = (isTemplate ? m_templateFolder : m_listedFolder) + chosen.first();
    const QString open = m_dialog.Services().openAdministration ? m_dialog.Services().openAdministration() : QString();
    const QString question = isTemplate
        ? FillPlaceholders(Translate(NL("De sjablonen worden vervangen door die van back-up %s. Doorgaan?")), {chosen.first()})
        : FillPlaceholders(Translate(NL("Administratie <%s> wordt vervangen door back-up %s. Doorgaan?")),
                           {open, chosen.first()});
    if (Ask(question, false) != AskFirst)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AdministrationResult result;
    // Templates are restored directly, while an administration archive goes through the
    // restoreAdministration service, if one is given.
    if (isTemplate)
        result = RestoreTemplateArchive(archive);
    else if (m_dialog.Services().restoreAdministration)
        result = m_dialog.Services().restoreAdministration(archive);
    QApplication::restoreOverrideCursor();
    if (result.ok)
        ShowNotice(NL("Herstellen is gelukt"));
    else
        Report(result);
    // The list is read again after every attempt, since a restore may have changed the archives.
    ListArchives();
}

void TBackupPage::DeleteChosen()
{
    const QStringList chosen = ChosenNames();
    if (chosen.isEmpty())
        return;
    if (Ask(NL("Bent u zeker dat u geselecteerde back-ups van huidige administratie wilt verwijderen?")) != AskFirst)
        return;
    QStringList ofAdministration;
    QStringList ofTemplates;
    for (const QString& name : chosen) {
        // Each name is sorted by its row into the administration or template group, for their
        // separate folders.
        const int row = m_list->row(m_list->findItems(name, Qt::MatchExactly).first());
        (row >= m_administrationArchives ? ofTemplates : ofAdministration).append(name);
    }
    QString message;
    bool ok = ::DeleteArchives(m_listedFolder, ofAdministration, &message);
    // The template archives are deleted only after the administration archives were deleted
    // without failure. The first failure's message is shown, and the list is reloaded either way.
    if (ok && !ofTemplates.isEmpty())
        ok = ::DeleteArchives(m_templateFolder, ofTemplates, &message);
    if (!ok)
        ShowNotice(message, false);
    ListArchives();
}
