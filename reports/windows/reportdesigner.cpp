/*
 * Provides the report designer widget: a zoomable design canvas in a scroll area beside a property
 * panel, with report, edit and field menus. The template lives in m_design, a ReportDesign with an
 * undo stack. The canvas edits the design and reports the selection, and the panel writes back
 * through ChangeSelected, with m_showing blocking the echo while ShowSelection fills the widgets.
 * New, opened and saved designs all pass through SetTarget, which records the target, rebuilds the
 * field menu for its list number and refreshes the actions. m_isNew and m_saveAllowed decide
 * whether Save writes in place, asks for a name or refuses.
 */
#include "reports/windows/reportdesigner.h"

#include "reports/windows/designcanvas.h"
#include "reports/windows/designsettings.h"
#include "reports/windows/printcommands.h"

#include "foundation/askchoice.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace {

// Copied elements go to the clipboard under this MIME type; paste accepts only this format, so
// clipboard contents of any other kind are ignored.
const QString ElementsMime = QStringLiteral("application/x-quillon-report-elements");

// What "Open" offers: menu, caption, kind and list number.
struct OpenItem
{
    QString menu;
    QString caption;
    int kind;
    int listNumber;
};

// Each entry becomes one action in the Open submenu. Entries with the same menu text share one
// submenu, and the submenus appear in the order their menu text first occurs in this list.
QList<OpenItem> OpenItems()
{
    return {
        {NL("Contacten"), NL("Lijsten en Enveloppen"), 1, 1},
        {NL("Contacten"), NL("Etiketten"), 2, 1},
        {NL("Contacten"), NL("Agenda's"), 5, 1},
        {NL("Contacten"), NL("Etiketen sjablonen"), 6, 1},
        {NL("Producten"), NL("Lijsten"), 1, 6},
        {NL("Producten"), NL("Etiketten"), 2, 16},
        {NL("Producten"), NL("Etiketen sjablonen"), 6, 16},
        {NL("Facturatie documenten"), NL("Facturen, Credietnotas ... "), 1, 7},
        {NL("Facturatie documenten"), NL("Aankoopfakturen voor BTW en belastingen"), 1, 85},
        {NL("Facturatie documenten"), NL("lijst samengevat per contact"), 1, 80},
        {NL("Facturatie documenten"), NL("lijst gedetailleerd"), 1, 70},
        {NL("Facturatie documenten"), NL("BTW lijst"), 1, 89},
        {NL("Facturatie documenten"), NL("Verkochte Producten"), 1, 69},
        {NL("Facturatie documenten"), NL("Productenhistoriek"), 1, 77},
        {NL("Facturatie documenten"), NL("DagBoek"), 1, 101},
        {NL("Kalender"), NL("Lijsten"), 1, 100},
    };
}

QString KindCaption(ElementKind kind)
{
    // Returns the untranslated caption, which callers pass through Translate; a value outside the
    // cases gives an empty string.
    switch (kind) {
    case ElementKind::Text: return NL("Tekst");
    case ElementKind::Field: return NL("Veld");
    case ElementKind::Expression: return NL("Expressie");
    case ElementKind::Memo: return NL("Memo");
    case ElementKind::Image: return NL("Afbeelding");
    case ElementKind::Line: return NL("Lijn");
    case ElementKind::Frame: return NL("Kader");
    case ElementKind::PageNumber: return NL("Paginanummer");
    case ElementKind::PageCount: return NL("Aantal pagina's");
    case ElementKind::Date: return NL("Datum");
    case ElementKind::QrCode: return NL("QR-code");
    }
    return QString();
}

// The size an element gets when placed from a menu.
QRect PlacedSize(ElementKind kind)
{
    // Only the size matters, since the rectangle starts at 0,0. Text, Expression, Field, page
    // number, page count, date and QR code elements all take the default 120 by 16.
    switch (kind) {
    case ElementKind::Memo: return QRect(0, 0, 200, 32);
    case ElementKind::Image: return QRect(0, 0, 80, 80);
    case ElementKind::Line: return QRect(0, 0, 200, 4);
    case ElementKind::Frame: return QRect(0, 0, 200, 40);
    default: return QRect(0, 0, 120, 16);
    }
}

