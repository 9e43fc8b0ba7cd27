/*
 * Builds turnover data for a chart and the text lines of a period summary. FillTurnover recreates
 * a temporary table and, in one transaction, inserts a row per sales invoice (type 1) or credit
 * note (type 3) dated in the period, plus a zero row per group label. Each row carries its group's
 * first date, its label and a day offset, seq. TurnoverQuery then gives the SQL pieces that sum
 * that table per label. ComputePeriodSummary runs separate sum queries per document type and over
 * the lines, and PeriodSummaryLines formats those sums. Fail is the shared exit that rolls back
 * and drops the table.
 */
#include "documents/turnover.h"

#include "documents/doclists.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QSet>

namespace {

// Qualified with the temp schema, matching the CREATE TEMP TABLE in FillTurnover.
QString Table()
{
    return QStringLiteral("temp.") + QuoteIdentifier(TurnoverTable());
}

// Rolls back only when a transaction was opened, always drops the table, and keeps any message the
// engine already wrote in place of reason.
bool Fail(TDatabase& db, bool inTransaction, QString* error, const QString& reason)
{
    if (inTransaction)
        db.Rollback();
    db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + Table());
    if (error && error->isEmpty())
        *error = reason;
    return false;
}

} // namespace

QDate TurnoverGroupDate(const QDate& date, TurnoverGrouping grouping)
{
    switch (grouping) {
    case TurnoverGrouping::Day:
        return date;
    case TurnoverGrouping::Week:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Thursday (4) moves back 3 days to
        // its Monday.
        return date.addDays(1 - date.dayOfWeek());
    case TurnoverGrouping::Month:
        return QDate(date.year(), date.month(), 1);
    case TurnoverGrouping::Year:
        return QDate(date.year(), 1, 1);
    }
    // Reached only for a value outside the enum; the date is then returned unchanged.
    return date;
}

QString TurnoverLabel(const QDate& date, TurnoverGrouping grouping)
{
    const QString year = QString::number(date.year());
    switch (grouping) {
    case TurnoverGrouping::Day:
        return DateTextOf(date);
    case TurnoverGrouping::Week:
        // The year is the date's calendar year, so a week that straddles the new year gives its
        // days two different labels, both with the same Monday as group date.
        return QString::number(WeekNumber(date)) + QLatin1Char('-') + year;
    case TurnoverGrouping::Month:
        return MonthName(date.month()).left(3) + QLatin1Char('-') + year;
    case TurnoverGrouping::Year:
        return year;
    }
    return QString();
}

QString TurnoverTable()
{
    return QStringLiteral("turnover");
}

