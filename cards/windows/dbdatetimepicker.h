#pragma once

#include <QDateTimeEdit>

class TDataSource;
class TFieldLink;

// A date (kind 11, long format) or time (kind 12) field on the card. An empty date stays
// empty until the user picks one: it shows today on a red background, and tabbing through it
// writes nothing. Delete empties a date. A date in long format takes no typing, only the
// calendar and the arrow and page keys, and those only when the record can be edited.
class TDBDateTimePicker : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit TDBDateTimePicker(int kind, QWidget* parent = nullptr);

    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }
    int Kind() const { return m_kind; }
    bool IsEmpty() const { return m_empty; }
    static QColor EmptyColor() { return Qt::red; }

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab leaves the control instead of walking its sections.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    bool IsDate() const { return m_kind != 12; }
    void ShowField(class TField* field);
    void OnUserChange();
    void Paint();

    int m_kind;
    TFieldLink* m_link = nullptr;
    bool m_empty = true;
    bool m_showing = false;
};
