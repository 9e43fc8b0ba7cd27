/*
 * Shows and edits a date or time field through a TFieldLink, and keeps its own empty state because
 * QDateTimeEdit always holds a value. ShowField writes the field into the widget under m_showing,
 * so OnUserChange ignores the dateTimeChanged this triggers. A real change goes to the link and,
 * if it is accepted, clears the empty state. Paint picks the background from focus and emptiness
 * and runs after each show, change and focus move. The key and step overrides ask the link's
 * CanModify before the base class may change the value.
 */
#include "cards/windows/dbdatetimepicker.h"

#include "cards/windows/fieldlink.h"
#include "data/engine/field.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace {

// These keys step a section's value rather than type into it.
bool IsStepKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

TDBDateTimePicker::TDBDateTimePicker(int kind, QWidget* parent) : QDateTimeEdit(parent), m_kind(kind)
{
    if (IsDate()) {
        // Without the weekday: a weekday section makes the day section step back to it.
        static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
        // For example, a long format "dddd d MMMM yyyy" becomes "d MMMM yyyy"; the pattern also
        // takes a following comma or dot and any spaces.
        setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat).remove(weekday).trimmed());
        setCalendarPopup(true);
        calendarWidget()->setStyleSheet(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: grey; }"));
    } else {
        setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    }
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDBDateTimePicker::OnUserChange);
    Paint();
}

TFieldLink* TDBDateTimePicker::Bind(TDataSource* source, const QString& fieldName)
{
    if (!m_link)
        m_link = new TFieldLink(this, [this](TField* field) { ShowField(field); });
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

void TDBDateTimePicker::ShowField(TField* field)
{
    QScopedValueRollback<bool> guard(m_showing, true);
    const QVariant value = field ? field->AsVariant() : QVariant();
    if (IsDate()) {
        const QDate date = field && !field->IsNull() ? field->AsDate() : QDate();
        m_empty = !date.isValid();
        // An empty date still needs a value in the widget, so today is shown, and m_empty marks it
        // for Paint and for OnUserChange.
        setDate(m_empty ? QDate::currentDate() : date);
    } else {
        const QTime time = field && !field->IsNull() ? field->AsTime() : QTime();
        m_empty = !time.isValid();
        // An empty time shows midnight; Paint gives only dates the empty colour.
        setTime(m_empty ? QTime(0, 0) : time);
    }
    Paint();
}

void TDBDateTimePicker::OnUserChange()
{
    // Skips changes made by ShowField and any change made before binding.
    if (m_showing || !m_link)
        return;
    // The date stops counting as empty only when the link accepts the value, so a refused change
    // keeps the red background.
    if (m_link->Modify(IsDate() ? QVariant(date()) : QVariant(time()))) {
        m_empty = false;
        Paint();
    }
}

void TDBDateTimePicker::Paint()
{
    QPalette colours = QApplication::palette(this);
    // Focus comes first, so a focused empty date shows the tooltip colour instead of red.
    if (hasFocus())
        colours.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    else if (m_empty && IsDate())
        colours.setColor(QPalette::Base, EmptyColor());
    setPalette(colours);
}

void TDBDateTimePicker::stepBy(int steps)
{
    // An unbound picker always steps; a bound one steps only when the record can be edited. This
    // covers the spin buttons and the wheel, which reach stepBy without keyPressEvent.
    if (m_link && !m_link->CanModify())
        return;
    QDateTimeEdit::stepBy(steps);
}

void TDBDateTimePicker::keyPressEvent(QKeyEvent* event)
{
    const bool editable = m_link && m_link->CanModify();
    // Writes a null value, then Show reloads the field, so ShowField sets m_empty and the red
    // background.
    if (IsDate() && event->key() == Qt::Key_Delete && editable) {
        if (m_link->Modify(QVariant()))
            m_link->Show();
        return;
    }
    // On a read-only record, step keys are swallowed instead of passed on.
    if (IsStepKey(event->key())) {
        if (editable)
            QDateTimeEdit::keyPressEvent(event);
        return;
    }
    // A long date is not typed: its sections are words.
    const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
    // Printable keys are dropped for every date, and for a time on a read-only record. Keys that
    // print nothing, such as Tab, Left and Right, still reach the base class.
    if (typing && (IsDate() || !editable))
        return;
    QDateTimeEdit::keyPressEvent(event);
}

void TDBDateTimePicker::focusInEvent(QFocusEvent* event)
{
    QDateTimeEdit::focusInEvent(event);
    // Repaints so the focus colour appears and goes.
    Paint();
}

void TDBDateTimePicker::focusOutEvent(QFocusEvent* event)
{
    QDateTimeEdit::focusOutEvent(event);
    Paint();
}
