/*
 * Builds the period's two calendar date boxes, set to 1 January and 31 December of the current
 * year and shown as day/month/year.
 */
#include "documents/windows/periodedits.h"

#include <QDate>
#include <QDateEdit>

TPeriodEdits MakeYearPeriodEdits(QWidget* parent)
{
    const int year = QDate::currentDate().year();
    TPeriodEdits edits{new QDateEdit(QDate(year, 1, 1), parent), new QDateEdit(QDate(year, 12, 31), parent)};
    edits.from->setObjectName(QStringLiteral("dtp1"));
    edits.to->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit* edit : {edits.from, edits.to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    return edits;
}
