// The main window's side of the administrations: switching, the settings dialog with its
// administrations and back-up pages, a new administration, a restore.

#include "shell/windows/mainwindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include "cards/screenbuild.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/newadministration.h"
#include "data/profiles.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/adminupdate.h"
#include "shell/exitbackup.h"
#include "shell/exitmarker.h"
#include "shell/restore.h"
#include "shell/windows/newadmin.h"
#include "shell/windows/settingsdialog.h"

namespace {

// Restores the cursor however the work ends.
struct WaitCursor
{
    // Each object pushes one override cursor and pops it in its destructor. Copying is deleted so
    // that one push can never be followed by two pops.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Frees the current administration, finishes interrupted restores, then opens the named one. It
// returns true only when that one reaches asOpen. On failure it frees the half-opened
// administration and reopens the previous one, if there was one, then shows the reason. The run
// phase is 2 throughout and always goes back to 1.
bool TfrmMain::SwitchAdministration(const QString& name)
{
    WaitCursor wait;
    SetRunPhase(2);
    // Only an open administration is remembered, so a closed or failed one is never reopened after
    // a failed switch.
    const QString previous = m_admin && m_admin->Status() == asOpen ? m_admin->Name() : QString();
    if (m_admin) {
        // The shown dataset leaves edit mode while its tables still exist.
        if (m_dataSource && m_dataSource->DataSet())
            m_dataSource->DataSet()->CheckBrowseMode();
        // Freeing closes every table and ends the active lists.
        FreeAdministration();
    }
    // This runs after freeing and before opening, while no administration is open.
    FinishInterruptedRestores(DataFolder());
    const int status = OpenAdministration(name);
    const bool opened = status == asOpen;
    if (opened) {
        // Only an administration that opened becomes the one the next start opens.
        WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
        m_settings.defaultAdministration = name;
        MarkAdministrationOpened(name);
    } else {
        // The reason is read before FreeAdministration, because the status belongs to the
        // administration being freed.
        const QString reason = m_admin ? m_admin->StatusReason() : QString();
        FreeAdministration();
        // If nothing was open before, the window stays without an administration.
        if (!previous.isEmpty())
            OpenAdministration(previous);
        ShowNotice(FillPlaceholders(Translate(NL("Administratie <%s> kan niet geopend worden: %s")), {name, reason}),
                   false);
    }
    SetRunPhase(1);
    UpdateCaption();
    return opened;
}

// Needs only an administration object, not an open one. It frees the administration, restores the
// archive over it using the "restoreCopy" safety settings, and reopens it by name whatever the
// restore did. The returned value is the restore's own result; a failed reopen is only shown as a
// notice.
AdministrationResult TfrmMain::RestoreOpenAdministration(const QString& archive)
{
    // This early return leaves the run phase and the open administration untouched.
    if (!m_admin)
        return AdministrationResult{false, Translate(NL("Er is niets geselecteerd!"))};
    const QString name = m_admin->Name();
    SetRunPhase(2);
    if (m_dataSource && m_dataSource->DataSet())
        m_dataSource->DataSet()->CheckBrowseMode();
    FreeAdministration();
    RestoreRequest request;
    request.administration = name;
    request.archive = archive;
    request.safety = ExitBackupOptionsFromSettings(QStringLiteral("restoreCopy"));
    const AdministrationResult result = RestoreAdministrationFromArchive(request);
    // The restored administration, or the untouched one after a refusal.
    const int status = OpenAdministration(name);
    SetRunPhase(1);
    UpdateCaption();
    if (status != asOpen)
        ShowNotice(FillPlaceholders(Translate(NL("Administratie <%s> kan niet geopend worden: %s")),
                                    {name, m_admin ? m_admin->StatusReason() : QString()}),
                   false);
    return result;
}

// Builds the callbacks the settings dialog uses to act on the main window, then shows the
// requested page. With an empty page the current module decides: module 5 gives "kalender", module
// 7 gives "facturen", any other gives "algemeen".
void TfrmMain::OpenSettings(const QString& page)
{
    TSettingsServices services;
    services.openAdministration = [this] { return m_admin ? m_admin->Name() : QString(); };
    services.switchAdministration = [this](const QString& name) {
        // Designs must be allowed to go before switching. The profile row is written only after a
        // successful switch, for the newly open administration.
        if (!DesignsMayGo() || !SwitchAdministration(name))
            return false;
        // Every administration has its profile row.
        if (m_dm && m_dm->Database())
            StoreProfile(m_dm->Database()->sql(), name, {});
        return true;
    };
    services.newAdministration = [this] {
        if (!DesignsMayGo())
            return false;
        bool made = false;
        // `made` is captured by reference. This is valid because the dialog lives and runs
        // entirely inside this lambda.
        TdlNewAdmin dialog(
            [this, &made](const QString& name, const QString& templateName, bool vatInclusive) {
                // New administrations are made from the contacts module.
                if (m_module != 1)
                    SwitchModule(1);
                NewAdministration request;
                request.name = name;
                request.templateName = templateName;
                request.vatInclusive = vatInclusive;
                // The profile is copied from the current administration; it stays empty when none
                // is loaded.
                request.copyProfileFrom = m_admin ? m_admin->Name() : QString();
                request.buildScreen = BuildScreenFromTemplate;
                if (const QScreen* screen = this->screen())
                    request.screenWidth = screen->geometry().width();
                // CreateAdministration receives the file-making step as a callback, and its result
                // becomes the dialog's answer.
                made = CreateAdministration(name, [&request](QString* error) {
                    return CreateAdministrationFiles(request, error);
                });
                return made;
            },
            this);
        dialog.setWindowTitle(NL("Nieuw administratie"));
        // When set, runNewAdministration runs the dialog in place of the modal exec.
        if (runNewAdministration)
            runNewAdministration(dialog);
        else
            dialog.exec();
        return made;
    };
    // A design kept by its save question keeps the administration, with no further word.
    services.restoreAdministration = [this](const QString& archive) {
        // A refusal returns a default AdministrationResult and nothing is freed or restored.
        return DesignsMayGo() ? RestoreOpenAdministration(archive) : AdministrationResult{};
    };
    services.chooseFolder = [](QWidget* parent, const QString& current) {
        return QFileDialog::getExistingDirectory(parent, Translate(NL("Kies Back-Up folder")), current);
    };
    FillSettingsServices(services);
    TfrmSettings dialog(services, this);
    dialog.AddStandardPages();
    dialog.ShowPage(!page.isEmpty() ? page : m_module == 5 ? NL("kalender") : m_module == 7 ? NL("facturen") : NL("algemeen"));
    // When set, runSettings runs the dialog in place of the modal exec.
    if (runSettings)
        runSettings(dialog);
    else
        dialog.exec();
}

// Registers the update step run for each opening administration. It also routes the "Instellingen"
// menu item through the actInstellingen command, which opens settings only while an administration
// is open.
void TfrmMain::InstallAdministrationParts()
{
    // Every administration that opens gets the shipped update once; its layouts are the card's.
    SetAdministrationUpdateStep([](const QString& folder, const QString& name) {
        AdministrationUpdateOptions options;
        options.buildScreen = BuildScreenFromTemplate;
        // The step has no window of its own, so the primary screen's width sizes the built
        // layouts.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            options.screenWidth = screen->geometry().width();
        ApplyAdministrationUpdate(folder, name, options);
    });
    if (QAction* item = FindMenuAction(m_popExtra, QStringLiteral("Instellingen")))
        connect(item, &QAction::triggered, Command("actInstellingen"), &QAction::trigger);
    connect(Command("actInstellingen"), &QAction::triggered, this, [this] {
        if (m_admin && m_admin->Status() == asOpen)
            OpenSettings();
    });
}