bool FillTurnover(TDatabase& db, const QDate& from, const QDate& to, TurnoverGrouping grouping, bool vatInclusive,
                  QString* error)
{
    // Cleared so that Fail can tell whether the engine has already supplied a message.
    if (error)
        error->clear();
    // Dropping first makes every call start from an empty table; no transaction exists yet, so
    // Fail is told not to roll back.
    if (!db.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + Table(), {}, error)
        || !db.Exec(QStringLiteral("CREATE TEMP TABLE ") + QuoteIdentifier(TurnoverTable())
                        + QStringLiteral(" (F_ID INTEGER, F_CURRENCY CHAR(5), F_PAYED BOOLEAN, F_TYPE INTEGER, "
                                         "F_TOTVAL FLOAT, F_TOTEURO FLOAT, F_FACDATE DATE, label CHAR(20), seq INTEGER)"),
                        {}, error))
        return Fail(db, false, error, QString());
    // An invalid or reversed period leaves the table created but empty, and counts as success.
    if (!from.isValid() || !to.isValid() || to < from)
        return true;
    if (!db.Transaction())
        return Fail(db, false, error, QStringLiteral("no transaction"));
    const QString insert = QStringLiteral("INSERT INTO ") + Table()
                           + QStringLiteral(" (F_ID, F_CURRENCY, F_PAYED, F_TYPE, F_TOTVAL, F_TOTEURO, F_FACDATE, label, seq) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // seq keeps groups with one date apart (a week across New Year has two labels) in
    // the order of their days.
    const DocumentValueSql x = DocumentValueExpressions(vatInclusive);
    // The reading statement's lease ends with the block below, before the insert statement is
    // borrowed.
    QList<QVariantList> rows;
    {
        TStatementCache::Lease documents = db.statements().Borrow(
            QStringLiteral("SELECT f.F_ID, f.F_CURRENCY, f.F_PAYED, f.F_TYPE, ") + x.netValue + QStringLiteral(", ") + x.netEuro
            + QStringLiteral(", f.F_FACDATE FROM factuur f WHERE (f.F_TYPE = 1 OR f.F_TYPE = 3) "
                             "AND f.F_FACDATE >= ? AND f.F_FACDATE <= ?"));
        if (!documents.ok())
            return Fail(db, true, error, documents.error());
        documents->bindAll({from, to});
        while (documents->nextRow()) {
            // The date column may come back as a date value or as ISO text, so both forms are
            // accepted.
            const QDate date = documents->column(6).toDate().isValid() ? documents->column(6).toDate()
                                                                        : QDate::fromString(documents->column(6).toString(), Qt::ISODate);
            // Credit notes are negated so the sums give invoices minus credit notes: a credit note
            // of 50 adds -50.
            const double sign = documents->column(3).toInt() == 3 ? -1.0 : 1.0;
            // seq is the number of days from the period's first day, so a document dated ten days
            // in gets seq 10.
            rows.append({documents->column(0), documents->column(1), documents->column(2), documents->column(3),
                         sign * documents->column(4).toDouble(), sign * documents->column(5).toDouble(),
                         TurnoverGroupDate(date, grouping), TurnoverLabel(date, grouping), from.daysTo(date)});
        }
        // Checked after the loop because nextRow returning false covers both the end of the rows
        // and a failure.
        if (documents->failed())
            return Fail(db, true, error, documents->error());
    }
    // A zero row for every group of the period, so every period has a row.
    QSet<QString> groups;
    // Walks every day of the period and adds one zero row per distinct label, with the seq of the
    // first day seen. A Month grouping over three calendar months thus adds three rows. These rows
    // carry currency EUR and type 1.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const QString label = TurnoverLabel(day, grouping);
        if (groups.contains(label))
            continue;
        groups.insert(label);
        rows.append({QVariant(), QStringLiteral("EUR"), true, 1, 0.0, 0.0, TurnoverGroupDate(day, grouping), label,
                     from.daysTo(day)});
    }
    {
        // One prepared statement for all rows: a year of days and documents.
        TStatementCache::Lease statement = db.statements().Borrow(insert);
        if (!statement.ok())
            return Fail(db, true, error, statement.error());
        for (const QVariantList& row : rows) {
            // Reset before each binding so the same prepared statement can run again for the next
            // row.
            statement->reset();
            if (!statement->bindAll(row) || !statement->run())
                return Fail(db, true, error, statement->error());
        }
    }
    // A failing commit still goes through Fail, which rolls back and drops the table.
    if (!db.Commit())
        return Fail(db, true, error, QStringLiteral("commit failed"));
    return true;
}

QStringList TurnoverQuery(bool oneCurrency)
{
    const QString from = QStringLiteral("FROM ") + Table();
    // The pieces are the select, an optional filter on :par1, and the grouping. With one currency
    // the currency also joins the GROUP BY. Ordering by F_FACDATE then MIN(seq) keeps two labels
    // that share a group date in the order of their days.
    if (oneCurrency) {
        return {QStringLiteral("SELECT label, F_FACDATE, SUM(F_TOTEURO) AS SUMEURO, SUM(F_TOTVAL) AS SUMVAL ") + from,
                QStringLiteral("WHERE F_CURRENCY = :par1"),
                QStringLiteral("GROUP BY label, F_FACDATE, F_CURRENCY ORDER BY F_FACDATE, MIN(seq)")};
    }
    return {QStringLiteral("SELECT label, F_FACDATE, SUM(F_TOTEURO) AS SUMEURO, SUM(F_TOTVAL) AS SUMVAL ") + from,
            QStringLiteral("GROUP BY label, F_FACDATE ORDER BY F_FACDATE, MIN(seq)")};
}

QString TurnoverTitle(TurnoverGrouping grouping, const QString& from, const QString& to, const QString& currency)
{
    QString word;
    switch (grouping) {
    case TurnoverGrouping::Day:
        word = Translate(NL("dag"));
        break;
    case TurnoverGrouping::Week:
        word = Translate(NL("week"));
        break;
    case TurnoverGrouping::Month:
        word = Translate(NL("maand"));
        break;
    case TurnoverGrouping::Year:
        word = Translate(NL("jaar"));
        break;
    }
    // An empty currency is shown as EUR in the title.
    return FillPlaceholders(Translate(NL("Omzet per %s voor de periode van %s tot en met %s in %s")),
                            {word, from, to, currency.isEmpty() ? QStringLiteral("EUR") : currency});
}

