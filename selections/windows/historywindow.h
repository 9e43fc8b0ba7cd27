#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

#include <functional>
#include <memory>

#include "selections/history.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class TDataSetModel;
class TTable;

// What the history window works with.
struct THistorySetup
{
    THistoryPlace place;
    // The contacts table: its current record is the current contact; choosing a contact in
    // the window's list makes it current.
    TTable* contacts = nullptr;
    // The main window's small image list (the type icons).
    QList<QIcon> smallIcons;
    // "Zoeken": the search form over the window's own history table (empty: disabled).
    std::function<void(TTable& log)> openSearch;
    // Opens a Word document entry's file; QDesktopServices when empty.
    std::function<bool(const QString& path)> openFile;
    // Removes a deleted Word document entry's file (tests); QFile::remove when empty.
    THistoryFileRemover removeFile;
};

// "Historiek": the entries of one contact or of all, filtered by type and period, with their
// notes. Each window reads "Log" through a table of its own, so two windows never share a
// filter. Not modal from the main window; the card's telephone button runs one modally.
class THistoriekII : public QDialog
{
    Q_OBJECT
public:
    explicit THistoriekII(THistorySetup setup, QWidget* parent = nullptr);
    ~THistoriekII() override;

    // Opens the table when needed, puts the contact list on the current contact and filters.
    void ShowCurrentContact();
    // Applies the filter chosen in the panel and goes to the last entry.
    void ApplyFilter();
    // "Verwijderen" and Ctrl+Del: the marked entries (and the current one).
    void DeleteMarkedEntries();
    // "Toevoegen": a note entry for the chosen contact.
    void AddNote();
    // "Word document openen" on the current entry.
    void OpenWordDocument();

    TTable& Log() const { return *m_log; }
    THistoryFilter Filter() const;

    void done(int result) override;

private:
    QWidget* BuildFilterPanel();
    void BuildMenu();
    void OnCurrentRowChanged(int row);
    void OnEntryClicked();
    void OnContactChosen(int row);
    void ShowCurrentNote();
    void PostNote();
    void UpdateEnabling();
    void SelectContactRow(qint64 contact);
    qint64 ChosenContact() const;
    QString ChosenContactName() const;
    QList<qint64> MarkedIds();

    THistorySetup m_setup;
    std::unique_ptr<TTable> m_log;
    std::unique_ptr<TTable> m_contactList;
    TDataSetModel* m_logModel = nullptr;
    TDataSetModel* m_contactModel = nullptr;
    QWidget* m_panFilter = nullptr;
    QToolButton* m_sbResizeGrid = nullptr;
    QToolButton* m_sbSelectAll = nullptr;
    QRadioButton* m_rbNoPeriod = nullptr;
    QRadioButton* m_rbPeriod = nullptr;
    QDateEdit* m_dtp1 = nullptr;
    QDateEdit* m_dtp2 = nullptr;
    QToolButton* m_sbRefresh = nullptr;
    QRadioButton* m_rbAllContacts = nullptr;
    QRadioButton* m_rbOneContact = nullptr;
    QComboBox* m_cbContacts = nullptr;
    QRadioButton* m_rbAllTypes = nullptr;
    QRadioButton* m_rbOneType = nullptr;
    QListWidget* m_lbTypes = nullptr;
    QTableView* m_grid = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPushButton* m_btnSearch = nullptr;
    QPushButton* m_btnClose = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actOpenWord = nullptr;
    QAction* m_actOpenDocument = nullptr;
    bool m_syncing = false;
    bool m_noteChanged = false;
};
