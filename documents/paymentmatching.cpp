/*
 * Matches bank statement lines to open sales invoices and credit notes. LoadOpenDocuments reads
 * the unpaid documents in one currency, with their contact's name and account, and keeps those
 * with an amount still due; PaymentMatcher indexes them by id, reference digits, number, account
 * and name key. Propose tries a structured reference, then a document number in the free text,
 * then the exact due amount with the counterparty's account and finally with its name; the first
 * step that finds anything decides. Proposal turns what was found into a PaymentProposal, and
 * ProposeAll does this for each line in order.
 */
#include "documents/paymentmatching.h"

#include "data/engine/catalog.h"
#include "data/engine/collation.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "documents/documentheader.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kDocuments = QStringLiteral("factuur");
const QString kContacts = QStringLiteral("Adressen");

QString DigitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// A document number as numbers are looked up: in capitals, without spaces.
QString NumberKey(const QString& number)
{
    // For example " inv  12 " becomes "INV12"; the words of a free text are compared against these
    // keys.
    return number.simplified().remove(QLatin1Char(' ')).toUpper();
}

// The words of a free text that could be a document number.
QStringList NumberCandidates(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;:()\\[\\]]+"));
    // For example "pay (INV12.), inv12" splits into pay, INV12. and inv12; trimming, capitals and
    // dedupe leave PAY and INV12.
    QStringList words = text.split(separators, Qt::SkipEmptyParts);
    for (QString& word : words) {
        while (word.endsWith(QLatin1Char('.')) || word.endsWith(QLatin1Char('-')))
            word.chop(1);
        word = word.toUpper();
    }
    // A word made only of dots or dashes chops down to empty and is dropped here.
    words.removeAll(QString());
    words.removeDuplicates();
    return words;
}

QString ReasonText(MatchReason reason, const OpenDocument* document)
{
    // document is null for None and Several.
    const QString number = document ? document->number : QString();
    switch (reason) {
    case MatchReason::None: return Translate(NL("Geen passend document: kies zelf"));
    case MatchReason::Several: return Translate(NL("Meerdere documenten passen: kies zelf"));
    case MatchReason::Reference:
        return FillPlaceholders(Translate(NL("Gestructureerde mededeling van %s")), {number});
    case MatchReason::NumberInText:
        return FillPlaceholders(Translate(NL("Nummer %s staat in de mededeling")), {number});
    case MatchReason::AmountAndIban:
        return FillPlaceholders(Translate(NL("Openstaand bedrag en rekeningnummer van %s")), {document->contactName});
    case MatchReason::AmountAndName:
        return FillPlaceholders(Translate(NL("Openstaand bedrag en naam van %s")), {document->contactName});
    }
    return {};
}

} // namespace

QString NameKey(const QString& name)
{
    static const QRegularExpression nonWord(QStringLiteral("[^\\w]+"));
    // Sorting the words makes the key independent of word order: "Garage Noord" and "Noord,
    // Garage" give the same key.
    QStringList words = FoldText(name).split(nonWord, Qt::SkipEmptyParts);
    std::sort(words.begin(), words.end());
    return words.join(QLatin1Char(' '));
}

qint64 DueCents(bool vatInclusive, double total, double vatCoefficient, double prepaid)
{
    // Without VAT-inclusive totals the net total is raised by the coefficient; total and prepaid
    // part are each turned to cents before subtracting.
    return CentsOfStoredAmount(vatInclusive ? total : total * vatCoefficient) - CentsOfStoredAmount(prepaid);
}

