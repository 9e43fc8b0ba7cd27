/*
 * Reads camt.053 XML into statement lines in one streaming pass. CamtParser keeps the path of open
 * element names, and Start opens a statement, balance, entry or transaction record. Character data
 * is gathered until its element closes. End then files the text by element name and ancestors,
 * checks each entry as it closes, and, when a statement closes, checks its balances and appends
 * its lines. Any problem throws a Refusal, which ReadCamt catches to drop all lines and report the
 * file and the line where reading stopped.
 */
#include "documents/camtreader.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The translated reason for refusing the file; it is thrown anywhere in the parser and caught only
// in ReadCamt.
struct Refusal
{
    QString reason;
};

// "1234.5" -> 123450; more than two decimals that are not zeros, a sign or anything else
// than digits and one point is refused.
qint64 CentsOf(const QString& text)
{
    const QString amount = text.trimmed();
    const qsizetype point = amount.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? amount : amount.left(point);
    QString fraction = point < 0 ? QString() : amount.mid(point + 1);
    // Only trailing zeros past two decimals are dropped: "12.300" gives 1230, while "12.345" keeps
    // three decimals and is refused.
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // At most 15 whole digits keep whole * 100 inside qint64; an empty whole part refuses ".5".
    bool wholeOk = !whole.isEmpty() && whole.size() <= 15;
    for (QChar c : QString(whole + fraction))
        wholeOk = wholeOk && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // A point with nothing after it, as in "12.", is refused as well.
    if (!wholeOk || fraction.size() > 2 || (point >= 0 && amount.mid(point + 1).isEmpty()))
        throw Refusal{FillPlaceholders(Translate(NL("ongeldig bedrag %s")), {amount})};
    // A single decimal is padded, so "7.5" gives 750.
    return whole.toLongLong() * 100 + fraction.leftJustified(2, QLatin1Char('0')).toLongLong();
}

// A reference as the structured reference of a line: a Belgian one as its 12 digits.
QString ReferenceOf(const QString& reference, const QString& issuer)
{
    const QString compact = CompactAccount(reference);
    QString digits;
    for (QChar c : reference)
        if (c.isDigit())
            digits.append(c);
    // A reference issued as BBA, or one made of exactly 12 digits once separators are removed,
    // becomes its digits: "+++090/9337/55493+++" gives "090933755493". Anything else is compacted,
    // so "rf12 3456" gives "RF123456".
    if (issuer.compare(QLatin1String("BBA"), Qt::CaseInsensitive) == 0
        || (!compact.startsWith(QLatin1String("RF")) && digits.size() == 12 && digits.size() == compact.size()))
        return digits;
    return compact;
}

struct Transaction
{
    // Tells a missing amount apart from a zero one; CheckEntry refuses a missing amount when an
    // entry has several transactions.
    bool hasAmount = false;
    qint64 cents = 0;
    QString credit;          // the transaction's own CRDT/DBIT, when given
    QString debtorName, debtorIban, creditorName, creditorIban;
    QString reference, issuer;
    // Each Ustrd line, joined with spaces when the statement line is made.
    QStringList freeText;
    QString bankReference;
};

struct Entry
{
    // The entry's unsigned amount; credit holds its CRDT/DBIT indicator.
    qint64 cents = 0;
    QString credit;
    // Empty or BOOK counts as booked; any other status is left out of the balance check and gives
    // no lines.
    QString status;
    QDate date;
    QDate valueDate;
    QString bankReference;
    QList<Transaction> transactions;
};

// One Bal of the statement; code is its type, as read from Tp/Cd.
struct Balance
{
    QString code;
    qint64 cents = 0;
    QString credit;
};

class CamtParser
{
public:
    // Lines are appended to the caller's list by reference, so that list must outlive the parser.
    CamtParser(const QByteArray& bytes, QList<StatementLine>& lines) : m_xml(bytes), m_lines(lines) {}

    void Run()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                // A DTD or an entity reference refuses the whole file as soon as it is met.
                throw Refusal{Translate(NL("een DTD of entiteitsdeclaratie is niet toegestaan"))};
            case QXmlStreamReader::StartElement:
                Start();
                break;
            case QXmlStreamReader::Characters:
                // Text may arrive in several pieces, so it is gathered until the element ends.
                m_text += m_xml.text();
                break;
            case QXmlStreamReader::EndElement:
                End();
                break;
            default:
                break;
            }
        }
        // Reader errors end the loop and are reported only after it; a well-formed file without
        // any Stmt is refused too.
        if (m_xml.hasError())
            throw Refusal{FillPlaceholders(Translate(NL("geen geldige XML: %s")), {m_xml.errorString()})};
        if (!m_sawStatement)
            throw Refusal{Translate(NL("geen rekeninguittreksel (camt.053) gevonden"))};
    }

    // The reader's current line; after a refusal, this is the line where reading stopped.
    qint64 Line() const { return m_xml.lineNumber(); }

