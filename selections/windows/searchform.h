#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

#include "selections/filterstring.h"
#include "selections/searchfields.h"
#include "selections/windows/searchresult.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class TBlEdit;
class TDatabase;
class TDataSet;
class TDataSetModel;
class TPagedQuery;

// Everything the search form needs from the main window.
struct TSearchSetup
{
    int context = 1;                 // 1 contacts, 5 calendar, 6 products, 7 documents, 100 history
    TDatabase* database = nullptr;
    // The module's data set: its fields give the field list, its first field the identifier a
    // result row locates its record by, its labels and display formats the result's. A
    // pending edit is posted when the form opens.
    TDataSet* view = nullptr;
    QString table;                   // the table searched; empty: the context's own table
    int documentKind = 0;            // context 7: the document kind shown
    int activeSelection = 0;         // contexts 1 and 6: the active selection (0: none)
    QString activeSelectionName;     // as shown
    QString pluralName;              // the module's plural noun in Dutch ("contacten")
    int viewRecordCount = 0;         // the records in the current view
    QString adminIni;                // the saved conditions ("FILTERSTRING" + context)
    QString ovraIni;                 // "DONTSHOWZOEKEN"
    QString programFolder;           // where the "sql.text" log copy goes (empty: none)
    // Moves the module to the record with this identifier; false when it is not there.
    std::function<bool(const QVariant& identifier)> locate;
    // Contexts 1 and 6, after a search that found records (the main window's counter).
    std::function<void()> resultFound;
    // Contexts 1 and 6: the wizard that stores the result in a selection; true closes the form.
    std::function<bool(const TSearchResult& result)> openWizard;
};

// Opens the search form for the setup's context, modal; the dialog's result.
int OpenSearch(QWidget* parent, const TSearchSetup& setup);

// The same form editing a dynamic selection's conditions (fields as TSelections::
// ConditionFields gives them: no memo fields). OK returns the new filter string, Cancel the
// one given; nothing is saved.
QString EditSelectionConditions(QWidget* parent, const QString& selectionName, const QString& filterString,
                                const QList<TSearchField>& fields);

// The search form "Zoeken": five condition rows joined by AND or OR, the result in
// dbgrZoeken (only the rows on screen are read). Also the editor of a dynamic selection's
// conditions.
class TfrmZoeken : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kClosedHeight = 170;
    static constexpr int kOpenHeight = 475;

    // Search use: the saved conditions of the context are restored.
    TfrmZoeken(const TSearchSetup& setup, QWidget* parent = nullptr);
    // Condition editing for the selection.
    TfrmZoeken(const QList<TSearchField>& fields, const QString& selectionName, const QString& filterString,
               QWidget* parent = nullptr);
    ~TfrmZoeken() override;

    bool EditsConditions() const { return m_editing; }
    TSearchConditions Conditions() const;
    void SetConditions(const TSearchConditions& conditions);
    // Runs the search (the search button, Enter); the records found, -1 when nothing ran.
    int Search();
    // The result's records (0 before a search).
    int ResultCount() const;
    TSearchResult Result() const;
    TPagedQuery* ResultSet() const { return m_result; }
    QTableView* Grid() const { return m_grid; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row
    {
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        TBlEdit* value = nullptr;
        QDateEdit* date = nullptr;
        QToolButton* clean = nullptr;
        int type = -1;  // the field's type, -1 without a field
    };

    void Build();
    void FillFieldLists();
    void ChainTabOrder();
    void Place();
    const TSearchField* FieldOfRow(int row) const;
    void OnFieldChosen(int row);
    void ShowValueInput(int row);
    void ClearRow(int row);
    void OnSearchButton();
    bool OpenResult();
    void ShowResult(bool found);
    void SetResultColumns();
    void OnTitleClicked(int section);
    void ShowResultRows();
    void LocateRow(int row);
    void OpenWizard();
    void WriteLogCopy(const QString& sql, const QVariantList& binds) const;
    QString SearchCaption() const;

    TSearchSetup m_setup;
    bool m_editing = false;
    QList<TSearchField> m_fields;
    QString m_identifier;
    std::array<Row, TSearchConditions::kRows> m_rows;
    QRadioButton* m_and = nullptr;
    QRadioButton* m_or = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QFrame* m_resultPanel = nullptr;
    QTableView* m_grid = nullptr;
    TPagedQuery* m_result = nullptr;
    TDataSetModel* m_model = nullptr;
    TSearchResult m_found;  // the last search's result (count 0: none)
};