// The starting template is a single Detail band of height 24 with no elements. It serves as the
// baseline for new designs and as the wizard's default.
ReportTemplate EmptyList()
{
    ReportTemplate report;
    report.bands.append(MakeBand(BandKind::Detail, 24, {}));
    return report;
}

} // namespace

QString DesignCaption(const DesignTarget& target)
{
    // An unnamed target gets an empty caption; otherwise kind 6 gets a translated prefix before
    // its name.
    if (target.name.isEmpty())
        return QString();
    return target.kind == 6 ? Translate(NL("Sjabloon voor etiket ")) + target.name : target.name;
}

TReportDesignerForm::TReportDesignerForm(TReportDesignerSetup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup))
{
    // BuildWindow must run before BuildMenus and the connects: BuildMenus ends in UpdateActions,
    // which reads m_canvas, and the connects need the canvas to exist.
    setObjectName(QStringLiteral("ReportDesignerForm"));
    BuildWindow();
    BuildMenus();
    connect(&m_design, &ReportDesign::changed, this, &TReportDesignerForm::ShowSelection);
    // Undo and redo move the stack index, so the actions are re-enabled after every edit as well
    // as after every undo.
    connect(m_design.UndoStack(), &QUndoStack::indexChanged, this, &TReportDesignerForm::UpdateActions);
    connect(m_canvas, &TDesignCanvas::selectionChanged, this, [this] {
        ShowSelection();
        UpdateActions();
    });
    // Zoom 100 on a wide screen, 75 on a small one.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A screen 999 pixels wide gets 0.75 and one 1000 wide gets 1.0; with no primary screen the
    // zoom is 1.0.
    m_canvas->SetZoom(screen && screen->geometry().width() <= 999 ? 0.75 : 1.0);
}

void TReportDesignerForm::BuildWindow()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_canvas = new TDesignCanvas(&m_design);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    // The canvas keeps its own size, so the scroll area scrolls it instead of squeezing it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);
    BuildPropertyPanel();
    layout->addWidget(m_properties);
}

