/*
 * Computes the totals panel of a document list. ComputeListTotals picks a walk from the list
 * number, runs over the open data set once summing into ListTotals, and ListTotalsLabel turns
 * those sums into the panel's text. Document lists go through AddDocuments, which reads
 * per-document totals, fills missing euro amounts from the currency book and counts what is still
 * to pay. The other walks read product, summary or day-book columns. A field the data set lacks
 * reads as zero through Number, so a list without a column adds nothing for it.
 */
#include "documents/listtotals.h"

#include "documents/currency.h"
#include "documents/doclists.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <QLocale>
#include <QSet>

#include <cmath>

namespace {

// Each walk names the columns a list's rows are summed from; Documents is the fallback for any
// number WalkOf does not match.
enum class Walk { Products, SoldProducts, ProductHistory, Summed, VatListing, DayBook, Documents };

Walk WalkOf(int number)
{
    if (number == 6 || number == 16)
        return Walk::Products;
    if (number == 69)
        return Walk::SoldProducts;
    if (number == 77 || number == 97)
        return Walk::ProductHistory;
    if (number == 89)
        return Walk::VatListing;
    if (number == 101 || number == 102)
        return Walk::DayBook;
    // Lists 80 to 88 except 85, plus 180 and 184, carry precomputed SUM columns; 85 falls through
    // to Documents, where its one-row-per-line layout is deduplicated by F_ID.
    if ((number >= 80 && number <= 88 && number != 85) || number == 180 || number == 184)
        return Walk::Summed;
    return Walk::Documents;
}

// Credit notes and purchase invoices count against the others.
double SignOfType(int type)
{
    // For example type 3 gives -1, so a credit note of 100 lowers a total by 100; every other
    // type, including a missing one read as 1, adds.
    return type == 3 || type == 4 ? -1.0 : 1.0;
}

double Number(TField* field)
{
    return field ? field->AsFloat() : 0.0;
}

// The fields of one walk, looked up once.
struct Fields
{
    TDataSet& rows;
    // FindField may give null; every use goes through Number or a null check.
    TField* operator()(const char* name) const { return rows.FindField(QLatin1String(name)); }
};

void AddDocuments(TDataSet& rows, const ListTotalsContext& context, ListTotals* totals)
{
    const Fields field{rows};
    TField* id = field("F_ID");
    TField* type = field("F_TYPE");
    TField* value = field("F_TOTVAL");
    TField* euro = field("F_TOTEURO");
    TField* incValue = field("totvalInc");
    TField* incEuro = field("totEurInc");
    TField* currency = field("F_CURRENCY");
    TField* paid = field("F_PAYED");
    TField* prepaid = field("F_PREPAYED");
    TField* coefficient = field("F_VATCOEF");
    // Only filled when F_ID exists; without that field every row counts.
    QSet<qint64> seen;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (id) {
            // A document listed once per line (list 85) counts once.
            if (id->IsNull() || seen.contains(id->AsLargeInt()))
                continue;
            seen.insert(id->AsLargeInt());
        }
        const double sign = SignOfType(type ? type->AsInteger() : 1);
        const double v = Number(value);
        double e = Number(euro);
        // Lists without the VAT-inclusive columns (85) read net totals: VAT added by K.
        const double k = coefficient && Number(coefficient) != 0.0 ? Number(coefficient) : 1.0;
        // For example a net 100 with K 1.21 reads as 121 inclusive; a missing or zero coefficient
        // leaves K at 1, so inclusive equals net.
        const double vi = incValue ? Number(incValue) : v * k;
        double ei = incEuro ? Number(incEuro) : e * k;
        if (e == 0.0 && v != 0.0 && context.currencies && currency) {
            // No euro total stored: the value at the currency's rate.
            const CurrencyRecord record = context.currencies->Find(currency->AsString());
            if (record.HasRate()) {
                // The rate is divided by, so it counts currency units per euro: a value of 4000 at
                // rate 40 gives 100 euro; without a rate the euro totals stay zero.
                e = v / record.rate;
                ei = vi / record.rate;
            }
        }
        totals->netEuro += sign * e;
        totals->incEuro += sign * ei;
        totals->netValue += sign * v;
        totals->incValue += sign * vi;
        // Only unpaid documents of types 1, 3 and 4 count toward what is still due.
        if (paid && !paid->AsBoolean() && type && (type->AsInteger() == 1 || type->AsInteger() == 3 || type->AsInteger() == 4)) {
            // The inclusive value less the prepaid part, scaled to euro by the inclusive
            // euro-to-value ratio; e.g. vi 1210, ei 121, prepaid 210 gives 1000 × 0.1 = 100 euro.
            const double due = (vi - Number(prepaid)) * SafeDivide(ei, vi);
            totals->dueEuro += sign * due;
            // hasDue stays set once any document has a non-zero due, even if signs later bring
            // dueEuro back to zero.
            totals->hasDue = totals->hasDue || due != 0.0;
        }
    }
}

} // namespace

