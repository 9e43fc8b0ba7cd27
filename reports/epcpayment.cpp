/*
 * Builds the EPC credit-transfer QR code of a printed invoice in three steps. EpcPaymentOfRow
 * gathers the fields from the report's data and profile rows. EpcPayload checks them and writes
 * the code's text. EncodeQrSymbol turns that text into a grid of modules through libqrencode. An
 * empty payload yields an empty symbol.
 */
#include "reports/epcpayment.h"

#include "reports/rowsource.h"

#include "documents/checks.h"
#include "documents/documentheader.h"
#include "foundation/numbers.h"

#include <QStringList>

#include <qrencode.h>

#include <cmath>

namespace {

constexpr int MaxNameLength = 70;
constexpr int StructuredReferenceDigits = 12;

// A null source or an unknown column gives an invalid value, so text reads as empty and numbers
// read as 0.
QVariant ColumnValue(ReportRowSource* source, const QString& column)
{
    if (!source)
        return {};
    const int index = source->columnIndex(column);
    return index < 0 ? QVariant() : source->value(index);
}

QString ColumnText(ReportRowSource* source, const QString& column)
{
    return ColumnValue(source, column).toString().trimmed();
}

// Letters and digits only, upper case: how an IBAN travels in a payment.
QString ElectronicIban(const QString& text)
{
    QString iban;
    // Spaces and punctuation are dropped, so "ab12 cd-34" becomes "AB12CD34".
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            iban += c.toUpper();
    }
    return iban;
}

QString DigitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

} // namespace

QString EpcPayload(const EpcPayment& payment)
{
    if (payment.documentType != DT_SALESINVOICE || payment.paid
        || payment.currency.trimmed().compare(QLatin1String("EUR"), Qt::CaseInsensitive) != 0)
        return {};
    if (!std::isfinite(payment.amountDue))
        return {};
    // Whole cents, so the bounds and the printed amount agree.
    const qint64 cents = std::llround(payment.amountDue * 100);
    // The bounds are compared in cents too: 0.01 to 999999999.99 means 1 to 99999999999 cents.
    if (cents < std::llround(EpcMinimumAmount * 100) || cents > std::llround(EpcMaximumAmount * 100))
        return {};
    // Runs of whitespace are collapsed before the name is cut to 70 characters.
    const QString name = payment.beneficiary.simplified().left(MaxNameLength);
    if (name.isEmpty() || !IsValidIban(payment.account))
        return {};

    // The fields come in a fixed order: service tag, version, character set, SCT identification,
    // an empty BIC, name, IBAN, amount and an empty purpose. A due amount of 12.5 gives 1250 cents
    // and "EUR12.50".
    QStringList lines = {QStringLiteral("BCD"), QStringLiteral("002"), QStringLiteral("1"),
                         QStringLiteral("SCT"), QString(), name, ElectronicIban(payment.account),
                         QStringLiteral("EUR%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                         QString()};
    const QString reference = DigitsOf(payment.reference);
    // Exactly twelve digits, as in "+++123/4567/89012+++", go in the structured reference line.
    // Any other reference leaves that line empty and puts the document number in the next line.
    if (reference.size() == StructuredReferenceDigits)
        lines << reference;
    else
        lines << QString() << payment.documentNumber.trimmed();
    return lines.join(u'\n');
}

EpcPayment EpcPaymentOfRow(ReportRowSource* data, ReportRowSource* profile, double amountDue)
{
    EpcPayment payment;
    payment.documentType = ColumnValue(data, QStringLiteral("F_TYPE")).toInt();
    payment.paid = ColumnValue(data, QStringLiteral("F_PAYED")).toBool();
    payment.currency = ColumnText(data, QStringLiteral("F_CURRENCY"));
    payment.amountDue = amountDue;
    payment.beneficiary = ColumnText(profile, QStringLiteral("company"));
    if (payment.beneficiary.isEmpty())
        payment.beneficiary = ColumnText(profile, QStringLiteral("Name"));
    payment.account = ColumnText(profile, QStringLiteral("Accountnr"));
    payment.reference = ColumnText(data, QStringLiteral("F_OGM"));
    payment.documentNumber = ColumnText(data, QStringLiteral("F_FACNR"));
    return payment;
}

QrSymbol EncodeQrSymbol(const QString& text)
{
    QrSymbol symbol;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return symbol;
    // Version 0 lets the library choose the smallest symbol that holds the bytes at level M; a
    // null result returns the empty symbol.
    QRcode* code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                     0, QR_ECLEVEL_M);
    if (!code)
        return symbol;
    symbol.side = code->width;
    symbol.modules.resize(qsizetype(code->width) * code->width);
    for (qsizetype i = 0; i < symbol.modules.size(); ++i)
        symbol.modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    return symbol;
}
