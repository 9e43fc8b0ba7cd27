/*
 * Turns what the line dialog holds into a line record and supplies the product and dimension lists
 * behind that dialog. A typed price is first stripped of its VAT when it includes VAT. It is then
 * converted between euro and the document currency by the rate. The record carries both
 * currencies, net and gross, at fixed decimals.
 */
#include "documents/invoiceline.h"

#include "data/engine/engine_rows.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace {

QString Fixed(int decimals, double x)
{
    return FixedText(0, decimals, x);
}

// The standard rate, replaced by the typed rate only when the VAT field is not blank.
double VatOfInput(const InvoiceLineInput& input, double standardVat)
{
    double vat = standardVat;
    if (!input.vat.trimmed().isEmpty())
        ReadNumber(input.vat, &vat);
    return vat;
}

// The typed price without VAT, in the currency it was typed in.
double TypedNet(const InvoiceLineInput& input, double standardVat)
{
    // A missing price counts as 0. Example: 121 typed VAT-inclusive at 21 % gives 121 / 1.21 =
    // 100.
    const double price = input.price.value_or(0.0);
    return input.vatInclusive ? price / (1.0 + VatOfInput(input, standardVat) / 100.0) : price;
}

} // namespace

// A euro price is multiplied by the rate, and one typed in the document currency is kept. At rate
// 1.1, a euro net of 100 gives 110.
double InvoiceLineNet(const InvoiceLineInput& input, double rate, double standardVat)
{
    const double net = TypedNet(input, standardVat);
    return input.priceInEuro ? net * rate : net;
}

// The mirror of InvoiceLineNet: a document-currency price is divided by the rate through
// SafeDivide, and a euro price is kept.
double InvoiceLineNetEuro(const InvoiceLineInput& input, double rate, double standardVat)
{
    const double net = TypedNet(input, standardVat);
    return input.priceInEuro ? net : SafeDivide(net, rate);
}

LineRecord InvoiceLineRecord(const InvoiceLineInput& input, double rate, double standardVat, bool appendDate,
                             const QDate& today)
{
    // A blank line is built from the description alone, without quantity, prices or VAT.
    if (input.blank)
        return LineRecord::Empty(input.description);
    // One, written with the locale's decimal separator; it serves as the default quantity and as
    // LF_AFKOEF.
    const QString one = QLatin1Char('1') + DecimalSeparator() + QLatin1String("00");
    QString description = input.description;
    if (appendDate)
        description += QLatin1Char('(') + DateTextOf(today) + QLatin1Char(')');
    const double vat = VatOfInput(input, standardVat);
    const double net = InvoiceLineNet(input, rate, standardVat);
    const double netEuro = InvoiceLineNetEuro(input, rate, standardVat);
    const double factor = 1.0 + vat / 100.0;
    LineRecord line;
    // Trace with 121 VAT-inclusive, 21 %, a euro price and rate 1.1: net 110 at two decimals, euro
    // net 100, gross 133.1 and euro gross 121. LF_NETFULL keeps the net at four decimals for the
    // totals.
    line.SetField(LF_QUANTITY, input.quantity.trimmed().isEmpty() ? one : input.quantity.trimmed());
    line.SetField(LF_DESCRIPTION, description);
    line.SetField(LF_NET, Fixed(2, net));
    line.SetField(LF_NETEURO, Fixed(4, netEuro));
    // A typed VAT or discount is stored as typed, after trimming. Only blank fields get the
    // computed rate, or 0, with two decimals.
    line.SetField(LF_VAT, input.vat.trimmed().isEmpty() ? TwoDecimals(vat) : input.vat.trimmed());
    line.SetField(LF_DISCOUNT, input.discount.trimmed().isEmpty() ? QLatin1Char('0') + DecimalSeparator() + QLatin1String("00")
                                                                   : input.discount.trimmed());
    line.SetField(LF_AFKOEF, one);
    line.SetField(LF_AFSOORT, QStringLiteral("1"));
    line.SetField(LF_GROSS, Fixed(2, net * factor));
    line.SetField(LF_GROSSEURO, Fixed(4, netEuro * factor));
    line.SetField(LF_PID, QString::number(input.productId));
    line.SetField(LF_LINEID, input.lineId);
    line.SetField(LF_NETFULL, Fixed(4, net));
    line.SetField(LF_IVK, TwoDecimals(input.contribution));
    return line;
}

QList<std::pair<int, QString>> ProductChoices(TDatabase& db, const QString& category, const QString& group)
{
    QString sql = QStringLiteral("SELECT P_ID, P_CODE, P_NAME FROM Products");
    QVariantList binds;
    // Empty or "Alles" means no filter. The group is filtered only within a chosen category.
    const auto any = [](const QString& value) { return value.isEmpty() || value == QLatin1String("Alles"); };
    if (!any(category)) {
        sql += QStringLiteral(" WHERE P_CATEGORY = ?");
        binds << category;
        if (!any(group)) {
            // The cast lets P_GROUPBY compare with the group as text, the way the group list reads
            // it.
            sql += QStringLiteral(" AND CAST(P_GROUPBY AS TEXT) = ?");
            binds << group;
        }
    }
    sql += QStringLiteral(" ORDER BY P_CODE");
    QList<std::pair<int, QString>> choices;
    ForEachRow(db, sql, binds, [&choices](const QVariantList& row) {
        choices.append({row.value(0).toInt(), row.value(1).toString() + QStringLiteral(" - ") + row.value(2).toString()});
    });
    return choices;
}

QStringList ProductGroups(TDatabase& db, const QString& category)
{
    QStringList groups;
    ForEachRow(db, QStringLiteral("SELECT DISTINCT P_GROUPBY FROM Products WHERE P_CATEGORY = ? ORDER BY P_GROUPBY"),
               {category}, [&groups](const QVariantList& row) {
                   // Products without a group add no entry.
                   if (!row.value(0).isNull())
                       groups.append(row.value(0).toString());
               });
    return groups;
}

Measurement Measure(double length, double width, double height, const QString& unit, const QStringList& captions)
{
    Measurement m;
    QStringList values;
    QStringList letters;
    const double dimensions[] = {length, width, height};
    for (int i = 0; i < 3; ++i) {
        if (dimensions[i] <= 0.0)
            continue;
        // Dimensions of 0 or less are skipped, and the product starts from the first used one.
        // Example: 2, 0, 5 gives quantity 10, used 2, "10 m²" and "2x5 m  (L:H)".
        m.quantity = m.used == 0 ? dimensions[i] : m.quantity * dimensions[i];
        ++m.used;
        values.append(ShortestText(dimensions[i]));
        letters.append(captions.value(i).left(1));
    }
    // Indexed by the count of used dimensions: none or one gives no exponent. With none, the
    // quantity stays 0 and the description stays empty.
    static const QString exponents[] = {QString(), QString(), QStringLiteral("²"), QStringLiteral("³")};
    m.caption = ShortestText(m.quantity) + QLatin1Char(' ') + unit + exponents[m.used];
    if (m.used > 0)
        m.description = values.join(QLatin1Char('x')) + QLatin1Char(' ') + unit + QStringLiteral("  (")
                        + letters.join(QLatin1Char(':')) + QLatin1Char(')');
    return m;
}
