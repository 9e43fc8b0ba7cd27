/*
 * Builds CODA statement files for tests out of 128-character records. Record writes values at
 * 1-based positions into a line of blanks. CodaFile appends records with CR LF and keeps the
 * running balance, the debit and credit totals and a record count, so the closing and trailer
 * records it writes agree with the movements. A statement is built in the order Header, Opening,
 * Movement calls, Closing, Trailer. Opening sets the starting balance, and Trailer clears the
 * count and totals for the next statement.
 */
#pragma once

#include <QByteArray>

// One record of 128 characters, filled by the positions of the published layout (from 1).
class Record
{
public:
    explicit Record(const char* type) : m_bytes(128, ' ') { Put(1, type); }
    Record& Put(int from, const QByteArray& value)
    {
        // Positions count from 1, hence from - 1. A replace of the same length keeps the line at
        // 128 characters as long as the value ends within it, as Put(128, "2") does.
        m_bytes.replace(from - 1, value.size(), value);
        return *this;
    }
    // A number right-aligned with zeros in `width` positions.
    Record& Number(int from, int width, qint64 value)
    {
        // Pads with zeros on the left, so Number(3, 3, 12) writes 012. rightJustified does not cut
        // a longer value, so the value must fit the width.
        return Put(from, QByteArray::number(value).rightJustified(width, '0'));
    }
    // A signed amount: the sign position, then 15 digits with three decimals.
    Record& Amount(int signAt, int from, qint64 cents)
    {
        // Cents times ten gives the three decimals. For example, -4550 puts 1 at the sign position
        // and 000000000045500 after it.
        Put(signAt, cents < 0 ? "1" : "0");
        return Number(from, 15, qAbs(cents) * 10);
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A CODA file of statements, built record by record as a bank writes it.
class CodaFile
{
public:
    void Header() { Add(Record("0").Put(6, "130626").Put(12, "725").Put(15, "05").Put(128, "2")); }
    void Opening(int number, qint64 balance)
    {
        m_balance = balance;
        Add(Record("12").Number(3, 3, number).Put(6, "BE68539007547034").Put(40, "EUR").Amount(43, 44, balance)
                .Put(59, "120626").Put(65, "QUILLON BV"));
    }
    // A movement with a structured reference (12 digits) or a free text; counterparty optional.
    void Movement(int sequence, qint64 cents, const QByteArray& reference, const QByteArray& text,
                  const QByteArray& iban = {}, const QByteArray& name = {}, int detail = 0, char global = '0')
    {
        Record r("21");
        r.Number(3, 4, sequence).Number(7, 4, detail).Put(11, "REF" + QByteArray::number(sequence))
            .Amount(32, 33, cents).Put(48, "130626").Put(54, "00150000").Put(116, "130626").Put(122, "012");
        r.Put(125, QByteArray(1, global));
        if (!reference.isEmpty())
            r.Put(62, "1101").Put(66, reference);
        else
            r.Put(62, "0").Put(63, text.left(53));
        // Position 126 flags that another record follows. Text beyond 53 characters or a
        // counterparty IBAN needs a record 22.
        r.Put(126, iban.isEmpty() && text.size() <= 53 ? "0" : "1");
        Add(r);
        // Record 22 carries characters 54 to 106 of the text. Its own flag is set only when a
        // record 23 with the IBAN follows.
        if (text.size() > 53 || !iban.isEmpty())
            Add(Record("22").Number(3, 4, sequence).Number(7, 4, detail).Put(11, text.mid(53, 53))
                    .Put(126, iban.isEmpty() ? "0" : "1"));
        if (!iban.isEmpty())
            Add(Record("23").Number(3, 4, sequence).Number(7, 4, detail).Put(11, iban).Put(45, "EUR").Put(48, name));
        // Only detail 0 moves the balance and totals, so parts given with details 1 and 2 after
        // their total are not counted twice. A total of 3000 split as 1000 and 2000 adds 3000
        // once.
        if (detail == 0) {
            m_balance += cents;
            (cents < 0 ? m_debit : m_credit) += qAbs(cents);
        }
    }
    void Closing(int number, qint64 balanceOffset = 0)
    {
        Add(Record("8").Number(2, 3, number).Put(5, "BE68539007547034").Put(39, "EUR")
                .Amount(42, 43, m_balance + balanceOffset).Put(58, "130626"));
    }
    void Trailer(qint64 debitOffset = 0)
    {
        // The count covers records starting with 1, 2, 3 or 8. The totals are written in mills
        // like the amounts, and debitOffset deliberately spoils the debit total.
        Add(Record("9").Number(17, 6, m_counted).Number(23, 15, (m_debit + debitOffset) * 10)
                .Number(38, 15, m_credit * 10).Put(128, "2"));
        m_counted = 0;
        m_debit = m_credit = 0;
    }
    // Bypasses Add, so raw lines neither count as records nor change the totals.
    void Raw(const QByteArray& record) { m_text += record + "\r\n"; }
    QByteArray bytes() const { return m_text; }

private:
    void Add(const Record& record)
    {
        const char type = record.bytes().at(0);
        if (type == '1' || type == '2' || type == '3' || type == '8')
            ++m_counted;
        Raw(record.bytes());
    }
    QByteArray m_text;
    qint64 m_balance = 0;
    qint64 m_debit = 0;
    qint64 m_credit = 0;
    int m_counted = 0;
};
