#pragma once

#include <QDate>

#include <optional>
#include <utility>

#include "foundation/widgets/defaultdialog.h"

class QDateEdit;

// The period dialog ("Kies periode"): "Vanaf" today, "Tot" 30 days later.
class TdlPeriode : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TdlPeriode(const QDate& today = QDate::currentDate(), QWidget* parent = nullptr);

    // The chosen days, the earlier first.
    std::pair<QDate, QDate> Period() const;
    QDateEdit* FromEdit() const { return m_from; }
    QDateEdit* ToEdit() const { return m_to; }

private:
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};

// The period chosen, or nothing when cancelled.
std::optional<std::pair<QDate, QDate>> ChoosePeriod(QWidget* parent = nullptr);