private:
    // The name up levels above the innermost open element, whose own name is last in m_path; empty
    // when the path is not that deep.
    QString Parent(int up = 1) const { return m_path.size() > up ? m_path.at(m_path.size() - 1 - up) : QString(); }
    // True when any open element, the innermost one included, has exactly this name, so DbtrAcct
    // does not count as Acct.
    bool Under(const QString& name) const { return m_path.contains(name); }

    void Start()
    {
        const QString name = m_xml.name().toString();
        m_path.append(name);
        m_text.clear();
        // Each Stmt starts afresh, so the balances and entries of one statement never mix with the
        // next; lines already appended stay.
        if (name == QLatin1String("Stmt")) {
            m_sawStatement = true;
            m_statementId.clear();
            m_sequence.clear();
            m_account.clear();
            m_balances.clear();
            m_entries.clear();
        } else if (name == QLatin1String("Bal")) {
            m_balances.append(Balance{});
        } else if (name == QLatin1String("Ntry") && Parent() == QLatin1String("Stmt")) {
            m_entries.append(Entry{});
        } else if (name == QLatin1String("TxDtls") && !m_entries.isEmpty()) {
            m_entries.last().transactions.append(Transaction{});
        }
    }

    void End()
    {
        const QString name = m_path.last();
        const QString text = m_text.trimmed();
        const QString parent = Parent();
        // Text outside any Stmt is ignored. The value is filed before the checks, so an entry or
        // statement is complete when it is checked.
        if (Under(QStringLiteral("Stmt")))
            Value(name, parent, text);
        if (name == QLatin1String("Ntry") && parent == QLatin1String("Stmt"))
            CheckEntry(m_entries.last());
        if (name == QLatin1String("Stmt"))
            Finish();
        // The path is popped last, so Parent above still names the closing element's parent.
        m_path.removeLast();
        m_text.clear();
    }

    void Value(const QString& name, const QString& parent, const QString& text)
    {
        if (parent == QLatin1String("Stmt")) {
            if (name == QLatin1String("Id"))
                m_statementId = text;
            else if (name == QLatin1String("ElctrncSeqNb") || (name == QLatin1String("LglSeqNb") && m_sequence.isEmpty()))
                m_sequence = text;
            return;
        }
        // The statement's own account: inside Acct but outside entries and balances, the first
        // IBAN or Othr/Id found is kept.
        if (Under(QStringLiteral("Acct")) && !Under(QStringLiteral("Ntry")) && !Under(QStringLiteral("Bal"))) {
            if ((name == QLatin1String("IBAN") || (name == QLatin1String("Id") && parent == QLatin1String("Othr")))
                && m_account.isEmpty())
                m_account = CompactAccount(text);
            return;
        }
        if (Under(QStringLiteral("Bal")) && !m_balances.isEmpty()) {
            Balance& balance = m_balances.last();
            // Cd counts only under Tp, so other codes inside a balance leave its type alone.
            if (name == QLatin1String("Cd") && Under(QStringLiteral("Tp")))
                balance.code = text;
            else if (name == QLatin1String("Amt"))
                balance.cents = CentsOf(text);
            else if (name == QLatin1String("CdtDbtInd"))
                balance.credit = text;
            return;
        }
        if (!Under(QStringLiteral("Ntry")) || m_entries.isEmpty())
            return;
        Entry& entry = m_entries.last();
        if (!Under(QStringLiteral("TxDtls"))) {
            // Entry fields are taken only as direct children of Ntry, so a nested Amt or CdtDbtInd
            // deeper in the entry does not overwrite them.
            if (parent == QLatin1String("Ntry")) {
                if (name == QLatin1String("Amt"))
                    entry.cents = CentsOf(text);
                else if (name == QLatin1String("CdtDbtInd"))
                    entry.credit = text;
                else if (name == QLatin1String("AcctSvcrRef"))
                    entry.bankReference = text;
                else if (name == QLatin1String("Sts"))
                    entry.status = text;
            } else if (parent == QLatin1String("Sts") && name == QLatin1String("Cd")) {
                entry.status = text;
            } else if (parent == QLatin1String("BookgDt") && (name == QLatin1String("Dt") || name == QLatin1String("DtTm"))) {
                // The first ten characters give the date of a DtTm too; unreadable text leaves an
                // invalid date, which CheckEntry refuses.
                entry.date = QDate::fromString(text.left(10), Qt::ISODate);
            } else if (parent == QLatin1String("ValDt") && (name == QLatin1String("Dt") || name == QLatin1String("DtTm"))) {
                entry.valueDate = QDate::fromString(text.left(10), Qt::ISODate);
            }
            return;
        }
        if (entry.transactions.isEmpty())
            return;
        Transaction& tx = entry.transactions.last();
        // An Amt directly under TxDtls or under TxAmt; a later one overwrites an earlier one.
        if (name == QLatin1String("Amt") && (parent == QLatin1String("TxDtls") || parent == QLatin1String("TxAmt"))) {
            tx.cents = CentsOf(text);
            tx.hasAmount = true;
        } else if (name == QLatin1String("CdtDbtInd") && parent == QLatin1String("TxDtls")) {
            tx.credit = text;
        } else if (name == QLatin1String("AcctSvcrRef") && parent == QLatin1String("Refs")) {
            tx.bankReference = text;
        } else if (Under(QStringLiteral("RltdPties"))) {
            const bool debtor = Under(QStringLiteral("Dbtr")) || Under(QStringLiteral("DbtrAcct"));
            const bool creditor = Under(QStringLiteral("Cdtr")) || Under(QStringLiteral("CdtrAcct"));
            // Which party a name belongs to follows from its ancestors; names inside postal
            // addresses are skipped.
            if (name == QLatin1String("Nm") && !Under(QStringLiteral("PstlAdr"))) {
                if (debtor && Under(QStringLiteral("Dbtr")))
                    tx.debtorName = text;
                else if (creditor && Under(QStringLiteral("Cdtr")))
                    tx.creditorName = text;
            } else if (name == QLatin1String("IBAN")) {
                (debtor ? tx.debtorIban : tx.creditorIban) = CompactAccount(text);
            }
        } else if (Under(QStringLiteral("RmtInf"))) {
            // Every Ustrd is kept; Ref counts only directly under CdtrRefInf, while Issr may sit
            // deeper in it.
            if (name == QLatin1String("Ustrd"))
                tx.freeText.append(text);
            else if (name == QLatin1String("Ref") && parent == QLatin1String("CdtrRefInf"))
                tx.reference = text;
            else if (name == QLatin1String("Issr") && Under(QStringLiteral("CdtrRefInf")))
                tx.issuer = text;
        }
    }

    // Anything but CRDT or DBIT refuses the file, an empty indicator included.
    static bool IsCredit(const QString& indicator)
    {
        if (indicator == QLatin1String("CRDT"))
            return true;
        if (indicator == QLatin1String("DBIT"))
            return false;
        throw Refusal{FillPlaceholders(Translate(NL("ongeldige aanduiding credit of debet %s")), {indicator})};
    }

    // An entry's transactions, when they have their own amounts, add up to it.
    void CheckEntry(Entry& entry)
    {
        // Runs as each Ntry closes, so the indicator is checked even for entries without
        // transactions.
        const bool credit = IsCredit(entry.credit);
        if (!entry.date.isValid())
            entry.date = entry.valueDate;
        if (!entry.date.isValid())
            throw Refusal{Translate(NL("ongeldige datum"))};
        // With one transaction or none, the entry amount is used as it stands, so no sum is
        // needed.
        if (entry.transactions.size() < 2)
            return;
        qint64 sum = 0;
        for (const Transaction& tx : std::as_const(entry.transactions)) {
            if (!tx.hasAmount)
                throw Refusal{Translate(NL("een transactie zonder bedrag in een boeking met meerdere transacties"))};
            // A transaction with no indicator of its own, or with the entry's, adds; an opposite
            // one subtracts. An entry of 100.00 CRDT holding 120.00 CRDT and 20.00 DBIT sums to
            // 10000 cents and passes.
            sum += (tx.credit.isEmpty() || IsCredit(tx.credit) == credit) ? tx.cents : -tx.cents;
        }
        if (sum != entry.cents)
            throw Refusal{Translate(NL("de transacties kloppen niet met hun boeking"))};
    }

    // The statement's balances against its booked entries; then its lines.
    void Finish()
    {
        const Balance* opening = nullptr;
        const Balance* closing = nullptr;
        for (const Balance& balance : std::as_const(m_balances)) {
            // OPBD wins over PRCD whatever their order, PRCD is used only while no opening has
            // been found, and the last CLBD is the closing balance.
            if (balance.code == QLatin1String("OPBD") || (balance.code == QLatin1String("PRCD") && !opening))
                opening = &balance;
            else if (balance.code == QLatin1String("CLBD"))
                closing = &balance;
        }
        if (!opening || !closing)
            throw Refusal{Translate(NL("het begin- of eindsaldo ontbreekt"))};
        const auto signedCents = [](qint64 cents, const QString& indicator) { return IsCredit(indicator) ? cents : -cents; };
        // This is a signed running total: an opening of 1000.00 CRDT plus booked entries of 250.00
        // CRDT and 100.00 DBIT gives 115000 cents, which must equal the closing balance.
        qint64 balance = signedCents(opening->cents, opening->credit);
        for (const Entry& entry : std::as_const(m_entries))
            if (entry.status.isEmpty() || entry.status == QLatin1String("BOOK"))
                balance += signedCents(entry.cents, entry.credit);
        if (balance != signedCents(closing->cents, closing->credit))
            throw Refusal{Translate(NL("het begin- en eindsaldo kloppen niet met de boekingen"))};

        // The sequence number names the statement when one is given; otherwise its Id does.
        const QString number = m_sequence.isEmpty() ? m_statementId : m_sequence;
        int sequence = 0;
        for (const Entry& entry : std::as_const(m_entries)) {
            // The counter rises before the status test, so a line's sequence is its entry's place
            // among all entries, skipped ones included.
            ++sequence;
            if (!entry.status.isEmpty() && entry.status != QLatin1String("BOOK"))
                continue;
            const bool credit = IsCredit(entry.credit);
            // An entry without transactions gets one empty transaction, so it still yields one
            // line.
            const QList<Transaction> transactions = entry.transactions.isEmpty() ? QList<Transaction>{Transaction{}}
                                                                                 : entry.transactions;
            for (qsizetype i = 0; i < transactions.size(); ++i) {
                const Transaction& tx = transactions.at(i);
                const bool txCredit = tx.credit.isEmpty() ? credit : IsCredit(tx.credit);
                // A single transaction takes the entry amount, which also covers a transaction
                // without one. With several, each keeps its own amount and detail runs 1, 2 and so
                // on.
                const qint64 cents = transactions.size() == 1 ? entry.cents : tx.cents;
                StatementLine line;
                line.account = m_account;
                line.statementNumber = number;
                line.sequence = sequence;
                line.detail = transactions.size() == 1 ? 0 : int(i + 1);
                line.date = entry.date;
                line.cents = txCredit ? cents : -cents;
                // Money received came from the debtor and money paid went to the creditor, so the
                // direction picks the other party.
                line.counterpartyName = txCredit ? tx.debtorName : tx.creditorName;
                line.counterpartyIban = txCredit ? tx.debtorIban : tx.creditorIban;
                line.structuredReference = tx.reference.isEmpty() ? QString() : ReferenceOf(tx.reference, tx.issuer);
                line.freeText = tx.freeText.join(QLatin1Char(' ')).simplified();
                line.bankReference = tx.bankReference.isEmpty() ? entry.bankReference : tx.bankReference;
                m_lines.append(line);
            }
        }
    }

    QXmlStreamReader m_xml;
    QList<StatementLine>& m_lines;
    QStringList m_path;
    QString m_text;
    bool m_sawStatement = false;
    QString m_statementId;
    QString m_sequence;
    QString m_account;
    QList<Balance> m_balances;
    QList<Entry> m_entries;
};

} // namespace

StatementRead ReadCamt(const QByteArray& bytes, const QString& fileName)
{
    StatementRead read;
    // Bytes that did not come from a file meet the same limit as files do.
    if (bytes.size() > kMaxStatementFileBytes) {
        read.error = StatementFileError(fileName, 0, Translate(NL("het bestand is groter dan 50 MB")));
        return read;
    }
    CamtParser parser(bytes, read.lines);
    try {
        parser.Run();
    } catch (const Refusal& refusal) {
        // All lines are dropped, those of earlier statements in the file included, so a file is
        // taken whole or not at all.
        read.lines.clear();
        read.error = StatementFileError(fileName, int(parser.Line()), refusal.reason);
    }
    return read;
}

StatementRead ReadCamtFile(const QString& fileName)
{
    StatementRead read;
    QByteArray bytes;
    // A file that cannot be opened or is too large returns its error without being parsed.
    if (!ReadStatementFile(fileName, &bytes, &read.error))
        return read;
    return ReadCamt(bytes, fileName);
}
