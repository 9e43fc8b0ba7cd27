/*
 * Lets the user pick a template of one kind for a list number from a folder tree and hands the
 * choice back through ChooseTemplate, which then runs the action registered for that kind. The
 * registries of actions, the context provider and the printer check are function-local statics, so
 * every dialog shares them. Rebuild turns the template tree into items in depth-first order. The
 * position of an item in that order is what the admin ini remembers, and MoveSelectedTo uses it to
 * find the node's name. The preview shows a text body for kind 4, a TLabelGrid for label sheets,
 * and a picture otherwise.
 */
#include "reports/windows/templateselector.h"

#include "cards/imagelist.h"
#include "foundation/messages.h"
#include "foundation/pictures.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item data roles: NameRole holds the template's relative name, and TemplateRole tells a template
// from a folder.
constexpr int NameRole = Qt::UserRole;
constexpr int TemplateRole = Qt::UserRole + 1;

// Per-kind actions run after a choice; SetTemplateAction fills and clears this map.
QMap<int, TemplateAction>& Actions()
{
    static QMap<int, TemplateAction> actions;
    return actions;
}

TemplateSelectorContextProvider& ContextProvider()
{
    static TemplateSelectorContextProvider provider;
    return provider;
}

PrinterPresence& Presence()
{
    static PrinterPresence presence;
    return presence;
}

// A presence callback, once set, decides alone; without one, any printer name Qt knows counts as
// installed.
bool PrinterInstalled()
{
    return Presence() ? Presence()() : !QPrinterInfo::availablePrinterNames().isEmpty();
}

// Kinds whose tree popup offers "Importeren"; "Verwijderen" is offered for every kind.
bool OffersImport(int kind)
{
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 8;
}

// Kinds that show the sort list, and the "Afdrukken" button when the dialog executes.
bool PrintsKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 5 || kind == 6;
}

// Kind 9: the presentation, blanks as "_", opened with the platform's default program.
void OpenPresentation(const TemplateChoice& choice)
{
    // An empty or missing file opens nothing and gives no message.
    const QString file = TemplateFileOf(9, choice.name);
    if (!file.isEmpty() && QFileInfo(file).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// A registered action comes first, so registering kind 9 replaces the presentation opener. Kinds 6
// and 41 end silently, and any other unregistered kind gets the notice.
void RunAction(const TemplateChoice& choice)
{
    if (Actions().contains(choice.kind)) {
        Actions().value(choice.kind)(choice);
        return;
    }
    if (choice.kind == 9) {
        OpenPresentation(choice);
        return;
    }
    // Label templates and HTML mails have nothing to start here.
    if (choice.kind == 6 || choice.kind == 41)
        return;
    ShowNotice(NL("Deze functie is nog niet beschikbaar."));
}

} // namespace

// The tree: only template nodes drag, only folder nodes take a drop; the dialog does the move.
class TTemplateTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    // Set by the dialog to MoveSelectedTo; it gets the item under the drop point.
    std::function<void(QTreeWidgetItem* target)> onDrop;

protected:
    void dropEvent(QDropEvent* event) override
    {
        // A drop on empty space gives a null target, so nothing is moved.
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // The dialog rebuilds the tree; the view moves nothing itself.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (onDrop && target)
            onDrop(target);
    }
};

// An empty action unregisters the kind, which sends it back to RunAction's built-in handling.
void SetTemplateAction(int kind, TemplateAction action)
{
    if (action)
        Actions().insert(kind, std::move(action));
    else
        Actions().remove(kind);
}

bool HasTemplateAction(int kind)
{
    // Kind 9 counts without registration because RunAction opens presentations itself; kinds 6 and
    // 41 do not count, since they do nothing.
    return Actions().contains(kind) || kind == 9;
}

void SetTemplateSelectorContext(TemplateSelectorContextProvider provider)
{
    ContextProvider() = std::move(provider);
}

void SetPrinterPresence(PrinterPresence presence)
{
    Presence() = std::move(presence);
}

// outName is cleared first, so a cancel leaves it empty; it may be null. The attachment only rides
// along in the choice passed to the action. With execute, the action runs after the dialog has
// closed.
bool ChooseTemplate(int kind, int listOrModule, bool execute, QString* outName, const QString& caption,
                    const QString& attachment)
{
    if (outName)
        outName->clear();
    // Without a provider the dialog gets a default context.
    const TemplateSelectorContext context = ContextProvider() ? ContextProvider()(kind, listOrModule)
                                                              : TemplateSelectorContext();
    TTemplateSelector dialog(kind, listOrModule, execute, context, QApplication::activeWindow());
    dialog.setWindowTitle(caption.isEmpty() ? Translate(NL("Sjabloon")) : caption);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TemplateChoice choice = dialog.Choice();
    choice.attachment = attachment;
    if (outName)
        *outName = ChosenName(kind, choice.name);
    if (execute)
        RunAction(choice);
    return true;
}