bool LoadOpenDocuments(TDatabase& db, bool vatInclusive, const QString& currency, QList<OpenDocument>* documents,
                       QString* error)
{
    documents->clear();
    const auto column = [&db](const QString& table, const QString& name) {
        // A column the table lacks is selected as NULL, so the query keeps its ten columns either
        // way; f and a are the aliases of documents and contacts.
        return HasColumn(db, table, name) ? QStringLiteral("%1.%2").arg(table == kDocuments ? QStringLiteral("f") : QStringLiteral("a"),
                                                                        QuoteIdentifier(name))
                                          : QStringLiteral("NULL");
    };
    // Without a contacts table holding nummer, the join is left out and name and account read as
    // NULL.
    const bool contacts = db.TableExists(kContacts) && HasColumn(db, kContacts, QStringLiteral("nummer"));
    // A null F_PAYED counts as unpaid, and a null or empty currency as the requested one.
    const QString sql =
        QStringLiteral("SELECT f.F_ID, f.F_FACNR, f.F_TYPE, f.F_CID, f.F_TOTVAL, f.F_VATCOEF, f.F_PREPAYED, %1, %2, %3 "
                       "FROM %4 f %5 WHERE f.F_TYPE IN (?, ?) AND COALESCE(f.F_PAYED, 0) = 0 "
                       "AND COALESCE(f.F_CURRENCY, '') IN ('', ?)")
            .arg(column(kDocuments, QStringLiteral("F_OGM")),
                 contacts ? column(kContacts, QStringLiteral("ComName")) : QStringLiteral("NULL"),
                 contacts ? column(kContacts, QStringLiteral("AccountNr")) : QStringLiteral("NULL"),
                 QuoteIdentifier(kDocuments),
                 contacts ? QStringLiteral("LEFT JOIN %1 a ON a.nummer = f.F_CID").arg(QuoteIdentifier(kContacts))
                          : QString());
    return ForEachRow(
        db, sql, {DT_SALESINVOICE, DT_CREDITNOTE, currency},
        [&](const QVariantList& row) {
            OpenDocument d;
            d.id = row.at(0).toLongLong();
            d.number = row.at(1).toString();
            d.type = row.at(2).toInt();
            d.contactId = row.at(3).toLongLong();
            d.dueCents = DueCents(vatInclusive, row.at(4).toDouble(), row.at(5).toDouble(), row.at(6).toDouble());
            // Documents paid in full or more are left out, so every loaded document has something
            // still due.
            if (d.dueCents <= 0)
                return;
            d.referenceDigits = DigitsOf(row.at(7).toString());
            d.contactName = row.at(8).toString();
            // Accounts are compacted here and on the statement side so both compare in the same
            // form.
            d.contactIban = CompactAccount(row.at(9).toString());
            documents->append(d);
        },
        error);
}

PaymentMatcher::PaymentMatcher(QList<OpenDocument> documents) : m_documents(std::move(documents))
{
    // Each index maps a key to positions in m_documents, not to document ids; m_byId maps an id to
    // its position.
    m_byId.reserve(m_documents.size());
    for (int i = 0; i < int(m_documents.size()); ++i) {
        const OpenDocument& d = m_documents.at(i);
        m_byId.insert(d.id, i);
        if (!d.referenceDigits.isEmpty())
            m_byReference[d.referenceDigits].push_back(i);
        if (!d.number.isEmpty())
            m_byNumber[NumberKey(d.number)].push_back(i);
        if (!d.contactIban.isEmpty())
            m_byIban[d.contactIban].push_back(i);
        // A contact whose name gives an empty key is never matched by name.
        if (const QString key = NameKey(d.contactName); !key.isEmpty())
            m_byName[key].push_back(i);
    }
}

const OpenDocument* PaymentMatcher::Document(qint64 id) const
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.cend() ? nullptr : &m_documents.at(*found);
}

PaymentMatcher::Indexes PaymentMatcher::ByReference(const StatementLine& line, int type) const
{
    Indexes found;
    const QString digits = DigitsOf(line.structuredReference);
    // An RF reference carries its own check digits, not the invoice's.
    if (digits.size() != 12 || line.structuredReference.startsWith(QLatin1String("RF")))
        return found;
    for (int i : m_byReference.value(digits))
        if (m_documents.at(i).type == type)
            found.push_back(i);
    return found;
}

PaymentMatcher::Indexes PaymentMatcher::ByNumberInText(const StatementLine& line, int type) const
{
    Indexes found;
    for (const QString& word : NumberCandidates(line.freeText))
        for (int i : m_byNumber.value(word))
            if (m_documents.at(i).type == type && std::find(found.begin(), found.end(), i) == found.end())
                found.push_back(i);
    return found;
}

