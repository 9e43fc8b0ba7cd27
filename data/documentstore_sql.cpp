/*
 * Carries a sales document between the document engine and the database: the header is read from
 * and written into the current record of the data module's TabFact, while lines go straight to
 * faclijn on the connection. PostLocked and SaveDocument both open a transaction, do their work
 * (the caller's extra step or the lines, then the header post) and commit. On failure they roll
 * back and return the header data set to what it showed before: re-read when its post had gone
 * through, otherwise with the saved field values, cancelling an edit they began themselves.
 * Reading, editing, locking and saving first check HasDocument.
 */
#include "data/documentstore_sql.h"

#include "data/auditlog.h"
#include "data/engine/connection.h"
#include "data/dm.h"
#include "documents/storedlines.h"
#include "data/engine/table.h"
#include "foundation/translate.h"

#include <optional>

namespace {

template <typename T> QVariant Bound(const std::optional<T>& value)
{
    // An empty optional binds as a NULL value rather than a default of T.
    return value ? QVariant(*value) : QVariant();
}

// A message for the user with the engine's reason after it.
QString Failure(const QString& dutch, const QString& reason)
{
    return reason.isEmpty() ? Translate(dutch) : Translate(dutch) + QLatin1Char(' ') + reason;
}

bool IsEditing(const TDataSet& dataSet)
{
    return dataSet.State() == TDataSetState::Edit || dataSet.State() == TDataSetState::Insert;
}

} // namespace

SqlDocumentStore::SqlDocumentStore(Tdm& dm) : m_dm(dm) {}

bool SqlDocumentStore::HasDocument() const
{
    const TTable* header = m_dm.TabFact;
    if (!header || !header->Active())
        return false;
    // A record being inserted counts even before it has a row position; otherwise a current row
    // must exist.
    return header->State() == TDataSetState::Insert || header->CurrentRow() >= 0;
}

bool SqlDocumentStore::IsHeaderEditing() const
{
    return m_dm.TabFact && IsEditing(*m_dm.TabFact);
}

bool SqlDocumentStore::EditHeader()
{
    // On an empty table Edit would insert: a new document is made on purpose, not here.
    if (!HasDocument())
        return false;
    // An already editing header is accepted as is, so a pending insert is not turned into an edit.
    return IsHeaderEditing() || m_dm.TabFact->Edit();
}

bool SqlDocumentStore::PostHeader()
{
    return m_dm.TabFact && m_dm.TabFact->Post();
}

