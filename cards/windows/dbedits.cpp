/*
 * Wires TBlDBEdit line edits to record fields and adds an edit with a button. BindDBEdit attaches
 * a TFieldLink child whose show callback sets the numbers-only rule and the text, and each user
 * edit goes back through Modify. FieldLinkOf finds that link again as the edit's direct child. An
 * optional display format, kept as a dynamic property, formats the number only while the edit
 * lacks focus, and a focus filter shows the field again on every focus change. TDBEditWBtn keeps a
 * tool button over the right end of its text area, enabled by whether its kind has an action.
 */
#include "cards/windows/dbedits.h"

#include "cards/windows/fieldbuttons.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/field.h"

#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int ButtonWidth = 23;
constexpr int MinimumHeight = 21;
constexpr int TextGap = 2;
const char* const DisplayFormatProperty = "cardDisplayFormat";

// Uses the plain string when there is no format, while the edit has focus, or for a null value;
// otherwise it formats the float, so the user never edits formatted text.
QString ShownValue(const TBlDBEdit* edit, const TField* field)
{
    if (!field)
        return QString();
    const QString format = edit->property(DisplayFormatProperty).toString();
    if (format.isEmpty() || edit->hasFocus() || field->IsNull())
        return field->AsString();
    return FormatNumber(format, field->AsFloat());
}

// Shows the field again when the edit gains or loses the focus, for its display format.
class DisplayFormatFocus : public QObject
{
public:
    // Parented to the edit, so the filter lives as long as the edit does.
    explicit DisplayFormatFocus(TBlDBEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            if (TFieldLink* link = FieldLinkOf(watched); link && !link->Invalid())
                link->Show();
        }
        // Never consumes the event, so the edit still handles its focus change.
        return false;
    }
};

} // namespace

bool IsNumberField(const TField* field)
{
    if (!field)
        return false;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftFloat:
    case ftMoney:
    case ftAutoInc:
        return true;
    default:
        return false;
    }
}

TFieldLink* BindDBEdit(TBlDBEdit* edit, TDataSource* source)
{
    // Rebinding gives the existing link the current FieldName and the new source, and makes no
    // second textEdited connection.
    if (TFieldLink* bound = FieldLinkOf(edit)) {
        bound->SetFieldName(edit->FieldName());
        bound->SetDataSource(source);
        return bound;
    }
    auto* link = new TFieldLink(edit, [edit](TField* field) {
        edit->SetAllowOnlyNumbers(IsNumberField(field));
        const QString value = ShownValue(edit, field);
        // An unchanged value keeps the caret where the user left it.
        if (edit->text() != value)
            edit->setText(value);
        // Cleared so a shown value does not count as a user edit.
        edit->setModified(false);
    });
    link->SetFieldName(edit->FieldName());
    // Connected after the edit's own filter, so the case mode and number rules came first.
    QObject::connect(edit, &QLineEdit::textEdited, link, [edit, link] { link->Modify(edit->text()); });
    link->SetDataSource(source);
    return link;
}

void SetDisplayFormat(TBlDBEdit* edit, const QString& format)
{
    // An invalid property means no format was ever set; an empty format still counts as set, so
    // each edit gets at most one filter.
    if (!edit->property(DisplayFormatProperty).isValid())
        new DisplayFormatFocus(edit);
    edit->setProperty(DisplayFormatProperty, format);
    // Shows the field again at once, so the new format applies to the value on screen.
    if (TFieldLink* link = FieldLinkOf(edit))
        link->Show();
}

TFieldLink* FieldLinkOf(const QObject* control)
{
    // Searches direct children only, so a link belonging to a nested widget is not picked up.
    return control ? control->findChild<TFieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TDBEditWBtn::TDBEditWBtn(int kind, QWidget* parent)
    : TBlDBEdit(parent), m_kind(kind), m_button(new QToolButton(this))
{
    m_button->setFixedWidth(ButtonWidth);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    setMinimumHeight(MinimumHeight);
    // The right margin of 23 + 2 = 25 pixels keeps the text from running under the button.
    setTextMargins(0, 0, ButtonWidth + TextGap, 0);
    connect(m_button, &QToolButton::clicked, this, [this] {
        // In design mode clicks are ignored, even though the button stays enabled.
        if (m_buttonActive)
            RunFieldButton(*this);
    });
    RefreshButton();
    PlaceButton();
}

void TDBEditWBtn::RefreshButton()
{
    m_button->setEnabled(HasFieldButtonAction(m_kind));
}

void TDBEditWBtn::PlaceButton()
{
    // Flush right inside the border, over the full inner height.
    const int inset = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // For example, a width of 100 with a 1-pixel frame puts the 23-wide button at x 76 and y 1,
    // with a height of height() - 2.
    m_button->setGeometry(width() - inset - ButtonWidth, inset, ButtonWidth, height() - 2 * inset);
}

void TDBEditWBtn::resizeEvent(QResizeEvent* event)
{
    TBlDBEdit::resizeEvent(event);
    PlaceButton();
}

void TDBEditWBtn::showEvent(QShowEvent* event)
{
    TBlDBEdit::showEvent(event);
    // Checked again on show, because whether a kind has an action can change after construction.
    RefreshButton();
}
