#pragma once

#include <QWidget>

class QFontComboBox;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

// The formatting bar of a rich-text editor: bold, italic, underline, paragraph alignment,
// font and size. A command applies to the selection, or to what is typed next when nothing is
// selected; moving the cursor or selecting shows the attributes found there.
class TRichTextBar : public QWidget
{
public:
    explicit TRichTextBar(QTextEdit* editor, QWidget* parent = nullptr);

private:
    QToolButton* AddButton(const char* name, const QString& text, const QString& tip, bool checkable);
    void Apply(const QTextCharFormat& format);
    void Align(Qt::Alignment alignment);
    void ShowFormat(const QTextCharFormat& format);
    void ShowAlignment();

    QTextEdit* m_editor;
    bool m_showing = false;
    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* LeftAlign = nullptr;
    QToolButton* CenterAlign = nullptr;
    QToolButton* RightAlign = nullptr;
    QFontComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
};