// The remembered selection is a position in m_items, not a name. It is applied only if it lies
// inside the rebuilt tree, so after templates are added or removed it can land on a different
// item.
TTemplateSelector::TTemplateSelector(int kind, int listNumber, bool execute, const TemplateSelectorContext& context,
                                     QWidget* parent)
    : QDialog(parent), m_kind(kind), m_listNumber(listNumber), m_execute(execute), m_context(context)
{
    setObjectName(QStringLiteral("TTemplateSelector"));
    setWindowTitle(Translate(NL("Sjabloon")));
    BuildWindow();
    Rebuild();
    bool found = false;
    const int position = ReadSetting(m_context.adminIni, DefaultSelectionKey(m_kind, m_listNumber, m_context.documentTypeSuffix), &found).toInt();
    if (found && position >= 0 && position < m_items.size())
        m_tree->setCurrentItem(m_items.at(position));
    // Called directly because no currentItemChanged fires when no position was restored.
    ShowPreview();
}

QTreeWidget* TTemplateSelector::Tree() const
{
    return m_tree;
}

void TTemplateSelector::BuildWindow()
{
    m_tree = new TTemplateTree(this);
    m_tree->setObjectName(QStringLiteral("tvSjablonen"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(260);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    // InternalMove only enables dragging; the drop handler does the real move through the dialog.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->onDrop = [this](QTreeWidgetItem* target) { MoveSelectedTo(target); };

    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(220, 220);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memPreview"));
    m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The memo's own edit menu plus "Opslaan", which writes the memo text to the selected
    // template's file.
    connect(m_memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = m_memo->createStandardContextMenu();
        menu->addSeparator();
        menu->addAction(Translate(NL("Opslaan")), this, [this] {
            SaveTemplateBody(TemplateFileOf(m_kind, SelectedName()), m_memo->toPlainText());
        });
        menu->exec(m_memo->mapToGlobal(at));
        delete menu;
    });

    m_labelPanel = new QWidget(this);
    m_grid = new TLabelGrid(m_labelPanel);
    m_row = new QSpinBox(m_labelPanel);
    m_row->setObjectName(QStringLiteral("udRij"));
    m_column = new QSpinBox(m_labelPanel);
    m_column->setObjectName(QStringLiteral("udKolom"));
    m_copies = new QSpinBox(m_labelPanel);
    m_copies->setObjectName(QStringLiteral("udKopies"));
    // Copies range from 1 to 999.
    m_copies->setRange(1, 999);
    auto* labelForm = new QVBoxLayout(m_labelPanel);
    labelForm->addWidget(m_grid, 0, Qt::AlignHCenter);
    const auto addBox = [&](const QString& dutch, QSpinBox* box) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(Translate(dutch), m_labelPanel));
        line->addWidget(box);
        labelForm->addLayout(line);
    };
    addBox(NL("Rij"), m_row);
    addBox(NL("Kolom"), m_column);
    addBox(NL("Aantal kopies"), m_copies);
    labelForm->addStretch();
    // The spin boxes and the grid update each other. This ends after one round because SetStart
    // emits only on a real change, and setValue emits only on a new value.
    const auto startFromBoxes = [this] { m_grid->SetStart(m_row->value(), m_column->value()); };
    connect(m_row, &QSpinBox::valueChanged, this, startFromBoxes);
    connect(m_column, &QSpinBox::valueChanged, this, startFromBoxes);
    connect(m_grid, &TLabelGrid::startChanged, this, [this](int row, int column) {
        m_row->setValue(row);
        m_column->setValue(column);
    });

    // Pages in the order picture, memo, label panel; ShowPreview picks the page.
    m_previewStack = new QStackedWidget(this);
    m_previewStack->addWidget(m_picture);
    m_previewStack->addWidget(m_memo);
    m_previewStack->addWidget(m_labelPanel);

    m_sort = new QListWidget(this);
    m_sort->setObjectName(QStringLiteral("lbSorteer"));
    // The sort field matching the context's sort column, ignoring case, starts selected.
    for (const auto& [label, field] : m_context.sortFields) {
        auto* item = new QListWidgetItem(label, m_sort);
        item->setData(Qt::UserRole, field);
        if (field.compare(m_context.sortColumn, Qt::CaseInsensitive) == 0)
            m_sort->setCurrentItem(item);
    }
    auto* sortPanel = new QWidget(this);
    auto* sortLayout = new QVBoxLayout(sortPanel);
    sortLayout->setContentsMargins(0, 0, 0, 0);
    sortLayout->addWidget(new QLabel(Translate(NL("Sorteren op")), sortPanel));
    sortLayout->addWidget(m_sort);
    // Take reads the sort column only while this panel is visible.
    sortPanel->setVisible(PrintsKind(m_kind) && !m_context.sortFields.isEmpty());

    m_ok = new QPushButton(Translate(NL("Ok")), this);
    m_cancel = new QPushButton(Translate(NL("Annuleren")), this);
    m_mailDirect = new QPushButton(Translate(NL("MailDirect")), this);
    m_print = new QPushButton(Translate(NL("Afdrukken")), this);
    // With autoDefault off, Enter is not taken by a focused button and reaches keyPressEvent.
    for (QPushButton* button : {m_ok, m_cancel, m_mailDirect, m_print})
        button->setAutoDefault(false);
    m_mailDirect->setVisible(m_kind == 4 || m_kind == 41);
    m_print->setVisible(PrintsKind(m_kind) && m_execute);
    // Take(preview, direct, byKey): OK previews, Afdrukken prints without preview, and MailDirect
    // previews with direct set.
    connect(m_ok, &QPushButton::clicked, this, [this] { Take(true, false, false); });
    connect(m_print, &QPushButton::clicked, this, [this] { Take(false, false, false); });
    connect(m_mailDirect, &QPushButton::clicked, this, [this] { Take(true, true, false); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_popup = new QMenu(this);
    if (OffersImport(m_kind))
        m_popup->addAction(Translate(NL("Importeren")), this, &TTemplateSelector::ChooseImportFiles);
    m_popup->addAction(Translate(NL("Verwijderen")), this, &TTemplateSelector::DeleteSelected);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->exec(m_tree->viewport()->mapToGlobal(at)); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { ShowPreview(); });
    // A double-click on a folder does nothing; on a template it acts as OK without the
    // missing-selection notice.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (IsTemplate(item))
            Take(true, false, true);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_mailDirect, m_print, m_ok, m_cancel})
        buttons->addWidget(button);
    auto* side = new QVBoxLayout;
    side->addWidget(m_previewStack, 1);
    side->addWidget(sortPanel);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(640, 440);
}

