#pragma once
// ImageList: pictures of one size kept under text keys, for the list views and toolbars that
// show them. Keys are unique within a list; adding under a key that is there replaces it.
#include <QColor>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>

namespace controls {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize, QObject *parent = nullptr);

    QSize imageSize() const { return m_size; }
    // RGB value (red + 256 * green + 65536 * blue), as the list views use it.
    int BackColor() const { return m_backColor; }
    void setBackColor(int rgb) { m_backColor = rgb; }
    int MaskColor() const { return m_maskColor; }
    void setMaskColor(int rgb) { m_maskColor = rgb; }

    // The icon drawn at the list's size under key.
    void add(const QString &key, const QIcon &icon);
    void add(const QString &key, const QPixmap &picture);
    void clear();
    bool contains(const QString &key) const { return m_pictures.contains(key); }
    // Null for a key that is not there.
    QPixmap picture(const QString &key) const { return m_pictures.value(key); }
    int count() const { return static_cast<int>(m_pictures.size()); }

signals:
    void changed();

private:
    QSize m_size;
    int m_backColor = 0xFFFFFF;
    int m_maskColor = 0xC0C0C0;
    QHash<QString, QPixmap> m_pictures;
};

} // namespace controls
