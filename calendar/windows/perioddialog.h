#pragma once

#include <QDate>

#include <optional>
#include <utility>

#include "foundation/widgets/defaultdialog.h"

class QCheckBox;
class QDateEdit;
class QPushButton;

// The period dialog ("Kies periode"): "Vanaf" today, "Tot" 30 days later.
class TdlPeriode : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // forPrinting adds the choice "Selectie" (the chosen days) and "Afdrukken" (print at once).
    explicit TdlPeriode(const QDate& today = QDate::currentDate(), QWidget* parent = nullptr, bool forPrinting = false);

    // The chosen days, the earlier first.
    std::pair<QDate, QDate> Period() const;
    bool SelectionChosen() const;
    bool PrintAtOnce() const { return m_printAtOnce; }
    QDateEdit* FromEdit() const { return m_from; }
    QDateEdit* ToEdit() const { return m_to; }
    QCheckBox* SelectionBox() const { return m_selection; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* PrintButton() const { return m_print; }

private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QCheckBox* m_selection = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_print = nullptr;
    bool m_printAtOnce = false;
};

// The period chosen, or nothing when cancelled.
std::optional<std::pair<QDate, QDate>> ChoosePeriod(QWidget* parent = nullptr);

// The period of a print: the chosen days ("Selectie") or the range, previewed or printed at once.
struct TPrintPeriod
{
    bool selection = false;
    QDate from;
    QDate to;
    bool printAtOnce = false;
};
std::optional<TPrintPeriod> ChoosePrintPeriod(QWidget* parent = nullptr);
