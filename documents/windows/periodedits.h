#pragma once

class QDateEdit;
class QWidget;

// The "from" and "to" date boxes of a list's period ("dtp1", "dtp2"), set to this year.
struct TPeriodEdits
{
    QDateEdit* from = nullptr;
    QDateEdit* to = nullptr;
};
TPeriodEdits MakeYearPeriodEdits(QWidget* parent);
