#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One movement of a bank statement, as every statement reader gives it: plain values, amounts
// in whole cents (positive = money received, negative = money paid).
struct StatementLine
{
    QString account;             // the statement's own account (IBAN when the bank gives one)
    QString statementNumber;     // unique per account, e.g. "2026-012"
    int sequence = 0;            // the movement's place in its statement
    int detail = 0;              // 0, or the part of a movement the bank gave in parts
    QDate date;
    qint64 cents = 0;
    QString counterpartyName;
    QString counterpartyIban;
    QString structuredReference; // the 12 digits of a Belgian reference, or an "RF..." reference
    QString freeText;
    QString bankReference;
};

// What a reader made of one file: every line, or none and the reason naming file and line.
struct StatementRead
{
    QList<StatementLine> lines;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Larger files are refused unread: a statement of 10,000 lines is a few MB.
constexpr qint64 kMaxStatementFileBytes = 50 * 1024 * 1024;

// The user's message for a file that is refused at a line (0 = the file as a whole); `reason`
// is already translated.
QString StatementFileError(const QString& fileName, int line, const QString& reason);

// The file's bytes, or the reason it cannot be read (missing, unreadable, too large).
bool ReadStatementFile(const QString& fileName, QByteArray* bytes, QString* error);

// An IBAN or account number without spaces, in capitals: how accounts are compared.
QString CompactAccount(const QString& account);

// Whether two accounts are the same: equal when compacted, or a Belgian account number of 12
// digits and the Belgian IBAN that holds it.
bool SameAccount(const QString& a, const QString& b);

// Empty when every line is on one of the user's own accounts; otherwise the message naming
// the file and the unknown account.
QString CheckOwnAccounts(const QList<StatementLine>& lines, const QStringList& ownAccounts, const QString& fileName);

// A stored amount (a double of the documents table) in whole cents, rounded once.
qint64 CentsOfStoredAmount(double amount);

// Cents as the user reads them: "1234,50", "-0,05".
QString CentsText(qint64 cents);
