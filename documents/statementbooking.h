#pragma once

#include "documents/bankstatement.h"

#include <QList>
#include <QString>

#include <functional>

class TDatabase;

// The administration's table of booked statement lines: one row per line, kept by the
// statement's account, statement number, sequence and detail, so a line is never booked twice.
inline const QString kBookedLinesTable = QStringLiteral("bankboeking");

// One ticked row of the statement window: the line and the document it pays (F_ID).
struct PaymentToBook
{
    StatementLine line;
    qint64 documentId = 0;
};

struct BookingResult
{
    bool ok = false;
    int booked = 0;             // lines booked now
    int alreadyBooked = 0;      // lines passed over: booked before, or twice in the list
    qint64 overpaidCents = 0;   // paid above what was due, kept as notes
    QString error;              // why nothing was booked (translated)
};

// Told of each line booked now, inside the booking's transaction, to add what belongs with it
// (a history entry); false, with the reason, books nothing at all.
using BookedLineHook = std::function<bool(const PaymentToBook& payment, QString* error)>;

// Books the payments in one transaction: each amount (in whole cents) is added to the
// document's F_PREPAYED, F_PAYED is set once nothing is due, an overpayment is written into
// F_NOTES and kept with the booked line, and each line is recorded. A line booked before is
// passed over and counted. Any failure books nothing. `step` (optional) is told after each
// line, inside the transaction; `onBooked` (optional) after each line booked now.
BookingResult BookPayments(TDatabase& db, bool vatInclusive, const QList<PaymentToBook>& payments,
                           const std::function<void(int done)>& step = {}, const BookedLineHook& onBooked = {});

// How many of the lines are booked already (to tell the user before anything is confirmed);
// *booked (optional) gets a flag per line.
int CountBookedLines(TDatabase& db, const QList<StatementLine>& lines, QList<bool>* booked = nullptr);