void TReportDesignerForm::BuildPropertyPanel()
{
    m_properties = new QWidget;
    m_properties->setObjectName(QStringLiteral("PropertyPanel"));
    m_properties->setFixedWidth(260);
    auto* form = new QFormLayout(m_properties);
    m_kindLabel = new QLabel;
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("edtText"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edtName"));
    m_fontFamily = new QFontComboBox;
    m_fontFamily->setObjectName(QStringLiteral("cbFont"));
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("spFontSize"));
    m_fontSize->setRange(4, 96);
    m_fontSize->setDecimals(1);
    m_bold = new QCheckBox(Translate(NL("Vet")));
    m_bold->setObjectName(QStringLiteral("cbBold"));
    m_italic = new QCheckBox(Translate(NL("Cursief")));
    m_underline = new QCheckBox(Translate(NL("Onderstreept")));
    m_align = new QComboBox;
    m_align->setObjectName(QStringLiteral("cbAlign"));
    m_align->addItems({Translate(NL("Links")), Translate(NL("Midden")), Translate(NL("Rechts"))});
    auto* frameBox = new QWidget;
    auto* frameLayout = new QGridLayout(frameBox);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The side order must match the sideBits arrays below, because index i is paired with the same
    // bit in each loop. The grid puts Left and Top in the first row and Right and Bottom in the
    // second.
    const QString sides[4] = {NL("Links"), NL("Boven"), NL("Rechts"), NL("Onder")};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(Translate(sides[i]));
        m_frame[i]->setObjectName(QStringLiteral("cbFrame%1").arg(i));
        frameLayout->addWidget(m_frame[i], i / 2, i % 2);
    }
    m_mask = new QLineEdit;
    m_mask->setObjectName(QStringLiteral("edtMask"));

    form->addRow(Translate(NL("Soort")), m_kindLabel);
    form->addRow(Translate(NL("Inhoud")), m_text);
    form->addRow(Translate(NL("Naam")), m_name);
    form->addRow(Translate(NL("Lettertype")), m_fontFamily);
    form->addRow(Translate(NL("Grootte")), m_fontSize);
    form->addRow(QString(), m_bold);
    form->addRow(QString(), m_italic);
    form->addRow(QString(), m_underline);
    form->addRow(Translate(NL("Uitlijning")), m_align);
    form->addRow(Translate(NL("Kader")), frameBox);
    form->addRow(Translate(NL("Opmaak")), m_mask);

    // editingFinished fires on Enter or when the focus leaves, so the text is applied once per
    // edit and not once per keystroke. The lambda captures the value at that moment.
    connect(m_text, &QLineEdit::editingFinished, this,
            [this] { ChangeSelected([text = m_text->text()](ReportElement& e) { e.text = text; }); });
    connect(m_name, &QLineEdit::editingFinished, this,
            [this] { ChangeSelected([name = m_name->text().trimmed()](ReportElement& e) { e.name = name; }); });
    connect(m_mask, &QLineEdit::editingFinished, this,
            [this] { ChangeSelected([mask = m_mask->text()](ReportElement& e) { e.mask = mask; }); });
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        ChangeSelected([family = font.family()](ReportElement& e) { e.font.family = family; });
    });
    // valueChanged also fires while ShowSelection sets the spin box; ChangeSelected drops those
    // calls because m_showing is set.
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this,
            [this](double size) { ChangeSelected([size](ReportElement& e) { e.font.pointSize = size; }); });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) { ChangeSelected([on](ReportElement& e) { e.font.bold = on; }); });
    connect(m_italic, &QCheckBox::toggled, this, [this](bool on) { ChangeSelected([on](ReportElement& e) { e.font.italic = on; }); });
    connect(m_underline, &QCheckBox::toggled, this,
            [this](bool on) { ChangeSelected([on](ReportElement& e) { e.font.underline = on; }); });
    // The item index is cast straight to TextAlign, so the items added above must stay in the
    // enum's order.
    connect(m_align, &QComboBox::currentIndexChanged, this, [this](int index) {
        ChangeSelected([index](ReportElement& e) { e.align = static_cast<TextAlign>(index); });
    });
    const int sideBits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i) {
        connect(m_frame[i], &QCheckBox::toggled, this, [this, bit = sideBits[i]](bool on) {
            // Sets or clears only this side's bit and keeps the other sides unchanged.
            ChangeSelected([bit, on](ReportElement& e) { e.frame = on ? (e.frame | bit) : (e.frame & ~bit); });
        });
    }
    // The panel stays disabled until ShowSelection sees a selection.
    m_properties->setEnabled(false);
}

QAction* TReportDesignerForm::AddAction(QMenu* menu, const QString& name, const QString& dutch, const QKeySequence& key,
                                        std::function<void()> onTrigger)
{
    // The object name lets UpdateActions find the action with findChild, and parenting to the form
    // makes it a child the search can reach.
    auto* action = new QAction(Translate(dutch), this);
    action->setObjectName(name);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action); // the shortcut works while the designer has the focus
    }
    // The triggered signal's checked argument is dropped, and the callback is moved into the
    // lambda.
    connect(action, &QAction::triggered, this, [onTrigger = std::move(onTrigger)] { onTrigger(); });
    menu->addAction(action);
    return action;
}

