/*
 * Moves a data set's cursor to the first record that matches what the user typed in a grid column,
 * and finds documents for two document-list columns straight in the database. QuickSearchKindOf
 * picks how the column's text is read. QuickSearchLocate turns the text into a value of that kind
 * and locates it; amounts go through LocateAmount, which asks the database for matching keys in
 * the grid's order. TypeAheadText and TypeAheadCut build the typed string key by key, and
 * LocateFromLetter jumps to the first letter that has a record. FindDocuments builds a
 * parameterised query for the amount or customer-name column, writes a readable copy of it to
 * sql.txt and returns the hits.
 */
#include "data/quicksearch.h"

#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/sqlcondition.h"
#include "data/engine/table.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

namespace {

// Names of the calculated and lookup columns added to the document table; QuickSearchKindOf and
// FindDocuments match on these same names.
const QString kFnrDatum = QStringLiteral("FNR+DATUM");
const QString kTotValIncTB = QStringLiteral("totvalincTB");
const QString kKlantNaam = QStringLiteral("KLANTNAAM");

// Locate options for text typed so far: case is ignored and a partial value matches.
TLocateOptions Loose()
{
    TLocateOptions options;
    options.caseInsensitive = true;
    options.partial = true;
    return options;
}

// The number typed, with "," or "." as the decimal separator; false when it is none.
bool TypedNumber(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // FloatOrDefault returns this sentinel when the text is no number, so any other result,
    // including 0, counts as typed.
    const double sentinel = -1.0e308;
    *value = FloatOrDefault(trimmed, sentinel);
    return *value != sentinel;
}

// ORDER BY of the table's current order, so the first match is the one the grid shows first.
QString OrderOf(TTable& table)
{
    // Text columns sort through TextOrder and others by their quoted name; an index field the
    // table lacks is left out.
    QStringList parts;
    for (const QString& name : table.IndexFields()) {
        TField* field = table.FindField(name);
        if (!field)
            continue;
        parts << (IsTextType(field->DataType()) ? TextOrder(field->FieldName()) : QuoteIdentifier(field->FieldName()));
    }
    // rowid ends the order, so records with equal index values still come back in one fixed order.
    parts << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// Amounts are compared as numbers rounded to 2 decimals: a stored 12.1000000001 is 12.10.
bool LocateAmount(TDataSet& dataSet, TField& field, double value)
{
    // Without a table, a key column, a database or a resolved table name, the SQL path cannot be
    // built, so a plain Locate on the rounded value is tried instead.
    auto* table = qobject_cast<TTable*>(&dataSet);
    TField* key = dataSet.Field(0);
    if (!table || !key || !table->Database() || table->ResolvedTableName().isEmpty())
        return dataSet.Locate(field.FieldName(), RoundHalfAway(2, value));
    // Both sides are rounded to 2 decimals in SQL: a typed 12.1 rounds to 12.10 and matches a
    // stored 12.1000000001. At most 200 keys come back, in the grid's order.
    const QString sql = QStringLiteral("SELECT %1 FROM %2.%3 WHERE round(%4, 2) = round(?, 2)%5 LIMIT 200")
                            .arg(QuoteIdentifier(key->FieldName()), QuoteIdentifier(table->SchemaName()),
                                 QuoteIdentifier(table->ResolvedTableName()), QuoteIdentifier(field.FieldName()),
                                 OrderOf(*table));
    QVariantList ids;
    {
        // The lease lives only in this block, which ends before the Locate calls below.
        TStatementCache::Lease st = table->Database()->statements().Borrow(sql);
        if (!st.ok())
            return false;
        st->bindAll({RoundHalfAway(2, value)});
        while (st->nextRow())
            ids << st->column(0);
    }
    // A record the filter hides is not in the grid: the next one is.
    for (const QVariant& id : ids) {
        // Each key is located in the data set in query order; the first one the data set can reach
        // is the hit.
        if (dataSet.Locate(key->FieldName(), id))
            return true;
    }
    return false;
}

// Wraps text in double quotes for the logged copy of the SQL only; the executed query binds the
// value instead.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// A calculated column searches only when it is the FNR+DATUM column; any other calculated column,
// and any type not tested below, gives None. Only ftText counts as text.
TQuickSearchKind QuickSearchKindOf(const TDataSet& dataSet, const QString& column)
{
    TField* field = dataSet.FindField(column);
    if (!field)
        return TQuickSearchKind::None;
    if (field->IsCalculated())
        return field->FieldName().compare(kFnrDatum, Qt::CaseInsensitive) == 0 ? TQuickSearchKind::FnrDatum
                                                                                 : TQuickSearchKind::None;
    const int type = field->DataType();
    if (type == ftText)
        return TQuickSearchKind::Text;
    if (IsIntegerType(type))
        return TQuickSearchKind::Integer;
    if (IsFloatType(type))
        return TQuickSearchKind::Float;
    if (type == ftDate)
        return TQuickSearchKind::Date;
    return TQuickSearchKind::None;
}

bool QuickSearchLocate(TDataSet& dataSet, const QString& column, const QString& text)
{
    if (!dataSet.Active())
        return false;
    TField* field = dataSet.FindField(column);
    switch (QuickSearchKindOf(dataSet, column)) {
    case TQuickSearchKind::Text:
        // Empty text returns false without moving the cursor.
        return !text.isEmpty() && dataSet.Locate(field->FieldName(), text, Loose());
    case TQuickSearchKind::FnrDatum:
        // The FNR+DATUM column is searched through F_FACNR, with the same loose matching.
        return !text.isEmpty() && dataSet.Locate(QStringLiteral("F_FACNR"), text, Loose());
    case TQuickSearchKind::Integer: {
        bool ok = false;
        // Surrounding spaces are dropped; anything else that is not a whole number, such as "12a"
        // or "1.5", sets ok to false and nothing is located.
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok && dataSet.Locate(field->FieldName(), value);
    }
    case TQuickSearchKind::Float: {
        double value = 0;
        // -1 is what an empty or broken number read as once; it never searches.
        if (!TypedNumber(text, &value) || value == -1.0)
            return false;
        return LocateAmount(dataSet, *field, value);
    }
    case TQuickSearchKind::Date: {
        // Only a full ten-character date is parsed, so a partly typed date never moves the cursor;
        // the date part of the parsed moment is located.
        if (text.length() != 10)
            return false;
        const QDateTime moment = ParseDateLoose(text);
        return moment.isValid() && dataSet.Locate(field->FieldName(), moment.date());
    }
    case TQuickSearchKind::None:
        break;
    }
    return false;
}

QString TypeAheadText(const QString& typed, QChar key)
{
    // Character 8 (backspace) drops the last character; qMax keeps an empty string empty instead
    // of asking for a negative length.
    if (key == QChar(8))
        return typed.left(qMax(0, typed.length() - 1));
    // Other control characters and a null key leave the text as it was, so "ab" stays "ab"; any
    // other key is appended.
    if (key.category() == QChar::Other_Control || key.isNull())
        return typed;
    return typed + key;
}

QString TypeAheadCut(const QString& typed, int columnSize)
{
    // Keeps at most columnSize - 1 characters: with a column size of 10, a 12-character text is
    // cut to 9. Sizes of 1 or less leave the text whole.
    if (columnSize <= 1)
        return typed;
    return typed.left(columnSize - 1);
}

QString LocateFromLetter(TDataSet& dataSet, const QString& column, QChar letter)
{
    if (!dataSet.Active() || !dataSet.FindField(column))
        return {};
    // A character outside A to Z after upper-casing is tried once, on its own.
    const QChar first = letter.toUpper();
    if (first < QLatin1Char('A') || first > QLatin1Char('Z'))
        return dataSet.Locate(column, QString(first), Loose()) ? QString(first) : QString();
    // From the typed letter up to Z, the first letter with a matching record wins: typing "c" with
    // no C records but some D records lands on D and returns "D".
    for (char16_t c = first.unicode(); c <= u'Z'; ++c) {
        if (dataSet.Locate(column, QString(QChar(c)), Loose()))
            return QString(QChar(c));
    }
    return {};
}

QList<TDocumentHit> FindDocuments(TDatabase& database, const QString& column, const QString& text,
                                  int documentKind, const QString& dataFolder, bool* handled)
{
    // handled stays false for any column other than the two below, which tells the caller that
    // this function did not search.
    if (handled)
        *handled = false;
    QString typed = text;
    // Only the first "." and the first "," are replaced by DecimalSeparator(), so "12.50" becomes
    // "12,50" where that separator is a comma.
    const QChar separator = DecimalSeparator();
    if (int dot = typed.indexOf(QLatin1Char('.')); dot >= 0)
        typed[dot] = separator;
    if (int comma = typed.indexOf(QLatin1Char(',')); comma >= 0)
        typed[comma] = separator;

    QString sql;
    QString logged;
    QVariantList binds;
    if (column.compare(kTotValIncTB, Qt::CaseInsensitive) == 0) {
        double amount = 0;
        if (!TypedNumber(typed, &amount))
            return {};
        // The open amount of an unpaid document is the total times the VAT coefficient (1 when
        // null), minus the prepaid amount (0 when null). It is rounded to 2 decimals and compared
        // with the rounded typed amount.
        const QString head = QStringLiteral(
            "SELECT F_ID, F_FACNR, F_FACDATE FROM factuur "
            "WHERE (COALESCE(F_PAYED, 0) <> 1) AND "
            "(round(F_TOTVAL * COALESCE(F_VATCOEF, 1) - COALESCE(F_PREPAYED, 0), 2) = round(");
        sql = head + QStringLiteral("?, 2))");
        // logged holds the same query with the amount written out, for sql.txt; sql keeps the
        // placeholder.
        logged = head + FormatFloat(amount, 2) + QStringLiteral(", 2))");
        binds << RoundHalfAway(2, amount);
    } else if (column.compare(kKlantNaam, Qt::CaseInsensitive) == 0) {
        // The name condition's SQL and bound values come from StartsWithText on the contact's
        // ComName, joined through F_cid.
        const TSqlCondition name = StartsWithText(QStringLiteral("a.ComName"), typed);
        const QString head = QStringLiteral("SELECT F_ID, F_FACNR, F_FACDATE, a.ComName FROM factuur, adressen a "
                                            "WHERE (a.nummer = F_cid) AND ") + name.sql;
        sql = head;
        // In the logged copy, each ">= ?" shows the quoted text and each "< ?" shows the quoted
        // text followed by "~".
        logged = QString(head).replace(QStringLiteral(">= ?"), QStringLiteral(">= ") + Quoted(typed))
                     .replace(QStringLiteral("< ?"), QStringLiteral("< ") + Quoted(typed + QStringLiteral("~")));
        binds << name.values;
    } else {
        return {};
    }
    if (handled)
        *handled = true;
    // Both queries end with the document type, bound last, and sort by document number, then F_ID.
    sql += QStringLiteral(" AND F_type = ? ORDER BY ") + TextOrder(QStringLiteral("F_FACNR")) + QStringLiteral(", F_ID");
    logged += QStringLiteral(" AND F_type = ") + QString::number(documentKind);
    binds << documentKind;
    // Without a data folder, the readable query is not written.
    if (!dataFolder.isEmpty())
        SaveTextLines(dataFolder + QStringLiteral("sql.txt"), {logged});

    QList<TDocumentHit> hits;
    TStatementCache::Lease st = database.statements().Borrow(sql);
    if (!st.ok())
        return hits;
    st->bindAll(binds);
    // Each hit holds column 0 (F_ID) as a 64-bit integer and column 1 (F_FACNR) as text; a
    // statement that cannot be borrowed gives an empty list.
    while (st->nextRow())
        hits.append({st->columnInt64(0), st->column(1).toString()});
    return hits;
}
