// The e-mail template designer in the main window: module 4 hosts it in PanelRapDesigner on
// page 1, its menus drop down from the tool buttons (Bestand, Bewerken, Veld), and the open
// template's file is the window's caption.

#include "shell/windows/mainwindow.h"

#include <QDir>
#include <QLayout>
#include <QStackedWidget>
#include <QToolButton>

#include "data/dm.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "mailing/emailtemplate.h"
#include "mailing/windows/emaildesigner.h"
#include "reports/windows/templateselector.h"

namespace {

constexpr int kDesignerPage = 1;

} // namespace

void TfrmMain::EnterEmailDesigner()
{
    PressModuleButton(m_btnEmails, true);
    m_explorer->hide();
    m_notebook->setCurrentIndex(kDesignerPage);
    QWidget* host = m_notebook->widget(kDesignerPage)->findChild<QWidget*>(QStringLiteral("PanelRapDesigner"));
    TEmailDesignerSetup setup;
    setup.folder = EmailTemplateFolder(ProgramFolder());
    setup.contacts = m_dm->tabContacts;
    // "Open" chooses in the template selector, without sending.
    setup.chooseTemplate = [](QWidget*, const QString&) {
        QString name;
        ChooseTemplate(4, 4, false, &name);
        return name;
    };
    m_emailDesigner = new TfrmEmailDes(setup, host);
    host->layout()->addWidget(m_emailDesigner);
    connect(m_emailDesigner, &TfrmEmailDes::captionChanged, this, [this](const QString& file) {
        if (file.isEmpty())
            UpdateCaption();
        else
            setWindowTitle(QDir::toNativeSeparators(file));
    });
    // Queued: leaving the module frees the designer whose menu sent the request.
    connect(m_emailDesigner, &TfrmEmailDes::closeRequested, this, [this] { SwitchModule(1, 1, -1); },
            Qt::QueuedConnection);
    m_emailDesigner->ShowDesigner();
    m_emailDesigner->show();
}

void TfrmMain::LeaveEmailDesigner()
{
    if (m_emailDesigner) {
        m_emailDesigner->SaveOnLeave();
        m_emailDesigner->hide();
        m_emailDesigner->deleteLater();
        m_emailDesigner = nullptr;
    }
    PressModuleButton(m_btnEmails, false);
    m_explorer->show();
    UpdateCaption();
}

QMenu* TfrmMain::ToolMenu(QToolButton* button, QMenu* standard) const
{
    if (m_module == 3)
        return ReportDesignerMenu(button, standard);
    if (m_module != 4 || !m_emailDesigner)
        return standard;
    if (button == m_btnFile)
        return m_emailDesigner->popRap();
    if (button == m_btnEdit)
        return m_emailDesigner->popBewerken();
    if (button == m_btnSearch)
        return m_emailDesigner->popUpVelden();
    return standard;
}

void TfrmMain::EnableEmailDesignerTools()
{
    for (QToolButton* button : {m_btnFile, m_btnEdit, m_btnSearch})
        button->setEnabled(!m_emailDesigner.isNull());
}
