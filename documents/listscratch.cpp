/*
 * Prepares the data of three lists in temporary tables: list 89, the VAT listing of customers, and
 * the day books 101 (sales) and 102 (purchases). Each builder assembles one INSERT ... SELECT over
 * factuur, faclijn and Adressen and fills a temp table through FillScratch. It then returns the
 * SELECT the list runs on that table, together with the number of contact columns that lead it.
 * Credit notes (F_TYPE 3) count negative. Period and threshold values are bound in the order their
 * parameters appear.
 */
#include "documents/listscratch.h"

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/query.h"
#include "data/engine/catalog.h"
#include "data/engine/schema.h"
#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

// Appended only when the period's start is valid, in step with PeriodBinds, which then supplies
// the two dates.
const QString kPeriod = QStringLiteral(" AND f.F_FACDATE >= :parBDate AND f.F_FACDATE <= :parEDate");

// The VAT number without blanks and dots, upper case, as SQL over the contact (alias a).
QString NormalisedVatSql()
{
    // Kept in step with NormalisedVatNumber, so a typed prefix compares with stored numbers
    // however they were spaced or dotted.
    return QStringLiteral("UPPER(REPLACE(REPLACE(COALESCE(a.vatNumber, ''), ' ', ''), '.', ''))");
}

// A scratch column: its name and declared type, so the list reads dates as dates.
struct ScratchColumn
{
    QString name;
    QString declared;
};

QString Declared(int dataType, int size = 0)
{
    return DeclaredTypeOf(dataType, size);
}

// Rebuilds temp.<table> with the columns and fills it by one INSERT ... SELECT with the values
// bound in the order their parameters appear; a failure leaves no table behind.
bool FillScratch(TDatabase& db, const QString& table, const QList<ScratchColumn>& columns, const QString& select,
                 const QVariantList& binds, QString* error)
{
    // The table is dropped first, so each run starts empty with the current columns. After any
    // failed step it is dropped again, with errors ignored.
    const QString name = QStringLiteral("temp.") + QuoteIdentifier(table);
    QStringList declared;
    for (const ScratchColumn& column : columns)
        declared.append(QuoteIdentifier(column.name) + QLatin1Char(' ') + column.declared);
    const bool ok = db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + name, {}, error)
                    && db.Exec(QStringLiteral("CREATE TEMP TABLE ") + QuoteIdentifier(table) + QStringLiteral(" (")
                                   + declared.join(QStringLiteral(", ")) + QLatin1Char(')'),
                               {}, error)
                    && db.Exec(QStringLiteral("INSERT INTO ") + name + QLatin1Char(' ') + select, binds, error);
    if (!ok)
        db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    return ok;
}

QVariantList PeriodBinds(const QDate& from, const QDate& to)
{
    // No binds when from is invalid, matching the absent kPeriod; to is not checked on its own.
    return from.isValid() ? QVariantList{from, to} : QVariantList{};
}

