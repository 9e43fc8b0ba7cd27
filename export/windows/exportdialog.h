#pragma once

#include "export/exportfields.h"
#include "export/exportoptions.h"
#include "export/exportwriter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataSet;
class TDatabase;

// What the export dialog works on.
struct ExportContext
{
    TDataSet* dataSet = nullptr;       // the fields, and the current record for the preview
    TDatabase* database = nullptr;
    QString table;                     // the data set's table (outside query mode)
    QString administrationFolder;      // where "Export<data set>.grw" is kept
    QString administrationName;
    int activeList = 0;                // the active selection of the module; 0: none
    bool contactsModule = false;       // "export +" is offered there when the data set has C_Changed
    QString querySql;                  // query mode: the query on screen, used as it is
    QVariantList queryValues;
};

// "Exporteren": the records of one data set to a text file, a dBase or a Paradox table, or a
// spreadsheet.
class TdlExport : public QDialog
{
    Q_OBJECT
public:
    explicit TdlExport(ExportContext context, QWidget* parent = nullptr);
    ~TdlExport() override;

    // The save dialog; tests answer it. Gets the filter and the proposed name.
    std::function<QString(const QString& filter)> chooseFile;

    QListWidget* fieldList() const { return m_fields; }
    QPlainTextEdit* preview() const { return m_preview; }

    // The choices on screen.
    ExportOptions Options() const;
    QList<ExportChoice> Choices() const;

    // "Ok" and "export +": true when the file was written.
    bool ExportNow(bool changedOnly);

    void done(int result) override;

private:
    void BuildWindow();
    void ShowOptions(const ExportOptions& options);
    void FillFields(const QStringList& storedLines);
    void FormatChosen();
    void RefreshPreview();
    QString FileFilter() const;
    bool AskAboutLosses(ExportOptions* options, const QList<ExportField>& fields, const ExportSource& source);

    ExportContext m_context;
    QList<ExportField> m_allFields;
    QString m_settingsFile;
    bool m_filling = false;

    QListWidget* m_fields = nullptr;
    QComboBox* m_sort = nullptr;
    QRadioButton* m_csv = nullptr;
    QRadioButton* m_fixed = nullptr;
    QRadioButton* m_paradox = nullptr;
    QRadioButton* m_dbase = nullptr;
    QRadioButton* m_spreadsheet = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_qualifier = nullptr;
    QComboBox* m_encoding = nullptr;
    QCheckBox* m_fieldNames = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QPushButton* m_exportChanged = nullptr;
};
