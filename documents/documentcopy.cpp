/*
 * Creates a new document from a stored one (a duplicate, a type conversion or a template) and
 * closes a consolidated invoice by giving it an invoice number. The remaining functions decide per
 * document action whether it is offered, which type it makes and which texts go with it.
 * CopyDocument reads the source header by SQL and appends the copy through the headers table, so
 * the record rules and defaults apply. It then posts the copy and copies the lines with one INSERT
 * ... SELECT, all inside one transaction. On failure both writers roll back, cancel a pending
 * insert or edit, refresh the table and report through the optional error string.
 */
#include "documents/documentcopy.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "documents/documentheader.h"
#include "foundation/records.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QSet>

#include <iterator>

namespace {

// What a new document never takes from its source: the record rules and the new-record
// defaults give it its own identifier, dates and reference (and a numbered type its number
// over the copied one), and it starts unpaid,
// unlocked and without a link.
const QSet<QString> kNotCopied = {QStringLiteral("F_ID"),     QStringLiteral("F_FACDATE"), QStringLiteral("F_EXPDATE"),
                                  QStringLiteral("F_PAYED"),  QStringLiteral("F_PREPAYED"), QStringLiteral("F_LOCKED"),
                                  QStringLiteral("F_VNR"),    QStringLiteral("F_OGM")};

// Stores the reason when the caller asked for one and returns false; in CopyDocument that false
// becomes the id 0.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Only stored (non-calculated) fields, in table order. CopyDocument uses the same list for its
// SELECT and for the values it writes, so position i matches in both.
QStringList DataFieldNames(const TTable& headers)
{
    QStringList names;
    for (int i = 0; i < headers.FieldCount(); ++i) {
        const TField* field = headers.Field(i);
        if (field && !field->IsCalculated())
            names.append(field->FieldName());
    }
    return names;
}

// Empty input gives an empty string, which CopyLines checks for.
QString QuotedList(const QStringList& names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted.append(QuoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

// The target types whose notes get the conversion text and source number when a document changes
// type.
bool IsConversionTarget(int type)
{
    return type == DT_SALESINVOICE || type == DT_CREDITNOTE || type == DT_ORDERFORM || type == DT_DELIVERYNOTE;
}

// Copies the source's lines in their order under the new document, every column but the
// identifier and the document, the identifiers counting on from the highest stored.
bool CopyLines(TDatabase& db, int sourceId, int targetId, QString* error)
{
    // FL_ID and FL_FNR are matched in any letter case and removed, because the INSERT writes them
    // itself.
    QStringList columns = TableColumnNames(db, QStringLiteral("faclijn"));
    columns.removeIf([](const QString& c) {
        return c.compare(QLatin1String("FL_ID"), Qt::CaseInsensitive) == 0
               || c.compare(QLatin1String("FL_FNR"), Qt::CaseInsensitive) == 0;
    });
    const QString list = QuotedList(columns);
    const QString sql = QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR%1) "
                                       "SELECT (SELECT COALESCE(MAX(FL_ID), 0) FROM faclijn) "
                                       "+ ROW_NUMBER() OVER (ORDER BY FL_ID), ?%1 "
                                       "FROM faclijn WHERE FL_FNR = ? ORDER BY FL_ID")
                            .arg(list.isEmpty() ? QString() : QStringLiteral(", ") + list);
    return db.Exec(sql, {targetId, sourceId}, error);
}

// Posts the appended record of headers and hands back the identifier the record rules gave
// it, read before a filter that does not show the new type moves the table away.
int PostNewRecord(TTable& headers)
{
    // The existing BeforePost handler is kept and run first, so the rules assign F_ID before it is
    // read. The handler is put back after Post because the wrapper refers to this function's
    // locals.
    int id = 0;
    const TDataSet::Event rules = headers.BeforePost;
    headers.BeforePost = [&rules, &id](TDataSet& d) {
        if (rules)
            rules(d);
        id = d.FieldByName(QStringLiteral("F_ID"))->AsInteger();
    };
    const bool posted = headers.Post();
    headers.BeforePost = rules;
    // 0 when the post fails, which CopyDocument treats as failure, as it does an id of 0 from the
    // rules.
    return posted ? id : 0;
}

} // namespace

