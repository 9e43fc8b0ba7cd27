#include "calendar/windows/perioddialog.h"

#include "foundation/translate.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

TdlPeriode::TdlPeriode(const QDate& today, QWidget* parent) : TfrmDefaultDialog(parent)
{
    setObjectName(QStringLiteral("dlPeriode"));
    setWindowTitle(NL("Kies periode"));
    const auto dateEdit = [this](const QDate& date) {
        auto* edit = new QDateEdit(date, this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return edit;
    };
    m_from = dateEdit(today);
    m_to = dateEdit(today.addDays(30));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);
    auto* form = new QFormLayout(this);
    form->addRow(NL("Vanaf"), m_from);
    form->addRow(NL("Tot"), m_to);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlPeriode::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlPeriode::reject);
}

std::pair<QDate, QDate> TdlPeriode::Period() const
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    return from <= to ? std::pair{from, to} : std::pair{to, from};
}

std::optional<std::pair<QDate, QDate>> ChoosePeriod(QWidget* parent)
{
    TdlPeriode dialog(QDate::currentDate(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Period();
}