// The selected name is captured before clearing and selected again afterwards, so a rebuild keeps
// the selection by name. m_items is filled in pre-order with the root at index 0.
void TTemplateSelector::Rebuild()
{
    const QString selected = SelectedName();
    m_root = BuildTemplateTree(m_kind, m_listNumber, m_context.designerActive);
    m_tree->clear();
    m_items.clear();
    const std::function<void(const TemplateNode&, QTreeWidgetItem*, const QString&)> add =
        [&](const TemplateNode& node, QTreeWidgetItem* item, const QString& relative) {
            item->setText(0, node.caption);
            item->setIcon(0, SmallImage(node.image));
            item->setData(0, NameRole, relative);
            item->setData(0, TemplateRole, node.isTemplate);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            flags |= node.isTemplate ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
            item->setFlags(flags);
            m_items.append(item);
            for (const TemplateNode& child : node.children) {
                // Children of the root get their bare name; deeper ones get the parent's path, so
                // template "A" in folder "Brieven" becomes "Brieven\A".
                const QString name = item == m_tree->topLevelItem(0) ? child.name : relative + QLatin1Char('\\') + child.name;
                add(child, new QTreeWidgetItem(item), name);
            }
        };
    auto* root = new QTreeWidgetItem(m_tree);
    add(m_root, root, QString());
    m_tree->expandAll();
    // The names as RelativeNameOf gives them (doubled separators reduced).
    for (QTreeWidgetItem* item : m_items)
        item->setData(0, NameRole, RelativeNameOf({item->data(0, NameRole).toString()}));
    if (!selected.isEmpty())
        SelectTemplate(selected);
}

bool TTemplateSelector::IsTemplate(const QTreeWidgetItem* item) const
{
    return item && item->data(0, TemplateRole).toBool();
}

QString TTemplateSelector::RelativeNameOfItem(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, NameRole).toString() : QString();
}

int TTemplateSelector::PositionOf(const QTreeWidgetItem* item) const
{
    // Returns -1 for an item not in m_items.
    return int(m_items.indexOf(const_cast<QTreeWidgetItem*>(item)));
}

QString TTemplateSelector::SelectedName() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // A folder or no current item gives an empty name, which Take, Delete and the preview treat as
    // no selection.
    return IsTemplate(item) ? RelativeNameOfItem(item) : QString();
}

