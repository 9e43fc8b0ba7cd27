#pragma once

#include "cards/calculator.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDBEditWBtn;

// The calculator of the number fields ("Calculator"): a key pad over TCalculator. Enter acts
// as "=", Backspace as "<", Esc cancels, the space bar accepts, and a typed character that is
// a button's caption presses that button. Every key shows the running value and tells it
// through valueShown.
class TCalculatorDialog : public QDialog
{
    Q_OBJECT
public:
    TCalculatorDialog(const QString& start, int decimals, QWidget* parent = nullptr);

    QString Value() const;
    QLineEdit* Display() const { return m_display; }
    // The key pad button with this caption ("7", "+", "<", "=").
    QPushButton* Key(const QString& caption) const;
    // Presses a key pad button.
    void Press(const QString& key);

Q_SIGNALS:
    void valueShown(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TCalculator m_calculator;
    QLineEdit* m_display;
    QList<QPushButton*> m_keys;
};

// The action of a kind-110 button: the calculator opens under the edit with its text (0 when
// empty) and puts the record in edit state; every key shows the value in the edit; OK posts
// it, Cancel cancels the edit.
void RunCalculator(TDBEditWBtn& edit);
