/*
 * Builds the field lists a condition row chooses from, and the operator lists for each field type.
 * SearchFieldList reads a data set's non-calculated fields and hands name and type pairs to
 * SearchFieldListOf. That function keeps the searchable types that are user columns, labels each
 * by translating its upper-cased name, and in search use appends the all-text-fields entry.
 * FindSearchField looks entries up by name. OperatorNames and OperatorCount group types the same
 * way, so an operator index read from a row means the same in both.
 */
#include "selections/searchfields.h"

#include "data/engine/dataset.h"
#include "foundation/columns.h"
#include "foundation/translate.h"

namespace {

// The system column list that also names the calendar's and the documents' own columns.
const int kSystemColumnsKind = 1;

// Memo fields count only in search use; any type not listed here, sfAllText included, is never
// offered as a column.
bool IsSearchableType(int type, bool searchUse)
{
    switch (type) {
    case sfText:
    case sfSmallInt:
    case sfInteger:
    case sfYesNo:
    case sfFloat:
    case sfMoney:
    case sfDate:
    case sfAutoInc:
        return true;
    case sfMemo:
        return searchUse;
    default:
        return false;
    }
}

} // namespace

const QString kAllTextFieldsName = QStringLiteral("in alle tekstvelden");

bool IsTextSearchType(int type)
{
    return type == sfAllText || type == sfText || type == sfMemo;
}

bool IsNumberSearchType(int type)
{
    return type == sfSmallInt || type == sfInteger || type == sfFloat || type == sfMoney || type == sfAutoInc;
}

bool IsDateSearchType(int type)
{
    return type == sfDate;
}

QList<TSearchField> SearchFieldList(const TDataSet& dataSet, bool searchUse)
{
    QList<QPair<QString, int>> columns;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* field = dataSet.Field(i);
        // Null and calculated fields are left out; the rest keep the data set's field order.
        if (field && !field->IsCalculated())
            columns.append({field->FieldName(), field->DataType()});
    }
    return SearchFieldListOf(columns, searchUse);
}

QList<TSearchField> SearchFieldListOf(const QList<QPair<QString, int>>& columns, bool searchUse)
{
    QList<TSearchField> fields;
    for (const auto& [name, type] : columns) {
        if (!IsSearchableType(type, searchUse) || !IsUserColumn(name, kSystemColumnsKind))
            continue;
        fields.append({name, type, Translate(name.toUpper())});
    }
    if (searchUse)
        fields.append({kAllTextFieldsName, sfAllText, Translate(NL("in alle tekstvelden"))});
    return fields;
}

const TSearchField* FindSearchField(const QList<TSearchField>& fields, const QString& name)
{
    // An empty name never matches, not even an entry whose own name is empty.
    if (name.isEmpty())
        return nullptr;
    for (const TSearchField& field : fields)
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

QStringList OperatorNames(int type)
{
    QStringList names;
    if (IsTextSearchType(type))
        names = {NL("gelijk aan"), NL("bevat"), NL("begint met"), NL("niet gelijk aan"), NL("bevat niet"),
                 NL("begint niet met")};
    else if (type == sfYesNo)
        names = {NL("is Ja"), NL("is Nee")};
    else if (IsNumberSearchType(type) || IsDateSearchType(type))
        names = {NL("gelijk aan"), NL("groter dan"), NL("kleiner dan"), NL("kleiner of gelijk aan"),
                 NL("groter of gelijk aan"), NL("niet gelijk aan")};
    for (QString& name : names)
        name = Translate(name);
    return names;
}

int OperatorCount(int type)
{
    if (IsTextSearchType(type))
        return 6;
    if (type == sfYesNo)
        return 2;
    // Yes/no has 2 operators and the text, number and date groups have 6 each, matching the list
    // lengths OperatorNames gives; any other type has 0.
    return IsNumberSearchType(type) || IsDateSearchType(type) ? 6 : 0;
}
