/*
 * Binds three Qt widgets to a record field through a TFieldLink. Each Bind creates the link only
 * once, as a child of the widget, with a callback that shows the field, then sets the field name
 * and source on it, so binding again reuses the same link. The memo and the check box send user
 * edits back through Modify.
 */
#include "cards/windows/dbcontrols.h"

#include "cards/windows/fieldlink.h"
#include "data/engine/field.h"

#include <QScopedValueRollback>

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    // Fires for programmatic text changes too, so the m_showing guard is what tells a shown record
    // apart from typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_link && !m_showing)
            m_link->Modify(toPlainText());
    });
}

TFieldLink* TDBMemo::Bind(TDataSource* source, const QString& fieldName)
{
    if (!m_link) {
        m_link = new TFieldLink(this, [this](TField* field) {
            // The flag is raised only while setPlainText runs; the rollback resets it when the
            // lambda returns.
            QScopedValueRollback<bool> guard(m_showing, true);
            setPlainText(field ? field->AsString() : QString());
        });
    }
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

TDBText::TDBText(QWidget* parent) : QLabel(parent)
{
    // Mouse events pass through to the widget beneath, so the card gets the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TFieldLink* TDBText::Bind(TDataSource* source, const QString& fieldName)
{
    if (!m_link)
        m_link = new TFieldLink(this, [this](TField* field) { setText(field ? field->DisplayText() : QString()); });
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    // clicked comes from the user only (mouse or space), never from showing a record.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_link)
            m_link->Modify(checked);
    });
}

TFieldLink* TDBCheckBox::Bind(TDataSource* source, const QString& fieldName)
{
    if (!m_link)
        m_link = new TFieldLink(this, [this](TField* field) { setChecked(field && field->AsBoolean()); });
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}