void TReportDesignerForm::BuildMenus()
{
    m_popRap = new QMenu(this);
    m_popRap->setObjectName(QStringLiteral("popRap"));
    AddAction(m_popRap, QStringLiteral("actNieuw"), NL("Nieuw"), QKeySequence(), [this] { New(); });
    QMenu* open = m_popRap->addMenu(Translate(NL("Open")));
    open->setObjectName(QStringLiteral("mnuOpen"));
    // Caches each submenu under its untranslated menu text, so an entry whose menu already exists
    // reuses that submenu.
    QMap<QString, QMenu*> modules;
    for (const OpenItem& item : OpenItems()) {
        QMenu*& module = modules[item.menu];
        if (!module)
            module = open->addMenu(Translate(item.menu));
        QAction* action = module->addAction(Translate(item.caption));
        // Packs kind and list number into one integer: kind 2 with list 16 gives 2016. Every list
        // number in OpenItems is below 1000, so the two parts stay apart.
        action->setData(item.kind * 1000 + item.listNumber);
        connect(action, &QAction::triggered, this, [this, item] { Open(item.kind, item.listNumber); });
    }
    AddAction(m_popRap, QStringLiteral("actOpslaan"), NL("Opslaan"), QKeySequence::Save, [this] { Save(); });
    AddAction(m_popRap, QStringLiteral("actOpslaanAls"), NL("Opslaan als"), QKeySequence(), [this] { SaveAs(); });
    m_popRap->addSeparator();
    AddAction(m_popRap, QStringLiteral("actBekijken"), NL("Bekijken"), QKeySequence(), [this] { Preview(); });
    AddAction(m_popRap, QStringLiteral("actAfdrukken"), NL("Afdrukken"), QKeySequence(), [this] { Print(); });
    AddAction(m_popRap, QStringLiteral("actPrinterInstellen"), NL("Printer instellen"), QKeySequence(),
              [this] { PrinterSetup(); });
    AddAction(m_popRap, QStringLiteral("actWerkblad"), NL("Werkblad Instellingen"), QKeySequence(), [this] { PageSetup(); });
    AddAction(m_popRap, QStringLiteral("actLijsten"), NL("Lijsten instellingen"), QKeySequence(),
              [this] { LabelSheetSetup(); });

    m_popBewerken = new QMenu(this);
    m_popBewerken->setObjectName(QStringLiteral("popBewerken"));
    AddAction(m_popBewerken, QStringLiteral("actUndo"), NL("Ongedaan maken"), QKeySequence(Qt::CTRL | Qt::Key_Z),
              [this] { m_design.UndoStack()->undo(); });
    AddAction(m_popBewerken, QStringLiteral("actRedo"), NL("Opnieuw"), QKeySequence(Qt::CTRL | Qt::Key_Y),
              [this] { m_design.UndoStack()->redo(); });
    m_popBewerken->addSeparator();
    AddAction(m_popBewerken, QStringLiteral("actCut"), NL("Knippen"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
        // With nothing selected, CopySelection returns early and RemoveElements receives an empty
        // selection.
        CopySelection();
        m_design.RemoveElements(m_canvas->Selection());
    });
    AddAction(m_popBewerken, QStringLiteral("actCopy"), NL("Kopiëren"), QKeySequence(Qt::CTRL | Qt::Key_C),
              [this] { CopySelection(); });
    AddAction(m_popBewerken, QStringLiteral("actPaste"), NL("Plakken"), QKeySequence(Qt::CTRL | Qt::Key_V),
              [this] { PasteClipboard(); });
    AddAction(m_popBewerken, QStringLiteral("actDelete"), NL("Verwijderen"), QKeySequence(Qt::Key_Delete),
              [this] { m_design.RemoveElements(m_canvas->Selection()); });
    AddAction(m_popBewerken, QStringLiteral("actSelectAll"), NL("Alles selecteren"), QKeySequence(Qt::CTRL | Qt::Key_A),
              [this] { m_canvas->SelectAll(); });
    m_popBewerken->addSeparator();
    QMenu* insert = m_popBewerken->addMenu(Translate(NL("Invoegen")));
    // Field elements are not offered here; they come from the field menu built by
    // RebuildFieldMenu.
    for (ElementKind kind : {ElementKind::Text, ElementKind::Expression, ElementKind::Memo, ElementKind::Image,
                             ElementKind::Line, ElementKind::Frame, ElementKind::PageNumber, ElementKind::PageCount,
                             ElementKind::Date}) {
        QAction* action = insert->addAction(Translate(KindCaption(kind)));
        connect(action, &QAction::triggered, this, [this, kind] {
            // Only a Text element gets default content; the other kinds start with empty text.
            const QString text = kind == ElementKind::Text ? Translate(NL("Tekst")) : QString();
            m_canvas->Arm(MakeElement(kind, text, PlacedSize(kind)));
        });
    }
    QMenu* bands = m_popBewerken->addMenu(Translate(NL("Band toevoegen")));
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::PageFooter, BandKind::Summary}) {
        QAction* action = bands->addAction(Translate(BandKindCaption(kind)));
        // A band added from this menu starts 40 high.
        connect(action, &QAction::triggered, this, [this, kind] { m_design.AddBand(kind, 40); });
    }
    AddAction(m_popBewerken, QStringLiteral("actRemoveBand"), NL("Band verwijderen"), QKeySequence(), [this] { RemoveBand(); });
    AddAction(m_popBewerken, QStringLiteral("actBandProperties"), NL("Band eigenschappen"), QKeySequence(),
              [this] { BandProperties(); });
    AddAction(m_popBewerken, QStringLiteral("actAddGroup"), NL("Groep toevoegen"), QKeySequence(), [this] { AddGroup(); });

    m_popBewerken->addSeparator();
    AddAction(m_popBewerken, QStringLiteral("actZoomIn"), NL("Vergroten"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
              [this] { StepZoom(1); });
    AddAction(m_popBewerken, QStringLiteral("actZoomOut"), NL("Verkleinen"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
              [this] { StepZoom(-1); });

    m_popFields = new QMenu(this);
    m_popFields->setObjectName(QStringLiteral("popup_queryFields"));
    // Sets the first enabled states; this needs the actions above and the canvas already made by
    // BuildWindow.
    UpdateActions();
}

void TReportDesignerForm::SetListNumber(int listNumber)
{
    m_target.listNumber = listNumber;
    // The field menu depends on the list number, so it is rebuilt on every change of the number.
    RebuildFieldMenu();
}

void TReportDesignerForm::RebuildFieldMenu()
{
    m_popFields->clear();
    // The profile group is always offered. Data groups are added only when a data module is set;
    // without one, m_columns stays empty.
    QList<DesignFieldGroup> groups{ProfileFieldGroup()};
    m_columns.clear();
    if (m_setup.dm) {
        int leading = 0;
        m_columns = ListColumns(*m_setup.dm, m_target.listNumber, &leading);
        groups += DataFieldGroups(m_target.listNumber, m_columns, leading);
        // OpenDesignData is called after the columns are read, with the same list number.
        OpenDesignData(*m_setup.dm, m_target.listNumber);
    }
    for (const DesignFieldGroup& group : groups) {
        QMenu* menu = m_popFields->addMenu(Translate(group.caption));
        for (const DesignField& field : group.fields) {
            QAction* action = menu->addAction(Translate(field.caption));
            action->setData(field.text);
            connect(action, &QAction::triggered, this, [this, field] {
                // Captures the field by value, so the action still works after the groups list is
                // gone.
                m_canvas->Arm(MakeElement(field.kind, field.text, PlacedSize(field.kind)));
            });
        }
    }
}

QAction* TReportDesignerForm::Action(const QString& objectName) const
{
    // Returns null when no action has that name; the enable helper in UpdateActions skips null.
    return findChild<QAction*>(objectName);
}

void TReportDesignerForm::UpdateActions()
{
    const bool selected = !m_canvas->Selection().isEmpty();
    const auto enable = [this](const char* name, bool on) {
        if (QAction* action = Action(QLatin1String(name)))
            action->setEnabled(on);
    };
    // Save stays disabled for a new design and for a loaded template that lost fields, so those
    // cases go through Save as.
    enable("actOpslaan", !m_isNew && m_saveAllowed);
    enable("actUndo", m_design.UndoStack()->canUndo());
    enable("actRedo", m_design.UndoStack()->canRedo());
    enable("actCut", selected);
    enable("actCopy", selected);
    enable("actDelete", selected);
    // A current band of -1 means none, which disables both band actions.
    const bool band = m_canvas->CurrentBand() >= 0;
    enable("actRemoveBand", band);
    enable("actBandProperties", band);
}

void TReportDesignerForm::ShowSelection()
{
    const QList<ElementRef> selection = m_canvas->Selection();
    m_properties->setEnabled(!selection.isEmpty());
    if (selection.isEmpty())
        return;
    // The panel shows the first selected element, while edits made through it apply to every
    // selected element.
    const ReportElement& e = m_design.Element(selection.first());
    // Each setter below emits a change signal. Without this flag, ChangeSelected would write the
    // same values back to the whole selection as new changes.
    m_showing = true;
    m_kindLabel->setText(Translate(KindCaption(e.kind)));
    m_text->setText(e.text);
    m_name->setText(e.name);
    m_fontFamily->setCurrentFont(QFont(e.font.family));
    m_fontSize->setValue(e.font.pointSize);
    m_bold->setChecked(e.font.bold);
    m_italic->setChecked(e.font.italic);
    m_underline->setChecked(e.font.underline);
    m_align->setCurrentIndex(int(e.align));
    const int sideBits[4] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(e.frame & sideBits[i]);
    m_mask->setText(e.mask);
    m_showing = false;
}

void TReportDesignerForm::ChangeSelected(const std::function<void(ReportElement&)>& change)
{
    if (m_showing)
        return;
    // With an empty selection, the change goes to ChangeElements with an empty list.
    m_design.ChangeElements(m_canvas->Selection(), change);
}

void TReportDesignerForm::CopySelection()
{
    const QList<ReportElement> elements = m_design.CopyElements(m_canvas->Selection());
    if (elements.isEmpty())
        return;
    // The clipboard takes ownership of the QMimeData given to setMimeData.
    auto* mime = new QMimeData;
    mime->setData(ElementsMime, ElementsToClipboard(elements));
    QGuiApplication::clipboard()->setMimeData(mime);
}

int TReportDesignerForm::PasteSlot() const
{
    // Pastes into the first selected element's slot if there is one. Otherwise it uses the first
    // Detail slot: slots Title then Detail give 1. With no Detail band it falls back to slot 0, or
    // -1 when there are no slots.
    const QList<ElementRef> selection = m_canvas->Selection();
    if (!selection.isEmpty())
        return selection.first().slot;
    const QList<BandSlot> places = BandSlots(m_design.Template());
    for (int i = 0; i < places.size(); ++i) {
        if (BandAt(m_design.Template(), places.at(i)).kind == BandKind::Detail)
            return i;
    }
    return places.isEmpty() ? -1 : 0;
}

void TReportDesignerForm::PasteClipboard()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(ElementsMime))
        return;
    const QList<ElementRef> pasted = m_design.PasteElements(PasteSlot(), ElementsFromClipboard(mime->data(ElementsMime)));
    // Selecting the pasted elements lets a following move or delete act on them directly.
    if (!pasted.isEmpty())
        m_canvas->SetSelection(pasted);
}