ScratchListResult VatListing(TDatabase& db, const QDate& from, const QDate& to, const ScratchListSettings& settings)
{
    const DocumentValueSql x = DocumentValueExpressions(settings.vatInclusive);
    // Credit notes (type 3) subtract from every sum.
    const QString sign = QStringLiteral("(CASE WHEN f.F_TYPE = 3 THEN -1 ELSE 1 END)");
    const auto sum = [&](const QString& value, const char* name) -> QString {
        return QStringLiteral("SUM(") + sign + QStringLiteral(" * (") + value + QStringLiteral(")) AS ") + QLatin1String(name);
    };
    const QString vat = NormalisedVatSql();
    // One row per VAT number (contacts typed twice are summed once), shown with the contact
    // of that number that was made last.
    QString perNumber = QStringLiteral("SELECT ") + vat + QStringLiteral(" AS vatkey, MAX(a.nummer) AS cid, ")
                        + QStringList{sum(x.netEuro, "SUMEURO"), sum(x.netValue, "SUMVAL"), sum(x.incValue, "SUMVALINC"),
                                      sum(x.incEuro, "SUMEURINC"), sum(x.incValue + QStringLiteral(" - ") + x.netValue, "VATVAL"),
                                      sum(x.incEuro + QStringLiteral(" - ") + x.netEuro, "VATEUR")}
                              .join(QStringLiteral(", "))
                        + QStringLiteral(" FROM factuur f JOIN Adressen a ON a.nummer = f.F_CID"
                                         " WHERE (f.F_TYPE = 1 OR f.F_TYPE = 3)");
    if (from.isValid())
        perNumber += kPeriod;
    // The prefix is compared with the first two characters of the normalised number: "be 12.34"
    // becomes "BE1234" and matches prefix "BE".
    perNumber += QStringLiteral(" AND SUBSTR(") + vat + QStringLiteral(", 1, 2) = :parPrefix GROUP BY vatkey");
    const QStringList contacts = ContactColumns(db);
    // Only numbers whose euro net sum strictly exceeds the threshold are kept. With 250, invoices
    // of 300 less a credit note of 100 give 200, and the number is left out.
    const QString sql = QStringLiteral("SELECT ") + contacts.join(QStringLiteral(", "))
                        + QStringLiteral(", v.SUMEURO, v.SUMVAL, v.SUMVALINC, v.SUMEURINC, v.VATVAL, v.VATEUR FROM (")
                        + perNumber + QStringLiteral(") v JOIN Adressen a ON a.nummer = v.cid WHERE v.SUMEURO > :parLimit");
    ScratchListResult result;
    QList<ScratchColumn> columns;
    // The scratch columns follow the outer SELECT's order, the contact columns and then the six
    // sums, because the INSERT fills them by position.
    for (const TColumnInfo& column : ContactColumnInfo(db))
        columns.append({column.name, column.declaredType});
    for (const char* sum : {"SUMEURO", "SUMVAL", "SUMVALINC", "SUMEURINC", "VATVAL", "VATEUR"})
        columns.append({QLatin1String(sum), Declared(dtFloat)});
    // The bind order follows the parameters in the text: the period dates in perNumber, then
    // :parPrefix, then :parLimit.
    const QVariantList binds =
        PeriodBinds(from, to) + QVariantList{NormalisedVatNumber(settings.vatPrefix), settings.vatThreshold};
    if (!FillScratch(db, VatListingTable(), columns, sql, binds, &result.error))
        return result;
    result.ok = true;
    result.query.contactColumns = int(contacts.size());
    // The list reads the temp table sorted by the contact's ComName.
    result.query.lines = {QStringLiteral("SELECT * FROM temp.") + QuoteIdentifier(VatListingTable())
                          + QStringLiteral(" f ORDER BY f.ComName")};
    return result;
}

// A rate the day books have a column for: 0, 6, 12 or 21 %.
QString RateIs(int rate)
{
    // Rounded to two decimals, so a stored 20.999 still counts as 21.
    return QStringLiteral("ROUND(fl.FL_VAT, 2) = %1").arg(rate);
}

