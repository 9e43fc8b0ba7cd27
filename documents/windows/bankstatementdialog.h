#pragma once

#include "documents/statementreview.h"
#include "foundation/widgets/defaultdialog.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class TDatabase;
class TdlKiezer;

// What the statement window works on and the work it leaves to its owner.
struct TBankStatementSetup
{
    TDatabase* database = nullptr;
    QString administrationFolder;   // the document chooser's column layout
    bool vatInclusive = false;      // VATINC of the administration
    QString currency;               // the statement's currency: documents in another are not proposed
    QStringList ownAccounts;        // the profile's accounts; a statement of another is refused
    // Runs the document chooser, set up and positioned (tests stand in for the user here);
    // empty: the chooser's own Choose().
    std::function<qint64(TdlKiezer& chooser)> runChooser;
    // Inside the booking's transaction: the history entry of a booked payment. False (with
    // the reason) books nothing.
    std::function<bool(const PaymentTarget& target, const QString& note, QString* error)> writeHistory;
    // Gives a contact the account, as the contact table's rules store it; false with the reason.
    std::function<bool(qint64 contactId, const QString& account, QString* error)> storeContactAccount;
    // After a booking committed, so the documents list shows the payments.
    std::function<void()> booked;
};

// "Rekeninguittreksel inlezen": one row per statement line with the document proposed for it
// and why, ticked when the match is exact. Space ticks and unticks, Enter or F4 (or
// "Ander document") chooses another document, "Bevestigen" books the ticked rows in one
// transaction. Every rule is the core's (statementreview, statementbooking).
class TdlBankStatement : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    enum Column { ColTicked, ColDate, ColAmount, ColCounterparty, ColText, ColDocument, ColReason, ColOverpaid, ColumnCount };

    explicit TdlBankStatement(TBankStatementSetup setup, QWidget* parent = nullptr);
    ~TdlBankStatement() override;

    // Reads the file and proposes a document per line. False when the file is refused, its
    // account is not the profile's or the documents cannot be read: the message is shown and
    // nothing is listed.
    bool ReadFile(const QString& fileName);

    // Another document for the current row through the chooser; true when one was taken.
    bool ChooseDocument();
    // "Bevestigen": books the ticked rows, offers new accounts for their contacts, tells the
    // outcome and closes. False when nothing was booked (the message said why).
    bool Confirm();

    const StatementReview& Review() const { return m_review; }
    QTableWidget* Grid() const { return m_grid; }
    QPushButton* ChooseButton() const { return m_choose; }
    QPushButton* ConfirmButton() const { return m_confirm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void FillGrid();
    void ShowRow(int row);
    void ToggleCurrentRow();
    void OfferAccounts(const QList<PaymentToBook>& booked);

    TBankStatementSetup m_setup;
    StatementReview m_review;
    QString m_fileName;
    QLabel* m_caption = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_filling = false;
};