bool TTemplateSelector::SelectTemplate(const QString& relativeName)
{
    for (QTreeWidgetItem* item : m_items) {
        // The first template whose name matches, ignoring case, wins.
        if (IsTemplate(item) && RelativeNameOfItem(item).compare(relativeName, Qt::CaseInsensitive) == 0) {
            m_tree->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TTemplateSelector::ShowPreview()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const QString name = SelectedName();
    // The choice of preview follows this order: text body for kind 4, then the label grid, then a
    // picture.
    if (m_kind == 4 && !name.isEmpty()) {
        m_memo->setPlainText(TemplateBodyText(TemplateFileOf(m_kind, name)));
        m_previewStack->setCurrentWidget(m_memo);
        return;
    }
    if (HasLabelGrid() && !name.isEmpty()) {
        const LabelSheetSize sheet = LabelSheetOf(m_kind, name);
        m_grid->SetSheet(sheet.rows, sheet.columns);
        m_row->setRange(1, sheet.rows);
        m_column->setRange(1, sheet.columns);
        // Each new selection starts the label grid at the first cell again.
        m_row->setValue(1);
        m_column->setValue(1);
        m_grid->SetStart(1, 1);
        m_previewStack->setCurrentWidget(m_labelPanel);
        return;
    }
    QString picture;
    if (!name.isEmpty())
        picture = TemplatePictureOf(m_kind, name);
    // For kinds 1, 3, 5, 6 and 8 a folder shows the blank picture; for other kinds it shows an
    // empty pixmap.
    const bool blankFolder = item && !IsTemplate(item)
                             && (m_kind == 1 || m_kind == 3 || m_kind == 5 || m_kind == 6 || m_kind == 8);
    QPixmap pixmap;
    if (!picture.isEmpty())
        pixmap.load(picture);
    // A template without a loadable picture falls back to the blank picture too.
    if (pixmap.isNull() && (!name.isEmpty() || blankFolder))
        pixmap.load(PictureFile(QStringLiteral("leeg.bmp")));
    m_picture->setPixmap(pixmap);
    m_previewStack->setCurrentWidget(m_picture);
}

void TTemplateSelector::Take(bool preview, bool direct, bool byKey)
{
    const QString name = SelectedName();
    if (name.isEmpty()) {
        // The key says nothing; the buttons tell what is missing.
        if (!byKey)
            ShowNotice(preview && !direct ? NL("Er is geen sjabloon geselecteerd!") : NL("Er is niets geselecteerd!"));
        return;
    }
    // The printer is checked only when printing; a preview goes ahead without one.
    if (!preview && !PrinterInstalled()) {
        ShowNotice(NL("Er is geen printer geïnstaleerd, gelieve eerst een printer te installeren!"));
        return;
    }
    // Reset so fields from an earlier attempt never carry over.
    m_choice = TemplateChoice();
    m_choice.kind = m_kind;
    m_choice.listNumber = m_listNumber;
    m_choice.name = name;
    m_choice.preview = preview;
    m_choice.direct = direct;
    if (HasLabelGrid()) {
        m_choice.copies = m_copies->value();
        // The blank count comes from the sheet's rows and the grid's start cell; the grid fills
        // column by column.
        m_choice.blankLabels = BlankLabelsBefore(LabelSheetOf(m_kind, name).rows, m_grid->Row(), m_grid->Column());
    }
    // isVisibleTo ignores whether the dialog itself is shown yet and tests only the panel's own
    // visibility.
    if (m_sort->isVisibleTo(this) && m_sort->currentItem())
        m_choice.sortColumn = m_sort->currentItem()->data(Qt::UserRole).toString();
    accept();
}

void TTemplateSelector::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes the choice by key, so it gives no notice when a folder is selected.
        Take(true, false, true);
        return;
    case Qt::Key_Delete:
        DeleteSelected();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Every way out (OK, cancel, Escape, close) passes here, so the selection is always remembered.
void TTemplateSelector::done(int result)
{
    RememberSelection();
    QDialog::done(result);
}

void TTemplateSelector::RememberSelection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Without an admin ini nothing is remembered.
    if (!item || m_context.adminIni.isEmpty())
        return;
    WriteSetting(m_context.adminIni, DefaultSelectionKey(m_kind, m_listNumber, m_context.documentTypeSuffix),
                 QString::number(PositionOf(item)));
}

void TTemplateSelector::ChooseImportFiles()
{
    // The file filter lists only files with the kind's extension.
    const QString extension = KindPlaceOf(m_kind).extension;
    const QStringList files = QFileDialog::getOpenFileNames(
        this, Translate(NL("Importeren")), QString(),
        FillPlaceholders(Translate(NL("Sjablonen (*%s)")), {extension}) + QStringLiteral(" (*") + extension + QLatin1Char(')'));
    if (!files.isEmpty())
        ImportFiles(files);
}

void TTemplateSelector::ImportFiles(const QStringList& files)
{
    const QStringList imported = ImportTemplates(m_kind, m_listNumber, files);
    Rebuild();
    // Imported templates land in the kind's folder itself.
    if (!imported.isEmpty())
        SelectTemplate(imported.last());
}

void TTemplateSelector::DeleteSelected()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // Always asked: a slip of the Delete key must not cost a template.
    if (Ask(FillPlaceholders(Translate(NL("Bent u zeker dat u %s> wil verwijderen?")), {QLatin1Char('<') + name}), false)
        != AskFirst)
        return;
    QString error;
    // A failed delete shows the error, and the tree is still rebuilt.
    if (!DeleteTemplate(m_kind, name, &error))
        ShowNotice(error, false);
    Rebuild();
    // The deleted template's item is gone, so the preview is refreshed for whatever is current
    // now.
    ShowPreview();
}