QString DocumentTypeName(int type)
{
    // Indexed by type - 1. Types 4, 8 and 9 have no name, and any type below 1 or above 10 also
    // gives an empty string; type 3, for example, gives the translated "creditnota".
    static const QString names[] = {NL("factuur"), NL("offerte"), NL("creditnota"), QString(), NL("bestelbon"),
                                    NL("leveringsbon"), NL("globalisatiefactuur"), QString(), QString(), NL("sjabloon")};
    if (type < 1 || type > int(std::size(names)) || names[type - 1].isEmpty())
        return {};
    return Translate(names[type - 1]);
}

bool IsDocumentActionEnabled(DocumentAction action, int listedType)
{
    // Every action returns from its own case; the final false covers a value outside the enum.
    switch (action) {
    case DocumentAction::Duplicate:
    case DocumentAction::TemplateFromDocument:
        // Compared numerically, so every type value at or above DT_SALESINVOICE qualifies.
        return listedType >= DT_SALESINVOICE;
    case DocumentAction::InvoiceFromDocument:
        return listedType == DT_QUOTATION || listedType == DT_ORDERFORM || listedType == DT_DELIVERYNOTE;
    case DocumentAction::OrderFormFromQuotation:
        return listedType == DT_QUOTATION;
    case DocumentAction::CreditNoteFromInvoice:
    case DocumentAction::DeliveryNoteFromInvoice:
        return listedType == DT_SALESINVOICE;
    case DocumentAction::AppendToLastInvoice:
        return listedType == DT_QUOTATION || listedType == DT_ORDERFORM || listedType == DT_DELIVERYNOTE
               || listedType == DT_TEMPLATE;
    case DocumentAction::DocumentFromTemplate:
        return listedType == DT_SALESINVOICE || listedType == DT_QUOTATION || listedType == DT_ORDERFORM
               || listedType == DT_DELIVERYNOTE;
    case DocumentAction::CloseConsolidatedInvoice:
        return listedType == DT_CONSOLIDATED;
    case DocumentAction::InvoiceFromTemplate:
    case DocumentAction::QuotationFromTemplate:
        return listedType == DT_TEMPLATE;
    }
    return false;
}

int DocumentActionTarget(DocumentAction action, int listedType)
{
    // A disabled action never has a target, so this follows IsDocumentActionEnabled case by case.
    if (!IsDocumentActionEnabled(action, listedType))
        return 0;
    switch (action) {
    case DocumentAction::Duplicate:
    case DocumentAction::DocumentFromTemplate:
        return listedType;
    case DocumentAction::InvoiceFromDocument:
    case DocumentAction::InvoiceFromTemplate:
        return DT_SALESINVOICE;
    case DocumentAction::OrderFormFromQuotation:
        return DT_ORDERFORM;
    case DocumentAction::CreditNoteFromInvoice:
        return DT_CREDITNOTE;
    case DocumentAction::DeliveryNoteFromInvoice:
        return DT_DELIVERYNOTE;
    case DocumentAction::TemplateFromDocument:
        return DT_TEMPLATE;
    case DocumentAction::QuotationFromTemplate:
        return DT_QUOTATION;
    case DocumentAction::AppendToLastInvoice:
    case DocumentAction::CloseConsolidatedInvoice:
        return 0;
    }
    return 0;
}

QString InvoiceFromCaption(int listedType)
{
    // Returns the untranslated key; any type other than order form or delivery note gets the
    // quotation caption.
    if (listedType == DT_ORDERFORM)
        return NL("Factuur van bestelbon");
    if (listedType == DT_DELIVERYNOTE)
        return NL("Factuur van leveringsbon");
    return NL("Factuur van offerte");
}

QString ConversionTextKey(int sourceType, int targetType)
{
    // Six source/target pairs, each with its own key. A pair not listed, including a duplicate of
    // the same type, gives an empty string.
    const struct
    {
        int source;
        int target;
        const char* key;
    } pairs[] = {
        {DT_QUOTATION, DT_SALESINVOICE, "FACOFFTEXT"},    {DT_SALESINVOICE, DT_CREDITNOTE, "CREFACTEXT"},
        {DT_ORDERFORM, DT_SALESINVOICE, "FACBESTEXT"},    {DT_SALESINVOICE, DT_DELIVERYNOTE, "FACLEVTEXT"},
        {DT_DELIVERYNOTE, DT_SALESINVOICE, "LEVFACTEXT"}, {DT_QUOTATION, DT_ORDERFORM, "OFFBESTEXT"},
    };
    for (const auto& pair : pairs) {
        if (pair.source == sourceType && pair.target == targetType)
            return QString::fromLatin1(pair.key);
    }
    return {};
}