ListTotals ComputeListTotals(TDataSet& rows, int number, const ListTotalsContext& context)
{
    ListTotals totals;
    const Fields field{rows};
    const Walk walk = WalkOf(number);
    if (walk == Walk::Documents) {
        AddDocuments(rows, context, &totals);
    } else {
        TField* type = field("F_TYPE");
        TField* sumEuro = field("SUMEURO");
        TField* sumEurInc = field("SUMEURINC");
        TField* sumVal = field("SUMVAL");
        TField* sumValInc = field("SUMVALINC");
        TField* minimum = field("P_MINIMUM");
        TField* quantity = field("P_QUANTITY");
        TField* priceEuro = field("P_PRICEE");
        TField* price = field("P_PRICE");
        TField* amount = field("FL_AMOUNT");
        TField* lineEuro = field("FL_EURO");
        // The four columns line up with bases 0 to 3, the 0, 6, 12 and 21 % rates the label
        // prints.
        const std::array<TField*, 4> bases{field("T00"), field("T06"), field("T12"), field("T21")};
        for (rows.First(); !rows.Eof(); rows.Next()) {
            switch (walk) {
            case Walk::Products: {
                // Stock below its minimum gives a positive quantity to order, stock above it a
                // negative one; e.g. minimum 10, quantity 4 adds 6 times each price.
                const double toOrder = Number(minimum) - Number(quantity);
                totals.netEuro += toOrder * Number(priceEuro);
                totals.netValue += toOrder * Number(price);
                break;
            }
            case Walk::SoldProducts:
                (context.vatInclusive ? totals.incEuro : totals.netEuro) += Number(sumEuro);
                break;
            case Walk::ProductHistory:
                totals.netEuro += Number(amount) * Number(lineEuro);
                break;
            case Walk::Summed:
            case Walk::VatListing: {
                // The VAT listing is summed without a sign; summed lists take the sign of their
                // row's type.
                const double sign = walk == Walk::Summed ? SignOfType(type ? type->AsInteger() : 1) : 1.0;
                totals.netEuro += sign * Number(sumEuro);
                totals.incEuro += sign * Number(sumEurInc);
                totals.netValue += sign * Number(sumVal);
                totals.incValue += sign * Number(sumValInc);
                break;
            }
            case Walk::DayBook:
                for (size_t i = 0; i < bases.size(); ++i) {
                    totals.bases[i] += Number(bases[i]);
                    // A day book's net euro total is the sum of its four bases.
                    totals.netEuro += Number(bases[i]);
                }
                break;
            case Walk::Documents:
                break;
            }
        }
    }
    // The loop ends at Eof; moving back leaves the caller on the first row.
    rows.First();
    if (!IsMixedSignList(number)) {
        // Only these five sums are made absolute; the day-book bases keep their sign.
        for (double* sum : {&totals.netEuro, &totals.incEuro, &totals.netValue, &totals.incValue, &totals.dueEuro})
            *sum = std::fabs(*sum);
    }
    return totals;
}