ScratchListResult DayBook(TDatabase& db, int number, const QDate& from, const QDate& to, bool vatInclusive)
{
    // 102 is the purchase day book (type 4); 101 lists sales and credit notes.
    const bool purchases = number == 102;
    const QString types = purchases ? QStringLiteral("f.F_TYPE = 4") : QStringLiteral("(f.F_TYPE = 1 OR f.F_TYPE = 3)");
    QString where = QStringLiteral(" FROM factuur f JOIN faclijn fl ON fl.FL_FNR = f.F_ID WHERE ") + types;
    if (from.isValid())
        where += kPeriod;
    // A line's amount in euro: its quantity (none: one) times the unit price after the line
    // and the document discount (none: 0), negative for credit notes.
    const QString amount = QStringLiteral(
        "(fl.FL_EURO * (1 - COALESCE(fl.FL_DISCOUNT, 0) / 100.0) * COALESCE(fl.FL_AMOUNT, 1)"
        " * (1 - COALESCE(f.F_DISCOUNT, 0) / 100.0) * (CASE WHEN f.F_TYPE = 3 THEN -1 ELSE 1 END))");
    // One column per rate, named T00, T06, T12 and T21. With vatInclusive the amount is brought
    // back to its base: 121 at 21 % gives 121 / 1.21 = 100, and rate 0 needs no division.
    const auto base = [&](int rate) -> QString {
        QString value = amount;
        if (vatInclusive && rate > 0)
            value += QStringLiteral(" / %1").arg(1.0 + rate / 100.0);
        return QStringLiteral("SUM(CASE WHEN ") + RateIs(rate) + QStringLiteral(" THEN ") + value
               + QStringLiteral(" ELSE 0 END) AS T%1").arg(rate, 2, 10, QLatin1Char('0'));
    };
    // A line at another rate with a value: not counted, but named afterwards.
    const QString oddRate = QStringLiteral("COALESCE(fl.FL_EURO, 0) <> 0 AND (fl.FL_VAT IS NULL OR NOT (") + RateIs(0)
                            + QStringLiteral(" OR ") + RateIs(6) + QStringLiteral(" OR ") + RateIs(12) + QStringLiteral(" OR ")
                            + RateIs(21) + QStringLiteral("))");
    // ODDLINES counts, per document, the lines with a nonzero euro amount whose rate is missing or
    // is none of the four. Their amounts go into no column.
    QStringList inner = {QStringLiteral("f.F_ID"), QStringLiteral("f.F_FACNR"), QStringLiteral("f.F_FACDATE"),
                         QStringLiteral("f.F_CID"), QStringLiteral("f.F_DISCOUNT"), QStringLiteral("f.F_FREE"),
                         QStringLiteral("f.F_CURRENCY"), QStringLiteral("f.F_TYPE"), base(0), base(6), base(12), base(21),
                         QStringLiteral("SUM(CASE WHEN ") + oddRate + QStringLiteral(" THEN 1 ELSE 0 END) AS ODDLINES")};
    // FLX_AMOUNT is T00 plus each other base times its rate; FLX_VAT is the constant -1.
    QString outer = QStringLiteral("SELECT d.F_ID, d.F_FACNR, d.F_FACDATE, d.F_CID, d.F_DISCOUNT, d.F_FREE, d.F_CURRENCY, d.F_TYPE, "
                                   "d.T00 + 0.06 * d.T06 + 0.12 * d.T12 + 0.21 * d.T21 AS FLX_AMOUNT, -1 AS FLX_VAT, ");
    // Purchases add FLX_AFKOEF, the deductible VAT on lines where FL_AFSOORT and FL_AFKOEF are
    // above 0, and a constant FLX_AFSOORT of 0. VAT-exclusive example: 100 at 21 % with
    // coefficient 0.5 gives 10.5.
    if (purchases) {
        // The deductible VAT of lines with a depreciation kind and coefficient.
        const QString deductible =
            vatInclusive ? QString(amount + QStringLiteral(" * fl.FL_AFKOEF - ") + amount
                                   + QStringLiteral(" * fl.FL_AFKOEF / (fl.FL_VAT / 100.0 + 1)"))
                         : QString(QStringLiteral("fl.FL_AFKOEF * ") + amount + QStringLiteral(" * fl.FL_VAT / 100.0"));
        inner.append(QStringLiteral("SUM(CASE WHEN fl.FL_AFSOORT > 0 AND fl.FL_AFKOEF > 0 THEN ") + deductible
                     + QStringLiteral(" ELSE 0 END) AS FLX_AFKOEF"));
        outer += QStringLiteral("d.FLX_AFKOEF, 0 AS FLX_AFSOORT, ");
    }
    outer += QStringLiteral("d.T00, d.T06, d.T12, d.T21, d.ODDLINES FROM (SELECT ") + inner.join(QStringLiteral(", ")) + where
             + QStringLiteral(" GROUP BY f.F_ID) d");

    ScratchListResult result;
    // Must match the outer SELECT column for column, including the purchase-only pair before the
    // rate bases, because the INSERT fills by position.
    QList<ScratchColumn> columns = {{QStringLiteral("F_ID"), Declared(dtInteger)},
                                    {QStringLiteral("F_FACNR"), Declared(dtText, 12)},
                                    {QStringLiteral("F_FACDATE"), Declared(dtDate)},
                                    {QStringLiteral("F_CID"), Declared(dtInteger)},
                                    {QStringLiteral("F_DISCOUNT"), Declared(dtFloat)},
                                    {QStringLiteral("F_FREE"), Declared(dtText, 30)},
                                    {QStringLiteral("F_CURRENCY"), Declared(dtText, 5)},
                                    {QStringLiteral("F_TYPE"), Declared(dtInteger)},
                                    {QStringLiteral("FLX_AMOUNT"), Declared(dtFloat)},
                                    {QStringLiteral("FLX_VAT"), Declared(dtFloat)}};
    if (purchases) {
        columns.append({QStringLiteral("FLX_AFKOEF"), Declared(dtFloat)});
        columns.append({QStringLiteral("FLX_AFSOORT"), Declared(dtInteger)});
    }
    for (const char* base : {"T00", "T06", "T12", "T21"})
        columns.append({QLatin1String(base), Declared(dtFloat)});
    // The list shows the columns above; the count of odd lines stays in the scratch table.
    QStringList shown;
    for (const ScratchColumn& column : columns)
        shown.append(QStringLiteral("f.") + QuoteIdentifier(column.name));
    // ODDLINES is appended after shown is built, so the list never displays it.
    columns.append({QStringLiteral("ODDLINES"), Declared(dtInteger)});
    if (!FillScratch(db, DayBookTable(), columns, outer, PeriodBinds(from, to), &result.error))
        return result;

    // Lines at another rate are named, so the totals are never quietly short; only the
    // documents that have them are read again.
    const QString scratch = QStringLiteral("temp.") + QuoteIdentifier(DayBookTable());
    TQuery odd;
    odd.SetDatabase(&db);
    // Reads the odd lines again only for documents flagged in the scratch table, ordered like the
    // day book.
    odd.SetSql(QStringLiteral("SELECT f.F_FACNR, fl.FL_VAT FROM factuur f JOIN faclijn fl ON fl.FL_FNR = f.F_ID "
                              "WHERE f.F_ID IN (SELECT F_ID FROM ")
               + scratch + QStringLiteral(" WHERE ODDLINES > 0) AND ") + oddRate
               + QStringLiteral(" ORDER BY f.F_FACDATE, f.F_ID"));
    if (!odd.Open()) {
        result.error = odd.LastError();
        return result;
    }
    for (odd.First(); !odd.Eof(); odd.Next()) {
        const QVariant rate = odd.FieldByName(QStringLiteral("FL_VAT"))->AsVariant();
        // Each notice names the document number and its odd rate, or ? when the rate is missing.
        result.notices.append(odd.FieldByName(QStringLiteral("F_FACNR"))->AsString() + QStringLiteral(": ")
                              + (rate.isNull() ? QStringLiteral("?") : FormatFloat(rate.toDouble(), 2))
                              + QStringLiteral(" %"));
    }
    odd.Close();

    const QStringList contacts = ContactColumns(db);
    result.ok = true;
    result.query.contactColumns = int(contacts.size());
    // Two parts: the SELECT that joins each scratch row to its contact, and the ORDER BY on date
    // and document.
    result.query.lines = {QStringLiteral("SELECT ") + contacts.join(QStringLiteral(", ")) + QStringLiteral(", ")
                              + shown.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + scratch
                              + QStringLiteral(" f, Adressen a WHERE a.nummer = f.F_CID"),
                          QStringLiteral("ORDER BY f.F_FACDATE, f.F_ID")};
    return result;
}

} // namespace

