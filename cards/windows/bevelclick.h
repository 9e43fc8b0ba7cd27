#pragma once

#include <QWidget>

// A shape of the card: a panel, frame or line drawn lowered or raised. On the card it is only
// drawn and lets every click through to what lies under it; in the designer it reports clicks
// so it can be selected.
class TBevelClick : public QWidget
{
    Q_OBJECT
public:
    enum Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
    enum Style { Lowered, Raised };

    explicit TBevelClick(QWidget* parent = nullptr);

    Shape BevelShape() const { return m_shape; }
    void SetShape(Shape shape) { m_shape = shape; update(); }
    Style BevelStyle() const { return m_style; }
    void SetStyle(Style style) { m_style = style; update(); }
    bool Designing() const { return m_designing; }
    void SetDesigning(bool on);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Shape m_shape = Box;
    Style m_style = Lowered;
    bool m_designing = false;
};
