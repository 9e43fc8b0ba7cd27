/*
 * Turns a loaded TFactuur's totals and header into the formatted text of report VAR(n) numbers, in
 * two currencies. Document-currency money is rounded to that currency's decimals. Other-currency
 * money is converted by conv and rounded to the decimals otherMoney picks. List-wide values come
 * from a DocumentVarContext and price-category values from an optional CategoryValue callback.
 * LoadPrintedDocument builds the standalone engine a print reads, and CategoryValueOf builds a
 * callback that reprices a copy of it.
 */
#include "reports/documentvars.h"

#include "documents/factuur.h"
#include "documents/linerecord.h"
#include "documents/money.h"
#include "documents/productcatalog.h"
#include "documents/productlines.h"
#include "documents/storedlines.h"
#include "data/engine/field.h"
#include "foundation/numbers.h"
#include "foundation/translate.h"

#include <QLocale>

#include <algorithm>

namespace {

// "%2.<d>f" with the locale's decimal separator.
QString Fixed(int decimals, double x)
{
    return FixedText(2, decimals, x);
}

// Pads a format mask's decimals, as VAR(63) builds ",#0.00" for two. A negative count gives no
// zeros.
QString Zeros(int count)
{
    return QString(std::max(0, count), QLatin1Char('0'));
}

QString RateText(double rate)
{
    return ShortestText(rate);
}

// Copies the document's options and currencies so a second engine totals lines the same way the
// document does.
FactuurSetup SetupOf(const TFactuur& document)
{
    FactuurSetup setup;
    setup.options = document.Options();
    setup.currencyFolder = document.Currencies().Folder();
    setup.mainCurrency = document.MainCurrency();
    setup.alternativeCurrency = document.AlternativeCurrency();
    setup.vatInclusive = document.VatInclusive();
    return setup;
}

} // namespace

DocumentVars::DocumentVars(const TFactuur& document, DocumentVarContext context, CategoryValue categoryValue)
    : m_document(document), m_context(std::move(context)), m_categoryValue(std::move(categoryValue))
{
}

// Rounds half up to the document currency's decimals before formatting, so 2.5 with 0 decimals
// prints 3.
QString DocumentVars::documentMoney(double x) const
{
    const int d = m_document.DocumentCurrency().decimals;
    return Fixed(d, RoundHalfUp(d, x));
}

// Picks the other currency's decimals in this order. The main currency's, when the document is not
// in euro and the main currency is the euro. Else the euro record's, when the alternative currency
// is the euro. Else the alternative currency's, from the book.
QString DocumentVars::otherMoney(double x) const
{
    const bool documentInEuro = IsEuroCode(m_document.DocumentCurrency().code);
    const CurrencyBook& book = m_document.Currencies();
    int e = 0;
    if (!documentInEuro && IsEuroCode(m_document.MainCurrency()))
        e = book.Find(m_document.MainCurrency()).decimals;
    else if (IsEuroCode(m_document.AlternativeCurrency()))
        e = m_document.EuroCurrency().decimals;
    else
        e = book.Find(m_document.AlternativeCurrency()).decimals;
    return Fixed(e, RoundHalfUp(e, x));
}

// Converts only when the document is in euro and the alternative currency is not. Then x is
// multiplied by the alternative's rate, so 100 at rate 1.1 gives 110; otherwise x is returned
// unchanged.
double DocumentVars::conv(double x) const
{
    const QString alternative = m_document.AlternativeCurrency();
    if (!IsEuroCode(alternative) && IsEuroCode(m_document.DocumentCurrency().code))
        return x * m_document.Currencies().Find(alternative).rate;
    return x;
}

// Empty for an index outside the totals' groups or for a group whose percentage is -1.0, so those
// slots print blank. Otherwise the callback formats the group.
QString DocumentVars::groupValue(int group, const std::function<QString(int)>& value) const
{
    const DocumentTotals& totals = m_document.Totals();
    if (group < 0 || group >= int(totals.groups.size()) || totals.groups[group].percentage == -1.0)
        return QString();
    return value(group);
}

