/*
 * Turns the control records of a screen file into widgets on a card panel, and reads them back.
 * Each widget made by CreateCardControl carries its whole CardControl record in a dynamic
 * property, and that property marks a panel child as a card control. CardWidgets finds the
 * controls by that property, while CardControlOf and CardControlsOf read the records back with the
 * current name, bounds, tab order and stacking order. LoadScreen clears the panel, refuses or
 * repairs the file and leaves out controls whose columns are gone. It then creates the widgets in
 * drawing order and links the focus chain in tab order. SaveScreen writes the records from
 * CardControlsOf back out.
 */
#include "cards/windows/cardscreen.h"

#include "cards/screenfile.h"
#include "cards/windows/bevelclick.h"
#include "cards/windows/dbcomboboxqx.h"
#include "cards/windows/dbcontrols.h"
#include "cards/windows/dbdatetimepicker.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/dbpictures.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include <algorithm>

// Lets a CardControl travel inside a QVariant, which the record property needs.
Q_DECLARE_METATYPE(CardControl)

namespace {

// The property holding each widget's record. Its presence is the only test of whether a widget is
// a card control.
constexpr char RecordProperty[] = "quillonCardControl";

QWidget* MakeWidget(const CardControl& control, const CardContext& context, QWidget* panel)
{
    // A non-empty class name in the record wins; otherwise the class comes from the kind. Static
    // labels and images let mouse events pass through to whatever lies beneath them. An unknown
    // class yields nullptr, which callers skip.
    const QString& cls = control.className.isEmpty() ? ClassForKind(control.kind) : control.className;
    if (cls == QLatin1String("TBlDBEdit"))
        return new TBlDBEdit(panel);
    if (cls == QLatin1String("TDBEditWBtn"))
        return new TDBEditWBtn(control.kind, panel);
    if (cls == QLatin1String("TDBMemo"))
        return new TDBMemo(panel);
    if (cls == QLatin1String("TDBText"))
        return new TDBText(panel);
    if (cls == QLatin1String("TDBCheckBox"))
        return new TDBCheckBox(panel);
    if (cls == QLatin1String("TDBImage"))
        return new TDBImage(panel);
    if (cls == QLatin1String("TDBStringImage"))
        return new TDBStringImage(context.administrationFolder, panel);
    if (cls == QLatin1String("TDBDateTimePicker"))
        return new TDBDateTimePicker(control.kind, panel);
    if (cls == QLatin1String("TDBComboBoxQx"))
        return new TDBComboBoxQx(control.kind, panel);
    if (cls == QLatin1String("TLabel")) {
        auto* label = new QLabel(panel);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    }
    if (cls == QLatin1String("TImage")) {
        auto* image = new QLabel(panel);
        // The static image is decoded from the bytes stored in the record. Bytes that cannot be
        // decoded give an empty pixmap.
        image->setPixmap(QPixmap::fromImage(QImage::fromData(control.picture)));
        image->setAlignment(Qt::AlignCenter);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        return image;
    }
    if (cls == QLatin1String("TBevelClick"))
        return new TBevelClick(panel);
    if (cls == QLatin1String("TSpeedButton")) {
        auto* button = new QToolButton(panel);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }
    return nullptr;
}

// The record's caption, case mode, stretch, shape and border on the widget made for it.
void ApplySettings(QWidget* widget, const CardControl& control)
{
    // The branches are tried in order and the first cast that matches wins. That is why the field
    // controls come before the generic QToolButton and QLabel cases.
    if (auto* combo = qobject_cast<TDBComboBoxQx*>(widget)) {
        combo->SetCaseMode(control.caseMode);
    } else if (auto* edit = qobject_cast<TBlDBEdit*>(widget)) {
        edit->SetCaseMode(control.caseMode);
        edit->setFrame(control.border);
        if (control.focusColor.isValid())
            edit->SetFocusColor(control.focusColor);
    } else if (auto* memo = qobject_cast<TDBMemo*>(widget)) {
        memo->setFrameShape(control.border ? QFrame::StyledPanel : QFrame::NoFrame);
    } else if (auto* check = qobject_cast<TDBCheckBox*>(widget)) {
        check->setText(control.caption);
    } else if (auto* picture = qobject_cast<TCardPicture*>(widget)) {
        picture->SetStretch(control.stretch);
        if (qobject_cast<TDBStringImage*>(widget))
            picture->setFrameShape(control.border ? QFrame::Box : QFrame::NoFrame);
    } else if (auto* bevel = qobject_cast<TBevelClick*>(widget)) {
        // The stored shape number is clamped into the enum's range: for example, 99 becomes Spacer
        // and -1 becomes the shape numbered 0.
        bevel->SetShape(static_cast<TBevelClick::Shape>(std::clamp(control.bevelShape, 0, int(TBevelClick::Spacer))));
        bevel->SetStyle(control.bevelStyle == kBevelRaised ? TBevelClick::Raised : TBevelClick::Lowered);
    } else if (auto* button = qobject_cast<QToolButton*>(widget)) {
        button->setText(control.caption);
        button->setToolTip(control.hint);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        // On a picture-kind label, stretch turns on scaled contents. A TDBText never receives the
        // caption.
        if (control.kind == kKindPicture)
            label->setScaledContents(control.stretch);
        else if (!qobject_cast<TDBText*>(widget))
            label->setText(control.caption);
    }
}

// The record's font and colours; a record without them gives the widget the card's own again.
void ApplyLook(QWidget* widget, const CardControl& control)
{
    if (!control.fontName.isEmpty() || control.fontSize > 0 || control.fontBold || control.fontItalic
        || control.fontUnderline) {
        // The font starts from the parent panel's font, so attributes the record leaves unset
        // follow the card. Bold, italic and underline are always taken from the record, so a false
        // value clears them. The size goes through ClampedFontSize.
        QFont font = widget->parentWidget() ? widget->parentWidget()->font() : widget->font();
        if (!control.fontName.isEmpty())
            font.setFamily(control.fontName);
        if (control.fontSize > 0)
            font.setPointSize(ClampedFontSize(control.fontSize));
        font.setBold(control.fontBold);
        font.setItalic(control.fontItalic);
        font.setUnderline(control.fontUnderline);
        widget->setFont(font);
    } else {
        widget->setFont(QFont());
    }
    // A default palette is set when the record has no colours, so SetCardControlOf can remove
    // colours a widget had before. The background is filled only when a colour is given; otherwise
    // the panel shows through.
    QPalette palette;
    if (control.fontColor.isValid() || control.color.isValid()) {
        palette = widget->palette();
        if (control.fontColor.isValid()) {
            palette.setColor(QPalette::WindowText, control.fontColor);
            palette.setColor(QPalette::Text, control.fontColor);
            palette.setColor(QPalette::ButtonText, control.fontColor);
        }
        if (control.color.isValid()) {
            palette.setColor(QPalette::Window, control.color);
            palette.setColor(QPalette::Base, control.color);
        }
    }
    widget->setAutoFillBackground(control.color.isValid());
    widget->setPalette(palette);
}

// Shapes first, then the rest as stacked: what comes later is drawn over what came before.
bool DrawnBefore(const CardControl& a, const CardControl& b)
{
    // For example, a shape with stackOrder 5 sorts before an edit with stackOrder 1, while between
    // two edits, stackOrder 1 sorts before 3.
    const bool aShape = a.kind == kKindBevel;
    const bool bShape = b.kind == kKindBevel;
    if (aShape != bShape)
        return aShape;
    return a.stackOrder < b.stackOrder;
}

QList<QWidget*> CardWidgets(const QWidget* panel)
{
    QList<QWidget*> widgets;
    // Only direct children that carry the record property count, so widgets nested inside controls
    // are never included.
    for (QObject* child : panel->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->property(RecordProperty).isValid())
            widgets.append(widget);
    }
    return widgets;   // children() lists them from the back to the front
}

