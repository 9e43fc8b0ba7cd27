#pragma once

#include <QList>
#include <QString>

// The column layout of the document grid: "sgfact.ini" (every type) and "sgfactA.ini" (purchase
// invoices) in the administration folder. One line per line field: position (0-based column,
// "-1" hidden), field number, width in pixels and the Dutch caption.
struct GridLayoutLine
{
    int position = -1;
    int field = 0;
    int width = 80;
    QString caption;

    bool Visible() const { return position >= 0; }
};

// A column of the grid as built from the layout.
struct GridColumn
{
    int field = 0;
    int width = 80;
    QString caption;   // Dutch; the price captions are currency codes
};

QString GridLayoutFileName(bool purchaseInvoice);

// The layout shipped in the install folder, else the built-in one.
QList<GridLayoutLine> DefaultGridLayout(bool purchaseInvoice);

// Reads the administration's layout. A missing file is made from the shipped one; a damaged
// file (or one that lost the description) reads as the default, so the grid always has columns.
QList<GridLayoutLine> LoadGridLayout(const QString& administrationFolder, bool purchaseInvoice);
bool SaveGridLayout(const QString& administrationFolder, bool purchaseInvoice, const QList<GridLayoutLine>& lines);

// The visible columns in their order; when none is visible every line shows, in file order.
// The caption of field 3 is the currency code, that of field 9 the code + "i".
QList<GridColumn> BuildGridColumns(const QList<GridLayoutLine>& lines, const QString& currencyCode);

// The layout after toggling a field: every line takes the column now showing its field (or
// -1), the toggled field is hidden when shown and else becomes the last column; shown widths
// are those of the grid. shownFields: the fields of the columns in order, widths alike.
QList<GridLayoutLine> ToggleGridColumn(const QList<GridLayoutLine>& lines, const QList<int>& shownFields,
                                       const QList<int>& shownWidths, int field);
