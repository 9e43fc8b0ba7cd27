#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

#include "data/engine/sqlcondition.h"
#include "selections/condition.h"
#include "selections/filterstring.h"
#include "selections/searchfields.h"

class TDatabase;
class TDataSet;

// One row of a category table.
struct TSelectionInfo
{
    int number = 0;       // cnr: the position in the membership string
    QString name;         // categorie, as stored
    int count = 0;        // aantal
    bool dynamic = false; // dyna
    QString filter;       // dynax
    QByteArray icon;      // ima
};

// A dynamic selection's conditions, read against the record table's fields.
struct TDynamicSelection
{
    int number = 0;
    TSearchConditions conditions;
};

// The most selections a module holds: the selections page has room for this many buttons
// besides "Alles".
constexpr int kMaximumSelections = 252;

// The shown name of a selection: selection 1 (the search result) goes by the language's
// name ("ZR", "RUR", "SR", "SR").
QString SelectionDisplayName(const TSelectionInfo& selection);

// The SQL test "member of selection p" on a membership column reference, and the same test as
// a record filter the engine's tables take (the active selection's view).
TSqlCondition MembersOfSelectionSql(const QString& listsColumn, int number);
QString MembersOfSelectionFilter(int number);
// Position p ("1" or "0") of a membership string, padded with "0" as needed.
QString WithMembership(const QString& lists, int number, bool member);
bool IsMember(const QString& lists, int number);

// The selections of contacts (module 1: "Adressen", "categorieA") or products (module 6:
// "Products", "categorieP") of one administration. The membership string LISTS (character p
// is "1" for members of selection p) is the one stored truth; every write below touches only
// the positions and counts that change, in one transaction together with the count (aantal +
// delta), so counts stay true when two programs write at once. No record is posted: no
// record rule runs and nothing is marked changed.
class TSelections
{
public:
    TSelections(TDatabase& database, int module);

    int Module() const { return m_module; }
    QString RecordTable() const;
    QString CategoryTable() const;
    // The record table's identifier column (its first).
    QString KeyColumn();
    // The stored membership string of a record ("" for none or an unknown record).
    QString MembershipOf(const QVariant& id);
    // The number of records of the table, members or not.
    int RecordCount();
    // The highest selection number the membership column holds.
    int MaximumNumber();
    // The fields a dynamic selection's conditions may name (read once: a column change
    // reopens the administration).
    QList<TSearchField> ConditionFields();

    // Every selection in number (cnr) order.
    QList<TSelectionInfo> List();
    std::optional<TSelectionInfo> Find(int number);
    // Adds selection 1, the search result, when the category table has none.
    bool EnsureSearchResultSelection();

    // A new selection: the smallest free number from 2, its row and its (empty) membership
    // position in one transaction; a dynamic one gets its members at once. 0 with the message
    // when the module holds kMaximumSelections or no number is left ("Maximum aantal
    // selecties is bereikt"), or the write failed.
    int Create(const QString& name, const QByteArray& icon, const QString& filterString, bool dynamic,
               QString* error = nullptr);
    // Changes a dynamic selection's conditions and rebuilds its members.
    bool SetConditions(int number, const QString& filterString);
    // A new icon (ima bytes) for the selection.
    bool SetIcon(int number, const QByteArray& icon);
    // Clears position p wherever it is "1" and removes the row, in one transaction.
    bool Delete(int number);

    // Membership by record identifiers: the number of records that changed.
    int AddRecords(int number, const QVariantList& ids);
    int RemoveRecords(int number, const QVariantList& ids);
    // Membership by a condition on the record table (columns unqualified, as
    // ConditionsToSql(..., alias "") gives them; an empty condition means every record).
    int AddWhere(int number, const TSqlCondition& where);
    int RemoveWhere(int number, const TSqlCondition& where);
    // The members become exactly the records meeting the condition.
    int ReplaceWhere(int number, const TSqlCondition& where);

    // aantal := 0 (reset) or aantal + delta, as one statement (inside the caller's
    // transaction when one is open). A missing row changes nothing.
    bool AdjustMemberCount(int number, int delta, bool reset = false);
    // The true number of members, from the membership strings.
    int MemberCount(int number);
    // Writes the true count when the stored one differs; the true count.
    int CorrectStoredCount(int number);

    // The dynamic selections, re-read when the category table changed (here or elsewhere).
    const QList<TDynamicSelection>& DynamicSelections();
    // The membership string with every dynamic selection's position set for the record.
    QString EvaluateDynamicSelections(const QString& lists, const TRecordValue& valueOf);
    // Called before a record of the table is stored, inside the post's transaction: the
    // dynamic positions of its LISTS are set and the counts of changed positions adjusted.
    bool UpdateMembershipBeforePost(TDataSet& record);
    // Sets the members of a dynamic selection from its conditions, over every record.
    bool RebuildDynamicSelection(int number);

    // Why the last write failed; empty after one that succeeded.
    QString LastError() const { return m_error; }

private:
    bool Run(const QString& sql, const QVariantList& binds, int* changes = nullptr);
    QVariant Scalar(const QString& sql, const QVariantList& binds = {});
    bool Begin();
    bool Finish(bool ok);
    // position p := member wherever the condition holds and p differs; the number changed.
    int SetWhere(int number, bool member, const TSqlCondition& where, bool* ok);
    int SetByIds(int number, bool member, const QVariantList& ids, bool* ok);
    bool RebuildInTransaction(int number, const QString& filterString);
    bool ReplaceInTransaction(int number, const TSqlCondition& where, int* members);
    void ReadColumns();

    TDatabase& m_db;
    int m_module;
    QString m_error;
    QString m_keyColumn;
    int m_listsSize = 0;
    QList<QPair<QString, int>> m_columns;
    QList<TSearchField> m_fields;
    QList<TDynamicSelection> m_dynamic;
    quint64 m_dynamicGeneration = 0;
    quint64 m_dynamicExternal = 0;
    bool m_dynamicRead = false;
};
