/*
 * Builds the e-invoice model of a sales document and its totals in cents. FillUblFromDocument
 * turns each priced line into a UBL line with a VAT category from VatCategoryOf, and each text
 * line into note text. It adds the document discount as one allowance per category and rate, then
 * calls ComputeUblTotals, which sums taxable amounts per breakdown, rounds the VAT once per
 * breakdown and keeps the document's amount due, with any gap as the rounding amount.
 * MissingUblPieces lists everything the result still lacks. The identifier helpers give the
 * compact and enterprise-number forms that supplier matching relies on.
 */
#include "documents/ublinvoice.h"

#include "documents/countrycodes.h"
#include "documents/factuur.h"
#include "documents/money.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <cmath>

namespace {

// Category and rate together identify a breakdown. The returned pointer is used at once, since a
// later append may move the list's elements.
UblVatBreakdown* BreakdownOf(QList<UblVatBreakdown>& breakdown, const UblVat& vat)
{
    for (UblVatBreakdown& b : breakdown)
        if (b.vat == vat)
            return &b;
    breakdown.append(UblVatBreakdown{vat, 0, 0, {}, {}});
    return &breakdown.last();
}

// A line whose VAT field cannot be read is text. Otherwise it is text only when quantity, net and
// gross are all zero; *rate gets the line's rate.
bool IsTextLine(const LineRecord& line, double quantity, double* rate)
{
    if (!line.ReadField(LF_VAT, rate))
        return true;
    return quantity == 0.0 && line.Number(LF_NETFULL, 0.0) == 0.0 && line.Number(LF_GROSS, 0.0) == 0.0;
}

} // namespace