QString CopyQuestion(int sourceType, int targetType)
{
    // A duplicate names the type once, as DocumentTypeName gives it; a conversion lowercases both
    // names.
    if (sourceType == targetType)
        return FillPlaceholders(Translate(NL("Bent u zeker dat u deze %s wilt dupliceren?")),
                                {DocumentTypeName(sourceType)});
    return FillPlaceholders(Translate(NL("Bent u zeker dat u van deze %s een %s wilt maken?")),
                            {DocumentTypeName(sourceType).toLower(), DocumentTypeName(targetType).toLower()});
}

// Returns the new document's F_ID, or 0 on failure with the reason in error; each Fail here
// returns 0 through the int conversion.
int CopyDocument(TTable& headers, const DocumentCopy& copy, QString* error)
{
    TDatabase* db = headers.Database();
    if (!db || !headers.Active())
        return Fail(error, Translate(NL("Geen administratie geopend.")));
    if (!headers.CheckBrowseMode())
        return Fail(error, headers.LastError());

    // The source is read with plain SQL over the table's stored fields, so the values line up with
    // fields by position.
    const QStringList fields = DataFieldNames(headers);
    QVariantList source;
    QString reason;
    const RowRead read = ReadFirstRow(*db,
                                      QStringLiteral("SELECT %1 FROM factuur WHERE F_ID = ?").arg(QuotedList(fields)),
                                      {copy.sourceId}, &source, &reason);
    // A failed read passes on the database reason, while no row means the source no longer exists.
    if (read != RowRead::Found)
        return Fail(error, read == RowRead::Failed ? reason : Translate(NL("Het document bestaat niet meer.")));
    // A field the table lacks yields an invalid QVariant, whose toInt() is 0 and whose toString()
    // is empty.
    const auto sourceValue = [&](const char* name) {
        const int at = fields.indexOf(QString::fromLatin1(name));
        return at >= 0 ? source.at(at) : QVariant();
    };
    const int sourceType = sourceValue("F_TYPE").toInt();
    const int target = copy.targetType;
    const bool typeChanges = target != sourceType;

    // The depth before this call's transaction tells the failure path whether an open transaction
    // belongs to this call.
    const int depth = db->TransactionDepth();
    if (!db->Transaction())
        return Fail(error, Translate(NL("De database is in gebruik door een andere sessie.")));
    bool ok = true;
    // An order form or delivery note made into an invoice is done with.
    if (target == DT_SALESINVOICE && (sourceType == DT_ORDERFORM || sourceType == DT_DELIVERYNOTE))
        ok = db->Exec(QStringLiteral("UPDATE factuur SET F_LOCKED = ? WHERE F_ID = ?"), {true, copy.sourceId}, &reason);

    int newId = 0;
    if (ok) {
        // Append goes through the table, so the record rules supply the new identifier, dates and
        // reference. Source values are then written by name, skipping kNotCopied in any letter
        // case, and the loop stops at the first failed write.
        ok = headers.Append();
        for (int i = 0; ok && i < fields.size(); ++i) {
            if (!kNotCopied.contains(fields.at(i).toUpper()))
                ok = headers.FieldByName(fields.at(i))->SetValue(source.at(i));
        }
        // Once a write fails, later writes are skipped, so reason reflects the first failure.
        const auto set = [&](const char* name, const QVariant& value) {
            if (ok)
                ok = headers.FieldByName(QString::fromLatin1(name))->SetValue(value);
        };
        set("F_TYPE", target);
        // A contactId of 0 or less keeps the source's contact.
        if (copy.contactId > 0)
            set("F_CID", copy.contactId);
        // A template's F_FACNR holds its name, or the translated "Sjabloon" when none is given.
        if (target == DT_TEMPLATE)
            set("F_FACNR", copy.templateName.isEmpty() ? Translate(NL("Sjabloon")) : copy.templateName);
        // Example: notes "abc", conversion text "T" and source number "105" give "abc\nT 105". A
        // copy from a template or of the same type keeps its notes as copied.
        if (typeChanges && !copy.fromTemplate && IsConversionTarget(target)) {
            const QString notes = sourceValue("F_NOTES").toString();
            set("F_NOTES", QString(notes + QLatin1Char('\n') + copy.conversionText + QLatin1Char(' ')
                                   + sourceValue("F_FACNR").toString()));
        }
        // F_VNR is never copied, but a new credit note points at its source; FindField lets a
        // table without the field skip this.
        if (typeChanges && target == DT_CREDITNOTE && headers.FindField(QStringLiteral("F_VNR")))
            set("F_VNR", copy.sourceId);
        if (ok) {
            // The id returned here is the one the lines and the back-link use.
            newId = PostNewRecord(headers);
            ok = newId > 0;
        }
        if (!ok)
            reason = headers.LastError();
    }
    // Lines are copied only after the header is posted, since they carry its new id.
    if (ok)
        ok = CopyLines(*db, copy.sourceId, newId, &reason);
    // A credit note made from a sales invoice is linked both ways: the invoice's F_VNR gets the
    // new id.
    if (ok && typeChanges && target == DT_CREDITNOTE && sourceType == DT_SALESINVOICE)
        ok = db->Exec(QStringLiteral("UPDATE factuur SET F_VNR = ? WHERE F_ID = ?"), {newId, copy.sourceId}, &reason);
    if (ok && !db->Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    if (!ok) {
        // Rolled back only while the depth is still above the starting one, that is, while a
        // transaction this call opened is still open.
        if (db->TransactionDepth() > depth)
            db->Rollback();
        // A failure before or during the post can leave the appended record in insert state;
        // cancelling keeps that unposted copy out of the table.
        if (headers.State() == TDataSetState::Insert)
            headers.Cancel();
        headers.Refresh();
        // An empty reason gets a generic message.
        return Fail(error, reason.isEmpty() ? Translate(NL("Het document kon niet worden gemaakt.")) : reason);
    }
    // Refreshed so the table shows the committed rows, the new document included.
    headers.Refresh();
    return newId;
}

bool CloseConsolidatedInvoice(TTable& headers, const std::function<QString(QString* refusal)>& nextInvoiceNumber,
                              QString* error)
{
    TDatabase* db = headers.Database();
    // Works on the table's current row, which must exist and have F_TYPE DT_CONSOLIDATED; both
    // checks give the same message.
    if (!db || !headers.Active() || headers.IsEmpty())
        return Fail(error, Translate(NL("Geen document geselecteerd.")));
    if (headers.FieldByName(QStringLiteral("F_TYPE"))->AsInteger() != DT_CONSOLIDATED)
        return Fail(error, Translate(NL("Geen document geselecteerd.")));
    if (!headers.CheckBrowseMode())
        return Fail(error, headers.LastError());
    const int depth = db->TransactionDepth();
    if (!db->Transaction())
        return Fail(error, Translate(NL("De database is in gebruik door een andere sessie.")));
    QString reason;
    // The number is asked for after the transaction opens. An empty number counts as a refusal,
    // reported with whatever reason the callback wrote.
    const QString number = nextInvoiceNumber(&reason);
    // The && chain stops at the first step that fails, so Edit runs only with a number, and
    // F_FACNR is set only after F_TYPE becomes 1.
    bool ok = !number.isEmpty() && headers.Edit() && headers.FieldByName(QStringLiteral("F_TYPE"))->SetValue(1)
              && headers.FieldByName(QStringLiteral("F_FACNR"))->SetValue(number);
    if (ok) {
        ok = headers.Post();
        if (!ok)
            reason = headers.LastError();
    }
    if (ok && !db->Commit()) {
        ok = false;
        reason = Translate(NL("De wijzigingen konden niet worden vastgelegd."));
    }
    if (ok)
        return true;
    // The same cleanup as CopyDocument: roll back a transaction this call opened, leave insert or
    // edit state, refresh, and pass on the reason as it is, even when empty.
    if (db->TransactionDepth() > depth)
        db->Rollback();
    if (headers.State() != TDataSetState::Browse)
        headers.Cancel();
    headers.Refresh();
    return Fail(error, reason);
}
