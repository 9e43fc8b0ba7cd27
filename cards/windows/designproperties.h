#pragma once

#include "cards/cardcontrol.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TDesigner;

// The property panel (PanelVeldprop): the font, caption, case, border, stretch and shape
// editors, the colour button and the alignment, size and z-order buttons, acting on the
// designer's selection. It shows the primary control whenever the selection changes; every
// edit is one step on the designer's undo stack.
class TDesignPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignPropertyPanel(QWidget* parent = nullptr);
    ~TDesignPropertyPanel() override;

    void SetDesigner(TDesigner* designer);
    // By name: sbAlignleft, sbAlignRight, sbAligntop, sbAlignBottom, sbToMax, sbToMin,
    // sbBringToFront, sbSendToBack, tbBold, tbItalic, tbUnderline, sbFontColor.
    QToolButton* Button(const QString& name) const;
    // Any editor by its name (edCapText, comboDesCASE, ComboFonts, chbStretch, ...).
    template <typename T>
    T* Editor(const QString& name) const { return findChild<T*>(name); }

    // The font list: these names (the screen's fonts) in their order, each once.
    void FillFonts(const QStringList& names);
    // Fills the editors for the framed control.
    void ShowProperties(QWidget* control);

    // The colour dialog; tests give their own. Returns the start colour when given up.
    std::function<QColor(const QColor& start)> pickColor;
    // Marks the field tree's node of a column (empty: clears the marks).
    std::function<void(const QString& column)> markColumn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the selection allows, then the primary control's settings.
    void ShowSelection();
    void HideEditors();
    // Changes the records of the controls, as one undo step; change returns false to leave one out.
    void EditControls(const QList<QWidget*>& controls, const std::function<bool(CardControl&)>& change,
                      const QString& text);
    void EditSelection(const std::function<bool(CardControl&)>& change, const QString& text);
    // The one selected control, nullptr unless exactly one is selected.
    QWidget* SoleControl() const;
    void PickFontColor();
    bool KeyHeld(int key) const { return m_heldKeys.contains(key); }

    QPointer<TDesigner> m_designer;
    QList<QToolButton*> m_align;   // the four alignment and two size buttons
    QList<QToolButton*> m_order;   // bring to front, send to back
    QLineEdit* m_caption = nullptr;
    QComboBox* m_case = nullptr;
    QComboBox* m_fonts = nullptr;
    QComboBox* m_fontSize = nullptr;
    QList<QToolButton*> m_styles;  // bold, italic, underline
    QToolButton* m_fontColor = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_border = nullptr;
    QWidget* m_shapePanel = nullptr;
    QComboBox* m_bevelStyle = nullptr;
    QComboBox* m_bevelShape = nullptr;
    bool m_showing = false;        // filling the editors: their signals change nothing
    bool m_editing = false;        // an edit's step is being pushed: no filling meanwhile
    QSet<int> m_heldKeys;          // F9-F12 while held
    QList<QColor> m_customColours;
};
