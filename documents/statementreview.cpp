/*
 * Supports the statement review window without any widgets. It reads a statement file, builds one
 * row per line with a proposed document, lets the user tick rows or choose another document, and
 * hands the ticked rows on as payments to book. Load must run first: it fills m_rows from the
 * matcher's proposals and the booked-line flags, and SetTicked, Choose and TickedPayments all work
 * on those rows by index. ReadPaymentTarget reads a document with its contact and is shared by
 * Choose and NewContactAccounts. The remaining functions turn accounts, offers, booked payments
 * and results into text for the user.
 */
#include "documents/statementreview.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "documents/camtreader.h"
#include "documents/codareader.h"
#include "documents/documentheader.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool LooksLikeXml(const QByteArray& bytes)
{
    // A UTF-8 byte order mark is skipped first, then blanks; a file that is empty or holds only
    // blanks is not XML and goes to the CODA reader.
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    for (char c : rest) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

bool HasContacts(TDatabase& db)
{
    // Both the table and its AccountNr column must exist before the join in ReadPaymentTarget may
    // name them.
    return db.TableExists(QStringLiteral("Adressen")) && HasColumn(db, QStringLiteral("Adressen"), QStringLiteral("AccountNr"));
}

// The share of the amount above what the document still has open.
qint64 Overpaid(const StatementLine& line, qint64 dueCents)
{
    // A negative due counts as 0. Example: a line of -3000 cents against 2500 due gives 500;
    // against 4000 due it gives 0.
    return qMax<qint64>(0, qAbs(line.cents) - qMax<qint64>(0, dueCents));
}

} // namespace

StatementRead ReadStatement(const QString& fileName)
{
    StatementRead read;
    QByteArray bytes;
    // On a read failure the reason is in read.error and nothing is parsed.
    if (!ReadStatementFile(fileName, &bytes, &read.error))
        return read;
    return LooksLikeXml(bytes) ? ReadCamt(bytes, fileName) : ReadCoda(bytes, fileName);
}

QStringList AccountsOfProfile(const QString& accountField)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\r\\n]+"));
    QStringList accounts;
    // Each part is kept trimmed as written, but only when its compacted form is not empty, so
    // stray separators or blanks give no account.
    for (const QString& part : accountField.split(separators, Qt::SkipEmptyParts))
        if (!CompactAccount(part).isEmpty())
            accounts.append(part.trimmed());
    return accounts;
}

bool ReadPaymentTarget(TDatabase& db, bool vatInclusive, qint64 documentId, PaymentTarget* target, QString* error)
{
    const bool contacts = HasContacts(db);
    // Both queries return nine columns in the same order, the second with NULLs for the contact's
    // name and account, so the indexes below hold either way and those two fields come out empty.
    const QString sql =
        contacts ? QStringLiteral("SELECT f.F_FACNR, f.F_TYPE, f.F_TOTVAL, f.F_VATCOEF, f.F_PREPAYED, f.F_PAYED, f.F_CID, "
                                  "a.ComName, a.AccountNr FROM factuur f LEFT JOIN Adressen a ON a.nummer = f.F_CID "
                                  "WHERE f.F_ID = ?")
                 : QStringLiteral("SELECT F_FACNR, F_TYPE, F_TOTVAL, F_VATCOEF, F_PREPAYED, F_PAYED, F_CID, NULL, NULL "
                                  "FROM factuur WHERE F_ID = ?");
    QVariantList row;
    const RowRead read = ReadFirstRow(db, sql, {documentId}, &row, error);
    if (read == RowRead::Failed)
        return false;
    if (read == RowRead::Missing) {
        // error may be null here, since NewContactAccounts passes nullptr.
        if (error)
            *error = Translate(NL("Dat document bestaat niet meer"));
        return false;
    }
    target->documentId = documentId;
    target->number = row.at(0).toString();
    target->type = row.at(1).toInt();
    const bool paid = row.at(5).toInt() != 0;
    // A paid document has nothing due; otherwise a negative result of DueCents is clamped to 0.
    target->dueCents = paid ? 0 : qMax<qint64>(0, DueCents(vatInclusive, row.at(2).toDouble(), row.at(3).toDouble(), row.at(4).toDouble()));
    target->contactId = row.at(6).toLongLong();
    target->contactName = row.at(7).toString();
    target->contactAccount = row.at(8).toString();
    return true;
}

bool StatementReview::Load(TDatabase& db, bool vatInclusive, const QString& currency, const QList<StatementLine>& lines,
                           QString* error)
{
    m_vatInclusive = vatInclusive;
    m_rows.clear();
    QList<OpenDocument> open;
    // The rows are cleared before this read, so on failure the review holds no rows.
    if (!LoadOpenDocuments(db, vatInclusive, currency, &open, error))
        return false;
    const PaymentMatcher matcher(std::move(open));
    QList<bool> booked;
    // The flags follow the order of lines, and value(i) gives false for an index the list lacks.
    CountBookedLines(db, lines, &booked);
    for (int i = 0; i < int(lines.size()); ++i) {
        const PaymentProposal proposal = matcher.Propose(lines.at(i), i);
        ReviewRow row;
        row.line = lines.at(i);
        row.bookedBefore = booked.value(i);
        row.documentId = proposal.documentId;
        if (const OpenDocument* document = matcher.Document(proposal.documentId))
            row.documentNumber = document->number;
        // A line booked before keeps its proposed document but shows this reason and is never
        // ticked.
        row.reasonText = row.bookedBefore ? Translate(NL("Al eerder geboekt")) : proposal.reasonText;
        row.ticked = proposal.ticked && !row.bookedBefore;
        row.overpaidCents = proposal.overpaidCents;
        m_rows.append(row);
    }
    return true;
}

