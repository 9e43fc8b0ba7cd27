#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDataSet;

// Field type codes a condition row knows (the engine's data type numbers); 0 stands for
// "in alle tekstvelden", every text field of the list.
enum TSearchFieldType : int {
    sfAllText = 0,
    sfText = 1,
    sfSmallInt = 2,
    sfInteger = 3,
    sfYesNo = 5,
    sfFloat = 6,
    sfMoney = 7,
    sfDate = 9,
    sfAutoInc = 14,
    sfMemo = 16,
};

// The name "in alle tekstvelden" goes by in a row and in a filter string (row 1 only).
extern const QString kAllTextFieldsName;

// One entry of a condition row's field list.
struct TSearchField
{
    QString name;   // the column, or kAllTextFieldsName
    int type = sfText;
    QString label;  // translated
};

bool IsTextSearchType(int type);    // 0, 1, 16
bool IsNumberSearchType(int type);  // 2, 3, 6, 7, 14
bool IsDateSearchType(int type);    // 9

// The fields a condition may name, in field order: text, integer, yes/no, float, money, date
// and automatic number, plus memo fields in search use; the system's own columns are left
// out. In search use a last entry "in alle tekstvelden" follows (type 0).
QList<TSearchField> SearchFieldList(const TDataSet& dataSet, bool searchUse);
// The same from a table's columns (name, data type code).
QList<TSearchField> SearchFieldListOf(const QList<QPair<QString, int>>& columns, bool searchUse);
// The entry with that name (case ignored), or nullptr.
const TSearchField* FindSearchField(const QList<TSearchField>& fields, const QString& name);

// The operators shown for a field type, index 0 first (translated); none for other types.
QStringList OperatorNames(int type);
int OperatorCount(int type);

// Text operators by index: the negated ones are 3, 4 and 5.
enum TTextOperator : int { toEqual, toContains, toStartsWith, toNotEqual, toNotContains, toNotStartsWith };
// Yes/no operators.
enum TYesNoOperator : int { ynIsYes, ynIsNo };
// Number and date operators.
enum TCompareOperator : int { coEqual, coGreater, coLess, coLessOrEqual, coGreaterOrEqual, coNotEqual };
