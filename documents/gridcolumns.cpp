/*
 * Reads, writes and interprets the column layout of the document grid. Each text line
 * "position|field|width|caption|" becomes a GridLayoutLine; BuildGridColumns turns the list into
 * ordered columns, and ToggleGridColumn rewrites the positions from what the grid shows now.
 * Loading falls back in steps: the administration's file, then the shipped file (program folder
 * before resource folder), then the built-in table. A missing administration file is written from
 * those defaults. Every read goes through ParseLines, which drops bad lines and repeated fields
 * and rejects a layout without field 2.
 */
#include "documents/gridcolumns.h"

#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/records.h"
#include "foundation/textfile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Position and field must both be integers and the field must be 1..14, else the line is dropped.
// Any negative position becomes -1 (hidden), and a missing or non-positive width becomes 80:
// "-5|3|0|Prijs|" reads as position -1, field 3, width 80.
bool ParseLine(const QString& text, GridLayoutLine* line)
{
    bool okPosition = false;
    bool okField = false;
    const int position = FieldOf(text, 1).trimmed().toInt(&okPosition);
    const int field = FieldOf(text, 2).trimmed().toInt(&okField);
    if (!okPosition || !okField || field < 1 || field > 14)
        return false;
    bool okWidth = false;
    const int width = FieldOf(text, 3).trimmed().toInt(&okWidth);
    line->position = position < 0 ? -1 : position;
    line->field = field;
    line->width = okWidth && width > 0 ? width : 80;
    line->caption = FieldOf(text, 4);
    return true;
}

QString LineText(const GridLayoutLine& line)
{
    // Writes the same four fields ParseLine reads, with a trailing separator, so a saved layout
    // reads back unchanged.
    return QStringLiteral("%1|%2|%3|%4|").arg(line.position).arg(line.field).arg(line.width).arg(line.caption);
}

QList<GridLayoutLine> ParseLines(const QStringList& texts)
{
    QList<GridLayoutLine> lines;
    QList<int> seen;
    for (const QString& text : texts) {
        GridLayoutLine line;
        // Only the first line for a field counts; later lines for the same field are ignored.
        if (ParseLine(text, &line) && !seen.contains(line.field)) {
            seen.append(line.field);
            lines.append(line);
        }
    }
    // Without the description there is nothing to type a code into.
    if (!seen.contains(2))
        return {};
    // An empty result from here makes every caller fall back to the next layout source.
    return lines;
}

QList<GridLayoutLine> BuiltInLayout(bool purchaseInvoice)
{
    // position, field, width, caption
    QList<GridLayoutLine> lines = {
        {0, 1, 50, QStringLiteral("Aantal")},
        {1, 2, 250, QStringLiteral("Product")},
        {2, 3, 80, QStringLiteral("Prijs")},
        {-1, 4, 80, QStringLiteral("Prijs (Euro)")},
        {3, 5, 45, QStringLiteral("BTW")},
        {4, 6, 55, QStringLiteral("Korting")},
        {-1, 7, 60, QStringLiteral("Afschrijving coëfficiënt")},
        {-1, 8, 60, QStringLiteral("Soort afschrijving")},
        {5, 9, 80, QStringLiteral("Prijs (BTWi)")},
        {-1, 10, 80, QStringLiteral("Prijs (Euro - BTWi)")},
    };
    // Entries 6 and 7 are fields 7 and 8; only purchase invoices show them, as columns 6 and 7.
    if (purchaseInvoice) {
        lines[6].position = 6;
        lines[7].position = 7;
    }
    return lines;
}

QString ShippedLayoutFile(bool purchaseInvoice)
{
    // The program folder's copy is preferred; the resource folder is looked at only when that one
    // does not exist.
    const QString name = QStringLiteral("install/") + GridLayoutFileName(purchaseInvoice);
    const QString home = FindFileCaseInsensitive(ProgramFolder() + name);
    if (QFileInfo::exists(home))
        return home;
    return FindFileCaseInsensitive(ResourceFolder() + name);
}

} // namespace