int StatementReview::BookedBeforeCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const ReviewRow& row) { return row.bookedBefore; }));
}

void StatementReview::SetTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    ReviewRow& r = m_rows[row];
    // Out-of-range rows are ignored; a row can only end up ticked when it has a document and was
    // not booked before.
    r.ticked = ticked && r.documentId > 0 && !r.bookedBefore;
}

int StatementReview::DocumentTypeFor(const StatementLine& line)
{
    // Money received (positive) may pay a sales invoice and money paid (negative) a credit note; a
    // zero amount gives 0.
    return line.cents > 0 ? DT_SALESINVOICE : line.cents < 0 ? DT_CREDITNOTE : 0;
}

bool StatementReview::Choose(TDatabase& db, int row, qint64 documentId, QString* error)
{
    // An invalid row or document id is refused without setting an error text.
    if (row < 0 || row >= m_rows.size() || documentId <= 0)
        return false;
    ReviewRow& r = m_rows[row];
    if (r.bookedBefore) {
        *error = Translate(NL("Deze lijn is al eerder geboekt"));
        return false;
    }
    PaymentTarget target;
    if (!ReadPaymentTarget(db, m_vatInclusive, documentId, &target, error))
        return false;
    // The document's type must match the direction of the money, as DocumentTypeFor sets it.
    if (target.type != DocumentTypeFor(r.line)) {
        *error = Translate(r.line.cents > 0 ? NL("Een ontvangen bedrag betaalt een verkoopfactuur")
                                            : NL("Een betaald bedrag betaalt een creditnota terug"));
        return false;
    }
    r.documentId = target.documentId;
    r.documentNumber = target.number;
    // The due comes from the document as read now, not from the matcher's proposal.
    r.overpaidCents = Overpaid(r.line, target.dueCents);
    r.reasonText = FillPlaceholders(Translate(NL("Zelf gekozen: %s")), {target.number});
    if (r.overpaidCents > 0)
        r.reasonText += QStringLiteral("; ") + FillPlaceholders(Translate(NL("%s te veel betaald")), {CentsText(r.overpaidCents)});
    r.ticked = true;
    return true;
}

QList<PaymentToBook> StatementReview::TickedPayments() const
{
    QList<PaymentToBook> payments;
    for (const ReviewRow& row : m_rows)
        if (row.ticked && row.documentId > 0 && !row.bookedBefore)
            payments.append({row.line, row.documentId});
    return payments;
}

QList<AccountOffer> NewContactAccounts(TDatabase& db, const QList<PaymentToBook>& payments)
{
    QList<AccountOffer> offers;
    QSet<qint64> asked;
    for (const PaymentToBook& payment : payments) {
        const QString account = CompactAccount(payment.line.counterpartyIban);
        if (account.isEmpty())
            continue;
        PaymentTarget target;
        // vatInclusive plays no part here, since only the contact fields are used. Only contacts
        // that get an offer go into asked, so a contact whose account matched one line can still
        // get an offer from a later line with another account.
        if (!ReadPaymentTarget(db, false, payment.documentId, &target, nullptr) || target.contactId <= 0
            || asked.contains(target.contactId) || SameAccount(target.contactAccount, account))
            continue;
        asked.insert(target.contactId);
        offers.append({target.contactId, target.contactName, target.contactAccount, account});
    }
    return offers;
}

QString ReadableAccount(const QString& account)
{
    const QString compact = CompactAccount(account);
    // Example: a compacted "BE55001122334455" matches and comes out as "BE55 0011 2233 4455"; the
    // last group may be shorter than four.
    static const QRegularExpression iban(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]+$"));
    if (!iban.match(compact).hasMatch())
        return account.trimmed();
    QStringList groups;
    for (int i = 0; i < compact.size(); i += 4)
        groups.append(compact.mid(i, 4));
    return groups.join(QLatin1Char(' '));
}

QString AccountOfferQuestion(const AccountOffer& offer)
{
    const QString account = ReadableAccount(offer.newAccount);
    // With no current account the question offers to keep the new one; otherwise it offers to
    // replace the current one.
    if (offer.currentAccount.trimmed().isEmpty())
        return FillPlaceholders(Translate(NL("Rekeningnummer %s bewaren bij %s?")), {account, offer.contactName});
    return FillPlaceholders(Translate(NL("%s heeft rekeningnummer %s. Vervangen door %s?")),
                            {offer.contactName, offer.currentAccount, account});
}

QString PaymentHistoryNote(const PaymentToBook& payment, const PaymentTarget& target)
{
    // The amount is written without its sign, and the wording depends on whether the document is a
    // credit note.
    const QString format = target.type == DT_CREDITNOTE ? NL("Terugbetaling %s van %s (rekeninguittreksel %s, lijn %s)")
                                                         : NL("Betaling %s van %s (rekeninguittreksel %s, lijn %s)");
    return FillPlaceholders(Translate(format), {CentsText(qAbs(payment.line.cents)), target.number,
                                                payment.line.statementNumber, QString::number(payment.line.sequence)});
}

QString BookingSummary(const BookingResult& result)
{
    QString text = FillPlaceholders(Translate(NL("%s betaling(en) geboekt, %s al eerder geboekt.")),
                                    {QString::number(result.booked), QString::number(result.alreadyBooked)});
    // The overpayment sentence is added only when there was one.
    if (result.overpaidCents > 0)
        text += QLatin1Char(' ')
                + FillPlaceholders(Translate(NL("Te veel betaald: %s, bewaard in de notities van het document.")),
                                   {CentsText(result.overpaidCents)});
    return text;
}
