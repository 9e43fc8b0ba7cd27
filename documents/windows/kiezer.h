#pragma once

#include "foundation/widgets/defaultdialog.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class TDataSetModel;
class TDatabase;
class TTable;

// The record chooser: a grid over a table of its own (so the program's tables stay where they
// are), the columns to show on the left, a quick-search box and OK, Cancel and "Nieuw". The
// table reads only the rows on screen, so it opens on 100,000 contacts at once.
class TdlKiezer : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    enum Mode { Postcodes = 2, Contacts = 4, Products = 5, ProductsToo = 6, Documents = 7 };
    // Choosing a contact: "Nieuw" asks the caller to make one.
    static constexpr int kNewRecord = -1;

    // administrationFolder: where the column layout (table + ".grw") is kept. callerModule
    // gives the contact chooser its caption.
    TdlKiezer(TDatabase& db, const QString& administrationFolder, Mode mode, int callerModule = 1,
              QWidget* parent = nullptr);
    ~TdlKiezer() override;

    // Puts the grid on the record with this identifier (first column).
    bool Locate(qint64 id);
    // Orders the grid by the column of that field, as a click on its heading does, so the
    // quick search looks there; false when the grid has no such column.
    bool SortByField(const QString& field);
    // The identifier of the chosen record, kNewRecord for "Nieuw", 0 when cancelled.
    qint64 Choose();
    qint64 Result() const { return m_result; }
    bool IsOpen() const;

    TTable* Table() const { return m_table.get(); }
    QTableView* Grid() const { return m_grid; }
    QLineEdit* SearchBox() const { return m_search; }
    QLabel* SearchCaption() const { return m_searchCaption; }
    QListWidget* FieldList() const { return m_fields; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* NewButton() const { return m_new; }

    // The caption for a mode and the module it is opened from.
    static QString CaptionOf(Mode mode, int callerModule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildWindow();
    void OpenTable();
    void ApplyColumns();
    void SaveColumns() const;
    void SortBy(int column);
    void SearchEdited(const QString& text);
    void FollowCurrentRecord();
    void Accept();
    QString ColumnsFile() const;
    QString SearchColumn() const;

    TDatabase& m_db;
    QString m_folder;
    Mode m_mode;
    QString m_tableName;
    QString m_defaultIndex;
    std::unique_ptr<TTable> m_table;
    TDataSetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QListWidget* m_fields = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_searchCaption = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_new = nullptr;
    int m_sortColumn = -1;
    qint64 m_result = 0;
};