QVariant ListContextVar(const DocumentVarContext& context, int n)
{
    // Dates use the locale's short format; an invalid date means no period and gives empty text.
    const auto date = [](const QDate& d) { return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString(); };
    switch (n) {
    case 60:
        return date(context.periodFrom);
    case 61:
        return date(context.periodTo);
    case 62:
        return context.listTitle;
    default:
        return QString();
    }
}

QVariant DocumentVars::var(int n) const
{
    const DocumentTotals& t = m_document.Totals();
    const DocumentHeader& header = m_document.Header();
    const CurrencyRecord& documentCurrency = m_document.DocumentCurrency();
    const CurrencyRecord& euro = m_document.EuroCurrency();
    const QString main = m_document.MainCurrency();
    const QString alternative = m_document.AlternativeCurrency();
    const bool documentInEuro = IsEuroCode(documentCurrency.code);
    const bool alternativeIsEuro = IsEuroCode(alternative);
    const auto group = [&t](int g) -> const VatGroup& { return t.groups[g]; };
    // Printed VAT in euro per rate, rounded as printed, so VAR(114) is their sum.
    const auto otherVat = [&](int g) { return conv(group(g).vatEuro); };
    // The currency VAR(200) to VAR(202) name: the main one when it is not the euro, else the
    // alternative one when that is not the euro.
    const QString second = !IsEuroCode(main) ? main : (!alternativeIsEuro ? alternative : QString());

    // Each block covers four VAT groups, and n minus the block's first number selects the group.
    // VAR(1) to VAR(4) are percentages, 5 to 8 bases and 15 to 18 VAT. VAR(105) to 108 and 115 to
    // 118 are the same in the other currency.
    if (n >= 1 && n <= 4)
        return groupValue(n - 1, [&](int g) { return Fixed(2, group(g).percentage); });
    if (n >= 5 && n <= 8)
        return groupValue(n - 5, [&](int g) { return documentMoney(group(g).base); });
    if (n >= 15 && n <= 18)
        return groupValue(n - 15, [&](int g) { return documentMoney(group(g).vat); });
    if (n >= 105 && n <= 108)
        return groupValue(n - 105, [&](int g) { return otherMoney(conv(group(g).baseEuro)); });
    if (n >= 115 && n <= 118)
        return groupValue(n - 115, [&](int g) { return otherMoney(otherVat(g)); });
    // VAR(700) is price category 0, VAR(701) category 1, and so on. Without a callback or a value,
    // the text is empty.
    if (n >= 700 && n <= 800) {
        const std::optional<double> value = m_categoryValue ? m_categoryValue(n - 700) : std::nullopt;
        return value ? documentMoney(*value) : QString();
    }
    switch (n) {
    case 9:
        return documentMoney(t.grossBeforeDiscounts);
    case 10:
        // With a document discount the net before discounts is printed, otherwise the net.
        return documentMoney(header.F_DISCOUNT != 0.0 ? t.netBeforeDiscounts : t.net);
    case 11:
        return documentMoney(t.gross - t.grossBeforeDiscounts);
    case 12:
        return FormatNumber(QStringLiteral(",0.00"), t.contribution);
    case 13:
        return documentMoney(t.gross);
    case 14: {
        // Adds the VAT of each group as the totals hold it, skipping groups at -1.0, and formats
        // the sum.
        double sum = 0.0;
        for (const VatGroup& g : t.groups) {
            if (g.percentage != -1.0)
                sum += g.vat;
        }
        return documentMoney(sum);
    }
    case 19:
        return documentMoney(t.net - t.netBeforeDiscounts);
    case 20:
        return documentMoney(t.due);
    case 21:
        return documentMoney(t.net);
    case 50:
        return FormatNumber(QStringLiteral(",0.00"), t.contributionQuantity);
    case 51:
        return m_context.listedTypeSingular;
    case 60:
    case 61:
    case 62:
        return ListContextVar(m_context, n);
    case 63:
        return QString(QStringLiteral(",#0.") + Zeros(documentCurrency.decimals));
    case 109:
        return otherMoney(conv(t.grossBeforeDiscountsEuro));
    case 110:
        return otherMoney(conv(header.F_DISCOUNT != 0.0 ? t.netBeforeDiscountsEuro : t.netEuro));
    case 111:
        return otherMoney(conv(t.grossEuro - t.grossBeforeDiscountsEuro));
    case 112:
        // The contribution is divided by the document currency's rate through SafeDivide, then
        // converted like the other euro totals.
        return otherMoney(conv(SafeDivide(t.contribution, documentCurrency.rate)));
    case 113:
        return otherMoney(conv(t.grossEuro));
    case 114: {
        // Each rate's VAT is formatted as printed, read back with the locale separator turned into
        // a point, and summed, so the total equals the printed lines. For example, 1.004 and 1.004
        // at two decimals print 1.00 each and total 2.00, not 2.01.
        double sum = 0.0;
        for (int g = 0; g < int(t.groups.size()); ++g) {
            if (group(g).percentage != -1.0)
                sum += otherMoney(otherVat(g)).replace(DecimalSeparator(), QLatin1Char('.')).toDouble();
        }
        return otherMoney(sum);
    }
    case 119:
        return otherMoney(conv(t.netEuro - t.netBeforeDiscountsEuro));
    case 120:
        return otherMoney(conv(t.dueEuro));
    case 121:
        return otherMoney(conv(t.netEuro));
    case 199:
        // Empty when the document and the alternative currency are both euro. EUR when the
        // alternative is the euro or the document is not in euro. Otherwise the alternative code.
        if (documentInEuro && alternativeIsEuro)
            return QString();
        if (alternativeIsEuro || !documentInEuro)
            return QStringLiteral("EUR");
        return alternative;
    case 200:
        return second;
    case 201:
        // Without a second currency, VAR(201) prints 0 and VAR(202) gives a mask with no decimals.
        return second.isEmpty() ? QStringLiteral("0") : RateText(m_document.Currencies().Find(second).rate);
    case 202:
        return QString(QStringLiteral(",#0.") + Zeros(second.isEmpty() ? 0 : m_document.Currencies().Find(second).decimals));
    case 203:
        return RateText(euro.rate);
    case 204:
        return QString(QStringLiteral("#0.") + Zeros(euro.decimals));
    default:
        return QString();
    }
}

