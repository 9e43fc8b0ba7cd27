/*
 * Deletes contact, product and document records from the explorer, after asking the user: the
 * current record, the marked ones or all of them. CheckBeforeDelete refuses locked documents and
 * contacts that still have documents. DeleteCheckedRecord then removes the record inside a
 * transaction, together with a document's lines or with the member counts of the lists that a
 * contact or product belongs to. DeleteCurrentRecord chains the two; DeleteAllRecords and
 * DeleteMarkedRecords repeat it, and DeleteRecords picks which of them runs from the request.
 * Refusals and failures are shown to the user as notices.
 */
#include "data/recorddeletion.h"

#include "data/engine/connection.h"
#include "data/dm.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

// Returns a reference so callers can change the count in place; modules other than 1 and 6 get
// m_none, reset to 0 on each call, so a change made through it is lost.
int& TRecordCounts::Of(int module)
{
    if (module == 1)
        return contacts;
    if (module == 6)
        return products;
    m_none = 0;
    return m_none;
}

namespace {

QString Text(TDataSet& dataSet, const QString& field)
{
    TField* f = dataSet.FindField(field);
    return f ? f->AsString() : QString();
}

QVariant IdOf(TDataSet& dataSet)
{
    // The first column is taken as the record's key.
    TField* key = dataSet.Field(0);
    return key ? key->AsVariant() : QVariant();
}

bool HasDocuments(TDatabase& database, const QVariant& contactId)
{
    // EXISTS yields 1 when any document has F_CID equal to the contact's key, and 0 otherwise.
    return database.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM factuur WHERE F_CID = ?)"), {contactId}).toInt() == 1;
}

void Refuse()
{
    ShowNotice(NL("Record kan niet verwijderd worden"), true, NL("OK"));
}

} // namespace

bool CheckBeforeDelete(const TDeletion& deletion)
{
    TDataSet& dataSet = *deletion.dataSet;
    if (!dataSet.Active() || dataSet.IsEmpty())
        return false;
    // Module 7 checks only F_LOCKED; a document without that column passes.
    if (deletion.module == 7) {
        if (TField* locked = dataSet.FindField(QStringLiteral("F_LOCKED")); locked && locked->AsBoolean()) {
            ShowNotice(NL("Dit verkoopsdocument is vergrendeld en kan daardoor niet gewijzigd worden. U kunt dit "
                          "document ontgrendelen door het hangslot uit te klikken"),
                       true, NL("OK"));
            return false;
        }
        return true;
    }
    // Contacts are checked only when the data set has a database; the notice names the contact by
    // ComName.
    if (deletion.module == 1 && dataSet.Database() && HasDocuments(*dataSet.Database(), IdOf(dataSet))) {
        ShowNotice(FillPlaceholders(Translate(NL("Er zijn facturen voor contact %s, dit contact kan niet verwijderd worden!")),
                                    {Text(dataSet, QStringLiteral("ComName"))}),
                   false, NL("OK"));
        return false;
    }
    return true;
}

bool DeleteCheckedRecord(const TDeletion& deletion)
{
    TDataSet& dataSet = *deletion.dataSet;
    if (!dataSet.Active() || dataSet.IsEmpty())
        return false;
    const bool listed = deletion.module == 1 || deletion.module == 6;
    // LISTS is read before the delete, while the cursor is still on the record that goes.
    const QString lists = listed ? Text(dataSet, QStringLiteral("LISTS")) : QString();
    if (deletion.module == 7) {
        TDatabase* database = dataSet.Database();
        if (!database || !database->Transaction()) {
            Refuse();
            return false;
        }
        const QVariant id = IdOf(dataSet);
        // The faclijn lines whose FL_FNR is the document's key go first; if either delete fails,
        // both are rolled back.
        if (!database->Exec(QStringLiteral("DELETE FROM faclijn WHERE FL_FNR = ?"), {id}) || !dataSet.Delete()) {
            database->Rollback();
            Refuse();
            return false;
        }
        if (!database->Commit()) {
            Refuse();
            return false;
        }
        // After the commit, the lines table is refreshed when it is open, so it no longer shows
        // the deleted lines.
        if (deletion.dm && deletion.dm->TabFL && deletion.dm->TabFL->Active())
            deletion.dm->TabFL->Refresh();
        return true;
    }
    // Records of other modules are deleted without a transaction or any count changes.
    if (!listed) {
        if (!dataSet.Delete()) {
            Refuse();
            return false;
        }
        return true;
    }
    // The member counts go down in the delete's own transaction: a count never misses a
    // deleted member, whoever else writes meanwhile.
    TDatabase* database = dataSet.Database();
    if (!database || !database->Transaction()) {
        Refuse();
        return false;
    }
    if (!dataSet.Delete()) {
        database->Rollback();
        Refuse();
        return false;
    }
    // Position i of LISTS marks membership of list i + 1: "0101" lowers the counts of lists 2 and
    // 4 by one each.
    for (int i = 0; i < lists.size(); ++i) {
        if (lists.at(i) == QLatin1Char('1') && deletion.lists.adjustMemberCount)
            deletion.lists.adjustMemberCount(deletion.module, i + 1, -1);
    }
    if (!database->Commit()) {
        Refuse();
        return false;
    }
    // The record count is lowered only after the commit succeeded.
    if (deletion.counts)
        deletion.counts->Of(deletion.module) -= 1;
    return true;
}