void TReportDesignerForm::SetTarget(const DesignTarget& target, bool isNew, const QString& caption)
{
    // m_target must be set before RebuildFieldMenu, which reads its list number, and m_isNew
    // before UpdateActions, which uses it to enable Save.
    m_target = target;
    m_isNew = isNew;
    RebuildFieldMenu();
    UpdateActions();
    Q_EMIT captionChanged(caption);
}

void TReportDesignerForm::ShowDesigner()
{
    // The selection and current band are cleared before Reset, so the canvas holds no references
    // into the template being replaced.
    m_canvas->SetSelection({});
    m_canvas->SetCurrentBand(-1);
    m_design.Reset(EmptyList());
    // With m_isNew set by SetTarget, Save goes to SaveAs regardless of this flag.
    m_saveAllowed = false;
    SetTarget(DesignTarget{}, true, QString());
}

bool TReportDesignerForm::MayReplace()
{
    // Asks only when the design has unsaved changes; only the first choice (continue) allows the
    // replace.
    return !m_design.IsModified()
           || Ask(NL("Lijst is niet bewaard. Alle wijzigingen zullen verloren gaan! Doorgaan?")) == AskFirst;
}

bool TReportDesignerForm::MayClose()
{
    return MayReplace();
}

bool TReportDesignerForm::New()
{
    // Without a wizard hook the new design is the empty list. A cancelled wizard returns false and
    // leaves the current design untouched.
    if (!MayReplace())
        return false;
    DesignTarget target;
    ReportTemplate report = EmptyList();
    if (m_setup.runWizard && !m_setup.runWizard(&target, &report))
        return false;
    StartDesign(target, report);
    return true;
}

