/*
 * Runs the program from start to end. A single-instance check comes first, then the home folder,
 * the translations and the language, then a splash while the main window starts up, then the
 * message loop. The splash is reached only through a QPointer in the startup services, so
 * progress, repair and first-run calls do nothing once it is gone. When the loop ends, the
 * automation service is reset before the window, so its callbacks, which hold the raw window
 * pointer, are gone first.
 */
#include "shell/windows/program.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

#include "cards/screenbuild.h"
#include "data/newadministration.h"
#include "data/repair.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/windows/automationservice.h"
#include "shell/windows/firstrun.h"
#include "shell/windows/mainwindow.h"
#include "shell/messagesink.h"
#include "shell/singleinstance.h"
#include "shell/windows/splash.h"
#include "shell/startupsettings.h"
#include "foundation/widgets/install.h"

namespace {

Q_LOGGING_CATEGORY(lcInstance, "quillon.instance")

void BringToFront(QWidget* window)
{
    // A minimized window is restored first, because raising it alone would leave it minimized.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

QString InstanceKey()
{
    // The title and the program folder are joined by '|'; for example, a title "Quillon" and a
    // folder "/data/q/" give "Quillon|/data/q/".
    return ApplicationTitle() + QLatin1Char('|') + ProgramFolder();
}

void RepairAfterUncleanExit(const QStringList& administrations, const std::function<void(const QString&)>& progress)
{
    const RepairReport report = CheckAndRepair(DataFolder(), administrations, progress);
    // Only a repair that found something is worth the user's click.
    if (report.damageFound || !report.allRepaired)
        ShowNotice(report.actions.join(QLatin1Char('\n')), false);
}

bool RunFirstRun(TfrmMain& window)
{
    NewAdministration request;
    // A cancelled wizard or a blank name ends the first run with false, before any setting is
    // written.
    if (!RunFirstRunSetup(nullptr, &request) || request.name.trimmed().isEmpty())
        return false;
    // The wizard chose the language; the window is made in it.
    SetLanguageIndex(LanguageIndexOf(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE"))));
    // The new administration is made the default before it is created, so it is written even when
    // the creation fails.
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), request.name);
    request.buildScreen = BuildScreenFromTemplate;
    // request is captured by reference, so the callback is valid only while this call runs.
    return window.CreateAdministration(request.name, [&request](QString* error) {
        return CreateAdministrationFiles(request, error);
    });
}

TStartupServices ProgramStartupServices(TfrmSplash* splash)
{
    TStartupServices services;
    // Each callback checks that the splash still exists; once closeSplash has scheduled its
    // deletion, the others do nothing.
    QPointer<TfrmSplash> shown(splash);
    services.progress = [shown](const QString& text) {
        if (shown)
            shown->SetProgress(Translate(text));
    };
    services.closeSplash = [shown] {
        if (shown) {
            shown->hide();
            shown->deleteLater();
        }
    };
    services.repair = [shown](const QStringList& administrations) {
        RepairAfterUncleanExit(administrations, [shown](const QString& text) {
            if (shown)
                shown->SetProgress(text);
        });
    };
    services.firstRun = [shown](TfrmMain& window) {
        // The splash is hidden so it does not cover the wizard.
        if (shown)
            shown->hide();
        return RunFirstRun(window);
    };
    services.showInfo = [](QWidget* parent) { TfrmSplash::ShowInfo(parent); };
    return services;
}

int QuillonMain(QApplication& app)
{
    QApplication::setApplicationName(ApplicationTitle());
    InstallFoundationWindows();
    // A second start only brings the first to the front; it never opens data.
    TSingleInstance instance(InstanceKey());
    // Start fails when another process holds the key; this process then exits with 0.
    if (!instance.Start()) {
        qCInfo(lcInstance, "another Quillon runs for %s: it was asked to come to the front",
               qPrintable(ProgramFolder()));
        return 0;
    }
    const bool home = EnsureHomeFolder();
    // The translations come before any window, from the home folder or the shipped copy.
    LoadTranslations(home ? ProgramFolder() + QStringLiteral("dll/Strings.DAT")
                          : ResourceFolder() + QStringLiteral("dll/Strings.DAT"));
    // The language is set before the home-folder check, so even the notice below is translated.
    SetLanguageIndex(LanguageIndexOf(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE"))));
    if (!home) {
        ShowNotice(FillPlaceholders(Translate(NL("De programmamap %s kan niet aangemaakt worden.")), {ProgramFolder()}),
                   false);
        // Without a home folder, the program ends with exit code 1 before any window is made.
        return 1;
    }

    auto* splash = new TfrmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Lets the splash paint before the main window is built.
    QApplication::processEvents();
    auto window = std::make_unique<TfrmMain>(ProgramStartupServices(splash));
    // The window is the context object, so this connection is dropped when the window is
    // destroyed.
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, window.get(), [w = window.get()] {
        qCInfo(lcInstance, "a second start asked for the window");
        BringToFront(w);
    });
    // A failed or cancelled start-up ends with 0, and the window is never shown.
    if (!window->StartUp())
        return 0;
    window->show();
    // Other programs call in only once an administration is open.
    auto automation = OfferAutomation(*window);
    if (automation) {
        // Automation merges as if from the word processor, passing true.
        automation->mergeWordTemplate = [w = window.get()](const QString& path) { w->MergeWordTemplate(path, true); };
        automation->fieldLists = [w = window.get()] { return w->WordFieldLists(); };
    }
    const int result = app.exec();
    // The automation service goes before the window, because its callbacks use the window's raw
    // pointer.
    automation.reset();
    window.reset();
    return result;
}
