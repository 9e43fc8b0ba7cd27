/*
 * Reviews a bank statement before any payment is booked. ReadFile reads the file, checks the own
 * accounts and loads a StatementReview. FillGrid then makes one table row per review row, and
 * ShowRow repaints the tick, document, reason and overpaid cells of a row from the review. Ticking
 * with the mouse or Space, and choosing another document, all change the review first and then
 * repaint the row, so the review holds the state and the grid only shows it. m_filling keeps the
 * dialog's own cell writes from reaching the review. Confirm books the ticked payments with
 * BookPayments, calls the owner's hooks from TBankStatementSetup, tells the outcome and closes.
 */
#include "documents/windows/bankstatementdialog.h"

#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "documents/documentheader.h"
#include "documents/windows/kiezer.h"
#include "foundation/dates.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A Belgian structured reference as it is printed on the invoice: +++123/4567/89012+++.
QString ShownReference(const QString& reference)
{
    // Built once. Only a text of exactly twelve digits is put in the printed form; any other
    // reference is shown as it is.
    static const QRegularExpression twelveDigits(QStringLiteral("^[0-9]{12}$"));
    if (!twelveDigits.match(reference).hasMatch())
        return reference;
    // For "123456789012": left(3) is "123", mid(3, 4) is "4567" and mid(7) is "89012", which gives
    // "+++123/4567/89012+++".
    return QStringLiteral("+++%1/%2/%3+++").arg(reference.left(3), reference.mid(3, 4), reference.mid(7));
}

} // namespace

// ReadFile and Confirm dereference m_setup.database without a check, so the owner must set it
// before either is used; only ChooseDocument tests it for null.
TdlBankStatement::TdlBankStatement(TBankStatementSetup setup, QWidget* parent)
    : TfrmDefaultDialog(parent), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("dlBankStatement"));
    setWindowTitle(Translate(NL("Rekeninguittreksel inlezen")));
    BuildWindow();
}

TdlBankStatement::~TdlBankStatement() = default;

void TdlBankStatement::BuildWindow()
{
    resize(1120, 480);
    auto* column = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("labUittreksel"));
    column->addWidget(m_caption);

    // ColumnCount is the last enumerator, so the grid has one column per Column value. The header
    // labels below follow the enum order, with a blank caption over the tick column.
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("sgLijnen"));
    m_grid->setHorizontalHeaderLabels({QString(), Translate(NL("Datum")), Translate(NL("Bedrag")),
                                       Translate(NL("Tegenpartij")), Translate(NL("Mededeling")),
                                       Translate(NL("Document")), Translate(NL("Reden")), Translate(NL("Te veel betaald"))});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // Indexed by the Column enum, so this array must keep the enum's order and count.
    const int widths[ColumnCount] = {24, 80, 80, 190, 180, 90, 300, 110};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // The reason takes the room the window has; the rest keep their width.
    m_grid->horizontalHeader()->setSectionResizeMode(ColReason, QHeaderView::Stretch);
    // eventFilter sees Space, Enter and F4 before the table does, so these keys tick or choose
    // instead of moving the cursor.
    m_grid->installEventFilter(this);
    column->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    m_choose = new QPushButton(Translate(NL("Ander document...")), this);
    m_choose->setObjectName(QStringLiteral("btnKies"));
    m_confirm = new QPushButton(Translate(NL("Bevestigen")), this);
    m_confirm->setObjectName(QStringLiteral("btnBevestigen"));
    auto* close = new QPushButton(Translate(NL("Sluiten")), this);
    close->setObjectName(QStringLiteral("btnSluiten"));
    // Enter on the grid chooses a document; it must not press a default button.
    for (QPushButton* button : {m_choose, m_confirm, close})
        button->setAutoDefault(false);
    buttons->addWidget(m_choose);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(m_choose, &QPushButton::clicked, this, &TdlBankStatement::ChooseDocument);
    connect(m_confirm, &QPushButton::clicked, this, &TdlBankStatement::Confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires when the dialog itself sets a check state or a text. m_filling skips
    // those writes, and only the tick column can change the review.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != ColTicked)
            return;
        // The row is repainted from the review after SetTicked, so the box ends up showing
        // whatever tick state the review keeps.
        m_review.SetTicked(item->row(), item->checkState() == Qt::Checked);
        ShowRow(item->row());
    });
    // A double click on the tick column is left to its checkbox; a double click on any other
    // column opens the chooser.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != ColTicked)
            ChooseDocument();
    });
}