void TReportDesignerForm::StartDesign(const DesignTarget& target, const ReportTemplate& report)
{
    m_canvas->SetSelection({});
    m_canvas->SetCurrentBand(-1);
    DesignTarget fresh = target;
    // Clearing the name makes the design unnamed, so saving it asks for a name.
    fresh.name.clear();
    // A generated design is a change from the empty list: leaving asks before it is lost.
    m_design.Reset(EmptyList());
    m_design.ReplaceTemplate(report, NL("Nieuw rapport"));
    m_saveAllowed = false;
    SetTarget(fresh, true, QString());
}

bool TReportDesignerForm::Open(int kind, int listNumber)
{
    // Without a chooser hook, or when the user keeps unsaved changes, nothing opens. An empty name
    // returned by the chooser means the choice was cancelled.
    if (!m_setup.chooseTemplate || !MayReplace())
        return false;
    const QString name = m_setup.chooseTemplate(kind, listNumber);
    if (name.isEmpty())
        return false;
    // A kind 6 template is not opened for editing: it starts a new design instead.
    if (kind == 6)
        return StartFromLabelTemplate(name, listNumber);
    return LoadTemplateFile(kind, name);
}

bool TReportDesignerForm::StartFromLabelTemplate(const QString& name, int listNumber)
{
    const DesignLoad load = LoadDesignedTemplate(6, name);
    if (!load.ok) {
        ShowNotice(load.error, false);
        return false;
    }
    // A new label on the template's sheet, bound to contacts or products.
    StartDesign(DesignTarget{2, QString(), listNumber, load.target.labelRows, load.target.labelColumns}, load.report);
    // Sent after StartDesign so it replaces the empty caption that SetTarget emitted.
    Q_EMIT captionChanged(DesignCaption(DesignTarget{6, load.target.name, listNumber}));
    return true;
}

