#pragma once

#include "cards/windows/designer.h"
#include "data/columnops.h"

#include <QPoint>
#include <QPointer>
#include <QStandardItemModel>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;
class TDesigner;
class TDesignPropertyPanel;

// The designer's side panel (panDesTable): the heading "VELDEN", the field tree with its menu,
// the column buttons and the element bar. A press on a column's icon or on an element arms
// the designer's placement, so the next click on the card drops it there.
class TDesignTablePanel : public QWidget
{
    Q_OBJECT
public:
    TDesignTablePanel(const TFieldContext& context, QWidget* parent = nullptr);
    ~TDesignTablePanel() override;

    // The designer the panel works for; the column changes' card hooks point at it.
    void SetDesigner(TDesigner* designer);
    // The tree again from the table's definition file.
    void FillTree();

    QTreeView* Tree() const { return m_tree; }
    QStandardItemModel* Model() { return &m_model; }
    QLabel* Heading() const { return m_heading; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RemoveButton() const { return m_remove; }
    QToolButton* Element(int tag) const;   // 1 shape, 2 label, 3 picture
    QMenu* TreeMenu() const { return m_menu; }

    // The open-picture dialog of the picture element; tests give their own.
    std::function<QString()> choosePicture;
    // The new-field dialog: the name, kind code and size, false when cancelled; tests give their own.
    std::function<bool(QString* name, int* code, int* size)> askNewField;
    // The size dialog of "Grootte wijzigen": the new size, 0 when cancelled.
    std::function<int(const QString& column, int size)> askSize;

    // "Veld toevoegen": the dialog, the column, its node, then the placing click.
    void AddField();
    // "Veld verwijderen": the selected column goes, with its controls on the card.
    void RemoveField();
    // The tree menu's commands on the selected column.
    void ResizeField();
    void AddIndex();
    void RemoveIndex();
    // Arms the placement of a column node (its row) or an element.
    void PlaceColumn(int row);
    void PlaceElement(int tag);
    // Marks (bold, current) the column's root node, matched by its translated name; empty: none.
    void MarkColumn(const QString& column);
    TDesignPropertyPanel* Properties() const { return m_properties; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStandardItem* SelectedColumnNode() const;
    // What a column node drops on the card.
    std::optional<DropSource> ColumnSource(int row) const;
    // A press, moved far enough, becomes a drag of the source; true when a drag ran.
    bool FollowDrag(QWidget* from, QEvent* event, const std::function<std::optional<DropSource>()>& source);
    void StartDrag(const DropSource& source, QWidget* from);
    void ColumnsChanged();

    TFieldContext m_context;
    QPointer<TDesigner> m_designer;
    QStandardItemModel m_model;
    QLabel* m_heading = nullptr;
    QTreeView* m_tree = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QList<QToolButton*> m_elements;
    QMenu* m_menu = nullptr;
    TDesignPropertyPanel* m_properties = nullptr;
    std::optional<QPoint> m_dragFrom;   // where the press that may become a drag was
    int m_treeDragRow = -1;             // the column node pressed on its icon
};
