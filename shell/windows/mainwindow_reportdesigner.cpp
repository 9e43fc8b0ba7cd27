// The report designer in the main window: module 3 hosts it in PanelRapDesigner on page 1,
// its menus drop down from the tool buttons (Bestand, Bewerken, Veld), and the open
// template's name is the window's caption. A changed design is asked about before the module
// is left; Cancel stays.

#include "shell/windows/mainwindow.h"

#include <QAction>
#include <QLayout>
#include <QStackedWidget>
#include <QToolButton>

#include "data/dm.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/templatestore.h"
#include "reports/windows/newrapexpert.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/reportdesigner.h"
#include "reports/windows/templateselector.h"

namespace {

constexpr int kDesignerPage = 1;

// The design as it is on screen over the data of its list number: previewed, or printed
// through the print dialog.
void RunDesign(Tdm& dm, QWidget* parent, const ReportTemplate& report, const DesignTarget& target, bool preview)
{
    PrintRequest request;
    request.design = std::make_shared<const ReportTemplate>(report);
    request.templateName = target.name.isEmpty() ? QStringLiteral("nil") : target.name;
    request.listNumber = target.listNumber;
    request.kind = target.kind == 6 ? tkLabels : target.kind;
    request.preview = preview;
    request.scope.allRecords = true;
    if (target.listNumber == 7 && dm.TabFact && dm.TabFact->Active() && !dm.TabFact->IsEmpty())
        request.documentId = dm.TabFact->FieldByName(QStringLiteral("F_ID"))->AsInteger();
    DialogPrintSession session(parent);
    PrintEnvironment environment;
    environment.printPages = session.Pages();
    environment.previewTitle = DesignCaption(target);
    // A saved template's preview offers "Snapshot", the picture the template selector shows.
    if (preview && !target.name.isEmpty())
        environment.snapshotFile = TemplateSnapshotFileOf(target.kind, target.name);
    PrintWithTemplate(dm, request, environment);
    QString error;
    if (!session.Finish(&error))
        ShowNotice(error, false);
}

} // namespace

void TfrmMain::EnterReportDesigner()
{
    PressModuleButton(m_btnLists, true);
    m_explorer->hide();
    m_notebook->setCurrentIndex(kDesignerPage);
    QWidget* host = m_notebook->widget(kDesignerPage)->findChild<QWidget*>(QStringLiteral("PanelRapDesigner"));
    TReportDesignerSetup setup;
    setup.dm = m_dm;
    // "Open" chooses in the template selector, without printing.
    setup.chooseTemplate = [](int kind, int listNumber) {
        QString name;
        ChooseTemplate(kind, listNumber, false, &name);
        return name;
    };
    setup.preview = [this](const ReportTemplate& report, const DesignTarget& target) { PreviewDesign(report, target); };
    setup.print = [this](const ReportTemplate& report, const DesignTarget& target) {
        if (!m_dm)
            return;
        if (m_previewOpen) {
            ShowNotice(NL("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan."));
            return;
        }
        RunDesign(*m_dm, this, report, target, false);
    };
    // "Nieuw": the wizard, whose "Bekijken..." previews as the designer does.
    setup.runWizard = [this](DesignTarget* target, ReportTemplate* report) {
        TNewRapExpertSetup wizard;
        wizard.dm = m_dm;
        wizard.preview = [this](const ReportTemplate& shown, const DesignTarget& on) { PreviewDesign(shown, on); };
        return RunNewReportWizard(wizard, this, target, report);
    };
    m_reportDesigner = new TReportDesignerForm(setup, host);
    host->layout()->addWidget(m_reportDesigner);
    connect(m_reportDesigner, &TReportDesignerForm::captionChanged, this, [this](const QString& caption) {
        if (caption.isEmpty())
            UpdateCaption();
        else
            setWindowTitle(caption);
    });
    // The window's "Afdrukken" (Ctrl+P) prints the design while the designer is there.
    connect(Command("actAfdrukken"), &QAction::triggered, m_reportDesigner, [this] {
        if (m_module == 3 && m_reportDesigner)
            m_reportDesigner->Print();
    });
    m_reportDesigner->ShowDesigner();
    m_reportDesigner->show();
}

bool TfrmMain::MayLeaveReportDesigner()
{
    return m_module != 3 || !m_reportDesigner || m_reportDesigner->MayClose();
}

void TfrmMain::LeaveReportDesigner()
{
    if (m_reportDesigner) {
        m_reportDesigner->hide();
        m_reportDesigner->deleteLater();
        m_reportDesigner = nullptr;
    }
    PressModuleButton(m_btnLists, false);
    m_explorer->show();
    UpdateCaption();
}

QMenu* TfrmMain::ReportDesignerMenu(QToolButton* button, QMenu* standard) const
{
    if (!m_reportDesigner)
        return standard;
    if (button == m_btnFile)
        return m_reportDesigner->popRap();
    if (button == m_btnEdit)
        return m_reportDesigner->popBewerken();
    if (button == m_btnSearch)
        return m_reportDesigner->popupQueryFields();
    return standard;
}

void TfrmMain::EnableReportDesignerTools()
{
    for (QToolButton* button : {m_btnFile, m_btnEdit, m_btnSearch})
        button->setEnabled(!m_reportDesigner.isNull());
}

void TfrmMain::PreviewDesign(const ReportTemplate& report, const DesignTarget& target)
{
    if (!m_dm || !HasReportPreview())
        return;
    if (m_previewOpen) {
        ShowNotice(NL("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan."));
        return;
    }
    RunDesign(*m_dm, this, report, target, true);
}
