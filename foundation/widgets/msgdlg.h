#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/messages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;


// The program's own message and input window: a text area, an optional edit box and check
// box, and two buttons. The caption is the application title.
class TmyMsgDlg : public QDialog
{
    Q_OBJECT
public:
    // An empty second caption shows one button only.
    TmyMsgDlg(const QString& text, const QString& firstCaption, const QString& secondCaption,
              QWidget* parent = nullptr);

    // Turns the window into an input box (the edit box gets the focus). Names are refused by
    // OK and Enter while the trimmed text is empty or one of the forbidden names.
    void ShowEditBox(const QString& initialText, const QStringList& forbiddenNames,
                     bool numbersOnly);
    void ShowCheckBox(const QString& caption, bool checked);

    // 1 first button, 7 second button, 2 closed otherwise (close box, Esc); after exec().
    int Answer() const { return m_answer; }
    QString EditText() const;
    bool Checked() const;
    QString MessageText() const;

    QLineEdit* EditBox() const { return m_edit; }
    QPushButton* FirstButton() const { return m_first; }
    QPushButton* SecondButton() const { return m_second; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsRefused() const;
    void OnFirst();

    QLabel* m_text = nullptr;
    QLineEdit* m_edit = nullptr;
    QCheckBox* m_check = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QString m_prompt;
    QStringList m_forbidden;
    int m_answer = AskClosed;
};

// Shows ShowNotice, Ask and AskText in the window above, whenever no hook answers them. Every
// program (and plug-in library) with a widget application calls this once.
void InstallMessageWindows();