std::unique_ptr<TFactuur> LoadPrintedDocument(TDatabase& db, const FactuurSetup& setup, int documentId, QString* error)
{
    DocumentHeader header;
    QString reason;
    // A header read that fails without a reason is reported as the document no longer existing.
    if (!ReadStoredHeader(db, documentId, &header, &reason)) {
        if (error)
            *error = reason.isEmpty() ? Translate(NL("Het document bestaat niet meer.")) : reason;
        return nullptr;
    }
    QList<LineRow> rows;
    if (!ReadDocumentLines(db, documentId, &rows, error))
        return nullptr;
    // The engine has no parent and a message callback that ignores every message.
    auto document = std::make_unique<TFactuur>(nullptr, setup, [](const QString&) {});
    document->LoadLines(header, rows);
    document->ComputeTotals(-1.0, false);
    return document;
}

CategoryValue CategoryValueOf(TDatabase& db, const QString& administrationFolder, const TFactuur& document)
{
    // The callback keeps db and document by reference, so both must outlive it, while the
    // administration folder is copied. Each call rereads the category list. It also reads the
    // lines from the database by F_ID instead of using the lines document holds.
    return [&db, administrationFolder, &document](int category) -> std::optional<double> {
        const QStringList list =
            PriceCategoryList(administrationFolder, QStringLiteral("C_P_SPRICE"), QStringLiteral("P_SPRICE"));
        // An index outside the list, unreadable lines or a failed repricing all give no value,
        // which VAR(700) to VAR(800) print as empty text.
        if (category < 0 || category >= list.size())
            return std::nullopt;
        // The copy is unlocked, so repricing may change its lines; nothing is stored.
        TFactuur copy(nullptr, SetupOf(document), [](const QString&) {});
        DocumentHeader header = document.Header();
        header.F_LOCKED = false;
        QList<LineRow> rows;
        if (!ReadDocumentLines(db, header.F_ID, &rows))
            return std::nullopt;
        copy.LoadLines(header, rows);
        ProductCatalog catalog(db, administrationFolder);
        if (!RepriceLinesAtCategory(catalog, copy, list.at(category)))
            return std::nullopt;
        return copy.ComputeTotals(-1.0, false).net;
    };
}
