#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TSelections;

// What the new/change selection dialog works on.
struct TNewSelectionSetup
{
    explicit TNewSelectionSetup(TSelections& selections) : selections(selections) {}

    TSelections& selections;
    bool dynamic = false;
    // Change mode: the selection of the button (its tag); 0 makes a new one.
    int number = 0;
    QString programFolder; // holds bmp/Bebox256.fmp
    // The condition editor ("Wijzigen"): the new filter string, or the one given when
    // cancelled. Empty: the search form (EditSelectionConditions).
    std::function<QString(QWidget* parent, const QString& name, const QString& filterString)> editConditions;
    // The icon chooser: the chosen icon's ima bytes, empty when cancelled. Empty: the chooser.
    std::function<QByteArray(QWidget* parent)> chooseIcon;
};

// "Nieuwe selectie" / "Selectie wijzigen" (TdlNewSelection): the name (edSelNaam), the icon
// ("Icoon kiezen") and for a dynamic selection the conditions' summary (labDynaVoorw) with
// "Wijzigen". OK makes the selection, or stores the changed icon and conditions of the
// selection of that number; a refusal keeps the dialog open.
class TdlNewSelection : public QDialog
{
    Q_OBJECT
public:
    explicit TdlNewSelection(const TNewSelectionSetup& setup, QWidget* parent = nullptr);

    // The selection made or changed once OK succeeded.
    int Number() const { return m_number; }
    bool IsChangeMode() const { return m_setup.number > 0; }
    QString FilterString() const { return m_filter; }

    QLineEdit* NameEdit() const { return m_name; }
    QLabel* ExplanationLabel() const { return m_explanation; }
    QLabel* IconImage() const { return m_iconImage; }
    QPushButton* IconButton() const { return m_iconButton; }
    QLabel* ConditionsLabel() const { return m_conditions; }
    QPushButton* ConditionsButton() const { return m_conditionsButton; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void ChooseIcon();
    void EditConditions();
    void Confirm();

private:
    void ShowIcon(const QByteArray& icon);
    void ShowConditions();
    bool Create();
    bool Change();

    TNewSelectionSetup m_setup;
    int m_number = 0;
    QString m_filter;         // the conditions shown
    QString m_storedFilter;   // change mode: the conditions stored
    QByteArray m_icon;        // the icon shown
    bool m_iconChosen = false;

    QLineEdit* m_name = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_iconImage = nullptr;
    QPushButton* m_iconButton = nullptr;
    QLabel* m_conditions = nullptr;
    QPushButton* m_conditionsButton = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
