// The main window's side of the settings dialog: what its pages need, and what OK changes at
// once.

#include "shell/windows/mainwindow.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>

#include "calendar/calsettings.h"
#include "calendar/windows/calform.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "data/recordrules.h"
#include "documents/factuur.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/invoicenumber.h"
#include "foundation/homefolder.h"
#include "foundation/records.h"
#include "lantern/lanternclient.h"
#include "reports/printpipeline.h"
#include "reports/windows/templateselector.h"
#include "shell/windows/mainwindow_documents.h"
#include "shell/windows/settingsdialog.h"

// Fills the settings dialog's services from the window's current state. The folders, the ovra ini
// and the module are always given. The file pickers, the numbering dialog, the logo scaling, the
// document colours and the applied hook are given as callbacks; those that capture this reach the
// window's state at the moment the dialog calls them.
void TfrmMain::FillSettingsServices(TSettingsServices& services)
{
    services.ovraIni = OvraIni();
    services.dataFolder = DataFolder();
    services.programFolder = ProgramFolder();
    services.module = m_module;
    // Only an open administration supplies admin.ini, its folder, the database and the profiles;
    // otherwise these stay at the services' defaults and the pages must cope with them empty.
    if (m_admin && m_admin->Status() == asOpen) {
        services.adminIni = m_admin->AdminIni();
        services.administrationFolder = m_dm->AdministrationFolder();
        services.database = m_dm->Database();
        services.profiles = m_dm->Profielen;
    }
    services.chooseFile = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    services.chooseColour = [](QWidget* parent, const QColor& current) {
        return QColorDialog::getColor(current, parent);
    };
    services.chooseReportTemplate = [](const QString& caption) {
        QString name;
        // name starts empty, so it stays empty unless the selector writes a choice through the
        // pointer.
        ChooseTemplate(tkReport, 7, false, &name, caption);
        return name;
    };
    services.openNumbering = [this](QWidget* parent) {
        if (m_admin)
            OpenNumberingDialog(parent, m_admin->AdminIni(), ListedDocumentKind());
    };
    services.scaleLogo = [](const QString& folder, const QString& file, bool gif) {
        // Only field 1 of the scaling result, trimmed, goes back to the logo page.
        return FieldOf(LetHimScale(folder, file, gif), 1).trimmed();
    };
    services.documentColours = [this](const QColor& even, const QColor& odd, const QColor& back) {
        // The colours reach the document page only while module 7 is shown; in any other module
        // the call does nothing.
        if (m_documentPage && m_module == 7)
            m_documentPage->SetColors(even, odd, back);
    };
    services.applied = [this](const TSettingValues& before, const TSettingValues& after, double standardVat) {
        ApplySettings(before, after, standardVat);
    };
}

// Runs once the dialog has saved both files. It reloads the startup settings and the record rules,
// rebuilds the document engine when the main currency moved, pushes the invoice options from after
// into the engine, refreshes the open invoice tables, and resets the reminder timer and the
// calendar look.
void TfrmMain::ApplySettings(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after,
                             double standardVat)
{
    Q_UNUSED(standardVat)   // read again with the rest below
    const auto changed = [&](const char* key) {
        return before.value(QString::fromLatin1(key)) != after.value(QString::fromLatin1(key));
    };
    // What the whole program reads at start: currencies and their lines, euro as main, timer.
    const QString previousMain = m_settings.mainCurrency;
    const QString defaultAdministration = m_settings.defaultAdministration;
    // ReadStartupSettings replaces the whole struct, so the default administration is saved first
    // and put back, keeping the window's value rather than the file's.
    m_settings = ReadStartupSettings(OvraIni());
    m_settings.defaultAdministration = defaultAdministration;
    if (m_dm) {
        m_dm->Rules().ReloadSettings();
        m_dm->BuildPrintQuery(OvraIni());
    }

    if (TFactuur* factuur = Factuur()) {
        // The new main currency is compared with both the old setting and the engine's own, so an
        // engine already out of step is rebuilt even when the setting did not move.
        const bool currencyChanged = m_settings.mainCurrency != previousMain
                                     || factuur->MainCurrency() != m_settings.mainCurrency;
        // The engine reads its currencies when it is made; the shown list is entered again.
        if (currencyChanged && m_module == 7)
            EnterDocumentPage(ListedDocumentKind());
        else if (currencyChanged)
            CreateDocumentEngine();
        // Read again because entering the page or CreateDocumentEngine can replace the engine,
        // which would leave the earlier pointer stale.
        factuur = Factuur();
        if (factuur) {
            factuur->SetScannerMode(after.value(QStringLiteral("SCANNERMODE")).toBool());
            factuur->SetPaymentTerm(after.value(QStringLiteral("BETTERMMND")).toInt(),
                                    after.value(QStringLiteral("BETTERMDAY")).toInt());
            factuur->SetGroupIfSame(after.value(QStringLiteral("GROEPIFSAME")).toBool());
            factuur->SetUseContribution(after.value(QStringLiteral("USEIVK")).toBool());
        }
    }
    // The open invoice and invoice-line tables are refreshed when the main currency moved, or when
    // VERKEXCL differs while module 7 is shown.
    if (m_dm && (m_settings.mainCurrency != previousMain || (m_module == 7 && changed("VERKEXCL")))) {
        for (TTable* table : {m_dm->TabFact, m_dm->TabFL})
            if (table && table->Active())
                table->Refresh();
    }

    // The interval is set before the check, so an interval of 0 or less stops the reminders even
    // when reminderOn is true.
    m_reminderTimer->setInterval(m_settings.reminderIntervalMs);
    if (m_settings.reminderOn && m_reminderTimer->interval() > 0)
        m_reminderTimer->start();
    else
        m_reminderTimer->stop();

    // Only module 5's calendar form gets the new look at once.
    if (m_module == 5) {
        if (TfrmCal* calendar = CalendarForm())
            calendar->SetLook(ReadCalendarLook(OvraIni()));
    }
}
