#pragma once

#include "foundation/widgets/bledit.h"

class QToolButton;
class TDataSource;
class TField;
class TFieldLink;

// Whether the card's edits take numbers only for the field (integer, float and money fields).
bool IsNumberField(const TField* field);

// Makes a data-aware edit show and edit its FieldName on the source; numbers only for number
// fields. Returns its link (a child of the edit); binding again rebinds the same link.
TFieldLink* BindDBEdit(TBlDBEdit* edit, TDataSource* source);
// Shows the field with the format (a number pattern such as ",#.0000 \"EUR\"") while the edit
// does not have the focus; focused, the plain value is edited.
void SetDisplayFormat(TBlDBEdit* edit, const QString& format);
// The link of a bound control, nullptr when it has none.
TFieldLink* FieldLinkOf(const QObject* control);

// A data-aware edit with a button on its right side. What the button does depends on the
// control kind and is looked up in the field button actions (fieldbuttons.h); a kind without
// an action has a greyed button.
class TDBEditWBtn : public TBlDBEdit
{
    Q_OBJECT
public:
    explicit TDBEditWBtn(int kind, QWidget* parent = nullptr);

    int Kind() const { return m_kind; }
    QToolButton* Button() const { return m_button; }
    // Enables the button when its kind has an action now.
    void RefreshButton();
    // While the designer has the card, the button runs nothing.
    void SetButtonActive(bool active) { m_buttonActive = active; }
    bool ButtonActive() const { return m_buttonActive; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PlaceButton();

    int m_kind;
    QToolButton* m_button;
    bool m_buttonActive = true;
};
