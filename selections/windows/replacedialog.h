#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "data/engine/sqlcondition.h"
#include "foundation/widgets/defaultdialog.h"
#include "selections/replace.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDatabase;
class TDataSet;

// Everything the replace dialog needs from the main window.
struct TReplaceSetup
{
    TDatabase* database = nullptr;
    // The module's data set: its columns are offered, its first column identifies a record.
    TDataSet* view = nullptr;
    QString table;
    QString pluralName;          // the module's plural noun in Dutch ("contacten")
    bool selectionActive = false;
    TSqlCondition members;       // the active selection's members; empty: every record
    TReplaceRules rules;         // what a changed record gets besides its value
    // After a pass that changed records (the explorer shows the new values).
    std::function<void()> replaced;
};

// Opens the replace dialog modally; the dialog's result.
int OpenReplace(QWidget* parent, const TReplaceSetup& setup);

// "Vervangen": changes one column in the records shown. The pass itself is the core's
// (PlanReplace, RunReplace); the dialog gathers the choices, asks, shows the progress and
// the count.
class TdlReplace : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TdlReplace(const TReplaceSetup& setup, QWidget* parent = nullptr);

    // The records the last pass changed (-1 before one ran).
    int LastCount() const { return m_lastCount; }
    // The request the choices make (the column itself, never its label).
    TReplaceRequest Request() const;

    void accept() override;

private:
    void Build();
    void OnColumnChosen();
    void OnWhereChosen();
    // An edit whose type changes is cleared; dates get their mask, numbers "0".
    void SetEditType(QLineEdit* edit, int* editType, int type);
    const TReplaceColumn* ChosenColumn() const;
    int ChosenType() const;
    // Runs the pass after the question; false when nothing ran (the dialog stays open).
    bool Replace();

    TReplaceSetup m_setup;
    QList<TReplaceColumn> m_columns;
    int m_lastCount = -1;
    int m_maskType = -1;   // the type each value edit is set up for (its input rule reads it)
    int m_valueType = -1;

    QLabel* m_heading = nullptr;
    QComboBox* m_columnList = nullptr;
    QRadioButton* m_allRecords = nullptr;
    QRadioButton* m_searchFor = nullptr;
    QRadioButton* m_ifEmpty = nullptr;
    QLineEdit* m_mask = nullptr;
    QComboBox* m_searchBool = nullptr;
    QRadioButton* m_newValue = nullptr;
    QRadioButton* m_newFieldValue = nullptr;
    QRadioButton* m_newEmpty = nullptr;
    QLineEdit* m_replaceWith = nullptr;
    QComboBox* m_newBool = nullptr;
    QComboBox* m_sourceList = nullptr;
    QRadioButton* m_modeReplace = nullptr;
    QRadioButton* m_modeAppend = nullptr;
    QRadioButton* m_modeFound = nullptr;
};
