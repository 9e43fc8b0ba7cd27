#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class TDesigner;

// The property panel (PanelVeldprop), as far as it is built: the alignment, size and z-order
// buttons acting on the designer's selection. The font, case, caption, border, stretch and
// shape editors and the colour button are still to come.
class TDesignPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignPropertyPanel(QWidget* parent = nullptr);

    void SetDesigner(TDesigner* designer);
    // By name: sbAlignleft, sbAlignRight, sbAligntop, sbAlignBottom, sbToMax, sbToMin,
    // sbBringToFront, sbSendToBack.
    QToolButton* Button(const QString& name) const;

private:
    // Two or more selected: alignment and size; one or more: z-order.
    void UpdateButtons();

    QPointer<TDesigner> m_designer;
    QList<QToolButton*> m_align;   // the four alignment and two size buttons
    QList<QToolButton*> m_order;   // bring to front, send to back
};
