#pragma once

#include "reports/templatestore.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLabelGrid;
class TTemplateTree;

// The template selector: the shared dialog in which the user picks a template of any kind,
// and what follows the choice.

// The choice the dialog hands to the kind's action.
struct TemplateChoice
{
    int kind = 1;
    int listNumber = 1;
    QString name;          // the relative name, without extension
    bool preview = true;   // "Ok"; false after "Afdrukken"
    bool direct = false;   // "MailDirect"
    int copies = 1;
    int blankLabels = 0;
    QString sortColumn;    // empty: none
    QString attachment;
};

// The action of a kind, registered by whoever owns it (the shell for printing, e-mail and
// the word-processor merge), so this library links none of them. A kind without one is
// "not available"; kind 9 opens its presentation itself.
using TemplateAction = std::function<void(const TemplateChoice& choice)>;
void SetTemplateAction(int kind, TemplateAction action);
bool HasTemplateAction(int kind);

// What the dialog needs of the program around it, asked each time it opens (the shell posts
// the record being edited when asked).
struct TemplateSelectorContext
{
    QString adminIni;                          // where the selection is remembered; empty: nowhere
    QString documentTypeSuffix;                // list 7: the current sales-document type number
    QList<QPair<QString, QString>> sortFields; // label and field name; empty: no sort panel
    QString sortColumn;                        // the module's sort column, preselected
    bool designerActive = false;               // agendas: every record
};
using TemplateSelectorContextProvider = std::function<TemplateSelectorContext(int kind, int listNumber)>;
void SetTemplateSelectorContext(TemplateSelectorContextProvider provider);

// Whether a printer is installed; replaceable for tests.
using PrinterPresence = std::function<bool()>;
void SetPrinterPresence(PrinterPresence presence);

// Shows the selector modally. False when cancelled (outName empty). The name goes to outName
// (e-mail templates with ".ema"); with `execute` the kind's action runs once the dialog is gone.
// An empty caption gives "Sjabloon".
bool ChooseTemplate(int kind, int listOrModule, bool execute, QString* outName, const QString& caption = QString(),
                    const QString& attachment = QString());

class TTemplateSelector : public QDialog
{
    Q_OBJECT

public:
    TTemplateSelector(int kind, int listNumber, bool execute, const TemplateSelectorContext& context,
                      QWidget* parent = nullptr);

    // The choice once accepted.
    TemplateChoice Choice() const { return m_choice; }

    QTreeWidget* Tree() const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* PrintButton() const { return m_print; }
    QPushButton* MailDirectButton() const { return m_mailDirect; }
    QSpinBox* RowBox() const { return m_row; }
    QSpinBox* ColumnBox() const { return m_column; }
    QSpinBox* CopiesBox() const { return m_copies; }
    QListWidget* SortList() const { return m_sort; }
    TLabelGrid* LabelGrid() const { return m_grid; }
    QLabel* Picture() const { return m_picture; }
    QPlainTextEdit* Memo() const { return m_memo; }
    QMenu* PopupMenu() const { return m_popup; }

    // The relative name of the current node; empty for a folder node or none.
    QString SelectedName() const;
    // Selects the template node of that relative name; false when there is none.
    bool SelectTemplate(const QString& relativeName);

    // What the pop-up menu and drag and drop do.
    void ImportFiles(const QStringList& files);
    void DeleteSelected();
    bool MoveSelectedTo(QTreeWidgetItem* folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    void Rebuild();
    void ShowPreview();
    void Take(bool preview, bool direct, bool byKey);
    void ChooseImportFiles();
    void RememberSelection();
    bool IsTemplate(const QTreeWidgetItem* item) const;
    QString RelativeNameOfItem(const QTreeWidgetItem* item) const;
    int PositionOf(const QTreeWidgetItem* item) const;
    bool HasLabelGrid() const { return m_kind == 2 || m_kind == 6; }

    int m_kind;
    int m_listNumber;
    bool m_execute;
    TemplateSelectorContext m_context;
    TemplateChoice m_choice;
    TemplateNode m_root;
    QList<QTreeWidgetItem*> m_items; // top to bottom, the root first

    TTemplateTree* m_tree = nullptr;
    QStackedWidget* m_previewStack = nullptr;
    QLabel* m_picture = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QWidget* m_labelPanel = nullptr;
    TLabelGrid* m_grid = nullptr;
    QSpinBox* m_row = nullptr;
    QSpinBox* m_column = nullptr;
    QSpinBox* m_copies = nullptr;
    QListWidget* m_sort = nullptr;
    QMenu* m_popup = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_mailDirect = nullptr;
};

// The label sheet: rows x columns cells, those before the start position (column by column)
// grey; a click makes a cell the start position.
class TLabelGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TLabelGrid(QWidget* parent = nullptr);
    void SetSheet(int rows, int columns);
    void SetStart(int row, int column);
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // The cell's rectangle (row and column from 1).
    QRect CellRect(int row, int column) const;
    bool IsBlank(int row, int column) const;

Q_SIGNALS:
    void startChanged(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    int m_rows = 1;
    int m_columns = 1;
    int m_row = 1;
    int m_column = 1;
};
