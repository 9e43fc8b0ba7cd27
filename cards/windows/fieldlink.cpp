/*
 * Binds one control to a field: the link is the control's child and filters its events, shows the
 * field through the given shower, and listens to its data source for record and field changes.
 * Modify writes the user's changes under m_writing, so the data change the write causes does not
 * overwrite the control, and m_invalid keeps an unconvertible value on screen until focus leaves.
 */
#include "cards/windows/fieldlink.h"

#include "data/engine/datasource.h"
#include "data/engine/field.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

TFieldLink::TFieldLink(QWidget* control, Shower show)
    : QObject(control), m_control(control), m_show(std::move(show))
{
    control->installEventFilter(this);
}

void TFieldLink::SetDataSource(TDataSource* source)
{
    // Setting the same source again returns before reconnecting or showing; only the dataChanged
    // connection is kept for disconnecting.
    if (m_source == source)
        return;
    disconnect(m_dataConnection);
    m_source = source;
    if (source) {
        m_dataConnection = connect(source, &TDataSource::dataChanged, this, &TFieldLink::OnDataChange);
        connect(source, &TDataSource::dataSetChanged, this, &TFieldLink::Show, Qt::UniqueConnection);
    }
    Show();
}

void TFieldLink::SetFieldName(const QString& name)
{
    m_fieldName = name;
    Show();
}

TDataSet* TFieldLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

TField* TFieldLink::Field() const
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    // Looked up each time: a reopened data set has new field objects.
    return dataSet->FindField(m_fieldName);
}

bool TFieldLink::Editing() const
{
    const TDataSet* dataSet = DataSet();
    return dataSet
        && (dataSet->State() == TDataSetState::Edit || dataSet->State() == TDataSetState::Insert);
}

bool TFieldLink::CanModify() const
{
    const TField* field = Field();
    return field && !field->ReadOnly() && !field->IsCalculated() && DataSet()->CanModify()
        && m_source->Enabled() && (Editing() || m_source->AutoEdit());
}

bool TFieldLink::Modify(const QVariant& value)
{
    TField* field = Field();
    bool written = false;
    {
        // Starting the edit re-reads the record; the control keeps what the user did.
        QScopedValueRollback<bool> guard(m_writing, true);
        // The early return leaves the control as typed, with m_invalid set; when editing could not
        // start, written stays false and Show puts the stored value back.
        if (field && CanModify() && m_source->Edit()) {
            written = field->SetValue(value);
            m_invalid = !written;
            if (!written)
                return false;
        }
    }
    if (!written)
        Show();
    return written;
}

void TFieldLink::Show()
{
    m_invalid = false;
    m_show(Field());
    Q_EMIT shown();
}

bool TFieldLink::CancelEdit()
{
    if (!Editing())
        return false;
    DataSet()->Cancel();
    Show();
    return true;
}

void TFieldLink::OnDataChange(TField* field)
{
    if (m_writing)
        return;
    // A null field means the whole record changed; otherwise only a change to this link's field,
    // compared without case, shows the value again.
    if (field == nullptr || field->FieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
        Show();
}

bool TFieldLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The ShortcutOverride is accepted but not consumed, so the key press still arrives; the
        // press cancels the edit and is consumed.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && Editing()) {
            // The override claims Esc before any window shortcut; the press cancels.
            if (event->type() == QEvent::KeyPress)
                CancelEdit();
            event->accept();
            return event->type() == QEvent::KeyPress;
        }
    }
    // A value that did not convert is not left on screen as if it were stored.
    if (watched == m_control && event->type() == QEvent::FocusOut && m_invalid)
        Show();
    return QObject::eventFilter(watched, event);
}
