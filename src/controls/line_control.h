#pragma once
// Line: a straight line drawn on its container, given by its two ends in twips. It is a thin
// child widget over the line's bounding strip, so moving it repaints only the strip it leaves
// and the strip it reaches; the mouse goes through it to the container.
#include <QColor>
#include <QWidget>

namespace controls {

class Line : public QWidget {
    Q_OBJECT
public:
    explicit Line(QWidget *container, QColor color = Qt::black);

    // Ends in twips, relative to the container's drawing area (offset by origin pixels).
    int X1() const { return m_x1; }
    int Y1() const { return m_y1; }
    int X2() const { return m_x2; }
    int Y2() const { return m_y2; }
    void setX1(int twips);
    void setY1(int twips);
    void setX2(int twips);
    void setY2(int twips);
    void setEnds(int x1, int y1, int x2, int y2);
    // Where the container's drawing area starts, in pixels (a border it may have).
    void setOrigin(QPoint pixels);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QPoint m_origin;
    QColor m_color;
};

} // namespace controls
