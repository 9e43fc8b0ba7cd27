#pragma once

#include "documents/doclists.h"

#include <QDate>
#include <QString>

class Tdm;

// The data of the lists over documents for the list window and the report engine: the data
// module's queKlaFac (list numbers above 50) or queProducts (6 and 16).

// What the document list window asks for.
struct DocumentListRequest
{
    int number = 70;
    qint64 contact = 0;          // per-contact lists and the product history's filter
    ListPeriod period = ListPeriod::None;
    QDate from, to;              // the period; Expired compares with `today`
    QDate today = QDate::currentDate();
    QString sortColumn;          // a column of the list's rows; empty: the list's own order
    bool descending = false;
};

// Prepares the list (PrepareListData), adds the period, the filter and the sort column, binds
// the parameters and opens the query, which is left on its first row. False when the list has
// no query or the query fails (the user was told why).
bool OpenDocumentList(Tdm& dm, const DocumentListRequest& request);

// The number last prepared by PrepareListData, for the report engine's VAR(62); 0 before.
int LastPreparedListNumber();

// The open document list window's period, for VAR(60) and VAR(61); invalid dates while no
// such window is open or its period is off.
void SetListWindowPeriod(const QDate& from, const QDate& to);
QDate ListWindowPeriodFrom();
QDate ListWindowPeriodTo();