bool TTemplateSelector::MoveSelectedTo(QTreeWidgetItem* folder)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Only a template dropped on a folder other than its own parent is moved.
    if (!IsTemplate(item) || !folder || IsTemplate(folder) || folder == item->parent())
        return false;
    QStringList path;
    // The loop climbs from the folder up to the root, which is left out because it has no parent.
    // It relies on FlattenTree listing nodes in the same order Rebuild appended items to m_items.
    for (QTreeWidgetItem* node = folder; node && node->parent(); node = node->parent()) {
        const int index = PositionOf(node);
        path.prepend(FlattenTree(m_root).at(index)->name);
    }
    QString error;
    const QString moved = MoveTemplate(m_kind, RelativeNameOfItem(item), path, &error);
    if (moved.isEmpty()) {
        ShowNotice(error, false);
        return false;
    }
    // Cleared so Rebuild does not reselect the old name; the moved name is selected after it.
    m_tree->setCurrentItem(nullptr);
    Rebuild();
    SelectTemplate(moved);
    return true;
}

TLabelGrid::TLabelGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LabelGrid"));
    setFixedSize(sizeHint());
}

QSize TLabelGrid::sizeHint() const
{
    return {133, 189};
}

void TLabelGrid::SetSheet(int rows, int columns)
{
    // At least one row and column, so CellRect never divides by zero.
    m_rows = qMax(1, rows);
    m_columns = qMax(1, columns);
    SetStart(1, 1);
}

void TLabelGrid::SetStart(int row, int column)
{
    row = qBound(1, row, m_rows);
    column = qBound(1, column, m_columns);
    // An unchanged start only repaints and emits nothing, which ends the round trip with the spin
    // boxes.
    if (row == m_row && column == m_column) {
        update();
        return;
    }
    m_row = row;
    m_column = column;
    update();
    Q_EMIT startChanged(row, column);
}

// Splits a 132 by 188 area by integer division, so cells share edges and remainders spread out.
// With 5 columns, the left edges are 0, 26, 52, 79 and 105, and the right edge is 132.
QRect TLabelGrid::CellRect(int row, int column) const
{
    const int left = (column - 1) * 132 / m_columns;
    const int top = (row - 1) * 188 / m_rows;
    return QRect(QPoint(left, top), QPoint(column * 132 / m_columns, row * 188 / m_rows));
}

// Cells before the start in column-major order are blank. For example, a start at row 2, column 3
// blanks columns 1 and 2 and row 1 of column 3.
bool TLabelGrid::IsBlank(int row, int column) const
{
    return column < m_column || (column == m_column && row < m_row);
}

void TLabelGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (int column = 1; column <= m_columns; ++column) {
        for (int row = 1; row <= m_rows; ++row) {
            // Blank cells are grey; labels to print are white.
            painter.setBrush(IsBlank(row, column) ? QColor(0x808080) : QColor(Qt::white));
            painter.drawRect(CellRect(row, column));
        }
    }
}

void TLabelGrid::mousePressEvent(QMouseEvent* event)
{
    for (int column = 1; column <= m_columns; ++column) {
        for (int row = 1; row <= m_rows; ++row) {
            // The scan runs column 1 first, so a click on a shared edge goes to the earlier cell;
            // a click outside every cell changes nothing.
            if (CellRect(row, column).contains(event->position().toPoint())) {
                SetStart(row, column);
                return;
            }
        }
    }
}