bool TReportDesignerForm::OpenTemplate(int kind, const QString& name)
{
    return MayReplace() && LoadTemplateFile(kind, name);
}

bool TReportDesignerForm::LoadTemplateFile(int kind, const QString& name)
{
    DesignLoad load = LoadDesignedTemplate(kind, name);
    if (!load.ok) {
        ShowNotice(load.error, false);
        return false;
    }
    m_canvas->SetSelection({});
    m_canvas->SetCurrentBand(-1);
    // SetTarget runs before the field check because RebuildFieldMenu fills m_columns for the
    // loaded list number.
    SetTarget(load.target, false, DesignCaption(load.target));
    // Fields the administration lacks are left out; saving over the file would lose them.
    m_saveAllowed = m_columns.isEmpty() || RemoveUnknownFields(&load.report, m_columns) == 0;
    // Reset comes after the unknown fields are stripped, so the loaded design starts out
    // unmodified without them.
    m_design.Reset(load.report);
    // Called again because m_saveAllowed changed after SetTarget refreshed the actions.
    UpdateActions();
    if (!m_saveAllowed)
        ShowNotice(Translate(NL("Sommige velden in deze lijst zijn niet beschikbaar in huidige administratie. Gebruik "
                                "<opslaan als> als u de veranderingen wilt bewaren")),
                   false);
    return true;
}

bool TReportDesignerForm::Save()
{
    if (m_isNew)
        return SaveAs();
    // Refuses without a message; the notice shown at load time already explained that Save as is
    // needed.
    if (!m_saveAllowed)
        return false;
    return WriteAs(m_target);
}

bool TReportDesignerForm::SaveAs()
{
    // Offers the existing names of this kind and presets the current name, except for a new
    // design; an empty answer cancels.
    const QString name = AskChoice(NL("Naam voor lijst:"), TemplateIndexNames(m_target.kind),
                                   m_isNew ? QString() : m_target.name);
    if (name.isEmpty())
        return false;
    const QString problem = TemplateNameProblem(m_target.kind, name);
    if (!problem.isEmpty()) {
        ShowNotice(Translate(problem), false);
        return false;
    }
    // Writing back under the template's own name, compared case-insensitively, overwrites without
    // asking.
    const bool same = !m_isNew && name.compare(m_target.name, Qt::CaseInsensitive) == 0;
    if (!same && TemplateExists(m_target.kind, name)
        && Ask(FillPlaceholders(Translate(NL("Er bestaat al een lijst %s. Overschrijven?")), {name}), false) != AskFirst)
        return false;
    DesignTarget target = m_target;
    target.name = name;
    if (!WriteAs(target))
        return false;
    // The stored file now matches the design, so a later Save may write in place.
    m_saveAllowed = true;
    SetTarget(target, false, DesignCaption(target));
    return true;
}

