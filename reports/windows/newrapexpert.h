#pragma once

#include "reports/designfields.h"
#include "reports/designstore.h"
#include "reports/reportwizard.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class Tdm;

struct TNewRapExpertSetup
{
    Tdm* dm = nullptr;
    // "Bekijken...": previews the layout as generated so far.
    std::function<void(const ReportTemplate& report, const DesignTarget& target)> preview;
    // The columns of a list number's data set; empty: read from the administration.
    std::function<QList<DesignColumn>(int listNumber)> columnsOf;
};

// The new-report wizard ("Nieuw rapport"): report type, data set, data fields, bands (the
// sheet for labels), special options, fonts and lines, finish. What it generates opens in the
// designer.
class TfrmNewRapExpert : public QDialog
{
    Q_OBJECT

public:
    enum Page { pgType, pgDataSet, pgFields, pgBands, pgOptions, pgFonts, pgFinish };

    explicit TfrmNewRapExpert(TNewRapExpertSetup setup, QWidget* parent = nullptr);

    int CurrentPage() const;
    WizardOptions Options() const;
    DesignTarget Target() const;
    ReportTemplate Generated() const { return GenerateReport(Options()); }

    // "Volgende" (on the last page "Voltooien") and "Vorige".
    void Next();
    void Back();

    QPushButton* NextButton() const { return m_next; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* DoneButton() const { return m_done; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* PreviewButton() const { return m_preview; }
    QListWidget* DataSets() const { return m_dataSets; }
    QListWidget* Available() const { return m_available; }
    QListWidget* Used() const { return m_used; }

private:
    void BuildWindow();
    QWidget* TypePage();
    QWidget* DataSetPage();
    QWidget* FieldsPage();
    QWidget* BandsPage();
    QWidget* OptionsPage();
    QWidget* FontsPage();
    QWidget* FinishPage();
    void ShowPage(int page);
    // The data set chosen: the available fields of its columns, earlier choices kept.
    void LoadFields();
    void MoveFields(QListWidget* from, QListWidget* to, bool all);
    WizardStyle Style() const;
    int ListNumber() const;

    TNewRapExpertSetup m_setup;
    QList<DesignColumn> m_columns;
    QList<int> m_visited;
    int m_loadedList = 0;

    QStackedWidget* m_pages = nullptr;
    QList<QRadioButton*> m_styles;
    QListWidget* m_dataSets = nullptr;
    QListWidget* m_available = nullptr;
    QListWidget* m_used = nullptr;
    QStackedWidget* m_bandsOrSheet = nullptr;
    QCheckBox* m_title = nullptr;
    QCheckBox* m_pageHeader = nullptr;
    QCheckBox* m_pageFooter = nullptr;
    QCheckBox* m_summary = nullptr;
    QCheckBox* m_detail = nullptr;
    QSpinBox* m_labelRows = nullptr;
    QSpinBox* m_labelColumns = nullptr;
    QComboBox* m_orientation = nullptr;
    QSpinBox* m_columnsPerPage = nullptr;
    QLineEdit* m_columnSpacing = nullptr;
    QLineEdit* m_titleText = nullptr;
    QFontComboBox* m_labelFont = nullptr;
    QDoubleSpinBox* m_labelSize = nullptr;
    QFontComboBox* m_dataFont = nullptr;
    QDoubleSpinBox* m_dataSize = nullptr;
    QCheckBox* m_horizontal = nullptr;
    QCheckBox* m_vertical = nullptr;
    QCheckBox* m_box = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_preview = nullptr;
};

// Runs the wizard modally; false when cancelled.
bool RunNewReportWizard(const TNewRapExpertSetup& setup, QWidget* parent, DesignTarget* target, ReportTemplate* report);