QString FormatAmount(double x, int decimals, int width)
{
    // With 2 decimals anything under 0.005 in size, such as -0.004, becomes 0 before formatting.
    if (std::fabs(x) < 0.5 * std::pow(10.0, -decimals))
        x = 0.0; // no "-0,00"
    return QLocale().toString(x, 'f', decimals).rightJustified(width, QLatin1Char(' '));
}

QString ListTotalsLabel(const ListTotals& totals, int number, const ListTotalsContext& context)
{
    // The converted part goes to the alternative currency when the main currency is the euro,
    // else to the main currency; there is none when that is the euro as well.
    const QString target = IsEuroCode(context.mainCurrency) ? context.alternativeCurrency : context.mainCurrency;
    // Stays without a rate when there is no currency book or the target is the euro, which makes
    // every converted part an empty string.
    CurrencyRecord record;
    if (context.currencies && !IsEuroCode(target))
        record = context.currencies->Find(target);
    const auto converted = [&](double euro, const QString& suffix) -> QString {
        if (!record.HasRate())
            return QString();
        return QStringLiteral(" (") + FormatAmount(euro * record.rate, record.decimals, 0) + QLatin1Char(' ') + record.code
               + suffix + QLatin1Char(')');
    };
    QString label = QStringLiteral("EXCL: ") + FormatAmount(totals.netEuro, 2) + QStringLiteral(" EUR")
                    + converted(totals.netEuro, QString());
    if (totals.incEuro != 0.0) {
        label += QStringLiteral("  INCL: ") + FormatAmount(totals.incEuro, 2) + QStringLiteral(" EURi")
                 + converted(totals.incEuro, QStringLiteral("i"));
    }
    // Lists 101 and 102 are the day books, the only walk that fills bases.
    if (number == 101 || number == 102) {
        // The bases are euro; they are shown in the main currency.
        CurrencyRecord main;
        if (context.currencies && !IsEuroCode(context.mainCurrency))
            main = context.currencies->Find(context.mainCurrency);
        // Without a main-currency rate the bases show as euro with 2 decimals.
        const double rate = main.HasRate() ? main.rate : 1.0;
        const int decimals = main.HasRate() ? main.decimals : 2;
        const QString code = main.HasRate() ? main.code : QStringLiteral("EUR");
        const auto amount = [&](double euro) -> QString {
            return FormatAmount(euro * rate, decimals, 0) + QLatin1Char(' ') + code;
        };
        label += QStringLiteral("  ") + Translate(NL("[BTW%]: "));
        const int rates[] = {0, 6, 12, 21};
        for (int i = 0; i < 4; ++i) {
            const double base = totals.bases[size_t(i)];
            // A zero or negative base prints no entry for its rate.
            if (base <= 0.0)
                continue;
            label += QStringLiteral(" [%1%]: ").arg(rates[i]);
            // The 0 % rate shows a plain 0; e.g. a 21 % base of 1000 shows the amount of 210 "van"
            // the amount of 1000.
            label += (rates[i] == 0 ? QStringLiteral("0") : amount(base * rates[i] / 100.0)) + QStringLiteral(" van ")
                     + amount(base);
        }
    }
    // List 95 never shows the still-to-pay part.
    if (totals.hasDue && number != 95) {
        label += QStringLiteral("  ") + Translate(NL("Nog te betalen")) + QStringLiteral(": ")
                 + FormatAmount(totals.dueEuro, 2) + QStringLiteral(" EURi") + converted(totals.dueEuro, QStringLiteral("i"));
    }
    if (IsBalanceList(number))
        label += QStringLiteral("  ") + Translate(NL("(Saldo)"));
    return label;
}