QString GridLayoutFileName(bool purchaseInvoice)
{
    return purchaseInvoice ? QStringLiteral("sgfactA.ini") : QStringLiteral("sgfact.ini");
}

QList<GridLayoutLine> DefaultGridLayout(bool purchaseInvoice)
{
    const QString shipped = ShippedLayoutFile(purchaseInvoice);
    if (!shipped.isEmpty()) {
        // A shipped file that parses to nothing falls through to the built-in table.
        const QList<GridLayoutLine> lines = ParseLines(LoadTextLines(shipped));
        if (!lines.isEmpty())
            return lines;
    }
    return BuiltInLayout(purchaseInvoice);
}

QList<GridLayoutLine> LoadGridLayout(const QString& administrationFolder, bool purchaseInvoice)
{
    const QString file = administrationFolder + GridLayoutFileName(purchaseInvoice);
    // Without an administration folder nothing is written; the defaults are only returned.
    if (!QFileInfo::exists(file)) {
        const QList<GridLayoutLine> defaults = DefaultGridLayout(purchaseInvoice);
        // Errors are ignored: the grid still gets its columns.
        if (!administrationFolder.isEmpty())
            SaveGridLayout(administrationFolder, purchaseInvoice, defaults);
        return defaults;
    }
    const QList<GridLayoutLine> lines = ParseLines(LoadTextLines(file));
    // A damaged file is not overwritten: the default replaces it only in memory.
    return lines.isEmpty() ? DefaultGridLayout(purchaseInvoice) : lines;
}

bool SaveGridLayout(const QString& administrationFolder, bool purchaseInvoice, const QList<GridLayoutLine>& lines)
{
    QStringList texts;
    for (const GridLayoutLine& line : lines)
        texts.append(LineText(line));
    return SaveTextLines(administrationFolder + GridLayoutFileName(purchaseInvoice), texts);
}

QList<GridColumn> BuildGridColumns(const QList<GridLayoutLine>& lines, const QString& currencyCode)
{
    QList<GridLayoutLine> shown;
    for (const GridLayoutLine& line : lines) {
        if (line.Visible())
            shown.append(line);
    }
    // When every line is hidden, all of them show, renumbered in file order.
    if (shown.isEmpty()) {
        shown = lines;
        for (int i = 0; i < shown.size(); ++i)
            shown[i].position = i;
    }
    // The stable sort keeps equal positions in file order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const GridLayoutLine& a, const GridLayoutLine& b) { return a.position < b.position; });
    QList<GridColumn> columns;
    for (const GridLayoutLine& line : std::as_const(shown)) {
        QString caption = line.caption;
        // The price captions follow the document currency: with "EUR", field 3 reads "EUR" and
        // field 9 "EURi".
        if (line.field == 3)
            caption = currencyCode;
        else if (line.field == 9)
            caption = currencyCode + QLatin1Char('i');
        columns.append({line.field, line.width, caption});
    }
    return columns;
}

QList<GridLayoutLine> ToggleGridColumn(const QList<GridLayoutLine>& lines, const QList<int>& shownFields,
                                       const QList<int>& shownWidths, int field)
{
    QList<GridLayoutLine> result = lines;
    const bool wasShown = shownFields.contains(field);
    for (GridLayoutLine& line : result) {
        // Each line takes the column its field now shows in, or -1 from indexOf, and the grid's
        // width for that column when it is positive.
        const int column = int(shownFields.indexOf(line.field));
        line.position = column;
        if (column >= 0 && column < shownWidths.size() && shownWidths.at(column) > 0)
            line.width = shownWidths.at(column);
        // With shown fields 1, 2, 3, toggling field 5 puts it at position 3; toggling field 2
        // hides it, and the gap it leaves at position 1 does no harm because BuildGridColumns only
        // sorts positions.
        if (line.field == field)
            line.position = wasShown ? -1 : int(shownFields.size());
    }
    return result;
}
