/*
 * Reads and writes the stored lines of a document in faclijn and reads its header from factuur.
 * Database values map onto optional fields, so a NULL stays absent rather than becoming 0. RealOf,
 * IntOf and TextOf convert a read value, Bound turns an optional back into a bindable value, and
 * kLineColumns fixes one column order that reading and inserting both follow. The FL_IVK column is
 * used only where the table has it, and new line identifiers continue from the highest stored
 * FL_ID.
 */
#include "documents/storedlines.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "foundation/numbers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Reading uses indexes 0 to 10 and inserting binds values in this same order; FL_IVK, when
// present, follows as the twelfth column.
const QString kLineColumns = QStringLiteral(
    "FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT, FL_Discount, FL_PID, FL_Afkoef, FL_Afsoort");

std::optional<double> RealOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QString) {
        // Older tools may have stored numbers as text ("1,5").
        const double x = FloatOrDefault(value.toString(), std::numeric_limits<double>::quiet_NaN());
        return std::isnan(x) ? std::nullopt : std::optional<double>(x);
    }
    bool ok = false;
    const double x = value.toDouble(&ok);
    return ok ? std::optional<double>(x) : std::nullopt;
}

std::optional<int> IntOf(const QVariant& value)
{
    const std::optional<double> x = RealOf(value);
    if (!x)
        return std::nullopt;
    // Rounds to the nearest integer with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::llround(*x));
}

std::optional<QString> TextOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

template <typename T> QVariant Bound(const std::optional<T>& value)
{
    // An absent value is bound as a null QVariant, so it is stored as NULL.
    return value ? QVariant(*value) : QVariant();
}

bool HasContributionColumn(TDatabase& db)
{
    // FL_IVK is optional in faclijn; reading and inserting add it only when the column is present.
    return HasColumn(db, QStringLiteral("faclijn"), QStringLiteral("FL_IVK"));
}

bool Fail(QString* error, const QString& reason)
{
    // error is optional.
    if (error)
        *error = reason;
    return false;
}

} // namespace

qint64 NextLineIdentifier(TDatabase& db, QString* error)
{
    QString reason;
    // COALESCE gives 0 for an empty table, so the first identifier is 1.
    const QVariant highest = db.Scalar(QStringLiteral("SELECT COALESCE(MAX(FL_ID), 0) FROM faclijn"), {}, &reason);
    // An invalid result marks a failed query; -1 signals it, since a real identifier is never
    // below 1.
    if (!highest.isValid()) {
        if (error)
            *error = reason;
        return -1;
    }
    return highest.toLongLong() + 1;
}

bool ReadDocumentLines(TDatabase& db, int documentId, QList<LineRow>* rows, QString* error)
{
    rows->clear();
    const bool withIvk = HasContributionColumn(db);
    TStatementCache::Lease q = db.statements().Borrow(QStringLiteral("SELECT ") + kLineColumns
                                                       + (withIvk ? QStringLiteral(", FL_IVK") : QString())
                                                       + QStringLiteral(" FROM faclijn WHERE FL_FNR = ? ORDER BY FL_ID"));
    // Parameters are numbered from 1, as the insert's FL_IVK at position 12 also shows.
    if (!q.ok() || !q->bind(1, documentId))
        return Fail(error, q.error());
    while (q->nextRow()) {
        LineRow row;
        row.FL_ID = IntOf(q->column(0));
        // A null FL_FNR falls back to the document that was asked for.
        row.FL_FNR = IntOf(q->column(1)).value_or(documentId);
        row.FL_AMOUNT = RealOf(q->column(2));
        row.FL_PRODUCT = TextOf(q->column(3));
        row.FL_PRICE = RealOf(q->column(4));
        row.FL_EURO = RealOf(q->column(5));
        row.FL_VAT = RealOf(q->column(6));
        row.FL_Discount = RealOf(q->column(7));
        row.FL_PID = IntOf(q->column(8));
        row.FL_Afkoef = RealOf(q->column(9));
        row.FL_Afsoort = IntOf(q->column(10));
        if (withIvk)
            row.FL_IVK = RealOf(q->column(11));
        rows->append(row);
    }
    // A failure while stepping clears the rows read so far, so the caller never gets a partial
    // list.
    if (q->failed()) {
        rows->clear();
        return Fail(error, q->error());
    }
    return true;
}