QString UblAmountText(qint64 cents)
{
    // The sign is written separately and the digits come from the absolute value. Example: -1234
    // gives "-12.34" and 5 gives "0.05".
    const qint64 whole = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

void ComputeUblTotals(UblDocument& d, std::optional<qint64> payable)
{
    d.breakdown.clear();
    d.lineTotal = 0;
    d.allowanceTotal = 0;
    d.chargeTotal = 0;
    for (const UblLine& line : std::as_const(d.lines)) {
        BreakdownOf(d.breakdown, line.vat)->taxable += line.amount;
        d.lineTotal += line.amount;
    }
    for (const UblAllowance& a : std::as_const(d.allowances)) {
        // An allowance lowers its breakdown's taxable amount and a charge raises it, so the VAT is
        // computed on the net base.
        BreakdownOf(d.breakdown, a.vat)->taxable += a.charge ? a.amount : -a.amount;
        (a.charge ? d.chargeTotal : d.allowanceTotal) += a.amount;
    }
    d.taxTotal = 0;
    for (UblVatBreakdown& b : d.breakdown) {
        // Cents times an integral rate is exact, so only the one rounding to cents remains.
        b.tax = qint64(RoundHalfUp(0, double(b.taxable) * b.vat.rate / 100.0));
        ExemptionOf(b.vat.category, &b.exemptionCode, &b.exemptionReason);
        d.taxTotal += b.tax;
    }
    d.taxExclusive = d.lineTotal - d.allowanceTotal + d.chargeTotal;
    d.taxInclusive = d.taxExclusive + d.taxTotal;
    // With no payable given it equals computed, so rounding is 0. Example: computed 12100 and
    // payable 12101 give a rounding of 1.
    const qint64 computed = d.taxInclusive - d.prepaid;
    d.payable = payable.value_or(computed);
    d.rounding = d.payable - computed;
}

// Any positive rate is S. At 0%, a buyer without a country counts as Belgian. Outside the EU it is
// G. In another EU country it is K with a VAT number and Z without. In Belgium, a contact whose
// own VAT is set to exactly 0 gives AE with a VAT number or E without; any other case is Z.
QString VatCategoryOf(double rate, const BuyerSituation& buyer)
{
    if (rate > 0.0)
        return QStringLiteral("S");
    const QString country = buyer.countryCode.isEmpty() ? QStringLiteral("BE") : buyer.countryCode;
    if (!IsEuCountry(country))
        return QStringLiteral("G");
    if (country != QLatin1String("BE"))
        return buyer.hasVatNumber ? QStringLiteral("K") : QStringLiteral("Z");
    if (buyer.contactVat && *buyer.contactVat == 0.0)
        return buyer.hasVatNumber ? QStringLiteral("AE") : QStringLiteral("E");
    return QStringLiteral("Z");
}

// Both outputs are cleared first, so S, Z and unknown categories get nothing; E gets only a
// reason, no code.
void ExemptionOf(const QString& category, QString* code, QString* reason)
{
    code->clear();
    reason->clear();
    if (category == QLatin1String("AE")) {
        *code = QStringLiteral("VATEX-EU-AE");
        *reason = Translate(NL("Verlegging van heffing"));
    } else if (category == QLatin1String("K")) {
        *code = QStringLiteral("VATEX-EU-IC");
        *reason = Translate(NL("Intracommunautaire levering"));
    } else if (category == QLatin1String("G")) {
        *code = QStringLiteral("VATEX-EU-G");
        *reason = Translate(NL("Uitvoer buiten de Europese Unie"));
    } else if (category == QLatin1String("E")) {
        *reason = Translate(NL("Vrijgesteld van btw"));
    }
}

void FillUblFromDocument(const TFactuur& document, const QList<QString>& itemIds, const QList<QString>& unitCodes,
                         const BuyerSituation& buyer, UblDocument* ubl)
{
    const DocumentHeader& header = document.Header();
    const bool inclusive = document.VatInclusive();
    QStringList notes;
    if (!header.F_NOTES.trimmed().isEmpty())
        notes.append(header.F_NOTES.trimmed());

    ubl->lines.clear();
    for (int i = 0; i < document.LineCount(); ++i) {
        const LineRecord& record = document.Line(i);
        const double net = record.Number(LF_NETFULL, 0.0);
        double quantity = record.Number(LF_QUANTITY, 0.0);
        // A priced line with a blank quantity counts as one piece.
        if (record.IsBlank(LF_QUANTITY) && net != 0.0)
            quantity = 1.0;
        double rate = 0.0;
        if (IsTextLine(record, quantity, &rate)) {
            const QString text = record.Field(LF_DESCRIPTION).trimmed();
            if (!text.isEmpty())
                notes.append(text);
            continue;
        }
        UblLine line;
        line.name = record.Field(LF_DESCRIPTION).trimmed();
        // Item ids and unit codes are indexed by the document's line index, which is why text
        // lines still advance i. An absent entry yields an empty text, and C62 is the default
        // unit.
        line.sellerItemId = itemIds.value(i);
        line.unitCode = unitCodes.value(i).isEmpty() ? QStringLiteral("C62") : unitCodes.value(i);
        line.quantity = quantity;
        // A VAT-inclusive price is given net, with enough decimals to keep every cent.
        line.price = inclusive ? RoundHalfUp(6, record.Number(LF_GROSS, 0.0) / (1.0 + rate / 100.0)) : net;
        // A price is never negative in the file: a negative line is a negative quantity.
        if (line.price < 0.0) {
            line.price = -line.price;
            line.quantity = -line.quantity;
        }
        line.discountPercent = record.Number(LF_DISCOUNT, 0.0);
        line.gross = CentsOfStoredAmount(line.quantity * line.price);
        // Gross is in cents, so dividing by 10000 hands euros to CentsOfStoredAmount. Example:
        // 2000 cents at 10% gives 2.0, which is 200 cents.
        line.allowance = CentsOfStoredAmount(double(line.gross) * line.discountPercent / 10000.0);
        line.amount = line.gross - line.allowance;
        line.vat = UblVat{VatCategoryOf(rate, buyer), rate};
        ubl->lines.append(line);
    }
    ubl->note = notes.join(QLatin1Char('\n'));

    // The document discount: one allowance per category and rate, on the lines' amounts.
    ubl->allowances.clear();
    const double discount = header.F_DISCOUNT;
    if (discount != 0.0) {
        QList<UblVatBreakdown> bases;
        for (const UblLine& line : std::as_const(ubl->lines))
            BreakdownOf(bases, line.vat)->taxable += line.amount;
        for (const UblVatBreakdown& base : std::as_const(bases)) {
            // Each base gets the same percentage; a base whose discount rounds to 0 cents gets no
            // allowance.
            const qint64 amount = CentsOfStoredAmount(double(base.taxable) * discount / 10000.0);
            if (amount != 0)
                ubl->allowances.append(UblAllowance{false, Translate(NL("Korting")), discount, base.taxable, amount, base.vat});
        }
    }
    ubl->prepaid = CentsOfStoredAmount(header.F_PREPAYED.value_or(0.0));
    // What the program asks the customer to pay is what the file asks; the cents its own
    // rounding (VAT per rate, VAT-inclusive prices) differs by are the rounding amount.
    ComputeUblTotals(*ubl, CentsOfStoredAmount(document.Totals().due));
}

QStringList MissingUblPieces(const UblDocument& d)
{
    QStringList missing;
    const auto need = [&missing](bool present, const QString& text) {
        if (!present)
            missing.append(Translate(text));
    };
    // Every missing piece is collected, not just the first, so one message can name them all.
    need(!d.number.trimmed().isEmpty(), NL("Het document heeft nog geen nummer"));
    need(!d.lines.isEmpty(), NL("Het document heeft geen lijnen"));
    need(!d.seller.name.isEmpty(), NL("De naam van de verkoper ontbreekt"));
    need(!d.seller.street.isEmpty() && !d.seller.city.isEmpty() && !d.seller.postalZone.isEmpty(),
         NL("Het adres van de verkoper is onvolledig"));
    need(!d.seller.countryCode.isEmpty(), NL("Het land van de verkoper is onbekend"));
    need(!d.seller.vatNumber.isEmpty(), NL("Het BTW-nummer van de verkoper ontbreekt"));
    // The enterprise number is only asked for when the seller has a VAT number, so a missing VAT
    // number is reported once.
    need(d.seller.vatNumber.isEmpty() || !d.seller.endpointId.isEmpty(),
         NL("Het ondernemingsnummer van de verkoper ontbreekt"));
    need(!d.buyer.name.isEmpty(), NL("De klant heeft geen naam"));
    // A street or a city is enough for the buyer, whereas the seller needs street, city and postal
    // zone.
    need(!d.buyer.street.isEmpty() || !d.buyer.city.isEmpty(), NL("De klant heeft geen adres"));
    need(!d.buyer.countryCode.isEmpty(), NL("Het land van de klant is onbekend"));
    bool needsBuyerVat = false;
    // Only reverse charge (AE) or intra-community (K) lines make the buyer's VAT number required.
    for (const UblLine& line : d.lines)
        needsBuyerVat = needsBuyerVat || line.vat.category == QLatin1String("AE") || line.vat.category == QLatin1String("K");
    need(!needsBuyerVat || !d.buyer.vatNumber.isEmpty(), NL("Het BTW-nummer van de klant ontbreekt"));
    need(!d.buyer.endpointId.isEmpty(), NL("De klant heeft geen Peppol-adres"));
    for (int i = 0; i < d.lines.size(); ++i)
        if (d.lines.at(i).name.isEmpty())
            missing.append(FillPlaceholders(Translate(NL("Lijn %d heeft geen omschrijving")), {QString::number(i + 1)}));
    return missing;
}

QString UnitCodeOf(const QString& unit)
{
    static const struct
    {
        const char* unit;
        const char* code;
    } units[] = {{"uur", "HUR"}, {"u", "HUR"}, {"dag", "DAY"}, {"kg", "KGM"}, {"g", "GRM"}, {"liter", "LTR"},
                 {"l", "LTR"},   {"meter", "MTR"}, {"m", "MTR"}, {"m2", "MTK"}, {"m3", "MTQ"}, {"km", "KMT"},
                 {"stuk", "C62"}, {"doos", "XBX"}, {"week", "WEE"}, {"maand", "MON"}, {"jaar", "ANN"}};
    // Matching is exact after trimming and lower-casing, so "Uur " gives HUR; an unknown or empty
    // unit is C62.
    const QString key = unit.trimmed().toLower();
    for (const auto& u : units)
        if (key == QLatin1String(u.unit))
            return QString::fromLatin1(u.code);
    return QStringLiteral("C62");
}

// Keeps only letters and digits, upper-cased. Example: "be 0123.456.789" gives "BE0123456789".
QString CompactIdentifier(const QString& text)
{
    QString compact;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            compact.append(c.toUpper());
    return compact;
}

QString EnterpriseNumberOf(const QString& vatNumber)
{
    QString compact = CompactIdentifier(vatNumber);
    // Any other leading letter marks a foreign VAT number, which has no enterprise number.
    if (compact.startsWith(QLatin1String("BE")))
        compact = compact.mid(2);
    else if (!compact.isEmpty() && !compact.at(0).isDigit())
        return {};
    // Example: "BE123456789" gives "0123456789". Anything other than exactly ten digits, including
    // empty input, gives an empty text.
    if (compact.size() == 9)
        compact.prepend(QLatin1Char('0'));
    for (QChar c : std::as_const(compact))
        if (!c.isDigit())
            return {};
    return compact.size() == 10 ? compact : QString();
}
