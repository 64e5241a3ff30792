#pragma once
// Picture box: a control with a persistent drawing surface (its Image), a Picture shown beneath
// what is drawn, a back colour that Cls fills with before the Picture, a scale mode (twips or
// pixels) and an outer size in twips; a border of a few pixels takes room from the inside.
#include <QImage>
#include <QWidget>

class QPainter;

namespace controls {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    enum ScaleModes { vbTwips = 1, vbPixels = 3 };

    explicit PictureBox(QWidget *parent = nullptr);

    // Outer size in twips.
    int Width() const;
    int Height() const;
    void setWidth(int twips);
    void setHeight(int twips);
    // Inside size in the unit of the scale mode.
    double ScaleWidth() const;
    double ScaleHeight() const;
    int ScaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode) { m_scaleMode = mode; }
    // Border on each side in pixels; 0 for a box without border.
    int borderWidth() const { return m_border; }
    void setBorderWidth(int pixels);

    // RGB value (red + 256 * green + 65536 * blue).
    int BackColor() const { return m_backColor; }
    void setBackColor(int rgb);
    // Clears what was drawn: the surface shows the back colour with the Picture at (0, 0).
    void Cls();

    // The drawing surface, inside size in pixels (32-bit, opaque).
    QImage &Image()
    {
        ensureSurface();
        return m_image;
    }
    const QImage &Image() const
    {
        ensureSurface();
        return m_image;
    }
    // Copies count surface pixels of row y from column x on; pixels outside the inside read as
    // black. Reads what Image() would hold without making the surface.
    void readSurfaceRow(int x, int y, int count, QRgb *out) const;
    const QImage &Picture() const { return m_picture; }
    // Shows picture beneath later drawing (clearing what was drawn); a null image removes it.
    void setPicture(const QImage &picture);

    // Inside size in pixels.
    int innerWidth() const { return std::max(0, width() - 2 * m_border); }
    int innerHeight() const { return std::max(0, height() - 2 * m_border); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize innerSize() const { return {innerWidth(), innerHeight()}; }
    void resized();
    // Makes m_image the surface at the inside size. Resizing and Cls only note what they do;
    // the surface is made when it is read or drawn on, so that a surface replaced whole (a
    // picture that covers it) is never filled first.
    void ensureSurface() const;
    void makeCleared(QSize size) const;
    void drawPart(QPainter &painter, const QRect &area, const QImage &image, QSize size) const;
    QColor backQColor() const;

    mutable QImage m_image;     // valid within m_valid; the rest of the inside shows the back colour
    mutable QSize m_valid;      // the smallest inside since the surface was last made
    mutable bool m_clsPending = true;
    QImage m_picture;
    int m_scaleMode = vbTwips;
    int m_border = 0;
    int m_backColor = 0xFFFFFF;
};

} // namespace controls
