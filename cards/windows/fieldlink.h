#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "data/engine/datasource.h"

class QWidget;
class TField;

// Binds one control of the card to a field of a data source; every data-aware control has
// one. The control shows the field whenever the record or the field changes; when the user
// changes the control, Modify starts the record's edit through TDataSource::Edit() and writes
// the value at once, so a post from anywhere (the explorer moving, closing) takes it along.
// Esc in the control cancels the record's edit.
class TFieldLink : public QObject
{
    Q_OBJECT
public:
    // show: puts the field's value into the control; nullptr when there is none to show (no
    // data source, closed data set, unknown field).
    using Shower = std::function<void(TField* field)>;

    TFieldLink(QWidget* control, Shower show);

    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return m_source; }
    void SetFieldName(const QString& name);
    QString FieldName() const { return m_fieldName; }

    TDataSet* DataSet() const;
    // The bound field, nullptr when there is none.
    TField* Field() const;
    // Whether the record is in Edit or Insert now.
    bool Editing() const;
    // Whether a change by the user may be written (a field that is not read-only on a data set
    // that can be modified).
    bool CanModify() const;

    // The user changed the control: starts the edit and writes the value. False when the
    // record cannot be edited (the control shows the field again) or the value does not
    // convert (the control keeps what the user typed; Invalid() tells).
    bool Modify(const QVariant& value);
    bool Invalid() const { return m_invalid; }
    // Shows the field's value again (after an invalid value, or on the control's request).
    void Show();
    // Cancels the record's edit; true when there was one.
    bool CancelEdit();

Q_SIGNALS:
    // The control shows another value because the record or the field changed.
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnDataChange(TField* field);

    QWidget* m_control;
    Shower m_show;
    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
    bool m_invalid = false;
    QMetaObject::Connection m_dataConnection;
};
