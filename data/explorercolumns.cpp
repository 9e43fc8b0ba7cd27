/*
 * Keeps the list of columns shown in the explorer grid for each table and module: where its file
 * lives, how it is read and written, and how a remembered list is matched against a data set's
 * current fields. The file is a header line followed by one pipe-separated line per column, and
 * the loader and saver use the same field order. Loading checks only each line's format, not
 * whether the field still exists; ReconcileExplorerColumns does that against the data set.
 */
#include "data/explorercolumns.h"

#include "data/engine/dataset.h"
#include "data/fielddefs.h"
#include "foundation/columns.h"
#include "foundation/records.h"
#include "foundation/textfile.h"

#include <QSet>

namespace {

// The first line of every file; a file whose trimmed first line is not exactly this loads as
// failed.
const QString kHeader = QStringLiteral("[QuillonColumns 1]");

} // namespace

// Example: table Adressen with module 1 gives the grid layout file named Adressen1, so each module
// keeps its own column list for the same table.
QString ExplorerColumnsFile(const QString& administrationFolder, const QString& tableName, int module)
{
    return GridLayoutFile(administrationFolder, tableName + QString::number(module));
}

QList<TExplorerColumn> LoadExplorerColumns(const QString& file, bool* ok)
{
    bool read = false;
    const QStringList lines = LoadTextLines(file, &read);
    QList<TExplorerColumn> columns;
    // An unreadable, empty or foreign file reports failure and yields no columns; a valid header
    // with no column lines is success with an empty list.
    if (!read || lines.isEmpty() || lines.first().trimmed() != kHeader) {
        if (ok)
            *ok = false;
        return columns;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        TExplorerColumn column;
        column.field = FieldOf(line, 1);
        bool widthOk = false;
        column.width = FieldOf(line, 2).toInt(&widthOk);
        // A line with no name, a width that is not a whole number or a negative width is skipped,
        // and loading goes on.
        if (column.field.isEmpty() || !widthOk || column.width < 0)
            continue;
        // Anything but FALSE in the third field, even an empty field, counts as visible; only dark
        // in the fourth field counts as dark.
        column.visible = FieldOf(line, 3).compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) != 0;
        column.dark = FieldOf(line, 4).compare(QStringLiteral("dark"), Qt::CaseInsensitive) == 0;
        columns.append(column);
    }
    if (ok)
        *ok = true;
    return columns;
}

bool SaveExplorerColumns(const QString& file, const QList<TExplorerColumn>& columns)
{
    QStringList lines{kHeader};
    for (const TExplorerColumn& column : columns) {
        // Writes name|width|TRUE or FALSE|dark or light| with a trailing bar, the layout the
        // loader reads back.
        lines << column.field + QLatin1Char('|') + QString::number(column.width) + QLatin1Char('|')
                     + (column.visible ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) + QLatin1Char('|')
                     + (column.dark ? QStringLiteral("dark") : QStringLiteral("light")) + QLatin1Char('|');
    }
    return SaveTextLines(file, lines);
}

bool IsExplorerListable(TDataSet& dataSet, const QString& field)
{
    TField* f = dataSet.FindField(field);
    if (!f)
        return false;
    // Calculated fields are listable whatever their name or type.
    if (f->IsCalculated())
        return true;
    return IsListableField(f->FieldName(), f->DataType());
}

QList<TExplorerColumn> ReconcileExplorerColumns(const QList<TExplorerColumn>& remembered, TDataSet& dataSet,
                                                int maxWidth, int defaultWidth)
{
    QList<TExplorerColumn> result;
    QSet<QString> seen;
    // Keeps a column only if the data set has a listable field of that name, and only the first
    // time that name is met ignoring case. It takes the field's own spelling and clamps the width
    // to maxWidth when that is positive, so 500 becomes 300 with maxWidth 300.
    auto add = [&](TExplorerColumn column) {
        TField* field = dataSet.FindField(column.field);
        if (!field || !IsExplorerListable(dataSet, field->FieldName()))
            return;
        const QString key = field->FieldName().toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        column.field = field->FieldName();
        if (maxWidth > 0 && column.width > maxWidth)
            column.width = maxWidth;
        result.append(column);
    };
    // Remembered columns come first in their saved order. Fields the list lacks follow at
    // defaultWidth, and remembered names the data set no longer has drop out.
    for (const TExplorerColumn& column : remembered)
        add(column);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TExplorerColumn column;
        column.field = dataSet.Field(i)->FieldName();
        column.width = defaultWidth;
        add(column);
    }
    return result;
}