bool DeleteCurrentRecord(const TDeletion& deletion)
{
    return CheckBeforeDelete(deletion) && DeleteCheckedRecord(deletion);
}

int DeleteAllRecords(const TDeletion& deletion, const TDeleteProgress& progress)
{
    TDataSet& dataSet = *deletion.dataSet;
    // For contacts and products, the progress maximum is the active list's member count when a
    // list is active, otherwise the stored record count; documents use the data set's record
    // count.
    int maximum = dataSet.RecordCount();
    if (deletion.module != 7) {
        const int list = deletion.lists.ActiveList(deletion.module);
        if (list > 0)
            maximum = deletion.lists.ActiveListCount(deletion.module);
        else if (deletion.counts)
            maximum = deletion.counts->Of(deletion.module);
    }
    if (progress.begin)
        progress.begin(maximum);
    // Refreshed so the walk starts on the current rows.
    dataSet.Refresh();
    int deleted = 0;
    // By position: a record that stays (refused or failed) is passed, the walk never returns
    // to it.
    int row = 0;
    // SetRecNo is 1-based. After a delete, the next record moves into the same position, so row
    // stays put: with three rows and the first deleted, the old second row is tried at row 0 next.
    while (row < dataSet.RecordCount()) {
        if (!dataSet.SetRecNo(row + 1))
            break;
        if (CheckBeforeDelete(deletion) && DeleteCheckedRecord(deletion))
            ++deleted;
        else
            ++row;
        // step is called after every record, deleted or not; a false answer stops the walk.
        if (progress.step && !progress.step())
            break;
    }
    if (progress.end)
        progress.end();
    return deleted;
}

int DeleteMarkedRecords(const TDeletion& deletion, const QList<TBookmark>& rows)
{
    int deleted = 0;
    for (const TBookmark& row : rows) {
        // A bookmark that no longer leads to a record is skipped.
        if (!deletion.dataSet->GotoBookmark(row))
            continue;
        if (DeleteCurrentRecord(deletion))
            ++deleted;
    }
    return deleted;
}

QString DeleteQuestion(int module, TDataSet& dataSet)
{
    // Contacts are named by ComName and other modules by the second column, or by nothing when
    // there is only one column.
    const QString name = module == 1 ? Text(dataSet, QStringLiteral("ComName"))
                                     : (dataSet.FieldCount() > 1 ? dataSet.Field(1)->AsString() : QString());
    // A record without a name is named by what it is, not by an empty "<>".
    const bool nameless = name.trimmed().isEmpty();
    if (nameless && module == 1)
        return Translate(NL("Bent u zeker dat u dit contact wil verwijderen?"));
    if (nameless && module == 6)
        return Translate(NL("Bent u zeker dat u dit product wil verwijderen?"));
    // what carries the opening "<" and the translated template adds the closing ">": a product
    // named Pen gives "... product <Pen> ...".
    QString what;
    if (module == 6)
        what = Translate(NL("product <")) + name;
    else if (module == 7)
        what = Translate(NL("de factuur met nummer <")) + name;
    else
        what = QStringLiteral("<") + name;
    return FillPlaceholders(Translate(NL("Bent u zeker dat u %s> wil verwijderen?")), {what});
}

int DeleteRecords(const TDeletion& deletion, const TDeleteRequest& request)
{
    TDataSet& dataSet = *deletion.dataSet;
    if (!dataSet.Active())
        return 0;
    // For all records, the question names the active selection when contacts or products have one,
    // and only the first answer (AskFirst) goes on.
    if (request.allSelected) {
        QString question;
        if (deletion.module != 7 && deletion.lists.ActiveList(deletion.module) > 0)
            question = FillPlaceholders(Translate(NL("Bent u zeker dat u alle %s in selectie <%s> wil verwijderen?")),
                                        {request.plural, request.moduleTitle});
        else
            question = FillPlaceholders(Translate(NL("Bent u zeker dat u alle %s wil verwijderen?")), {request.plural});
        if (Ask(question, false) != AskFirst)
            return 0;
        return DeleteAllRecords(deletion, request.progress);
    }
    // More than one marked row asks once for all of them, only for modules 1, 6 and 7; a single
    // marked row, or another module, falls through to the current record.
    if (request.marked.size() > 1 && (deletion.module == 1 || deletion.module == 6 || deletion.module == 7)) {
        const QString question = FillPlaceholders(Translate(NL("Bent u zeker dat u deze <%d> %s wilt verwijderen?")),
                                                  {QString::number(request.marked.size()), request.plural});
        if (Ask(question, false) != AskFirst)
            return 0;
        return DeleteMarkedRecords(deletion, request.marked);
    }
    if (dataSet.IsEmpty())
        return 0;
    if (Ask(DeleteQuestion(deletion.module, dataSet), false) != AskFirst)
        return 0;
    return DeleteCurrentRecord(deletion) ? 1 : 0;
}
