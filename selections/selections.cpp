/*
 * Keeps selection membership in each record's LISTS text, one character per selection position
 * with '1' for a member. Each selection also has a row, with its stored count (aantal), in the
 * module's category table. TSelections picks both tables from the module, reads the record table's
 * columns once, and brackets changes of several statements with Begin and Finish so membership and
 * count change together or not at all. The Set helpers write only records whose position flips and
 * return that number, which the commands add to or take from the count. Dynamic selections are
 * parsed from their filters, cached, and evaluated per record before a post.
 */
#include "selections/selections.h"

#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "data/engine/engine_statement.h"
#include "data/engine/query.h"
#include "foundation/records.h"
#include "foundation/translate.h"

namespace {

const QString kLists = QStringLiteral("LISTS");
const QString kSearchResultName = QStringLiteral("ZR");
const QString kSelectionOneNames = QStringLiteral("ZR|RUR|SR|SR|");

QString Quoted(const QString& name)
{
    return QuoteIdentifier(name);
}

// The membership column with position p set to "0" or "1" (padded with "0"), as SQL with its
// values: the text up to p - 1, the character, the rest after p.
TSqlCondition SetPositionSql(int number, bool member)
{
    const QString lists = Quoted(kLists);
    // Example for position 3 set to member: a LISTS of "1" is padded to "1000", whose first 2
    // characters "10" get "1" and the empty rest, giving "101"; a NULL LISTS counts as empty. The
    // values bind in placeholder order: padding, p - 1, the character, p + 1.
    return {QStringLiteral("substr(COALESCE(%1, '') || ?, 1, ?) || ? || COALESCE(substr(%1, ?), '')").arg(lists),
            {QString(number, QLatin1Char('0')), number - 1, member ? QStringLiteral("1") : QStringLiteral("0"),
             number + 1}};
}

QString OrTrue(const TSqlCondition& where)
{
    // An empty condition becomes 1, so it can stand inside AND (...) and match every record.
    return where.sql.isEmpty() ? QStringLiteral("1") : where.sql;
}

} // namespace

QString SelectionDisplayName(const TSelectionInfo& selection)
{
    if (selection.number != 1)
        return selection.name;
    // Selection 1 takes the entry of kSelectionOneNames at the current language index, whatever
    // its stored name.
    return FieldOf(kSelectionOneNames, LanguageIndex());
}

TSqlCondition MembersOfSelectionSql(const QString& listsColumn, int number)
{
    // A NULL LISTS gives NULL and a shorter one gives an empty text, so neither is a member;
    // callers that negate this test wrap it in COALESCE(..., 0).
    return {QStringLiteral("(substr(%1, ?, 1) = '1')").arg(listsColumn), {number}};
}

QString MembersOfSelectionFilter(int number)
{
    // The same test, with the number written into the text instead of bound.
    return QStringLiteral("SUBSTRING(LISTS FROM %1 FOR 1) = '1'").arg(number);
}

QString WithMembership(const QString& lists, int number, bool member)
{
    QString result = lists;
    // number must be 1 or more; a shorter text is padded with '0' first, so "1" with position 4
    // set becomes "1001".
    if (result.size() < number)
        result += QString(number - result.size(), QLatin1Char('0'));
    result[number - 1] = member ? QLatin1Char('1') : QLatin1Char('0');
    return result;
}

bool IsMember(const QString& lists, int number)
{
    // Positions outside 1 to the text's length count as not a member.
    return number >= 1 && number <= lists.size() && lists.at(number - 1) == QLatin1Char('1');
}

// Any module other than 6 is treated as module 1.
TSelections::TSelections(TDatabase& database, int module) : m_db(database), m_module(module == 6 ? 6 : 1) {}

QString TSelections::RecordTable() const
{
    return m_module == 6 ? QStringLiteral("Products") : QStringLiteral("Adressen");
}

QString TSelections::CategoryTable() const
{
    return m_module == 6 ? QStringLiteral("categorieP") : QStringLiteral("categorieA");
}

