#pragma once

#include "documents/doclists.h"
#include "documents/listtotals.h"
#include "foundation/widgets/defaultdialog.h"

#include <QDate>
#include <QString>

#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class TDataSetModel;
class TQuery;
class Tdm;
class TfrmGraph;

// The choice of a document list: "Documenten:", the contact scope and the period. Shared by
// the list window and the selection dialog.
class TDocListChoice : public QWidget
{
    Q_OBJECT
public:
    explicit TDocListChoice(QWidget* parent = nullptr);

    // Shows the list number's choice and scope.
    void SetListNumber(int number);
    int ListNumber() const;
    int Choice() const;
    ListPeriod Period() const;
    QDate From() const;
    QDate To() const;
    void SetPeriod(ListPeriod period, const QDate& from, const QDate& to);
    // Whether a contact is known, so the one-contact scope can be chosen.
    void SetHasContact(bool hasContact);

    QComboBox* choiceBox() const { return m_choice; }
    QRadioButton* scopeButton(int scope) const;
    QRadioButton* periodButton(ListPeriod period) const;
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }

Q_SIGNALS:
    void changed();

private:
    void ApplyChoiceRules();

    QComboBox* m_choice = nullptr;
    QButtonGroup* m_scopes = nullptr;
    QButtonGroup* m_periods = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    bool m_hasContact = false;
    bool m_updating = false;
};

// The document list window: a list over documents (or products, 6 and 16) with its totals,
// sorting by a column title, type-ahead and a double-click into the row's document.
class TdlInvDocs : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    struct Options
    {
        int listNumber = 70;
        qint64 contact = 0;
        QString contactName;
        int invoiceId = 0;   // not 0: opened to add delivery notes to this sales invoice
    };
    TdlInvDocs(Tdm& dm, const Options& options, QWidget* parent = nullptr);
    ~TdlInvDocs() override;

    // Builds the list again from the controls; false when it has no rows to show.
    bool Rebuild();
    int ListNumber() const { return m_number; }
    QString SortColumn() const { return m_sortColumn; }
    bool SortDescending() const { return m_descending; }
    const ListTotals& Totals() const { return m_totals; }
    QString TypedText() const { return m_typed; }

    // Sorts by the grid's column as a click on its title does.
    void SortByColumn(int column);
    // What a double-click on the row does.
    void ActivateRow(int row);
    // "Grafiek": the list's rows as a chart (not modal); nullptr when the list has none.
    TfrmGraph* ShowGraph();
    // "Afdrukken": the template selector over the list's templates; the chosen one prints the
    // open list through printList.
    void PrintList();

    // Opening a row's document (by F_ID) or product (by P_ID); set by the main window.
    std::function<void(qint64 documentId)> openDocument;
    std::function<void(qint64 productId)> openProduct;
    // Printing the open list with the chosen template (kind 1); set by the main window.
    std::function<void(const QString& templateName, int listNumber)> printList;
    // After delivery notes were added to the invoice.
    std::function<void()> deliveryNotesAdded;
    // "Exporteren": the open list's query through the export dialog; the button shows once
    // this is set (by the main window, where export is available).
    void SetListExport(std::function<void(TQuery& list)> exporter);

    TDocListChoice* choice() const { return m_choice; }
    QTableView* grid() const { return m_grid; }
    QLabel* totalsLabel() const { return m_totalsLabel; }
    QWidget* totalsPanel() const { return m_totalsPanel; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* addAllButton() const { return m_addAll; }
    QPushButton* graphButton() const { return m_graph; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportButton() const { return m_export; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TQuery* Query() const;
    void ShowTitle();
    void TypeAhead(const QString& text);
    void AddDeliveryNotes(bool all);
    void SaveColumns();
    void RestoreColumns();
    void SwitchGroup(int number);

    Tdm& m_dm;
    Options m_options;
    int m_number = 0;
    int m_group = 0;
    QString m_sortColumn;
    bool m_descending = false;
    QString m_typed;
    QString m_title;
    ListTotals m_totals;
    ListTotalsContext m_totalsContext;
    TDocListChoice* m_choice = nullptr;
    QTableView* m_grid = nullptr;
    TDataSetModel* m_model = nullptr;
    QWidget* m_totalsPanel = nullptr;
    QLabel* m_totalsLabel = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_addAll = nullptr;
    QPushButton* m_graph = nullptr;
    QPushButton* m_print = nullptr;
    std::unique_ptr<class CurrencyBook> m_currencies;
    QPushButton* m_export = nullptr;
    std::function<void(TQuery&)> m_exportList;
};

// "Selectie van documenten": the same choice without the grid.
class TdlDocsSel : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TdlDocsSel(int listNumber, qint64 contact = 0, QWidget* parent = nullptr);
    TDocListChoice* choice() const { return m_choice; }
    int ListNumber() const { return m_choice->ListNumber(); }
    qint64 Contact() const { return m_contact; }
    // Refuses a period that ends before it starts, and a separator line.
    void accept() override;

private:
    TDocListChoice* m_choice = nullptr;
    qint64 m_contact = 0;
};
