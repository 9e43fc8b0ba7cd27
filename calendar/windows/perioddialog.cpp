/*
 * Builds the period dialog with two date editors. For printing it adds a Selectie check box that
 * disables the editors and an Afdrukken button that accepts with m_printAtOnce set. ChoosePeriod
 * and ChoosePrintPeriod run it modally from today and return nothing when it is not accepted.
 */
#include "calendar/windows/perioddialog.h"

#include "foundation/translate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

TdlPeriode::TdlPeriode(const QDate& today, QWidget* parent, bool forPrinting) : TfrmDefaultDialog(parent)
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
    m_ok = buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    if (forPrinting) {
        m_print = buttons->addButton(NL("Afdrukken"), QDialogButtonBox::ActionRole);
        connect(m_print, &QPushButton::clicked, this, [this] {
            // The flag is set before accept so that PrintAtOnce reads true after exec returns; OK
            // leaves it false.
            m_printAtOnce = true;
            accept();
        });
    }
    buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);
    auto* form = new QFormLayout(this);
    if (forPrinting) {
        m_selection = new QCheckBox(NL("Selectie"), this);
        form->addRow(m_selection);
        // When ticked, the range no longer applies, so both date fields are disabled; Period still
        // returns their dates.
        connect(m_selection, &QCheckBox::toggled, this, [this](bool chosen) {
            m_from->setEnabled(!chosen);
            m_to->setEnabled(!chosen);
        });
    }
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
    // Reversed entries are swapped: from 10/05 to 01/05 gives 01/05 to 10/05.
    return from <= to ? std::pair{from, to} : std::pair{to, from};
}

bool TdlPeriode::SelectionChosen() const
{
    // Without printing there is no check box, so this is false.
    return m_selection && m_selection->isChecked();
}

std::optional<std::pair<QDate, QDate>> ChoosePeriod(QWidget* parent)
{
    TdlPeriode dialog(QDate::currentDate(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Period();
}

std::optional<TPrintPeriod> ChoosePrintPeriod(QWidget* parent)
{
    TdlPeriode dialog(QDate::currentDate(), parent, true);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The range is filled in even when Selectie is ticked.
    const auto [from, to] = dialog.Period();
    return TPrintPeriod{dialog.SelectionChosen(), from, to, dialog.PrintAtOnce()};
}