void TSelections::ReadColumns()
{
    // Read once per object; a failed read leaves m_columns empty, so the next call tries again.
    if (!m_columns.isEmpty())
        return;
    TStatementCache::Lease st = m_db.statements().Borrow(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Quoted(RecordTable())));
    if (!st.ok())
        return;
    for (int i = 0; i < st->columnCount(); ++i) {
        const TDeclaredType declared = ParseDeclaredType(st->columnDeclType(i));
        m_columns.append({st->columnName(i), declared.dataType});
        // The first column is the record key that id-based writes and MembershipOf use.
        if (i == 0)
            m_keyColumn = st->columnName(i);
        if (st->columnName(i).compare(kLists, Qt::CaseInsensitive) == 0)
            m_listsSize = declared.size > 0 ? declared.size : 255;
    }
    m_fields = SearchFieldListOf(m_columns, false);
}

QString TSelections::KeyColumn()
{
    ReadColumns();
    return m_keyColumn;
}

int TSelections::MaximumNumber()
{
    ReadColumns();
    return m_listsSize;
}

QList<TSearchField> TSelections::ConditionFields()
{
    ReadColumns();
    return m_fields;
}

bool TSelections::Run(const QString& sql, const QVariantList& binds, int* changes)
{
    return m_db.Exec(sql, binds, &m_error, changes);
}

QVariant TSelections::Scalar(const QString& sql, const QVariantList& binds)
{
    return m_db.Scalar(sql, binds, &m_error);
}

bool TSelections::Begin()
{
    m_error.clear();
    if (m_db.Transaction())
        return true;
    // A transaction that cannot start is reported as busy, and nothing is written.
    m_error = QStringLiteral("busy");
    return false;
}

bool TSelections::Finish(bool ok)
{
    // Finish returns false after a rollback, so callers can return its value directly.
    if (ok)
        return m_db.Commit();
    m_db.Rollback();
    return false;
}

QString TSelections::MembershipOf(const QVariant& id)
{
    return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(Quoted(kLists), Quoted(RecordTable()), Quoted(KeyColumn())),
                  {id})
        .toString();
}

int TSelections::RecordCount()
{
    return Scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Quoted(RecordTable()))).toInt();
}

QList<TSelectionInfo> TSelections::List()
{
    QList<TSelectionInfo> selections;
    TQuery query;
    query.SetDatabase(&m_db);
    query.SetSql(QStringLiteral("SELECT cnr, categorie, aantal, dyna, dynax, ima FROM %1 ORDER BY cnr").arg(Quoted(CategoryTable())));
    if (!query.Open()) {
        m_error = query.LastError();
        return selections;
    }
    for (query.First(); !query.Eof(); query.Next()) {
        TSelectionInfo info;
        info.number = query.Field(0)->AsInteger();
        info.name = query.Field(1)->AsString();
        info.count = query.Field(2)->AsInteger();
        info.dynamic = query.Field(3)->AsInteger() != 0;
        info.filter = query.Field(4)->AsString();
        info.icon = query.Field(5)->AsBytes();
        selections.append(info);
    }
    return selections;
}

std::optional<TSelectionInfo> TSelections::Find(int number)
{
    for (const TSelectionInfo& info : List())
        if (info.number == number)
            return info;
    return std::nullopt;
}

bool TSelections::EnsureSearchResultSelection()
{
    if (!Begin())
        return false;
    const bool present = Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cnr = 1").arg(Quoted(CategoryTable()))).toInt() > 0;
    bool ok = true;
    // When the row for position 1 is missing, marks left at position 1 are cleared before the row
    // is inserted, so that selection starts with no members and a count of 0.
    if (!present) {
        const TSqlCondition clear = SetPositionSql(1, false);
        ok = Run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE substr(%2, 1, 1) = '1'")
                     .arg(Quoted(RecordTable()), Quoted(kLists), clear.sql),
                 clear.values)
             && Run(QStringLiteral("INSERT INTO %1 (cnr, categorie, aantal, dyna) VALUES (1, ?, 0, 0)").arg(Quoted(CategoryTable())),
                    {kSearchResultName});
    }
    return Finish(ok);
}