bool TReportDesignerForm::WriteAs(const DesignTarget& target)
{
    DesignTarget written = target;
    const LabelSheet& sheet = m_design.Template().labels;
    // A target with no label rows takes them from a label sheet in the template. For example, rows
    // 0 on a sheet of 3 rows by 8 columns is written as 3 by 8. Only the written copy changes;
    // m_target does not.
    if (written.labelRows <= 0 && sheet.isLabels()) {
        written.labelRows = sheet.rows;
        written.labelColumns = sheet.columns;
    }
    QString error;
    if (!SaveDesignedTemplate(written, m_design.Template(), &error)) {
        ShowNotice(error, false);
        return false;
    }
    // Marking the design saved clears its modified state, so MayReplace stops asking.
    m_design.MarkSaved();
    UpdateActions();
    return true;
}

void TReportDesignerForm::Preview()
{
    if (m_setup.preview)
        m_setup.preview(m_design.Template(), m_target);
}

void TReportDesignerForm::Print()
{
    if (m_setup.print)
        m_setup.print(m_design.Template(), m_target);
}

bool TReportDesignerForm::PrinterSetup()
{
    // Copies the current page so fields the dialog does not touch are kept when the page is set
    // back.
    const ReportPage current = m_design.Template().page;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(UnitsToMillimetres(current.width), UnitsToMillimetres(current.height)),
                                  QPageSize::Millimeter));
    printer.setPageOrientation(current.orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
    if (!ChoosePrinter(&printer, this))
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    ReportPage page = current;
    // Stored portrait; the orientation turns it.
    const int a = MillimetresToUnits(paper.width());
    const int b = MillimetresToUnits(paper.height());
    // A4 landscape reported as 297 by 210 mm is stored as width 210 and height 297 in units, with
    // orientation Landscape.
    page.width = std::min(a, b);
    page.height = std::max(a, b);
    page.orientation = layout.orientation() == QPageLayout::Landscape ? PageOrientation::Landscape : PageOrientation::Portrait;
    m_design.SetPage(page);
    return true;
}

bool TReportDesignerForm::PageSetup()
{
    TPageSetupDialog dialog(m_design.Template().page, this);
    // A rejected dialog leaves the page unchanged and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_design.SetPage(dialog.Page());
    return true;
}

bool TReportDesignerForm::LabelSheetSetup()
{
    TLabelSheetDialog dialog(m_design.Template().labels, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_design.SetLabelSheet(dialog.Sheet());
    return true;
}

bool TReportDesignerForm::BandProperties()
{
    const int slot = m_canvas->CurrentBand();
    if (slot < 0)
        return false;
    // The current band is an index into m_design.Slots(); its kind decides what the band dialog
    // offers.
    const BandKind kind = BandAt(m_design.Template(), m_design.Slots().at(slot)).kind;
    TBandDialog dialog(kind, m_design.Options(slot), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_design.SetOptions(slot, dialog.Options());
    return true;
}

bool TReportDesignerForm::AddGroup()
{
    const QString expression = AskText(NL("Groeperen op (veld of expressie):"));
    // A blank or whitespace-only expression cancels.
    if (expression.trimmed().isEmpty())
        return false;
    // The new group band starts 24 high and becomes the current band; a negative slot makes the
    // function return false.
    const int slot = m_design.AddGroup(expression, 24);
    m_canvas->SetCurrentBand(slot);
    return slot >= 0;
}

void TReportDesignerForm::RemoveBand()
{
    m_design.RemoveBand(m_canvas->CurrentBand());
    // The slots after it moved up: nothing is current until the next click.
    m_canvas->SetCurrentBand(-1);
}

// The zoom levels that StepZoom moves between, in ascending order.
QList<double> DesignZoomSteps()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

void TReportDesignerForm::StepZoom(int steps)
{
    const QList<double> zooms = DesignZoomSteps();
    // The nearest step to the zoom now, then steps further, within the list.
    int at = 0;
    // Finds the step nearest the current zoom, keeping the earlier step on a tie. For example,
    // zoom 0.8 is nearest 0.75, so one step in goes to 1.0; one step out from 0.5 stays at 0.5.
    for (int i = 1; i < zooms.size(); ++i) {
        if (std::abs(zooms.at(i) - m_canvas->Zoom()) < std::abs(zooms.at(at) - m_canvas->Zoom()))
            at = i;
    }
    m_canvas->SetZoom(zooms.at(std::clamp(at + steps, 0, int(zooms.size()) - 1)));
}
