#pragma once

#include "documents/paymentmatching.h"
#include "documents/statementbooking.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDatabase;

// The window-free side of the statement window: the file read whatever its kind, one row per
// line with the document it pays, and what the user may change before it is booked.

// A statement file of either kind, told apart by its content: XML (camt.053) when its first
// character after blanks and a byte order mark is '<', CODA otherwise.
StatementRead ReadStatement(const QString& fileName);

// The user's own accounts written in the profile's account field: one or more, separated by
// ';', ',' or line breaks (an IBAN may hold spaces).
QStringList AccountsOfProfile(const QString& accountField);

// A document a payment may go to, with its contact.
struct PaymentTarget
{
    qint64 documentId = 0;
    QString number;          // F_FACNR
    int type = 0;            // F_TYPE
    qint64 dueCents = 0;     // still open, 0 once paid
    qint64 contactId = 0;    // F_CID
    QString contactName;     // ComName
    QString contactAccount;  // AccountNr, as written
};
// False (with the reason) when the document is not there or cannot be read.
bool ReadPaymentTarget(TDatabase& db, bool vatInclusive, qint64 documentId, PaymentTarget* target, QString* error);

// One row of the window: a statement line and the document it pays.
struct ReviewRow
{
    StatementLine line;
    qint64 documentId = 0;      // 0: none yet
    QString documentNumber;
    QString reasonText;         // why this document, in words (translated)
    bool ticked = false;        // booked on "Bevestigen"
    qint64 overpaidCents = 0;   // paid above what the document still has open
    bool bookedBefore = false;  // booked from an earlier reading: never again
};

class StatementReview
{
public:
    // Proposes a document for every line from the open documents in `currency` and marks the
    // lines booked before. False (with the reason) when the documents cannot be read.
    bool Load(TDatabase& db, bool vatInclusive, const QString& currency, const QList<StatementLine>& lines,
              QString* error);

    const QList<ReviewRow>& Rows() const { return m_rows; }
    int BookedBeforeCount() const;

    // Ticks or unticks a row; a row without a document or booked before stays unticked.
    void SetTicked(int row, bool ticked);
    // The user's own choice of document for a row, ticked. Money received pays a sales invoice,
    // money paid refunds a credit note; any other document is refused with the reason.
    bool Choose(TDatabase& db, int row, qint64 documentId, QString* error);
    // The document type a row's amount may go to.
    static int DocumentTypeFor(const StatementLine& line);

    // The ticked rows, as the booking takes them.
    QList<PaymentToBook> TickedPayments() const;

private:
    bool m_vatInclusive = false;
    QList<ReviewRow> m_rows;
};

// A counterparty's account the contact does not have yet, offered to the user once per contact.
struct AccountOffer
{
    qint64 contactId = 0;
    QString contactName;
    QString currentAccount;  // as the contact has it now, possibly empty
    QString newAccount;      // compacted
};
// The offers for the booked payments, in their order: a counterparty account that is not the
// contact's, the first one per contact.
QList<AccountOffer> NewContactAccounts(TDatabase& db, const QList<PaymentToBook>& payments);

// An account as people write it: an IBAN in groups of four ("BE55 0011 2233 4455"), anything
// else as it is.
QString ReadableAccount(const QString& account);

// The question for an offer, the accounts written readably (translated).
QString AccountOfferQuestion(const AccountOffer& offer);

// The history note of a booked payment (translated) and the data it keeps (the document's number).
QString PaymentHistoryNote(const PaymentToBook& payment, const PaymentTarget& target);

// What "Bevestigen" tells: how many lines were booked, how many had been booked before, and an
// overpayment when there was one (translated).
QString BookingSummary(const BookingResult& result);
