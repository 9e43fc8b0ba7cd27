#pragma once

#include <QByteArray>
#include <QString>
#include <QDialog>
#include <QList>

#include <functional>

#include "data/engine/sqlcondition.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TSelections;

// What the search result wizard works on: the search's result and where it came from.
struct TSearchWizardSetup
{
    explicit TSearchWizardSetup(TSelections& selections) : selections(selections) {}

    TSelections& selections;       // the searched module's selections
    TSqlCondition where;           // the result: the records meeting it (unqualified columns)
    int resultCount = 0;           // its number of records
    int module = 1;                // the search context; only 1 (contacts) and 6 (products) have selections
    QString plural;                // the module's noun for many records, translated ("Contacten")
    int activeSelection = 0;       // 0 when none is active
    QString ovraIni;               // the program settings, which hold DONTSHOWZOEKEN
    QString programFolder;         // holds bmp/Bebox256.fmp
    // The selections page exists: only then are activation and "Uit huidige selectie
    // verwijderen" offered (without the page a user could not leave a selection).
    bool selectionsPageAvailable = false;
    std::function<void(int number)> activate;        // make it the module's active selection
    std::function<void()> selectionsChanged;         // a selection was made
    std::function<void(int number)> membersChanged;  // its members and count changed
};

// "Opslaan van zoekresultaat": stores a search result in a new or existing static selection
// (adding to or replacing its members), or takes it out of the active static selection.
// Pages: 0 the choice, 1 which selection, 2 a new one's name and icon, 3 add or replace (an
// existing selection with members), 4 activation (only with the selections page). The next
// button reads "Voltooien" where the choice made ends the wizard, and then does the work; a
// refusal keeps the wizard open. "Vorige" goes back along the pages shown.
class TdlgWMZoek : public QDialog
{
    Q_OBJECT
public:
    enum PageId { ChoicePage, TargetPage, NewSelectionPage, ReplacePage, ActivatePage };

    explicit TdlgWMZoek(const TSearchWizardSetup& setup, QWidget* parent = nullptr);

    int CurrentPage() const;
    // The page "Volgende" leads to; -1 when it reads "Voltooien".
    int NextPage() const;

    // The widgets, for tests.
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* CancelButton() const { return m_cancel; }
    QRadioButton* SaveChoice() const { return m_save; }
    QRadioButton* NoChoice() const { return m_no; }
    QRadioButton* RemoveChoice() const { return m_remove; }
    QCheckBox* ShowAfterSearchBox() const { return m_showAfterSearch; }
    QRadioButton* ExistingChoice() const { return m_existing; }
    QListWidget* SelectionList() const { return m_list; }
    QRadioButton* NewChoice() const { return m_new; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* IconButton() const { return m_iconButton; }
    QLabel* IconImage() const { return m_iconImage; }
    QLabel* MembersLabel() const { return m_members; }
    QRadioButton* AddChoice() const { return m_add; }
    QRadioButton* ReplaceChoice() const { return m_replace; }
    QCheckBox* ActivateBox() const { return m_activate; }

private:
    QWidget* AddPage(PageId id);
    void BuildChoicePage();
    void BuildTargetPage();
    void BuildNewSelectionPage();
    void BuildReplacePage();
    void BuildActivatePage();
    void BuildButtons();
    void FillSelectionList();
    void ChooseIcon();
    void GoNext();
    void GoBack();
    void Show(int id);
    void UpdateButtons();
    bool PageComplete() const;
    bool LeavePage();
    int ChosenNumber() const;
    int ChosenCount() const;
    int AfterDestination() const;
    bool StoreResult();
    bool RemoveResult();

    TSearchWizardSetup m_setup;
    bool m_canRemove = false;
    int m_made = 0; // a selection made by a store that then failed: a retry fills it
    QByteArray m_icon;
    QList<int> m_path; // the pages shown, the current one last

    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
    QRadioButton* m_save = nullptr;
    QRadioButton* m_no = nullptr;
    QRadioButton* m_remove = nullptr;
    QCheckBox* m_showAfterSearch = nullptr;
    QRadioButton* m_existing = nullptr;
    QListWidget* m_list = nullptr;
    QRadioButton* m_new = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_iconButton = nullptr;
    QLabel* m_iconImage = nullptr;
    QLabel* m_members = nullptr;
    QRadioButton* m_add = nullptr;
    QRadioButton* m_replace = nullptr;
    QCheckBox* m_activate = nullptr;
};

// Shows the wizard for a result it applies to (contexts 1 and 6, a result with rows; whether
// it follows a search by itself is SearchWizardWanted); true when it closed with OK, so the
// search form closes too.
bool RunSearchWizard(QWidget* parent, const TSearchWizardSetup& setup);
