#pragma once

#include "cards/designframe.h"

#include <QPointer>
#include <QWidget>

class TDesigner;

// The selection frame of one selected card control: an overlay on the card panel, the control's
// bounds grown by the margin, that draws only its 8 handles (red when primary, green else). A
// press inside moves the selection, a press on a handle resizes the control; the designer does
// the work, the frame reports the mouse and keys.
class TDdhSizerControl : public QWidget
{
    Q_OBJECT
public:
    TDdhSizerControl(QWidget* control, TDesigner* designer);

    QWidget* Control() const { return m_control; }
    int Margin() const { return m_margin; }
    bool IsPrimary() const { return m_primary; }
    void SetPrimary(bool primary);
    // The frame's bounds again from the control's.
    void FollowControl();

    static QColor PrimaryColor();
    static QColor OtherColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_control;
    TDesigner* m_designer;
    int m_margin;
    bool m_primary = false;
    bool m_dragging = false;
};