ScratchListSettings ReadScratchListSettings(const QString& adminIni)
{
    ScratchListSettings settings;
    settings.vatInclusive = EvalBool(ReadSetting(adminIni, QStringLiteral("VATINC")));
    const double threshold = FloatOrDefault(ReadSetting(adminIni, QStringLiteral("EUROBTWLINE")).trimmed(), 0.0);
    // A zero threshold, including the 0.0 default, becomes 250.
    settings.vatThreshold = threshold != 0.0 ? threshold : 250.0;
    const QString prefix = ReadSetting(adminIni, QStringLiteral("BTWID")).trimmed();
    // A blank BTWID gives the prefix "BE".
    settings.vatPrefix = prefix.isEmpty() ? QStringLiteral("BE") : prefix;
    return settings;
}

ScratchListResult PrepareScratchList(TDatabase& db, int number, const QDate& from, const QDate& to,
                                     const ScratchListSettings& settings)
{
    // Any other list number gets a default result, and no table is built.
    if (number == 89)
        return VatListing(db, from, to, settings);
    if (number == 101 || number == 102)
        return DayBook(db, number, from, to, settings.vatInclusive);
    return {};
}

QString NormalisedVatNumber(const QString& vatNumber)
{
    QString text = vatNumber;
    // Example: "be 0123.456" becomes "BE0123456".
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
    return text.toUpper();
}

QString VatListingTable()
{
    return QStringLiteral("vatlisting");
}

QString DayBookTable()
{
    return QStringLiteral("daybook");
}
