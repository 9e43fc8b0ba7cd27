#pragma once

#include <QMap>
#include <QString>

// What a spreadsheet file holds, read straight from its zip parts (libzip) and XML: the first
// sheet's cells by reference ("A1"), their type ("n", "b", "inlineStr", "s", "str"), text,
// number format and boldness, and the frozen rows.
struct SheetCell
{
    QString type;
    QString value;
    QString numberFormat;   // the format code; empty for the general one
    bool bold = false;
};

struct SheetContents
{
    bool read = false;
    QString error;
    QString sheetName;
    QMap<QString, SheetCell> cells;
    int frozenRows = 0;
    int lastRow = 0;
};

SheetContents ReadSheet(const QString& path);
// The cell reference of a zero-based row and column: (0, 0) is "A1".
QString CellName(int row, int column);