int TSelections::Create(const QString& name, const QByteArray& icon, const QString& filterString, bool dynamic,
                        QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return 0;
    };
    if (!Begin())
        return fail(m_error);
    // Read inside the write transaction, so two programs never take the same number.
    const QList<TSelectionInfo> existing = List();
    // Numbers start at 2, position 1 being the search result selection; the list comes in cnr
    // order, so the first gap is found. Example: existing 1, 2, 3 and 5 give 4.
    int number = 2;
    for (const TSelectionInfo& info : existing) {
        if (info.number == number)
            ++number;
        else if (info.number > number)
            break;
    }
    // The new number must also fit in LISTS, whose width MaximumNumber gives.
    if (existing.size() >= kMaximumSelections || number > MaximumNumber()) {
        Finish(false);
        return fail(Translate(NL("Maximum aantal selecties is bereikt")));
    }
    // A reused number may still have "1"s of the deleted selection: it starts empty.
    const TSqlCondition clear = SetPositionSql(number, false);
    const TSqlCondition members = MembersOfSelectionSql(Quoted(kLists), number);
    bool ok = Run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(Quoted(RecordTable()), Quoted(kLists), clear.sql, members.sql),
                  clear.values + members.values)
              && Run(QStringLiteral("INSERT INTO %1 (cnr, categorie, aantal, ima, dyna, dynax) VALUES (?, ?, 0, ?, ?, ?)")
                         .arg(Quoted(CategoryTable())),
                     {number, name, icon.isEmpty() ? QVariant() : QVariant(icon), dynamic ? 1 : 0,
                      dynamic ? QVariant(filterString) : QVariant()});
    // A dynamic selection gets its members from its conditions in the same transaction, so its row
    // and members commit together.
    if (ok && dynamic)
        ok = RebuildInTransaction(number, filterString);
    if (!Finish(ok))
        return fail(m_error);
    return number;
}

bool TSelections::SetConditions(int number, const QString& filterString)
{
    if (!Begin())
        return false;
    // Conditions are stored only for a dynamic selection; the members are then rebuilt from the
    // given filter in the same transaction.
    const bool ok = Run(QStringLiteral("UPDATE %1 SET dynax = ? WHERE cnr = ? AND dyna <> 0").arg(Quoted(CategoryTable())),
                        {filterString, number})
                    && RebuildInTransaction(number, filterString);
    return Finish(ok);
}

bool TSelections::SetIcon(int number, const QByteArray& icon)
{
    m_error.clear();
    int changes = 0;
    // Runs without a transaction of its own; true only when exactly one category row took the
    // icon, so an unknown number reports failure.
    return Run(QStringLiteral("UPDATE %1 SET ima = ? WHERE cnr = ?").arg(Quoted(CategoryTable())), {icon, number}, &changes)
           && changes == 1;
}

bool TSelections::Delete(int number)
{
    if (number < 1 || !Begin())
        return false;
    const TSqlCondition clear = SetPositionSql(number, false);
    const TSqlCondition members = MembersOfSelectionSql(Quoted(kLists), number);
    // Members are cleared before the row is deleted, so marks of this number do not outlive it.
    const bool ok = Run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(Quoted(RecordTable()), Quoted(kLists), clear.sql, members.sql),
                        clear.values + members.values)
                    && Run(QStringLiteral("DELETE FROM %1 WHERE cnr = ?").arg(Quoted(CategoryTable())), {number});
    return Finish(ok);
}

int TSelections::SetWhere(int number, bool member, const TSqlCondition& where, bool* ok)
{
    // *ok chains several calls: once it is false, no statement runs and 0 is returned, so the
    // first failure stops a sequence.
    const TSqlCondition set = SetPositionSql(number, member);
    const TSqlCondition members = MembersOfSelectionSql(Quoted(kLists), number);
    int changes = 0;
    // Only records whose position changes are written.
    *ok = *ok && Run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 %5 AND (%6)")
                         .arg(Quoted(RecordTable()), Quoted(kLists), set.sql, member ? QStringLiteral("NOT") : QString(),
                              QStringLiteral("COALESCE(%1, 0)").arg(members.sql), OrTrue(where)),
                     set.values + members.values + where.values, &changes);
    // changes counts only the records whose position flipped, that is the members added or
    // removed.
    return *ok ? changes : 0;
}

