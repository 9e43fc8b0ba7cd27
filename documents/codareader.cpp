/*
 * Reads Belgian CODA bank statement files into statement lines, or refuses the whole file with its
 * name, line and reason. ReadCoda splits the bytes into 128-character records and runs them
 * through a small state machine (header 0, opening 1, movements 2 and 3, closing 8, trailer 9)
 * that accepts each record type only where it may stand. The Statement object holds what the open
 * statement needs: its account and number, the running balance, the free text being gathered and
 * the debit and credit totals. It appends lines to the caller's list. Every refusal is a thrown
 * Refusal that ReadCoda catches, after which it empties the lines.
 */
#include "documents/codareader.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QList>

namespace {

constexpr int kRecordLength = 128;

// Positions as the published layout numbers them: from 1, both ends included.
QString Field(const QString& record, int from, int to)
{
    // Field(r, 3, 5) gives the characters at zero-based 2 to 4.
    return record.mid(from - 1, to - from + 1);
}

// Any step may throw this; ReadCoda catches it once, so one bad record refuses the whole file.
struct Refusal
{
    QString reason;
};

bool AllDigits(const QString& text)
{
    // A blank field counts as no number, so it is refused rather than read as 0.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// An amount of 15 digits with three decimals, signed by its sign position ('1' = debit).
qint64 Cents(const QString& record, int signAt, int from)
{
    const QString digits = Field(record, from, from + 14);
    const QChar sign = record.at(signAt - 1);
    if (!AllDigits(digits) || (sign != QLatin1Char('0') && sign != QLatin1Char('1')))
        throw Refusal{Translate(NL("ongeldig bedrag"))};
    // The 15 positions hold thousandths: "000000000012340" is 12340, giving 1234 cents (12.34), or
    // -1234 with sign '1'. A value ending in 5, such as "...12345", is refused because it is not a
    // whole number of cents.
    const qint64 mills = digits.toLongLong();
    if (mills % 10 != 0)
        throw Refusal{Translate(NL("bedrag niet in hele centen"))};
    return sign == QLatin1Char('1') ? -(mills / 10) : mills / 10;
}

// Used for the trailer totals, which have no sign position; same thousandths, whole cents only.
qint64 UnsignedCents(const QString& record, int from)
{
    const QString digits = Field(record, from, from + 14);
    if (!AllDigits(digits) || digits.toLongLong() % 10 != 0)
        throw Refusal{Translate(NL("ongeldig bedrag"))};
    return digits.toLongLong() / 10;
}

// DDMMYY; an invalid date is null.
QDate Date(const QString& record, int from)
{
    const QString text = Field(record, from, from + 5);
    if (!AllDigits(text))
        return {};
    // "310124" gives 31 January 2024, always in the 2000s; "310224" or "000000" give an invalid
    // QDate.
    return QDate(2000 + text.mid(4, 2).toInt(), text.mid(2, 2).toInt(), text.mid(0, 2).toInt());
}

// The statement's own account, by the account structure of record 1 (position 2).
QString Account(const QString& record)
{
    // Index 1 is position 2, the structure code; any code other than 0 to 3 refuses the file.
    switch (record.at(1).unicode()) {
    case '0': return Field(record, 6, 17);   // Belgian account number
    case '2': return Field(record, 6, 21);   // Belgian IBAN
    case '1':                                // foreign account number
    case '3': return Field(record, 6, 39);   // foreign IBAN
    default: throw Refusal{Translate(NL("onbekende rekeningstructuur"))};
    }
}

// One statement (records 1 to 8) while it is read.
class Statement
{
public:
    void Start(const QString& record)
    {
        // The old balance (sign at 43, amount from 44) starts the running balance that Close
        // checks. The debit and credit totals are not reset here, because they cover every
        // statement up to record 9.
        m_account = CompactAccount(Account(record));
        m_number = Field(record, 3, 5);
        m_balance = Cents(record, 43, 44);
        m_first = -1;
    }

    void Movement(const QString& record, QList<StatementLine>& lines)
    {
        StatementLine line;
        line.account = m_account;
        line.sequence = Field(record, 3, 6).toInt();
        line.detail = Field(record, 7, 10).toInt();
        line.bankReference = Field(record, 11, 31).trimmed();
        line.cents = Cents(record, 32, 33);
        // The date at position 116 is tried first and the one at 48 after it; the file is refused
        // only when both are invalid.
        line.date = Date(record, 116);
        if (!line.date.isValid())
            line.date = Date(record, 48);
        if (!line.date.isValid())
            throw Refusal{Translate(NL("ongeldige datum"))};
        // Index 61 is position 62: '1' marks a structured communication, whose reference is kept
        // only for types 101 and 102. Otherwise the text starts m_free, so later records can add
        // to it.
        if (record.at(61) == QLatin1Char('1')) {
            const QString type = Field(record, 63, 65);
            if (type == QLatin1String("101") || type == QLatin1String("102"))
                line.structuredReference = Field(record, 66, 77);
        } else {
            m_free = Field(record, 63, 115);
            line.freeText = m_free.simplified();
        }
        // Marks where this statement's lines begin, so Close stamps only them.
        if (m_first < 0)
            m_first = int(lines.size());
        // A movement given in parts (detail numbers from 1) counts once, as its global
        // amount; its parts are the lines, which replace it.
        if (line.detail == 0) {
            // Only global movements (detail 0) count: they move the balance and add their absolute
            // value to the debit or credit total.
            m_balance += line.cents;
            (line.cents < 0 ? m_debit : m_credit) += qAbs(line.cents);
            m_globalIndex = int(lines.size());
        } else if (m_globalIndex >= 0 && lines.at(m_globalIndex).sequence == line.sequence) {
            lines.removeAt(m_globalIndex);
            m_globalIndex = -1;
        }
        lines.append(line);
    }

    // Records 2.2, 2.3 and 3.x complete the last movement.
    void Continuation(const QString& record, QList<StatementLine>& lines)
    {
        // Continuation records always complete the last line appended, which must belong to the
        // open statement.
        if (lines.isEmpty() || m_first < 0 || m_first >= lines.size())
            throw Refusal{Translate(NL("vervolgrecord zonder beweging"))};
        StatementLine& line = lines.last();
        const QString kind = record.left(2);
        // A line with a structured reference takes no free text from records 22 and 23.
        const bool free = line.structuredReference.isEmpty();
        if (kind == QLatin1String("22")) {
            if (free)
                m_free += Field(record, 11, 63);
        } else if (kind == QLatin1String("23")) {
            // The first blank-separated word of positions 11 to 44, compacted like the statement's
            // own account.
            line.counterpartyIban = CompactAccount(Field(record, 11, 44).section(QLatin1Char(' '), 0, 0));
            line.counterpartyName = Field(record, 48, 82).simplified();
            if (free)
                m_free += Field(record, 83, 125);
        } else if (kind == QLatin1String("31")) {
            // Index 39 is position 40. Structured type 001 gives a name, used only when record 23
            // gave none; unstructured text joins the free text.
            if (record.at(39) == QLatin1Char('1') && Field(record, 41, 43) == QLatin1String("001")) {
                if (line.counterpartyName.isEmpty())
                    line.counterpartyName = Field(record, 44, 113).simplified();
            } else if (record.at(39) == QLatin1Char('0')) {
                m_free += Field(record, 41, 113);
            }
        } else if (kind == QLatin1String("32")) {
            // Records 32 and 33 only extend text already begun; after a structured communication,
            // m_free is empty and they add nothing.
            if (!m_free.isEmpty())
                m_free += Field(record, 11, 115);
        } else if (kind == QLatin1String("33")) {
            if (!m_free.isEmpty())
                m_free += Field(record, 11, 100);
        }
        // Simplifying the whole text after each record collapses the runs of blanks from
        // fixed-width fields.
        line.freeText = m_free.simplified();
    }

    // ReadCoda calls this before each record 21 and before record 8, so one movement's text never
    // runs into the next.
    void EndMovement() { m_free.clear(); }

    // Record 8: the new balance must be the old one plus the movements.
    void Close(const QString& record, QList<StatementLine>& lines)
    {
        // Example: an old balance of 1000.00 with global movements -100.00 and +250.00 must close
        // at 1150.00.
        if (Cents(record, 42, 43) != m_balance)
            throw Refusal{Translate(NL("het nieuwe saldo klopt niet met de bewegingen"))};
        const QDate date = Date(record, 58);
        // A date of "150324" and number "012" give "2024-012"; an invalid date gives year 0.
        const QString number = QStringLiteral("%1-%2").arg(date.isValid() ? date.year() : 0).arg(m_number);
        // With no movements, m_first is -1 and the loop starts at the end, touching nothing.
        for (qsizetype i = m_first < 0 ? lines.size() : m_first; i < lines.size(); ++i)
            lines[i].statementNumber = number;
        m_first = -1;
        m_globalIndex = -1;
    }

    // Record 9: the totals of every movement since record 0.
    void Trailer(const QString& record, int counted)
    {
        // The debit total (from 23) and credit total (from 38) are compared with the absolute sums
        // taken over every statement since record 0.
        if (UnsignedCents(record, 23) != m_debit || UnsignedCents(record, 38) != m_credit)
            throw Refusal{Translate(NL("de totalen kloppen niet met de bewegingen"))};
        const QString count = Field(record, 17, 22);
        // counted holds the records 1, 2, 3 and 8 read since record 0.
        if (!AllDigits(count) || count.toInt() != counted)
            throw Refusal{Translate(NL("het aantal records klopt niet"))};
        m_debit = 0;
        m_credit = 0;
    }

private:
    QString m_account;
    QString m_number;
    QString m_free;
    qint64 m_balance = 0;
    qint64 m_debit = 0;
    qint64 m_credit = 0;
    int m_first = -1;        // the first line of the open statement
    int m_globalIndex = -1;  // the last movement that parts may replace
};

} // namespace

StatementRead ReadCoda(const QByteArray& bytes, const QString& fileName)
{
    StatementRead read;
    if (bytes.size() > kMaxStatementFileBytes) {
        read.error = StatementFileError(fileName, 0, Translate(NL("het bestand is groter dan 50 MB")));
        return read;
    }
    // A final newline leaves an empty last piece, which is dropped. Empty lines elsewhere stay and
    // are refused as too short.
    QList<QByteArray> records = bytes.split('\n');
    if (!records.isEmpty() && records.last().isEmpty())
        records.removeLast();
    Statement statement;
    // What the record at hand may be: a statement's records only after its record 0, and so on.
    enum class Expect { Header, Opening, Movement, Trailer } expect = Expect::Header;
    int counted = 0;
    int lineNumber = 0;
    try {
        for (QByteArray bytesOfRecord : records) {
            ++lineNumber;
            if (bytesOfRecord.endsWith('\r'))
                bytesOfRecord.chop(1);
            if (bytesOfRecord.size() != kRecordLength)
                throw Refusal{FillPlaceholders(Translate(NL("record van %s tekens in plaats van 128")),
                                               {QString::number(bytesOfRecord.size())})};
            // Latin-1 maps each byte to one character, so 128 bytes stay 128 positions.
            const QString record = QString::fromLatin1(bytesOfRecord);
            const QChar type = record.at(0);
            const QString kind = record.left(2);
            // Types 2 and 3 are known only as kinds 21 to 23 and 31 to 33.
            const bool known = QStringLiteral("0148").contains(type)
                               || QStringList{QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23"),
                                              QStringLiteral("31"), QStringLiteral("32"), QStringLiteral("33")}
                                      .contains(kind)
                               || type == QLatin1Char('9');
            // Header takes 0 and Opening takes 1. Movement takes 2, 3 and 8, and Trailer takes 9.
            // Record 4 is accepted anywhere from record 1 up to record 9, and it is skipped. After
            // record 8, a trailer must come before another statement.
            const bool inPlace = (type == QLatin1Char('0') && expect == Expect::Header)
                                 || (type == QLatin1Char('1') && expect == Expect::Opening)
                                 || (QStringLiteral("238").contains(type) && expect == Expect::Movement)
                                 || (type == QLatin1Char('4') && expect != Expect::Header && expect != Expect::Opening)
                                 || (type == QLatin1Char('9') && expect == Expect::Trailer);
            if (!known || !inPlace)
                throw Refusal{FillPlaceholders(Translate(NL("onverwacht recordtype %s")), {kind.trimmed()})};
            switch (type.unicode()) {
            case '0':
                // Index 127, the last position, holds the version.
                if (record.at(127) != QLatin1Char('2'))
                    throw Refusal{Translate(NL("alleen CODA versie 2 wordt gelezen"))};
                expect = Expect::Opening;
                counted = 0;
                break;
            case '1':
                statement.Start(record);
                ++counted;
                expect = Expect::Movement;
                break;
            case '2':
            case '3':
                ++counted;
                if (kind == QLatin1String("21")) {
                    statement.EndMovement();
                    statement.Movement(record, read.lines);
                } else {
                    statement.Continuation(record, read.lines);
                }
                break;
            case '8':
                ++counted;
                statement.EndMovement();
                statement.Close(record, read.lines);
                expect = Expect::Trailer;
                break;
            case '4':
                break;
            case '9':
                statement.Trailer(record, counted);
                expect = Expect::Header;
                break;
            }
        }
        // Ending anywhere but after a trailer means a group was cut off.
        if (expect != Expect::Header)
            throw Refusal{Translate(NL("het bestand is onvolledig"))};
    } catch (const Refusal& refusal) {
        // Lines read before the failing record are dropped; lineNumber counts records from 1.
        read.lines.clear();
        read.error = StatementFileError(fileName, lineNumber, refusal.reason);
    }
    if (read.ok() && records.isEmpty())
        read.error = StatementFileError(fileName, 0, Translate(NL("het bestand is onvolledig")));
    return read;
}

StatementRead ReadCodaFile(const QString& fileName)
{
    StatementRead read;
    QByteArray bytes;
    // When reading fails, the error is already in read.error.
    if (!ReadStatementFile(fileName, &bytes, &read.error))
        return read;
    return ReadCoda(bytes, fileName);
}
