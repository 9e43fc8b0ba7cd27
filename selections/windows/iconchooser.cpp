/*
 * Shows icons read from an image strip in a grid and returns the number of the icon the user
 * picks. TIconChoice holds the strip file, the icon and cell sizes, the window size, and whether
 * the window is a popup at a given position or a centred dialog. SelectionIconChoice and
 * RecordIconChoice fill it for their two uses. Tfrm_Icoon lays the icons out kColumns to a row in
 * row-major order. A click or Enter on an icon accepts, and a click on an empty cell or beside the
 * grid rejects. ChooseIcon runs the window modally and returns the number, or nothing.
 */
#include "selections/windows/iconchooser.h"

#include "foundation/imagestrip.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selectionicon.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

TIconChoice SelectionIconChoice(const QString& programFolder)
{
    TIconChoice choice;
    choice.stripFile = SelectionIconStripFile(programFolder);
    choice.iconSize = kSelectionIconSize;
    choice.cellSize = 36;
    choice.windowSize = QSize(320, 480);
    return choice;
}

// A small popup at the given position with 16-pixel icons in 18-pixel cells, a tooltip naming the
// record and the record's current icon preselected.
TIconChoice RecordIconChoice(const QString& stripFile, const QPoint& position, const QString& recordName, int current)
{
    TIconChoice choice;
    choice.stripFile = stripFile;
    choice.iconSize = 16;
    choice.cellSize = 18;
    choice.windowSize = QSize(162, 238);
    choice.popup = true;
    choice.position = position;
    choice.hint = FillPlaceholders(Translate(NL("Kies icoon voor %s")), {recordName});
    choice.preselected = current;
    return choice;
}

// The strip is read in the initializer list, so m_icons is filled before BuildGrid uses IconCount.
Tfrm_Icoon::Tfrm_Icoon(const TIconChoice& choice, QWidget* parent)
    : QDialog(parent, choice.popup ? Qt::Popup : Qt::Dialog),
      m_icons(ReadImageStrip(choice.stripFile, choice.iconSize))
{
    setObjectName(QStringLiteral("frm_Icoon"));
    setWindowTitle(Translate(NL("Icoon kiezer")));
    setFixedSize(choice.windowSize);

    BuildGrid(choice);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid, 0, Qt::AlignHCenter);
    if (choice.popup) {
        move(choice.position);
    } else if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void Tfrm_Icoon::BuildGrid(const TIconChoice& choice)
{
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdIcons"));
    // The row count rounds up, so a partly filled last row still gets a row.
    m_grid->setRowCount((IconCount() + kColumns - 1) / kColumns);
    m_grid->setColumnCount(kColumns);
    for (QHeaderView* header : {m_grid->horizontalHeader(), m_grid->verticalHeader()}) {
        header->hide();
        // Setting the minimum as well lets cells smaller than the style's default minimum keep
        // cellSize.
        header->setMinimumSectionSize(choice.cellSize);
        header->setDefaultSectionSize(choice.cellSize);
    }
    m_grid->setShowGrid(false);
    m_grid->setIconSize(QSize(choice.iconSize, choice.iconSize));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setToolTip(choice.hint);
    for (int number = 0; number < IconCount(); ++number) {
        auto* item = new QTableWidgetItem(QIcon(QPixmap::fromImage(m_icons.at(number))), QString());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Cells past the last icon get no item, and NumberAt reports them as -1.
        m_grid->setItem(number / kColumns, number % kColumns, item);
    }
    // The grid is as wide as its cells, so a click beside it lands on the window.
    m_grid->setFixedWidth(kColumns * choice.cellSize + 2 * m_grid->frameWidth()
                          + m_grid->verticalScrollBar()->sizeHint().width());
    if (IconCount() > 0) {
        // A preselection outside the strip falls back to the first icon.
        const int first = choice.preselected >= 0 && choice.preselected < IconCount() ? choice.preselected : 0;
        m_grid->setCurrentCell(first / kColumns, first % kColumns);
    }
    // Watching the viewport lets mouse releases be handled before the table view acts on them.
    m_grid->viewport()->installEventFilter(this);
    // Enter on the current icon (and, in styles that activate on a single click, the click).
    connect(m_grid, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        const int number = NumberAt(index.row(), index.column());
        if (number >= 0)
            Choose(number);
    });
    m_grid->setFocus();
}

QImage Tfrm_Icoon::Icon(int number) const
{
    return number >= 0 && number < IconCount() ? m_icons.at(number) : QImage();
}

int Tfrm_Icoon::NumberAt(int row, int column) const
{
    // Cell (row 1, column 2) is number kColumns + 2. Negative or too-large coordinates, and cells
    // past the last icon, give -1.
    const int number = column + row * kColumns;
    return row >= 0 && column >= 0 && column < kColumns && number < IconCount() ? number : -1;
}

void Tfrm_Icoon::Choose(int number)
{
    // Once m_chosen tests true, later calls do nothing, so a choice is never replaced.
    if (m_chosen)
        return;
    m_chosen = number;
    accept();
}

// A click on an icon chooses it; one on the grid's empty part, like one beside the grid,
// cancels.
bool Tfrm_Icoon::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases on the grid's viewport are handled here; every other event goes to
    // QDialog. Returning true keeps the release from reaching the table.
    if (watched != m_grid->viewport() || event->type() != QEvent::MouseButtonRelease
        || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    const int number = index.isValid() ? NumberAt(index.row(), index.column()) : -1;
    if (number >= 0)
        Choose(number);
    else
        reject();
    return true;
}

void Tfrm_Icoon::mousePressEvent(QMouseEvent* event)
{
    // Reaches the window only beside the grid.
    QDialog::mousePressEvent(event);
    // The window is rejected after the base class has handled the press.
    reject();
}

std::optional<int> ChooseIcon(QWidget* parent, const TIconChoice& choice)
{
    Tfrm_Icoon chooser(choice, parent);
    // An empty strip returns nothing without showing the window, and so does a cancelled window.
    if (chooser.IconCount() == 0 || chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.ChosenIcon();
}

QByteArray ChooseSelectionIcon(QWidget* parent, const QString& programFolder)
{
    const TIconChoice choice = SelectionIconChoice(programFolder);
    const std::optional<int> number = ChooseIcon(parent, choice);
    if (!number)
        return {};
    // The strip is read again because the chooser was destroyed inside ChooseIcon. value() gives
    // an empty image when the number lies outside the strip.
    return SelectionIconBitmap(ReadImageStrip(choice.stripFile, choice.iconSize).value(*number));
}