bool TdlBankStatement::ReadFile(const QString& fileName)
{
    // Each check runs only while no earlier one has failed, so the first error found is the one
    // shown.
    const StatementRead read = ReadStatement(fileName);
    QString error = read.error;
    if (error.isEmpty())
        error = CheckOwnAccounts(read.lines, m_setup.ownAccounts, fileName);
    // A statement without transactions is refused with a message at position 0, the same form as
    // the other file errors.
    if (error.isEmpty() && read.lines.isEmpty())
        error = StatementFileError(fileName, 0, Translate(NL("het bestand bevat geen verrichtingen")));
    // Load reports its reason in error, which is then wrapped with the file name.
    if (error.isEmpty() && !m_review.Load(*m_setup.database, m_setup.vatInclusive, m_setup.currency, read.lines, &error))
        error = StatementFileError(fileName, 0, error);
    // On any error the previous file name, caption and grid are left as they were.
    if (!error.isEmpty()) {
        ShowNotice(error, false);
        return false;
    }
    m_fileName = fileName;
    // The three %s are filled in order, for example "statement.xml: 12 lijn(en), 3 al eerder
    // geboekt".
    m_caption->setText(FillPlaceholders(Translate(NL("%s: %s lijn(en), %s al eerder geboekt")),
                                        {QFileInfo(fileName).fileName(), QString::number(m_review.Rows().size()),
                                         QString::number(m_review.BookedBeforeCount())}));
    FillGrid();
    return true;
}

void TdlBankStatement::FillGrid()
{
    // Stays true for the whole fill, so the itemChanged signals from the new items do not reach
    // the review.
    m_filling = true;
    m_grid->setRowCount(int(m_review.Rows().size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const StatementLine& line = m_review.Rows().at(row).line;
        // The IBAN is added in brackets after the name only when there is one. trimmed() below
        // drops the spaces left by an empty name.
        const QString counterparty = line.counterpartyIban.isEmpty()
                                         ? line.counterpartyName
                                         : line.counterpartyName + QStringLiteral(" (") + line.counterpartyIban + QLatin1Char(')');
        // A structured reference is shown in its printed form in front of the free text. When the
        // free text is empty, the trailing space is removed by trimmed() below.
        const QString text = line.structuredReference.isEmpty() ? line.freeText
                                                                : ShownReference(line.structuredReference) + QLatin1Char(' ') + line.freeText;
        // Indexed ColTicked to ColText (0 to 4). The tick cell has no text; ShowRow sets its check
        // state.
        const QString cells[] = {QString(), DateTextOf(line.date), CentsText(line.cents), counterparty.trimmed(), text.trimmed()};
        for (int c = ColTicked; c <= ColText; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // No item can be edited in place. Whether the tick can be checked is decided per row
            // by ShowRow.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == ColCounterparty || c == ColText)
                item->setToolTip(cells[c]);
            if (c == ColAmount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, c, item);
        }
        // The Document, Reason and Overpaid cells start empty and get their text from ShowRow.
        for (int c = ColDocument; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_grid->setItem(row, c, item);
        }
        ShowRow(row);
    }
    m_filling = false;
    // Starts on the Document column of the first row, so Enter or F4 can choose a document at
    // once.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, ColDocument);
}

void TdlBankStatement::ShowRow(int row)
{
    const ReviewRow& r = m_review.Rows().at(row);
    // The caller's flag is restored at the end, so a call from FillGrid leaves m_filling true for
    // the rest of the fill.
    const bool filling = m_filling;
    m_filling = true;
    QTableWidgetItem* tick = m_grid->item(row, ColTicked);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row can only be ticked when a document is proposed for it and the line was not booked
    // before.
    if (r.documentId > 0 && !r.bookedBefore)
        flags |= Qt::ItemIsUserCheckable;
    tick->setFlags(flags);
    tick->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
    m_grid->item(row, ColDocument)->setText(r.documentNumber);
    m_grid->item(row, ColReason)->setText(r.reasonText);
    m_grid->item(row, ColReason)->setToolTip(r.reasonText);
    // The overpaid amount is shown only when it is above zero.
    m_grid->item(row, ColOverpaid)->setText(r.overpaidCents > 0 ? CentsText(r.overpaidCents) : QString());
    m_grid->item(row, ColOverpaid)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_filling = filling;
}

void TdlBankStatement::ToggleCurrentRow()
{
    const int row = m_grid->currentRow();
    // currentRow() is -1 when no row is current.
    if (row < 0 || row >= m_review.Rows().size())
        return;
    m_review.SetTicked(row, !m_review.Rows().at(row).ticked);
    ShowRow(row);
}

bool TdlBankStatement::ChooseDocument()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_review.Rows().size() || !m_setup.database)
        return false;
    const ReviewRow& current = m_review.Rows().at(row);
    // Type 0 means no document type fits the line. Such lines, and lines booked before, cannot get
    // a document.
    const int type = StatementReview::DocumentTypeFor(current.line);
    if (current.bookedBefore || type == 0)
        return false;
    TdlKiezer chooser(*m_setup.database, m_setup.administrationFolder, TdlKiezer::Documents, 7, this);
    // Only the documents the amount can go to, found by their number.
    chooser.Table()->SetFilter(QStringLiteral("F_TYPE = %1").arg(type));
    chooser.Table()->SetFiltered(true);
    chooser.SortByField(QStringLiteral("F_FACNR"));
    // Starts the chooser on the document proposed now, if there is one.
    if (current.documentId > 0)
        chooser.Locate(current.documentId);
    // A test hook can replace the user here. A result of zero or less means nothing was chosen,
    // and the row stays as it was.
    const qint64 chosen = m_setup.runChooser ? m_setup.runChooser(chooser) : chooser.Choose();
    if (chosen <= 0)
        return false;
    QString error;
    // The review decides whether the chosen document fits. When it refuses, its reason is shown
    // and the row keeps its old document.
    if (!m_review.Choose(*m_setup.database, row, chosen, &error)) {
        ShowNotice(error, false);
        return false;
    }
    ShowRow(row);
    // Focus goes back to the grid so that Space and Enter keep working without a click.
    m_grid->setFocus();
    return true;
}

