#pragma once

#include "documents/bankstatement.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class TDatabase;

// An open sales invoice or credit note as the matching sees it; amounts in whole cents.
struct OpenDocument
{
    qint64 id = 0;               // F_ID
    QString number;              // F_FACNR
    int type = 0;                // F_TYPE
    qint64 contactId = 0;        // F_CID
    qint64 dueCents = 0;         // still to be paid (an invoice) or refunded (a credit note)
    QString referenceDigits;     // the digits of F_OGM
    QString contactName;         // ComName
    QString contactIban;         // the contact's account, compacted
};

// What is still due on a document, in cents: its total with VAT (F_TOTVAL, times F_VATCOEF when
// the totals are kept without VAT) less F_PREPAYED.
qint64 DueCents(bool vatInclusive, double total, double vatCoefficient, double prepaid);

// Every unpaid sales invoice and credit note in `currency` (F_CURRENCY, an empty one counting
// as it), read in one query. `vatInclusive` says whether F_TOTVAL holds the total with VAT
// (the administration's VATINC setting); otherwise F_VATCOEF gives it.
bool LoadOpenDocuments(TDatabase& db, bool vatInclusive, const QString& currency, QList<OpenDocument>* documents,
                       QString* error = nullptr);

enum class MatchReason {
    None,           // nothing fits: left to the user
    Several,        // more than one document fits: left to the user
    Reference,      // the structured reference
    NumberInText,   // the document's number in the free text
    AmountAndIban,  // the amount due, paid from the contact's account
    AmountAndName,  // the amount due, paid by a name close to the contact's
};

// What the matching proposes for one statement line; a window shows it as one row.
struct PaymentProposal
{
    int line = -1;                // the statement line's index
    qint64 documentId = 0;        // the proposed document, 0 when left to the user
    MatchReason reason = MatchReason::None;
    QString reasonText;           // the reason in words, translated
    bool ticked = false;          // an exact match: booked unless the user unticks it
    QList<qint64> candidates;     // the documents that fit, when several do
    qint64 overpaidCents = 0;     // paid above the amount due
};

// Proposes a document for each statement line. The open documents are indexed once, so a
// line costs a few hash look-ups. Money received is matched to sales invoices, money paid to
// credit notes (a refund). A line that fits several documents, or none, is never guessed.
class PaymentMatcher
{
public:
    explicit PaymentMatcher(QList<OpenDocument> documents);

    PaymentProposal Propose(const StatementLine& line, int index = -1) const;
    QList<PaymentProposal> ProposeAll(const QList<StatementLine>& lines) const;

    const OpenDocument* Document(qint64 id) const;

private:
    using Indexes = std::vector<int>;
    Indexes ByReference(const StatementLine& line, int type) const;
    Indexes ByNumberInText(const StatementLine& line, int type) const;
    Indexes ByAmountAndContact(const StatementLine& line, int type, MatchReason* reason) const;
    PaymentProposal Proposal(const StatementLine& line, int index, const Indexes& found, MatchReason reason) const;

    QList<OpenDocument> m_documents;
    QHash<qint64, int> m_byId;
    QHash<QString, Indexes> m_byReference;
    QHash<QString, Indexes> m_byNumber;
    QHash<QString, Indexes> m_byIban;
    QHash<QString, Indexes> m_byName;
};

// A name as names are compared: folded words without punctuation, in sorted order, so
// "PEETERS AN" is close to "An Peeters".
QString NameKey(const QString& name);
