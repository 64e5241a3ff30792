/*
 * Stores pictures fitted to the list's size and signals each change, so that views can repaint.
 */
#include "controls/image_list.h"

namespace controls {

ImageList::ImageList(QSize imageSize, QObject *parent) : QObject(parent), m_size(imageSize) {}

void ImageList::add(const QString &key, const QIcon &icon) { add(key, icon.pixmap(m_size)); }

void ImageList::add(const QString &key, const QPixmap &picture)
{
    // The aspect ratio is kept, so a 64x32 picture in a 32x32 list becomes 32x16.
    m_pictures.insert(key, picture.size() == m_size || picture.isNull()
                               ? picture
                               : picture.scaled(m_size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emit changed();
}

void ImageList::clear()
{
    if (m_pictures.isEmpty())
        return;
    m_pictures.clear();
    emit changed();
}

} // namespace controls
