#pragma once

#include "documents/gridcolumns.h"
#include "documents/linerecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QPointer>

#include <array>
#include <functional>

class QLineEdit;

// The cells of the document grid: per row the 14 line fields; a column shows one field.
class TLineGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TLineGridModel(QObject* parent = nullptr);

    void SetColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& Columns() const { return m_columns; }
    void SetRowCount(int rows);
    void SetCell(int row, int field, const QString& text);
    QString Cell(int row, int field) const;
    // The caption shown for a field's column (the engine names the currency in it).
    void SetFieldCaption(int field, const QString& caption);
    void SetEditable(bool editable) { m_editable = editable; }
    bool Editable() const { return m_editable; }
    // While the user types into this cell its text is the editor's: engine updates of it are
    // kept but not shown.
    void SetQuietCell(int row, int field) { m_quietRow = row; m_quietField = field; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The cell editor was committed with this text.
    void cellEdited(int row, int field, const QString& text);

private:
    QList<GridColumn> m_columns;
    QList<std::array<QString, LineFieldCount>> m_rows;
    bool m_editable = true;
    int m_quietRow = -1;
    int m_quietField = 0;
};

// The document grid (`TStringGridSk`): a string grid whose header cells name the line field
// each column shows, with banded rows (`EvenColor`, `OnevenColor`) that the cell editor takes
// too, and owner-drawn cells. The page decides what keys do (keyHandler).
class TStringGridSk : public QTableView
{
    Q_OBJECT
public:
    explicit TStringGridSk(QWidget* parent = nullptr);

    using QTableView::edit;

    TLineGridModel* Model() const { return m_model; }

    // The field a column shows, -1 when none; the first column showing a field, -1 when none.
    int FieldOfColumn(int column) const;
    int ColumnOfField(int field) const;
    int CurrentField() const { return FieldOfColumn(currentIndex().column()); }
    // The header cell as the layout file knows it: "n|caption".
    QString HeaderCell(int column) const;

    void SetEvenColor(const QColor& color);
    void SetOnevenColor(const QColor& color);
    QColor EvenColor() const { return m_even; }
    QColor OnevenColor() const { return m_oneven; }
    QColor RowColor(int row) const { return row % 2 == 0 ? m_even : m_oneven; }
    void SetLocked(bool locked);
    bool Locked() const { return m_locked; }

    // The open cell editor (nullptr when none) and its text.
    QLineEdit* Editor() const;
    // Gives the editor's text to the model (and so to the engine) and closes it.
    void CommitEditor();
    void CloseEditorWithoutCommit();
    void MoveTo(int row, int column);

    // Each data row as high as its wrapped description needs (+5), at least 18.
    void FitRowHeights();
    // The description column takes the width the others leave.
    void FitDescriptionColumn();

    // Keys reach the page first (also those typed into the cell editor); true: consumed.
    std::function<bool(QKeyEvent* event)> keyHandler;
    std::function<void(QKeyEvent* event)> keyReleaseHandler;
    // A printable key on a grid that cannot be edited (locked document).
    std::function<void()> refusedEdit;

Q_SIGNALS:
    // The user changed column widths (after the mouse was released).
    void columnWidthsChanged();
    void editorTextEdited(int row, int field, const QString& text);
    void lineDoubleClicked(int row, Qt::KeyboardModifiers modifiers);
    // Ctrl + drag of a row dropped on another data row.
    void lineDropped(int from, int to);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TLineGridDelegate;
    bool EditorKey(QLineEdit* editor, QKeyEvent* event);

    TLineGridModel* m_model = nullptr;
    QColor m_even;
    QColor m_oneven = Qt::white;
    bool m_locked = false;
    bool m_widthsChanged = false;
    bool m_fitting = false;
    int m_dragRow = -1;
    QPointer<QLineEdit> m_editor;
};

// Draws the cells (banding, italics while locked, white on grey when selected, numbers
// right-aligned) and makes the cell editor in its row's colour.
class TLineGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TLineGridDelegate(TStringGridSk* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TStringGridSk* m_grid;
};

// Fields whose cells hold numbers: right-aligned, typed as numbers.
bool IsNumericLineField(int field);