bool ComputePeriodSummary(TDatabase& db, const QDate& from, const QDate& to, bool vatInclusive, PeriodSummary* summary,
                          QString* error)
{
    const DocumentValueSql x = DocumentValueExpressions(vatInclusive);
    const QString sums = QStringLiteral("SELECT COALESCE(SUM(") + x.netEuro + QStringLiteral("), 0), COALESCE(SUM(")
                         + x.incEuro
                         + QStringLiteral("), 0) FROM factuur f WHERE f.F_TYPE = ? AND f.F_FACDATE >= ? AND f.F_FACDATE <= ?");
    // The same statement text is borrowed for each type and bound with type and period. COALESCE
    // turns an empty sum into 0, so a row is still expected even when no document matches.
    const auto read = [&](int type, PeriodSums* target) {
        TStatementCache::Lease statement = db.statements().Borrow(sums);
        if (!statement.ok()) {
            if (error)
                *error = statement.error();
            return false;
        }
        statement->bindAll({type, from, to});
        if (!statement->nextRow()) {
            if (error)
                *error = statement->error();
            return false;
        }
        target->sumEuro = statement->column(0).toDouble();
        target->sumEuroInc = statement->column(1).toDouble();
        return true;
    };
    // Types 1, 3 and 4 fill invoices, credit notes and purchases; the first failure stops the
    // rest.
    if (!read(1, &summary->invoices) || !read(3, &summary->creditNotes) || !read(4, &summary->purchases))
        return false;
    // Invoices minus credit notes, each line's quantity times its amount, within the period.
    const QString lines = QStringLiteral(
        "SELECT COALESCE(SUM((CASE WHEN f.F_TYPE = 3 THEN -1 ELSE 1 END) * COALESCE(fl.FL_AMOUNT, 1) * %1), 0) "
        "FROM factuur f JOIN faclijn fl ON fl.FL_FNR = f.F_ID "
        "WHERE (f.F_TYPE = 1 OR f.F_TYPE = 3) AND f.F_FACDATE >= ? AND f.F_FACDATE <= ?");
    QString failure;
    // The recupel sum is the line sum limited to lines with FL_PID -10. Both scalar queries write
    // into the same failure text, which is checked once after both.
    const QVariant recupel = db.Scalar(lines.arg(QStringLiteral("fl.FL_EURO")) + QStringLiteral(" AND fl.FL_PID = -10"),
                                       {from, to}, &failure);
    // A null FL_IVK counts as zero.
    const QVariant ivk = db.Scalar(lines.arg(QStringLiteral("COALESCE(fl.FL_IVK, 0)")), {from, to}, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    // The contribution carries 21 % VAT; a VAT-inclusive administration stores it with it.
    summary->recupel = recupel.toDouble() / (vatInclusive ? 1.21 : 1.0);
    summary->ivk = ivk.toDouble();
    return true;
}

QStringList PeriodSummaryLines(const PeriodSummary& summary, const QString& from, const QString& to, double mainRate,
                               const QString& mainCode, bool useIvk)
{
    // Shows each euro amount converted with mainRate beside the euro value itself: 100 euro at
    // rate 2 shows 200 in the main currency and 100 EUR.
    const auto amounts = [&](double euro) -> QString {
        return QStringLiteral("  %1 %2 %3 EUR")
            .arg(FormatFloat(euro * mainRate, 2), mainCode, FormatFloat(euro, 2));
    };
    QStringList lines;
    lines << Translate(NL("Periode:")) + QStringLiteral(" %1 - %2").arg(from, to);
    // The headings stay untranslated in the table and are translated when they are written out.
    const struct
    {
        QString heading;
        const PeriodSums& sums;
    } parts[] = {{NL("Facturen (Verkoop)"), summary.invoices},
                 {NL("Creditnota's"), summary.creditNotes},
                 {NL("Facturen (Aankoop)"), summary.purchases}};
    for (const auto& part : parts) {
        lines << QString() << Translate(part.heading);
        lines << Translate(NL("Totaal:")) + amounts(part.sums.sumEuro);
        // VAT is derived as the inclusive sum minus the net sum.
        lines << Translate(NL("BTW:")) + amounts(part.sums.sumEuroInc - part.sums.sumEuro);
    }
    lines << QString() << Translate(NL("Recupel bijdrage"));
    lines << Translate(NL("Totaal:")) + amounts(summary.recupel);
    // Recupel VAT is computed at 21 % of the net value, matching the division in
    // ComputePeriodSummary.
    lines << Translate(NL("BTW:")) + amounts(summary.recupel * 0.21);
    // The IVK part has a total only, with no VAT line.
    if (useIvk) {
        lines << QString() << Translate(NL("IVK bedrag"));
        lines << Translate(NL("Totaal:")) + amounts(summary.ivk);
    }
    return lines;
}
