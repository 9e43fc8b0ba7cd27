/*
 * The settings dialog. It loads the ovra and admin ini values into m_files and keeps a copy of the
 * ovra values as before; the pages read and write through Value and SetValue. Pages added with
 * AddPage load at once, and each is told Shown when its tab comes up. OK saves the pages in a
 * fixed order, then both files, then calls the applied service with the before and after values;
 * done tells every page whether the dialog was accepted.
 */
#include "shell/windows/settingsdialog.h"

#include "foundation/messages.h"
#include "foundation/translate.h"
#include "shell/windows/adminpages.h"
#include "shell/windows/settingspages.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSettings::TfrmSettings(TSettingsServices services, QWidget* parent)
    : TfrmDefaultDialog(parent)
    , m_services(std::move(services))
{
    QString error;
    // A load error is shown, but the dialog still opens with whatever was read.
    if (!m_files.Load(m_services.ovraIni, m_services.adminIni, &error))
        ShowNotice(error, false);
    m_before = m_files.ovraValues;
    // The standard VAT is taken from before, as it was when the dialog opened.
    m_standardVat = m_before.value(QStringLiteral("STBTW")).toDouble();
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
    AddPage(new TGeneralPage(*this), NL("algemeen"));
    AddPage(new TBackupPage(*this), NL("back-up"));
    AddPage(new TCalendarSettingsPage(*this), NL("kalender"));
    AddPage(new TInvoiceSettingsPage(*this), NL("facturen"));
    AddPage(new TLayoutSettingsPage(*this), NL("Factuur Lay-outs"));
    AddPage(new TRatesSettingsPage(*this), NL("wisselkoersen"));
    AddPage(new TLanguagePage(*this), NL("taal"));
    AddPage(new THistorySettingsPage(*this), NL("historiek"));
    AddPage(new TAddressBlockPage(*this), NL("adresblok"));
    AddPage(new TFaxInternetPage(*this), NL("fax-internet"));
    AddPage(new TLogoPage(*this), NL("logo"));
}

QVariant TfrmSettings::Value(const QString& key) const
{
    const auto ovra = m_files.ovraValues.constFind(key);
    // For a key in both files, the ovra value wins; a key in neither gives an invalid QVariant.
    return ovra != m_files.ovraValues.constEnd() ? *ovra : m_files.adminValues.value(key);
}

void TfrmSettings::SetValue(const QString& key, const QVariant& value)
{
    // A key already in the admin values is written there. Any other key, including one found in
    // neither file, goes to the ovra values.
    if (m_files.adminValues.contains(key))
        m_files.adminValues.insert(key, value);
    else
        m_files.ovraValues.insert(key, value);
}

void TfrmSettings::AddPage(TSettingsPage* page, const QString& dutchCaption)
{
    // Pages are kept with their Dutch caption; with duplicate captions, Page returns the first one
    // added.
    m_added.append({dutchCaption, page});
    // The tab keeps its Dutch source, so translating the window translates it.
    m_pages->addTab(page, dutchCaption);
    // Load runs after the tab is added, so the page already has its parent when it loads.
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
    // The profile, the address block, the VAT rate, the currency file and the archive folder
    // first; the two settings files last, each written once.
    static const QStringList firstPages = {NL("algemeen"), NL("adresblok"), NL("facturen"), NL("wisselkoersen"),
                                           NL("back-up")};
    // The listed pages come first in that order, then the rest in the order they were added, each
    // once. A caption that was never added is skipped.
    QList<TSettingsPage*> order;
    for (const QString& caption : firstPages)
        if (TSettingsPage* page = Page(caption))
            order.append(page);
    for (const auto& [caption, page] : m_added)
        if (!order.contains(page))
            order.append(page);
    for (TSettingsPage* page : order) {
        // The first page that fails is shown and the files are not written. Pages before it have
        // already saved.
        if (!page->Save()) {
            m_pages->setCurrentWidget(page);
            return;
        }
    }
    QString error;
    if (!m_files.Save(&error)) {
        ShowNotice(error, false);
        return;
    }
    // applied gets only the ovra values, so changes in admin.ini are never compared.
    if (m_services.applied)
        m_services.applied(m_before, m_files.ovraValues, m_standardVat);
    // before is updated, so a later compare starts from what was just saved.
    m_before = m_files.ovraValues;
    TfrmDefaultDialog::accept();
}

void TfrmSettings::done(int result)
{
    // Finish runs for every page, on OK and on Cancel alike.
    for (const auto& [caption, page] : m_added)
        page->Finish(result == QDialog::Accepted);
    TfrmDefaultDialog::done(result);
}
