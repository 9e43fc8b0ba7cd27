/*
 * Implements the invoicing-years dialog. Reload fills a checkable list from InvoiceYears. Toggled
 * turns each user check change into RestoreInvoiceYear or HideInvoiceYear, with a four-step
 * progress display. m_loading marks changes the code makes itself, so that these are not treated
 * as user requests.
 */
#include "documents/windows/invoiceyearsdialog.h"

#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/translate.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TdlInvoiceYears::TdlInvoiceYears(TDatabase& db, YearMove move, QWidget* parent)
    : TfrmDefaultDialog(parent), m_db(db), m_move(std::move(move))
{
    setObjectName(QStringLiteral("dlInvoiceYears"));
    setWindowTitle(Translate(NL("Facturatiejaren")));
    auto* layout = new QVBoxLayout(this);
    m_years = new QListWidget(this);
    layout->addWidget(m_years, 1);
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_years, &QListWidget::itemChanged, this, &TdlInvoiceYears::Toggled);
    resize(260, 320);
    Reload();
}

void TdlInvoiceYears::Reload()
{
    // clear() and setCheckState emit itemChanged; without this flag, filling the list would start
    // hide or restore moves.
    m_loading = true;
    m_years->clear();
    for (const InvoiceYear& year : InvoiceYears(m_db, m_move.administrationFolder)) {
        auto* item = new QListWidgetItem(QString::number(year.year), m_years);
        // Toggled reads the year back from here, not from the item text.
        item->setData(Qt::UserRole, year.year);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(year.hidden ? Qt::Unchecked : Qt::Checked);
    }
    m_loading = false;
}

void TdlInvoiceYears::Toggled(QListWidgetItem* item)
{
    if (m_loading)
        return;
    const int year = item->data(Qt::UserRole).toInt();
    const bool restore = item->checkState() == Qt::Checked;
    QString error;
    bool done = false;
    {
        ProgressRun progress(restore ? NL("Facturatiejaar terugzetten") : NL("Facturatiejaar verbergen"), 4);
        // The progress lambda captures the local progress by reference, so it is set on a copy and
        // never stored in m_move, where it would outlive progress.
        YearMove move = m_move;
        move.progress = [&progress](int step, int) { return progress.SetPosition(step); };
        done = restore ? RestoreInvoiceYear(m_db, year, move, &error) : HideInvoiceYear(m_db, year, move, &error);
    }
    if (!done) {
        ShowNotice(error, false);
        m_loading = true;
        // Puts the check back under the flag, so the revert does not start the opposite move.
        item->setCheckState(restore ? Qt::Unchecked : Qt::Checked);
        m_loading = false;
    }
}
