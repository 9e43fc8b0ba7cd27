/*
 * Lets the user choose which event lists are installed, from two lists of names moved with the
 * arrow buttons or a double click. OK, and also Download, first writes the union of both lists as
 * the available lists for the current language. It then synchronizes the calendar store with the
 * installed names and shows a notice for each failure. Download appears only when an "EVENTSURL"
 * setting exists; it fetches new files and then reloads both lists. Import copies chosen ".imp"
 * files into the events folder and adds their names as available.
 */
#include "calendar/windows/eventsdialog.h"

#include "calendar/eventdownload.h"
#include "calendar/eventlists.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString LanguageSuffix()
{
    // The suffix ties the lists read and written to the current language.
    return EventLanguageSuffix(LanguageIndex());
}

} // namespace

TdlEvents::TdlEvents(TCalendarStore& store, const QString& eventsFolder, const QString& ovraIni, QWidget* parent)
    : TfrmDefaultDialog(parent), m_store(store), m_folder(eventsFolder), m_ovraIni(ovraIni)
{
    setObjectName(QStringLiteral("dlEvents"));
    setWindowTitle(NL("Evenementen"));
    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("lbAvailable"));
    m_installed = new QListWidget(this);
    m_installed->setObjectName(QStringLiteral("lbInstalled"));
    auto* toInstalled = new QPushButton(QStringLiteral(">"), this);
    auto* toAvailable = new QPushButton(QStringLiteral("<"), this);
    m_download = new QPushButton(NL("Ophalen van internet"), this);
    auto* import = new QPushButton(NL("import"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(toInstalled);
    arrows->addWidget(toAvailable);
    arrows->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(NL("Beschikbaar:"), this), 0, 0);
    grid->addWidget(new QLabel(NL("Geïnstalleerd:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(m_installed, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(import);
    row->addWidget(m_download);
    row->addStretch();
    row->addWidget(buttons);
    grid->addLayout(row, 2, 0, 1, 3);

    connect(toInstalled, &QPushButton::clicked, this, [this] { Move(m_available, m_installed); });
    connect(toAvailable, &QPushButton::clicked, this, [this] { Move(m_installed, m_available); });
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { Move(m_available, m_installed); });
    connect(m_installed, &QListWidget::itemDoubleClicked, this, [this] { Move(m_installed, m_available); });
    connect(m_download, &QPushButton::clicked, this, &TdlEvents::Download);
    connect(import, &QPushButton::clicked, this, &TdlEvents::ChooseFiles);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlEvents::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlEvents::reject);
    // With no URL setting the download button stays hidden.
    m_download->setVisible(!ReadSetting(m_ovraIni, QStringLiteral("EVENTSURL")).isEmpty());
    LoadLists();
}

void TdlEvents::LoadLists()
{
    m_available->clear();
    m_installed->clear();
    QStringList installed;
    for (const TInstalledList& list : ReadInstalledLists(m_folder))
        installed << list.name;
    m_installed->addItems(installed);
    for (const QString& name : AvailableEventLists(m_folder, LanguageSuffix()))
        if (!installed.contains(name, Qt::CaseInsensitive))
            m_available->addItem(name);
}

QStringList TdlEvents::Names(const QListWidget* list) const
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void TdlEvents::Move(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    // Nothing happens when no item is selected.
    if (!item)
        return;
    // takeItem removes the item from the source list, and a new item with the same text goes to
    // the other list. The taken item is then deleted.
    to->addItem(from->takeItem(from->row(item))->text());
    delete item;
}

bool TdlEvents::Synchronize()
{
    // Names moved out of the installed list stay in the available file, because the union of both
    // lists is written.
    QStringList every = Names(m_available) + Names(m_installed);
    every.removeDuplicates();
    WriteAvailableEventLists(m_folder, LanguageSuffix(), every);
    bool ok = true;
    // Each result is checked, so every failure gets its own notice before false is returned.
    for (const TEventListImport& result : SynchronizeEventLists(m_store, m_folder, Names(m_installed), clock())) {
        if (!result.ok) {
            ShowNotice(result.error, false);
            ok = false;
        }
    }
    return ok;
}

void TdlEvents::accept()
{
    // The dialog closes whatever Synchronize returns; any errors have already been shown.
    Synchronize();
    TfrmDefaultDialog::accept();
}

void TdlEvents::Download()
{
    // Saves the current choice first, because LoadLists rebuilds both lists after a successful
    // download.
    Synchronize();
    TEventDownload download;
    download.url = ReadSetting(m_ovraIni, QStringLiteral("EVENTSURL"));
    bool useProxy = false;
    const QString useProxyText = ReadSetting(m_ovraIni, QStringLiteral("USEPROXY"), &useProxy);
    // A proxy is used only when "USEPROXY" exists and reads as true.
    if (useProxy && EvalBool(useProxyText))
        download.proxy = ReadSetting(m_ovraIni, QStringLiteral("PROXY"));
    download.languageIndex = LanguageIndex();
    // A negative result means failure, 0 means nothing new, and a positive result is the number of
    // new files.
    const int found = LoadEvents(m_folder, download);
    if (found < 0) {
        ShowNotice(NL("Downloaden is mislukt"));
    } else if (found == 0) {
        ShowNotice(NL("Er zijn geen nieuwe bestanden gevonden"));
    } else {
        ShowNotice(FillPlaceholders(Translate(NL("Er zijn <%d> nieuwe bestanden gevonden")), {QString::number(found)}),
                   false);
        LoadLists();
    }
}

void TdlEvents::ChooseFiles()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), QString(), Translate(NL("Kalender")) + QStringLiteral(" (*.imp)"));
    if (!files.isEmpty())
        ImportFiles(files);
}

void TdlEvents::ImportFiles(const QStringList& files)
{
    const QString folder = QDir(m_folder).canonicalPath();
    for (const QString& file : files) {
        // A single file that is already in the events folder stops the whole batch before anything
        // is copied. The paths are compared in canonical form.
        if (QFileInfo(file).canonicalPath() == folder) {
            ShowNotice(NL("Deze evenementen bestanden zijn al beschikbaar!"));
            return;
        }
    }
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString target = m_folder + info.fileName();
        // The old copy is removed first, because QFile::copy does not overwrite an existing file.
        // A file that fails to copy is skipped.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            continue;
        // The list name is the file name without its last extension: "holidays.imp" gives
        // "holidays". MatchFixedString compares without case, so a name already in either list is
        // not added twice.
        const QString name = info.completeBaseName();
        if (m_available->findItems(name, Qt::MatchFixedString).isEmpty()
            && m_installed->findItems(name, Qt::MatchFixedString).isEmpty())
            m_available->addItem(name);
    }
}

bool OpenEventsDialog(TCalendarStore& store, QWidget* parent)
{
    // The folder ends with "/", because ImportFiles appends file names to it directly.
    TdlEvents dialog(store, ProgramFolder() + QStringLiteral("events/"), OvraIni(), parent);
    return dialog.exec() == QDialog::Accepted;
}