// The panel's focusable card controls in the order Tab walks them.
QList<QWidget*> FocusChain(const QWidget* panel)
{
    const QList<QWidget*> widgets = CardWidgets(panel);
    QList<QWidget*> chain;
    if (widgets.isEmpty())
        return chain;
    // Walk the window's chain once round from the panel.
    QWidget* at = const_cast<QWidget*>(panel)->nextInFocusChain();
    // Only widgets that accept Tab focus are kept, and each only once. The step limit ends the
    // walk if the chain never returns to the panel. Disabled or hidden widgets are kept;
    // FirstTabControl filters them out.
    for (int steps = 0; at && at != panel && steps < 100000; ++steps, at = at->nextInFocusChain()) {
        if (widgets.contains(at) && at->focusPolicy() & Qt::TabFocus && !chain.contains(at))
            chain.append(at);
    }
    return chain;
}

} // namespace

QWidget* CreateCardControl(QWidget* panel, const CardControl& control, const CardContext& context)
{
    QWidget* widget = MakeWidget(control, context, panel);
    if (!widget)
        return nullptr;
    widget->setObjectName(control.name);
    // A width or height of zero or less takes the class's default size; for example, bounds
    // 10,20,0,0 on an edit place the edit's default size at 10,20. show() is called because the
    // panel may already be visible when the widget is added.
    const QRect bounds = ClampedBounds(control.bounds);
    const QSize fallback = DefaultControlSize(control.className.isEmpty() ? ClassForKind(control.kind) : control.className);
    widget->setGeometry(bounds.left(), bounds.top(), bounds.width() > 0 ? bounds.width() : fallback.width(),
                        bounds.height() > 0 ? bounds.height() : fallback.height());
    ApplySettings(widget, control);
    ApplyLook(widget, control);
    // The record is stored after the settings and look are applied, so the widget and its property
    // agree. Behaviour is attached only when the record names a field.
    widget->setProperty(RecordProperty, QVariant::fromValue(control));
    if (!control.field.isEmpty())
        AttachControlBehaviour(widget, control.kind, control.field, context);
    widget->show();
    return widget;
}