PaymentMatcher::Indexes PaymentMatcher::ByAmountAndContact(const StatementLine& line, int type, MatchReason* reason) const
{
    // Refunds come in as negative cents, so the absolute amount is compared with the due cents.
    const qint64 amount = qAbs(line.cents);
    const auto fitting = [&](const Indexes& ofContact) {
        Indexes found;
        for (int i : ofContact)
            if (m_documents.at(i).type == type && m_documents.at(i).dueCents == amount)
                found.push_back(i);
        return found;
    };
    if (!line.counterpartyIban.isEmpty()) {
        Indexes found = fitting(m_byIban.value(CompactAccount(line.counterpartyIban)));
        if (!found.empty()) {
            *reason = MatchReason::AmountAndIban;
            return found;
        }
    }
    // The name is only tried when the account gave no fitting document.
    if (const QString key = NameKey(line.counterpartyName); !key.isEmpty()) {
        Indexes found = fitting(m_byName.value(key));
        if (!found.empty()) {
            *reason = MatchReason::AmountAndName;
            return found;
        }
    }
    return {};
}

PaymentProposal PaymentMatcher::Proposal(const StatementLine& line, int index, const Indexes& found,
                                         MatchReason reason) const
{
    PaymentProposal proposal;
    proposal.line = index;
    // Several documents give no documentId and are never ticked; their ids go into candidates and
    // their numbers into the text.
    if (found.size() > 1) {
        proposal.reason = MatchReason::Several;
        for (int i : found)
            proposal.candidates.append(m_documents.at(i).id);
        QStringList numbers;
        for (int i : found)
            numbers.append(m_documents.at(i).number);
        proposal.reasonText = ReasonText(MatchReason::Several, nullptr) + QStringLiteral(" (") + numbers.join(QStringLiteral(", "))
                              + QLatin1Char(')');
        return proposal;
    }
    const OpenDocument& document = m_documents.at(found.front());
    const qint64 amount = qAbs(line.cents);
    proposal.documentId = document.id;
    proposal.candidates = {document.id};
    proposal.reason = reason;
    proposal.reasonText = ReasonText(reason, &document);
    // A reference match is ticked even when the amount differs, the others only on the exact
    // amount; e.g. due 10000 cents, 6000 paid by number: not ticked, 4000 still open in the text.
    proposal.ticked = reason == MatchReason::Reference || amount == document.dueCents;
    if (amount < document.dueCents) {
        proposal.reasonText += QStringLiteral("; ") + FillPlaceholders(Translate(NL("gedeeltelijk betaald, nog %s open")),
                                                {CentsText(document.dueCents - amount)});
    } else if (amount > document.dueCents) {
        proposal.overpaidCents = amount - document.dueCents;
        proposal.reasonText += QStringLiteral("; ") + FillPlaceholders(Translate(NL("%s te veel betaald")), {CentsText(proposal.overpaidCents)});
    }
    return proposal;
}

PaymentProposal PaymentMatcher::Propose(const StatementLine& line, int index) const
{
    PaymentProposal none;
    none.line = index;
    none.reasonText = ReasonText(MatchReason::None, nullptr);
    // A zero amount is neither received nor paid, so it gets no match.
    if (line.cents == 0)
        return none;
    // Money received pays an invoice; money paid refunds a credit note.
    const int type = line.cents > 0 ? DT_SALESINVOICE : DT_CREDITNOTE;
    Indexes found = ByReference(line, type);
    if (!found.empty())
        return Proposal(line, index, found, MatchReason::Reference);
    found = ByNumberInText(line, type);
    if (!found.empty())
        return Proposal(line, index, found, MatchReason::NumberInText);
    MatchReason reason = MatchReason::None;
    found = ByAmountAndContact(line, type, &reason);
    if (!found.empty())
        return Proposal(line, index, found, reason);
    return none;
}

QList<PaymentProposal> PaymentMatcher::ProposeAll(const QList<StatementLine>& lines) const
{
    QList<PaymentProposal> proposals;
    proposals.reserve(lines.size());
    // Each proposal's line is its position in lines.
    for (int i = 0; i < int(lines.size()); ++i)
        proposals.append(Propose(lines.at(i), i));
    return proposals;
}