bool SqlDocumentStore::PostLocked(bool locked, const std::function<bool(QString* error)>& alongside, QString* error)
{
    QString reason;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    TDatabase* db = m_dm.Database();
    if (!db)
        return fail(Translate(NL("Geen administratie geopend.")));
    if (!HasDocument())
        return fail(Translate(NL("Geen document geselecteerd.")));
    TTable& header = *m_dm.TabFact;
    const bool wasEditing = IsEditing(header);
    TField* field = header.FieldByName(QStringLiteral("F_LOCKED"));
    const QVariant before = field->AsVariant();

    // The depth before this call's Transaction() decides later whether a rollback belongs to this
    // call.
    const int depth = db->TransactionDepth();
    if (!db->Transaction())
        return fail(Translate(NL("De database is in gebruik door een andere sessie.")));
    // The caller's step runs first inside the transaction; no step counts as success.
    bool ok = !alongside || alongside(&reason);
    bool headerPosted = false;
    if (ok) {
        // Edit is entered only when the header is not already editing, and a failed SetValue skips
        // the post.
        ok = (wasEditing || header.Edit()) && field->SetValue(locked) && header.Post();
        headerPosted = ok;
        if (!ok)
            reason = Failure(NL("De hoofding van het document kon niet worden opgeslagen:"), header.LastError());
    }
    if (ok && !db->Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    if (ok)
        return true;
    // Rollback runs only while the depth is still above the one read on entry.
    if (db->TransactionDepth() > depth)
        db->Rollback();
    // Nothing changed: the header is as it was before the call.
    if (headerPosted) {
        // The data set took the post that the rollback undid, so it is re-read from the database.
        header.Refresh();
    } else if (IsEditing(header)) {
        // The flag gets its earlier value back, and an edit started by this call is cancelled.
        field->SetValue(before);
        if (!wasEditing)
            header.Cancel();
    }
    return fail(reason);
}

bool SqlDocumentStore::ReadHeader(DocumentHeader* header) const
{
    if (!HasDocument())
        return false;
    TTable& t = *m_dm.TabFact;
    const auto field = [&t](const char* name) { return t.FieldByName(QString::fromLatin1(name)); };
    DocumentHeader h;
    h.F_ID = field("F_ID")->AsInteger();
    h.F_FACNR = field("F_FACNR")->AsString();
    h.F_FACDATE = field("F_FACDATE")->AsDate();
    h.F_EXPDATE = field("F_EXPDATE")->AsDate();
    h.F_CID = field("F_CID")->AsInteger();
    h.F_CURRENCY = field("F_CURRENCY")->AsString();
    h.F_NOTES = field("F_NOTES")->AsString();
    h.F_PAYED = field("F_PAYED")->AsBoolean();
    h.F_LOCKED = field("F_LOCKED")->AsBoolean();
    h.F_DISCOUNT = field("F_DISCOUNT")->AsFloat();
    h.F_TOTVAL = field("F_TOTVAL")->AsFloat();
    h.F_TOTEURO = field("F_TOTEURO")->AsFloat();
    // A NULL type reads as a sales invoice, and a NULL VAT coefficient (below) as 1.0.
    h.F_TYPE = field("F_TYPE")->IsNull() ? int(DT_SALESINVOICE) : field("F_TYPE")->AsInteger();
    h.F_HERCOUNT = field("F_HERCOUNT")->AsInteger();
    h.F_VNR = field("F_VNR")->AsInteger();
    h.F_FREE = field("F_FREE")->AsString();
    h.F_VATCOEF = field("F_VATCOEF")->IsNull() ? 1.0 : field("F_VATCOEF")->AsFloat();
    // F_PREPAYED is set only when the column holds a value, so NULL stays distinct from zero.
    if (!field("F_PREPAYED")->IsNull())
        h.F_PREPAYED = field("F_PREPAYED")->AsFloat();
    *header = h;
    return true;
}

bool SqlDocumentStore::ReadLines(int documentId, QList<LineRow>* rows, QString* error) const
{
    // Rows are cleared first, so a failure never leaves lines from an earlier read behind.
    rows->clear();
    TDatabase* db = m_dm.Database();
    if (!db) {
        if (error)
            *error = Translate(NL("Geen administratie geopend."));
        return false;
    }
    return ReadDocumentLines(*db, documentId, rows, error);
}

bool SqlDocumentStore::WriteNewHeader(DocumentHeader* newHeader)
{
    TTable* t = m_dm.TabFact;
    TDatabase* db = m_dm.Database();
    // Only a header in insert state is filled; any other state writes nothing.
    if (!t || !db || t->State() != TDataSetState::Insert)
        return false;
    if (newHeader->F_ID <= 0) {
        // The new-record rule normally hands out the identifier; without it, one above the
        // highest keeps lines from being filed under document 0.
        const QVariant highest = db->Scalar(QStringLiteral("SELECT COALESCE(MAX(F_ID), 0) FROM factuur"));
        // A failed query leaves the header untouched instead of guessing an id.
        if (!highest.isValid())
            return false;
        newHeader->F_ID = highest.toInt() + 1;
    }
    const DocumentHeader& header = *newHeader;
    const auto set = [t](const char* name, const QVariant& value) {
        return t->FieldByName(QString::fromLatin1(name))->SetValue(value);
    };
    // The chain stops at the first field that refuses a value; fields set before it keep their new
    // values.
    return set("F_ID", header.F_ID) && set("F_TYPE", header.F_TYPE) && set("F_CID", header.F_CID)
           && set("F_FACDATE", header.F_FACDATE) && set("F_EXPDATE", header.F_EXPDATE)
           && set("F_CURRENCY", header.F_CURRENCY) && set("F_PAYED", header.F_PAYED)
           && set("F_LOCKED", header.F_LOCKED) && set("F_DISCOUNT", header.F_DISCOUNT)
           && set("F_TOTVAL", header.F_TOTVAL) && set("F_TOTEURO", header.F_TOTEURO)
           && set("F_VATCOEF", header.F_VATCOEF) && set("F_PREPAYED", Bound(header.F_PREPAYED));
}

bool SqlDocumentStore::WriteLines(TDatabase& db, const DocumentSave& save, QList<LineRow>* stored, QString* error)
{
    QString reason;
    // Old lines are deleted before insertion; `error` is written without a null check, which both
    // callers satisfy by passing a local string.
    if (!db.Exec(QStringLiteral("DELETE FROM faclijn WHERE FL_FNR = ?"), {save.F_ID}, &reason)) {
        *error = Failure(NL("De oude regels konden niet worden verwijderd:"), reason);
        return false;
    }
    // Saving no rows is just the delete, and nothing is logged.
    if (save.rows.isEmpty())
        return true;
    if (!InsertDocumentLines(db, save.F_ID, save.rows, stored, &reason)) {
        *error = Failure(NL("De regels konden niet worden geschreven:"), reason);
        return false;
    }
    AuditLines(db, *stored);
    return true;
}

void SqlDocumentStore::AuditLines(TDatabase& db, const QList<LineRow>& rows)
{
    // The lines bypass TabFL, so its after-post rule does not see them: they go to the same
    // log in the same form, inside the save's transaction (a rollback takes them out again).
    TTable* layout = m_dm.TabFL;
    // Logging is skipped when there are no rows, TabFL has no field layout to format them with, or
    // no administration folder is known.
    if (rows.isEmpty() || !layout || layout->FieldCount() == 0 || m_dm.AdministrationFolder().isEmpty())
        return;
    QStringList texts;
    texts.reserve(rows.size());
    for (const LineRow& row : rows) {
        const QHash<QString, QVariant> stored = {
            {QStringLiteral("FL_ID"), Bound(row.FL_ID)},
            {QStringLiteral("FL_FNR"), row.FL_FNR},
            {QStringLiteral("FL_AMOUNT"), Bound(row.FL_AMOUNT)},
            {QStringLiteral("FL_PRODUCT"), Bound(row.FL_PRODUCT)},
            {QStringLiteral("FL_PRICE"), Bound(row.FL_PRICE)},
            {QStringLiteral("FL_EURO"), Bound(row.FL_EURO)},
            {QStringLiteral("FL_VAT"), Bound(row.FL_VAT)},
            {QStringLiteral("FL_DISCOUNT"), Bound(row.FL_Discount)},
            {QStringLiteral("FL_PID"), Bound(row.FL_PID)},
            {QStringLiteral("FL_AFKOEF"), Bound(row.FL_Afkoef)},
            {QStringLiteral("FL_AFSOORT"), Bound(row.FL_Afsoort)},
            {QStringLiteral("FL_IVK"), Bound(row.FL_IVK)},
        };
        texts.append(AuditRecordText(*layout, stored));
    }
    AppendAuditLines(&db, AuditLogFile(m_dm.AdministrationFolder(), QStringLiteral("faclijn")), texts,
                     QDateTime::currentDateTime());
}

bool SqlDocumentStore::WriteTotals(const DocumentSave& save, QString* error)
{
    TTable& header = *m_dm.TabFact;
    // Totals go into the current record, entering edit mode only when it is not editing yet.
    if (!IsEditing(header) && !header.Edit()) {
        *error = Failure(NL("Het document kon niet in bewerking worden gezet:"), header.LastError());
        return false;
    }
    const bool set = header.FieldByName(QStringLiteral("F_TOTVAL"))->SetValue(save.F_TOTVAL)
                     && header.FieldByName(QStringLiteral("F_TOTEURO"))->SetValue(save.F_TOTEURO)
                     && header.FieldByName(QStringLiteral("F_VATCOEF"))->SetValue(save.F_VATCOEF);
    if (!set || !header.Post()) {
        *error = Failure(NL("De hoofding van het document kon niet worden opgeslagen:"), header.LastError());
        return false;
    }
    return true;
}

bool SqlDocumentStore::SaveDocument(const DocumentSave& save, QString* error)
{
    QString reason;
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    TDatabase* db = m_dm.Database();
    if (!db)
        return fail(Translate(NL("Geen administratie geopend.")));
    if (!HasDocument())
        return fail(Translate(NL("Geen document geselecteerd.")));
    TTable& header = *m_dm.TabFact;
    const int currentId = header.FieldByName(QStringLiteral("F_ID"))->AsInteger();
    // The lines belong to the document that is current; anything else would file them under
    // another document.
    if (save.F_ID == 0 || currentId != save.F_ID)
        return fail(Translate(NL("Het huidige document is niet het document dat werd bewerkt.")));

    const bool wasEditing = IsEditing(header);
    QVariantList oldTotals;
    // The old totals are kept so a failed save can put them back in the header.
    for (const char* name : {"F_TOTVAL", "F_TOTEURO", "F_VATCOEF"})
        oldTotals.append(header.FieldByName(QString::fromLatin1(name))->AsVariant());

    const int depth = db->TransactionDepth();
    if (!db->Transaction())
        return fail(Translate(NL("De database is in gebruik door een andere sessie.")));
    QList<LineRow> stored;
    // Lines are written before the totals are posted, so the header is only posted when its lines
    // are in place.
    bool ok = WriteLines(*db, save, &stored, &reason) && WriteTotals(save, &reason);
    // Set before the commit: a failed commit still means the data set already took the header
    // post.
    bool headerPosted = ok;
    if (ok && !db->Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    if (!ok) {
        if (db->TransactionDepth() > depth)
            db->Rollback();
        if (headerPosted) {
            // The header data set believes the post; read it back as the database holds it.
            header.Refresh();
        } else if (IsEditing(header)) {
            // A later post of the header alone keeps the stored lines and totals in agreement.
            const char* names[] = {"F_TOTVAL", "F_TOTEURO", "F_VATCOEF"};
            // The fields are put back in order; `names` matches the order in which `oldTotals` was
            // filled.
            for (int i = 0; i < 3; ++i)
                header.FieldByName(QString::fromLatin1(names[i]))->SetValue(oldTotals.at(i));
            // Only an edit this call began is cancelled, and an insert in progress is left open.
            if (!wasEditing && header.State() == TDataSetState::Edit)
                header.Cancel();
        }
        return fail(reason);
    }
    // After the commit TabFL is refreshed so it shows the lines as now stored.
    if (m_dm.TabFL && m_dm.TabFL->Active())
        m_dm.TabFL->Refresh();
    // The callback sees only committed saves, with the rows carrying their new identifiers.
    if (AfterLinesSaved)
        AfterLinesSaved(save.F_ID, stored);
    return true;
}
