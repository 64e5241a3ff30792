#pragma once
// Picture box: a control with a persistent drawing surface (its Image), a Picture shown beneath
// what is drawn, a back colour that Cls fills with before the Picture, a scale mode (twips or
// pixels) and an outer size in twips; a border of a few pixels takes room from the inside.
#include <QImage>
#include <QWidget>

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
    QImage &Image() { return m_image; }
    const QImage &Image() const { return m_image; }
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
    void fitSurface();
    QColor backQColor() const;

    QImage m_image;
    QImage m_picture;
    int m_scaleMode = vbTwips;
    int m_border = 0;
    int m_backColor = 0xFFFFFF;
};

} // namespace controls