int TSelections::SetByIds(int number, bool member, const QVariantList& ids, bool* ok)
{
    const TSqlCondition set = SetPositionSql(number, member);
    const TSqlCondition members = MembersOfSelectionSql(Quoted(kLists), number);
    // One statement serves every id; the position test skips records already in the wanted state,
    // so repeated ids and existing members add 0.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = ? AND %5 COALESCE(%6, 0)")
                            .arg(Quoted(RecordTable()), Quoted(kLists), set.sql, Quoted(KeyColumn()),
                                 member ? QStringLiteral("NOT") : QString(), members.sql);
    int total = 0;
    for (const QVariant& id : ids) {
        int changes = 0;
        // The first failing id stops the loop and returns 0, and the caller's Finish then rolls
        // back the ids already written.
        if (!(*ok = Run(sql, set.values + QVariantList{id} + members.values, &changes)))
            return 0;
        total += changes;
    }
    return total;
}

int TSelections::AddRecords(int number, const QVariantList& ids)
{
    if (number < 1 || !Begin())
        return 0;
    bool ok = true;
    const int added = SetByIds(number, true, ids, &ok);
    // The count moves by the records actually changed, in the same transaction as the marks.
    ok = ok && AdjustMemberCount(number, added);
    // 0 is returned whenever anything failed, since the rollback undoes every mark.
    return Finish(ok) ? added : 0;
}

int TSelections::RemoveRecords(int number, const QVariantList& ids)
{
    if (number < 1 || !Begin())
        return 0;
    bool ok = true;
    const int removed = SetByIds(number, false, ids, &ok);
    ok = ok && AdjustMemberCount(number, -removed);
    return Finish(ok) ? removed : 0;
}

int TSelections::AddWhere(int number, const TSqlCondition& where)
{
    if (number < 1 || !Begin())
        return 0;
    bool ok = true;
    const int added = SetWhere(number, true, where, &ok);
    ok = ok && AdjustMemberCount(number, added);
    return Finish(ok) ? added : 0;
}

int TSelections::RemoveWhere(int number, const TSqlCondition& where)
{
    if (number < 1 || !Begin())
        return 0;
    bool ok = true;
    const int removed = SetWhere(number, false, where, &ok);
    ok = ok && AdjustMemberCount(number, -removed);
    return Finish(ok) ? removed : 0;
}

int TSelections::ReplaceWhere(int number, const TSqlCondition& where)
{
    if (number < 1 || !Begin())
        return 0;
    int members = 0;
    const bool ok = ReplaceInTransaction(number, where, &members);
    return Finish(ok) ? members : 0;
}

bool TSelections::ReplaceInTransaction(int number, const TSqlCondition& where, int* members)
{
    bool ok = true;
    // Members outside the condition leave, records inside join; the others are not written.
    const TSqlCondition outside{where.sql.isEmpty() ? QStringLiteral("0") : QStringLiteral("NOT COALESCE(%1, 0)").arg(where.sql),
                            where.values};
    SetWhere(number, false, outside, &ok);
    SetWhere(number, true, where, &ok);
    *members = ok ? MemberCount(number) : 0;
    return ok && Run(QStringLiteral("UPDATE %1 SET aantal = ? WHERE cnr = ?").arg(Quoted(CategoryTable())), {*members, number});
}

bool TSelections::AdjustMemberCount(int number, int delta, bool reset)
{
    // A zero delta without reset writes nothing; reset sets the count to 0 and ignores delta, and
    // a NULL count is taken as 0.
    if (!reset && delta == 0)
        return true;
    return Run(QStringLiteral("UPDATE %1 SET aantal = CASE WHEN ? THEN 0 ELSE COALESCE(aantal, 0) + ? END WHERE cnr = ?")
                   .arg(Quoted(CategoryTable())),
               {reset ? 1 : 0, delta, number});
}