CardControl CardControlOf(const QWidget* widget)
{
    const QVariant stored = widget->property(RecordProperty);
    if (!stored.isValid())
        return {};
    auto control = stored.value<CardControl>();
    // Name and bounds can change after creation, so both are taken from the widget rather than
    // from the stored record.
    control.name = widget->objectName();
    control.bounds = widget->geometry();
    return control;
}

void SetCardControlOf(QWidget* widget, const CardControl& control)
{
    // Widgets without a record are ignored. The edited record takes the widget's current name and
    // bounds, then is stored and applied at once.
    if (!widget->property(RecordProperty).isValid())
        return;
    CardControl stored = control;
    stored.name = widget->objectName();
    stored.bounds = widget->geometry();
    widget->setProperty(RecordProperty, QVariant::fromValue(stored));
    ApplySettings(widget, stored);
    ApplyLook(widget, stored);
}

QList<CardControl> CardControlsOf(const QWidget* panel)
{
    QList<CardControl> controls;
    const QList<QWidget*> widgets = CardWidgets(panel);
    const QList<QWidget*> chain = FocusChain(panel);
    // tabOrder numbers the chain from 0, and stackOrder is the index among card widgets from back
    // to front. For example, with widgets [label, A, B] and chain [B, A], the result is B (tab 0,
    // stack 2), A (tab 1, stack 1), then the label (tab -1, stack 0).
    for (int i = 0; i < chain.size(); ++i) {
        CardControl control = CardControlOf(chain[i]);
        control.tabOrder = i;
        control.stackOrder = int(widgets.indexOf(chain[i]));
        controls.append(control);
    }
    for (int i = 0; i < widgets.size(); ++i) {
        if (chain.contains(widgets[i]))
            continue;
        CardControl control = CardControlOf(widgets[i]);
        control.tabOrder = -1;
        control.stackOrder = i;
        controls.append(control);
    }
    return controls;
}

ScreenLoad LoadScreen(QWidget* panel, const QString& file, const QStringList& columns, const CardContext& context)
{
    // The panel is cleared first, so a missing or unreadable file leaves it empty.
    ClearCard(panel);
    ScreenFileContent content = ReadScreenFile(file);
    if (content.state == ScreenFileState::Missing || content.state == ScreenFileState::Unreadable)
        return ScreenLoad::Missing;
    if (content.state == ScreenFileState::Damaged) {
        QString kept;
        // A damaged file is rewritten from the readable controls only when its backup could be
        // kept, so the original is never lost to the rewrite.
        if (KeepDamagedScreenFile(file, &kept)) {
            ShowNotice(DamagedScreenMessage(kept, content.leftOut), false);
            WriteScreenFile(file, content.controls);
        }
    }
    const QStringList gone = LeaveOutMissingColumns(&content.controls, columns);
    if (!gone.isEmpty())
        ShowNotice(FillPlaceholders(Translate(NL("Deze velden bestaan niet meer en staan niet op de kaart: %s")),
                                    {gone.join(QStringLiteral(", "))}),
                   false);

    QList<CardControl> stacked = content.controls;
    // The stable sort keeps the file's order among controls with equal keys.
    std::stable_sort(stacked.begin(), stacked.end(), DrawnBefore);
    QList<std::pair<int, QWidget*>> tabbed;
    for (const CardControl& control : stacked) {
        QWidget* widget = CreateCardControl(panel, control, context);
        if (!widget)
            continue;
        // raise() puts each new widget on top, so the last one created is frontmost. This matches
        // the back-to-front order CardWidgets later reads.
        widget->raise();
        if (widget->focusPolicy() & Qt::TabFocus)
            tabbed.append({control.tabOrder < 0 ? INT_MAX : control.tabOrder, widget});
    }
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Linking each neighbouring pair builds the focus chain in the sorted order.
    for (int i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1].second, tabbed[i].second);
    return ScreenLoad::Loaded;
}

bool SaveScreen(const QWidget* panel, const QString& file)
{
    return WriteScreenFile(file, CardControlsOf(panel));
}

void AttachCardBehaviour(QWidget* panel, const CardContext& context)
{
    for (QWidget* widget : CardWidgets(panel)) {
        const CardControl control = CardControlOf(widget);
        if (!control.field.isEmpty())
            AttachControlBehaviour(widget, control.kind, control.field, context);
    }
}

void DetachCardBehaviour(QWidget* panel)
{
    for (QWidget* widget : CardWidgets(panel))
        DetachControlBehaviour(widget);
}

void ClearCard(QWidget* panel)
{
    // The list is taken before the loop, so deleting widgets does not disturb the iteration.
    for (QWidget* widget : CardWidgets(panel))
        delete widget;
}

QWidget* FirstTabControl(const QWidget* panel)
{
    for (QWidget* widget : FocusChain(panel)) {
        // isVisibleTo(panel) judges visibility relative to the panel, so the result does not
        // depend on whether the panel itself is currently shown.
        if (widget->isVisibleTo(panel) && widget->isEnabled())
            return widget;
    }
    return nullptr;
}
