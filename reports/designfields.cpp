/*
 * Builds what the report designer's field menus offer and opens the data a design is previewed
 * over. ListColumns and OpenDesignData prepare the list number's data set the way the print
 * pipeline does, with list 101 prepared as 102. ColumnsOf turns that data set's fields into
 * DesignColumn entries. DataFieldGroups splits the columns into one or two captioned groups, the
 * query's Tag giving how many leading columns go to the first. RemoveUnknownFields checks a
 * template's field elements against the same columns plus the profile table's columns.
 */
#include "reports/designfields.h"

#include "reports/printpipeline.h"

#include "data/dm.h"
#include "documents/doclists.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "data/profiles.h"
#include "foundation/columns.h"
#include "foundation/translate.h"

#include <QSet>

namespace {

// The caption falls back to the column name when there is no label; columns that are not memo,
// graphic or blob stay plain fields.
DesignField FieldOfColumn(const DesignColumn& column, const QString& prefix = QString())
{
    DesignField field;
    field.caption = column.label.isEmpty() ? column.name : column.label;
    field.text = prefix + column.name;
    if (column.dataType == ftMemo)
        field.kind = ElementKind::Memo;
    else if (column.dataType == ftGraphic || column.dataType == ftBlob)
        field.kind = ElementKind::Image;
    return field;
}

bool InRange(int n, int low, int high)
{
    return n >= low && n <= high;
}

// Widths are in characters; a text column uses its declared size, or 20 when that size is 0 or
// less.
int DisplayWidthOf(const TField* field)
{
    switch (field->DataType()) {
    case ftText: return field->Size() > 0 ? field->Size() : 20;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: return 8;
    case ftFloat:
    case ftMoney: return 12;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftBoolean: return 4;
    case ftMemo: return 30;
    default: return 10;
    }
}

QList<DesignColumn> ColumnsOf(TDataSet* dataSet)
{
    QList<DesignColumn> columns;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Field(i);
        columns.append(DesignColumn{field->FieldName(), field->DisplayLabel(), field->DataType(), DisplayWidthOf(field)});
    }
    return columns;
}

} // namespace

DesignFieldGroup ProfileFieldGroup()
{
    // The menu's captions by the column's position in the profile table.
    const QList<QPair<int, QString>> items{
        {3, NL("Naam")}, {4, NL("Bedrijf")}, {5, NL("Functie")}, {6, NL("Postcode")}, {7, NL("Adres")},
        {8, NL("Plaats")}, {9, NL("Telefoon Privé")}, {10, NL("Telefoon werk")}, {11, NL("Fax")}, {12, NL("Gsm")},
        {13, NL("Email")}, {14, NL("Web")}, {15, NL("BTW")}, {16, NL("Rekeningnr")}, {17, NL("Creditcard")},
        {18, NL("Hr")}, {19, NL("Land")},
    };
    const TableDefinition table = ProfileTableDefinition();
    DesignFieldGroup group{NL("Gebruikersprofiel"), {}};
    // Positions count from 1 in the profile table definition, so position 3 reads fields.at(2); a
    // position beyond the table's field count is skipped rather than read out of range.
    for (const auto& [position, caption] : items) {
        if (position <= int(table.fields.size()))
            group.fields.append(DesignField{caption, QStringLiteral("Profielen.") + table.fields.at(position - 1).name,
                                            ElementKind::Field});
    }
    return group;
}

QList<DesignFieldGroup> DataFieldGroups(int listNumber, const QList<DesignColumn>& columns, int leadingColumns)
{
    QString first;  // the leading columns' group; empty when all columns form one group
    QString rest;
    if (listNumber == 1) {
        rest = NL("Contacten");
    } else if (listNumber == 6 || listNumber == 16) {
        first = NL("Contacten");
        rest = NL("Producten");
    } else if (listNumber == 69) {
        rest = NL("Producten");
    } else if (listNumber == 7 || InRange(listNumber, 70, 86) || listNumber == 89 || listNumber == 90
               || listNumber == 97 || listNumber == 101 || listNumber == 102) {
        first = NL("Contacten");
        rest = NL("Facturen");
    } else if (listNumber == 100) {
        rest = NL("Kalender");
    } else if (listNumber == 9) {
        rest = QStringLiteral("?");
    } else {
        return {};
    }
    DesignFieldGroup leading{first, {}};
    DesignFieldGroup others{rest, {}};
    // Skipped columns still count toward the index compared with leadingColumns. With
    // leadingColumns 3 and an internal column at index 1, indexes 0 and 2 go to the leading group
    // and index 3 onward to the others.
    for (int i = 0; i < columns.size(); ++i) {
        if (!IsUserColumn(columns.at(i).name, 1))
            continue;
        (!first.isEmpty() && i < leadingColumns ? leading : others).fields.append(FieldOfColumn(columns.at(i)));
    }
    QList<DesignFieldGroup> groups;
    // The leading group comes first; a group without fields is dropped, such as the unnamed
    // leading one of a one-group list.
    for (const DesignFieldGroup& group : {leading, others}) {
        if (!group.fields.isEmpty())
            groups.append(group);
    }
    return groups;
}