bool InsertDocumentLines(TDatabase& db, int documentId, const QList<LineRow>& rows, QList<LineRow>* stored,
                         QString* error)
{
    // With no rows this returns true without touching the database.
    if (rows.isEmpty())
        return true;
    QString reason;
    qint64 id = NextLineIdentifier(db, &reason);
    if (id < 0)
        return Fail(error, reason);
    const bool withIvk = HasContributionColumn(db);
    TStatementCache::Lease insert = db.statements().Borrow(
        QStringLiteral("INSERT INTO faclijn (") + kLineColumns + (withIvk ? QStringLiteral(", FL_IVK") : QString())
        + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?") + (withIvk ? QStringLiteral(", ?") : QString())
        + QStringLiteral(")"));
    if (!insert.ok())
        return Fail(error, insert.error());
    if (stored)
        stored->reserve(stored->size() + rows.size());
    for (const LineRow& source : rows) {
        LineRow row = source;
        // Identifiers are handed out one after another from NextLineIdentifier, and each row is
        // tied to documentId whatever it held before.
        row.FL_ID = int(id++);
        row.FL_FNR = documentId;
        // The cached statement is reset before each new binding.
        insert->reset();
        const QVariantList values = {*row.FL_ID,         row.FL_FNR,           Bound(row.FL_AMOUNT),
                                     Bound(row.FL_PRODUCT), Bound(row.FL_PRICE), Bound(row.FL_EURO),
                                     Bound(row.FL_VAT),     Bound(row.FL_Discount), Bound(row.FL_PID),
                                     Bound(row.FL_Afkoef),  Bound(row.FL_Afsoort)};
        bool bound = insert->bindAll(values);
        if (bound && withIvk)
            bound = insert->bind(12, Bound(row.FL_IVK));
        // Stops at the first failing row; rows run before it are not removed here.
        if (!bound || !insert->run())
            return Fail(error, insert->error());
        // stored receives copies that carry the assigned FL_ID and FL_FNR.
        if (stored)
            stored->append(row);
    }
    return true;
}

bool ReadStoredHeader(TDatabase& db, int documentId, DocumentHeader* header, QString* error)
{
    QVariantList v;
    const RowRead read = ReadFirstRow(
        db,
        QStringLiteral("SELECT F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, F_NOTES, F_PAYED, F_LOCKED, "
                       "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_HERCOUNT, F_VNR, F_FREE, F_VATCOEF, F_PREPAYED "
                       "FROM factuur WHERE F_ID = ?"),
        {documentId}, &v, error);
    // Returns false both when the document is missing and when the read fails; header stays
    // untouched in both cases.
    if (read != RowRead::Found)
        return false;
    DocumentHeader h;
    h.F_ID = IntOf(v.at(0)).value_or(0);
    h.F_FACNR = v.at(1).toString();
    h.F_FACDATE = v.at(2).toDate();
    h.F_EXPDATE = v.at(3).toDate();
    h.F_CID = IntOf(v.at(4)).value_or(0);
    h.F_CURRENCY = v.at(5).toString();
    h.F_NOTES = v.at(6).toString();
    h.F_PAYED = IntOf(v.at(7)).value_or(0) != 0;
    h.F_LOCKED = IntOf(v.at(8)).value_or(0) != 0;
    h.F_DISCOUNT = RealOf(v.at(9)).value_or(0.0);
    h.F_TOTVAL = RealOf(v.at(10)).value_or(0.0);
    h.F_TOTEURO = RealOf(v.at(11)).value_or(0.0);
    // A missing type counts as a sales invoice and a missing VAT coefficient as 1.0; only
    // F_PREPAYED stays optional.
    h.F_TYPE = IntOf(v.at(12)).value_or(int(DT_SALESINVOICE));
    h.F_HERCOUNT = IntOf(v.at(13)).value_or(0);
    h.F_VNR = IntOf(v.at(14)).value_or(0);
    h.F_FREE = v.at(15).toString();
    h.F_VATCOEF = RealOf(v.at(16)).value_or(1.0);
    h.F_PREPAYED = RealOf(v.at(17));
    *header = h;
    return true;
}