bool TdlBankStatement::Confirm()
{
    const QList<PaymentToBook> payments = m_review.TickedPayments();
    // There are three outcomes. With nothing ticked and nothing booked before, the dialog stays
    // open. With nothing ticked but some lines booked before, a summary of those lines is shown
    // and the dialog closes while returning false. Otherwise the ticked payments are booked.
    if (payments.isEmpty() && m_review.BookedBeforeCount() == 0) {
        ShowNotice(NL("Er is geen lijn aangevinkt: er is niets geboekt"));
        return false;
    }
    if (payments.isEmpty()) {
        BookingResult nothing;
        nothing.alreadyBooked = m_review.BookedBeforeCount();
        ShowNotice(BookingSummary(nothing), false);
        accept();
        return false;
    }
    TDatabase& db = *m_setup.database;
    // BookPayments calls this once per payment. Without the writeHistory hook it always returns
    // true, so the booking does not depend on it.
    const auto writeHistory = [&](const PaymentToBook& payment, QString* error) {
        if (!m_setup.writeHistory)
            return true;
        PaymentTarget target;
        // A failure to read the document or to write its history returns false with the reason in
        // error.
        return ReadPaymentTarget(db, m_setup.vatInclusive, payment.documentId, &target, error)
               && m_setup.writeHistory(target, PaymentHistoryNote(payment, target), error);
    };
    BookingResult result = BookPayments(db, m_setup.vatInclusive, payments, {}, writeHistory);
    // On failure the error is shown with the file name and the dialog stays open.
    if (!result.ok) {
        ShowNotice(StatementFileError(m_fileName, 0, result.error), false);
        return false;
    }
    // The owner's hook runs only after BookPayments reported ok.
    if (m_setup.booked)
        m_setup.booked();
    OfferAccounts(payments);
    // The summary counts the lines booked in earlier runs together with the ones booked now.
    result.alreadyBooked += m_review.BookedBeforeCount();
    ShowNotice(BookingSummary(result), false);
    accept();
    return true;
}

void TdlBankStatement::OfferAccounts(const QList<PaymentToBook>& booked)
{
    // Without the storeContactAccount hook no account is offered.
    if (!m_setup.storeContactAccount)
        return;
    for (const AccountOffer& offer : NewContactAccounts(*m_setup.database, booked)) {
        // Only the first answer stores the account. A failure to store one is shown, and the next
        // offer is still asked.
        if (Ask(AccountOfferQuestion(offer), false) != AskFirst)
            continue;
        QString error;
        if (!m_setup.storeContactAccount(offer.contactId, ReadableAccount(offer.newAccount), &error))
            ShowNotice(error, false);
    }
}

bool TdlBankStatement::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are handled here; everything else goes to the base class.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Space:
            ToggleCurrentRow();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            // Enter is eaten here. This is why no button of the dialog is autoDefault.
            ChooseDocument();
            return true;
        default:
            break;
        }
    }
    return TfrmDefaultDialog::eventFilter(watched, event);
}
