/*
 * Computes the structured payment reference of a document number, and tells that only sales
 * invoices carry one.
 */
#include "documents/paymentreference.h"

#include "documents/documentheader.h"

QString StructuredReference(const QString& documentNumber)
{
    QString base;
    for (QChar c : documentNumber)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            base += c;
    if (base.isEmpty())
        return QString();
    base = base.right(10).rightJustified(10, QLatin1Char('0'));
    const int remainder = int(base.toLongLong() % 97);
    // For example, "F-12345" gives base 0000012345 and 12345 mod 97 = 26, so digits 000001234526
    // and "+++000/0012/34526+++".
    const QString digits = base + QStringLiteral("%1").arg(remainder == 0 ? 97 : remainder, 2, 10, QLatin1Char('0'));
    return QStringLiteral("+++%1/%2/%3+++").arg(digits.left(3), digits.mid(3, 4), digits.mid(7));
}

bool HasStructuredReference(int documentType)
{
    return documentType == DT_SALESINVOICE;
}
