#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

#include "intake/csvsource.h"
#include "intake/linkplan.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TDatabase;

// The import wizard: the source (page 0), the links between source and target fields (page 1)
// and the duplicate check (page 2), then the run. In the delimited mode the link grid chooses
// the fields written to "import.txt" and there is no duplicate page.
class TformImport : public QDialog
{
    Q_OBJECT
public:
    // Imports into table of the open database db, whose folder is administrationFolder.
    TformImport(TDatabase* db, const QString& table, const QString& administrationFolder, QWidget* parent = nullptr);
    // The delimited mode: "import.txt" in the folder of the administration of that name.
    TformImport(const QString& administrationName, const QString& folder, QWidget* parent = nullptr);

    // Records imported (lines written), or -1 when the user cancelled.
    int ImportResult() const { return m_result; }

    // The source file, as the browse button sets it.
    void SetSourceFile(const QString& file);

    // Offers the predecessor's administration as a source kind; its products go into
    // productsTable.
    void OfferPredecessor(const QString& productsTable);

    // The link cell's drop-down, while it is open (tests reach it through this).
    QListWidget* DropDown() const { return m_dropDown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Build(bool delimited);
    QWidget* BuildSourcePage();
    QWidget* BuildLinkPage();
    QWidget* BuildDuplicatePage();
    QWidget* BuildPredecessorPage();
    bool PredecessorKind() const;
    // From page 0 to page 3: the client file checked, the old-number field there, the
    // invoice files of its folder listed.
    bool OpenPredecessor();
    void AddInvoiceFiles(const QStringList& files, bool checked);
    void RunPredecessor();
    void UpdatePreview();
    CsvOptions Options() const;
    void Next();
    void Previous();
    bool OpenSource();
    // The chosen file as a source, opened; null with the message shown when it cannot be read.
    std::unique_ptr<TImportSource> MakeSource();
    bool TableKind() const;
    void FillLinkGrid();
    void ShowRow(int row);
    bool CanDropDown(int row, int column) const;
    void OpenDropDown(int row, int column);
    void TakeDropDownChoice();
    void SetLink(int row, int column, const QString& value);
    void ShowPage(int page);
    void RunImport();
    void RunDelimited();

    TDatabase* m_db = nullptr;
    QString m_tableName;
    QString m_folder;
    QString m_administrationName;
    bool m_delimited = false;
    int m_result = -1;
    QList<TargetField> m_fields;
    QStringList m_sourceNames;
    QList<int> m_sourceTypes;
    qint64 m_sourceRecords = 0;
    QList<LinkRow> m_rows;     // import: the link rows
    QList<int> m_offered;      // delimited: the source fields in the grid, by row
    QList<bool> m_use;         // delimited: per row, written or not

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_file = nullptr;
    QRadioButton* m_table = nullptr;
    QRadioButton* m_csv = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_qualifier = nullptr;
    QCheckBox* m_header = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QTableWidget* m_links = nullptr;
    QCheckBox* m_useCheck = nullptr;
    QComboBox* m_checkField = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QListWidget* m_dropDown = nullptr;
    QString m_productsTable;
    QRadioButton* m_predecessor = nullptr;
    QCheckBox* m_invoicesOnly = nullptr;
    QListWidget* m_invoiceFiles = nullptr;
    int m_dropRow = -1;
    int m_dropColumn = -1;
};