QList<DesignColumn> ListColumns(Tdm& dm, int listNumber, int* leadingColumns)
{
    *leadingColumns = 0;
    if (!dm.Database())
        return {};
    if (listNumber == 1)
        return dm.tabContacts->Active() ? ColumnsOf(dm.tabContacts) : QList<DesignColumn>{};
    TQuery* query = nullptr;
    if (listNumber == 6 || listNumber == 16 || listNumber == 69 || InRange(listNumber, 70, 99)
        || InRange(listNumber, 101, 200)) {
        if (!PrepareListData(dm, listNumber == 101 ? 102 : listNumber))
            return {};
        // Lists 6 and 16 read dm.queProducts; every other prepared list reads dm.queKlaFac.
        query = listNumber == 6 || listNumber == 16 ? dm.queProducts : dm.queKlaFac;
    } else if (listNumber == 7) {
        query = dm.QueFacturen;
    } else {
        return {};
    }
    // A query that was closed is opened only to read its columns, then closed again, so the caller
    // finds it as it was.
    const bool wasOpen = query->Active();
    if (!wasOpen && !query->Open())
        return {};
    const QList<DesignColumn> columns = ColumnsOf(query);
    *leadingColumns = query->Tag();
    if (!wasOpen)
        query->Close();
    return columns;
}

int RemoveUnknownFields(ReportTemplate* report, const QList<DesignColumn>& columns)
{
    QSet<QString> data;
    for (const DesignColumn& column : columns)
        data.insert(column.name.toLower());
    QSet<QString> profile;
    for (const auto& field : ProfileTableDefinition().fields)
        profile.insert(field.name.toLower());
    // Names are trimmed and lower-cased first. "Profielen.naam" is checked only against profile
    // columns, while a bare name may match either a data column or a profile column.
    const QString prefix = QStringLiteral("profielen.");
    const auto unknown = [&](const ReportElement& element) {
        if (element.kind != ElementKind::Field)
            return false;
        const QString name = element.text.trimmed().toLower();
        if (name.startsWith(prefix))
            return !profile.contains(name.mid(prefix.size()));
        return !data.contains(name) && !profile.contains(name);
    };
    int removed = 0;
    // removeIf returns how many elements it dropped; group headers and footers are cleaned as well
    // as the report's own bands.
    const auto clean = [&](ReportBand& band) { removed += int(band.elements.removeIf(unknown)); };
    for (ReportBand& band : report->bands)
        clean(band);
    for (ReportGroup& group : report->groups) {
        if (group.header)
            clean(*group.header);
        if (group.footer)
            clean(*group.footer);
    }
    return removed;
}

qint64 CurrentContactNumber(Tdm& dm)
{
    TTable* contacts = dm.tabContacts;
    if (!contacts || !contacts->Active() || contacts->IsEmpty())
        return 0;
    return contacts->FieldByName(QStringLiteral("nummer"))->AsLargeInt();
}

bool OpenDesignData(Tdm& dm, int listNumber)
{
    if (!dm.Database())
        return false;
    if (listNumber == 7)
        return dm.TabFact && (dm.TabFact->Active() || dm.TabFact->Open());
    if (!(listNumber == 6 || listNumber == 16 || listNumber == 69 || InRange(listNumber, 70, 99)
          || InRange(listNumber, 101, 200)))
        return false;
    const int prepared = listNumber == 101 ? 102 : listNumber;
    qint64 contact = 0;
    // A per-contact list needs a contact number; with no current contact, the query is prepared
    // over contact 1.
    if (IsPerContactList(prepared)) {
        contact = CurrentContactNumber(dm);
        if (contact == 0)
            contact = 1;
    }
    if (!PrepareListData(dm, prepared, contact))
        return false;
    TQuery* query = prepared == 6 || prepared == 16 ? dm.queProducts : dm.queKlaFac;
    return query->Open();
}
