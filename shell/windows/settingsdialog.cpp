#include "shell/windows/settingsdialog.h"

#include "foundation/translate.h"
#include "shell/windows/adminpages.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(TSettingsServices services, QWidget* parent)
    : TfrmDefaultDialog(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(NL("Instellingen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);
    layout->addWidget(OkCancelButtons(this));
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (auto* page = qobject_cast<TSettingsPage*>(m_pages->widget(index)))
            page->Shown();
    });
    resize(640, 480);
}

void TfrmSettings::AddStandardPages()
{
    AddPage(new TAdministrationsPage(*this), NL("algemeen"));
    AddPage(new TBackupPage(*this), NL("back-up"));
}

void TfrmSettings::AddPage(TSettingsPage* page, const QString& dutchCaption)
{
    m_added.append({dutchCaption, page});
    // The tab keeps its Dutch source, so translating the window translates it.
    m_pages->addTab(page, dutchCaption);
    page->Load();
}

TSettingsPage* TfrmSettings::Page(const QString& dutchCaption) const
{
    for (const auto& [caption, page] : m_added)
        if (caption == dutchCaption)
            return page;
    return nullptr;
}

void TfrmSettings::ShowPage(const QString& dutchCaption)
{
    if (TSettingsPage* page = Page(dutchCaption))
        m_pages->setCurrentWidget(page);
}

void TfrmSettings::accept()
{
    for (const auto& [caption, page] : m_added) {
        if (!page->Save()) {
            m_pages->setCurrentWidget(page);
            return;
        }
    }
    TfrmDefaultDialog::accept();
}