int TSelections::MemberCount(int number)
{
    const TSqlCondition members = MembersOfSelectionSql(Quoted(kLists), number);
    return Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Quoted(RecordTable()), members.sql), members.values).toInt();
}

int TSelections::CorrectStoredCount(int number)
{
    // When no transaction can start, the members are still counted but the stored count stays as
    // it was.
    if (!Begin())
        return MemberCount(number);
    const int members = MemberCount(number);
    // The row is written only when the stored count differs; a NULL count reads as -1, so it
    // always differs.
    const bool ok = Run(QStringLiteral("UPDATE %1 SET aantal = ? WHERE cnr = ? AND COALESCE(aantal, -1) <> ?").arg(Quoted(CategoryTable())),
                        {members, number, members});
    Finish(ok);
    return members;
}

const QList<TDynamicSelection>& TSelections::DynamicSelections()
{
    const quint64 generation = m_db.TableGeneration(QStringLiteral("main"), CategoryTable());
    const quint64 external = m_db.ExternalVersion();
    // The cached list stays valid while the category table's generation and the database's
    // external version are unchanged; a change in either reads and parses the list again.
    if (m_dynamicRead && generation == m_dynamicGeneration && external == m_dynamicExternal)
        return m_dynamic;
    m_dynamic.clear();
    const QList<TSearchField> fields = ConditionFields();
    for (const TSelectionInfo& info : List())
        if (info.dynamic)
            m_dynamic.append({info.number, ParseFilterString(info.filter, fields)});
    m_dynamicRead = true;
    m_dynamicGeneration = generation;
    m_dynamicExternal = external;
    return m_dynamic;
}

QString TSelections::EvaluateDynamicSelections(const QString& lists, const TRecordValue& valueOf)
{
    QString result = lists;
    ReadColumns();
    const QList<TSearchField>& fields = m_fields;
    for (const TDynamicSelection& selection : DynamicSelections()) {
        const bool member = EvaluateConditions(selection.conditions, fields, valueOf);
        // Only positions whose membership flips are rewritten, so a text shorter than a
        // selection's position is padded only when the record joins that selection.
        if (member != IsMember(result, selection.number))
            result = WithMembership(result, selection.number, member);
    }
    return result;
}

bool TSelections::UpdateMembershipBeforePost(TDataSet& record)
{
    TField* listsField = record.FindField(kLists);
    // A record without LISTS, or a module without dynamic selections, posts unchanged.
    if (!listsField || DynamicSelections().isEmpty())
        return true;
    const QString old = listsField->AsString();
    // A column the record lacks reads as an invalid QVariant in the condition tests.
    const QString updated = EvaluateDynamicSelections(old, [&record](const QString& column) {
        TField* field = record.FindField(column);
        return field ? field->AsVariant() : QVariant();
    });
    if (updated == old)
        return true;
    // Each flipped position moves that selection's count by one; old "10" becoming "101" adds 1 to
    // selection 3's count.
    for (int p = 1; p <= updated.size(); ++p) {
        const bool was = IsMember(old, p);
        const bool is = IsMember(updated, p);
        if (was != is && !AdjustMemberCount(p, is ? 1 : -1))
            return false;
    }
    // The counts are written before LISTS is set; a failed count write returns false with LISTS
    // untouched.
    return listsField->SetValue(updated);
}

bool TSelections::RebuildInTransaction(int number, const QString& filterString)
{
    const QList<TSearchField> fields = ConditionFields();
    TSqlCondition where;
    ConditionsToSql(ParseFilterString(filterString, fields), fields, QString(), false, &where);
    // No row that takes part: no members, as the per-record test says.
    if (where.sql.isEmpty())
        where.sql = QStringLiteral("(0)");
    int members = 0;
    // The rebuild runs inside the caller's transaction, and the caller's Finish commits or rolls
    // it back.
    return ReplaceInTransaction(number, where, &members);
}

bool TSelections::RebuildDynamicSelection(int number)
{
    const std::optional<TSelectionInfo> selection = Find(number);
    // False when the selection is missing or static, or when no transaction can start.
    if (!selection || !selection->dynamic || !Begin())
        return false;
    return Finish(RebuildInTransaction(number, selection->filter));
}
