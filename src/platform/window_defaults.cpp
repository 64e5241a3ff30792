/*
 * Answers window messages from a widget's own Qt state, and makes the fonts and header pictures
 * that go with them. defaultAnswer deals with the general messages first and passes the rest to
 * headerAnswer when the widget is a header view. A header's window handle also serves as its image
 * list: imageList hands it out, and imageListIconSize and imageListDraw turn it back into the
 * header to read the pictures from its model. Section numbers are logical indexes throughout, so
 * they stay the same when columns are moved.
 */
#include "platform/window_defaults.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <cstring>

namespace platform {
namespace {

// A list view's column header: a tree view's own, or that of the report view inside it.
QHeaderView *headerOf(QWidget *listView)
{
    if (auto *tree = qobject_cast<QTreeView *>(listView))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(listView))
        return table->horizontalHeader();
    // A container that is neither kind of view is searched through all its descendants for a tree
    // view. With none found the result is null, which windowHandle turns into 0 for LVM_GETHEADER.
    if (auto *tree = listView->findChild<QTreeView *>())
        return tree->header();
    return nullptr;
}

QVariant sectionData(const QHeaderView *header, int index, int role)
{
    const QAbstractItemModel *model = header->model();
    return model ? model->headerData(index, header->orientation(), role) : QVariant();
}

bool hasPicture(const QHeaderView *header, int index)
{
    const QVariant v = sectionData(header, index, Qt::DecorationRole);
    return v.isValid() && !v.isNull();
}

qint32 itemFormat(const QHeaderView *header, int index)
{
    // Left alignment has no bit of its own. A right-aligned section with text and a picture gives
    // 0x4000 | 0x0800 | 0x0001 = 0x4801.
    qint32 format = 0;
    if (sectionData(header, index, Qt::DisplayRole).isValid())
        format |= HDF_STRING;
    if (hasPicture(header, index))
        format |= HDF_IMAGE;
    const QVariant a = sectionData(header, index, Qt::TextAlignmentRole);
    // The model's alignment wins; the header's default counts only when the model gives none.
    const Qt::Alignment align = a.isValid() ? Qt::Alignment(a.toInt()) : header->defaultAlignment();
    if (align & Qt::AlignRight)
        format |= HDF_RIGHT;
    else if (align & Qt::AlignHCenter)
        format |= HDF_CENTER;
    return format;
}

// Copies at most size - 1 bytes of the UTF-8 text, never half a character, and ends with a 0.
void copyText(const QString &text, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    qsizetype n = std::min<qsizetype>(utf8.size(), size - 1);
    // Steps back while the first byte left out is a continuation byte (10xxxxxx), since the cut
    // would then split a character. "añ" is 61 C3 B1; with size 3, n starts at 2, byte 2 is B1, so
    // n drops to 1 and only "a" is copied.
    while (n > 0 && n < utf8.size() && (quint8(utf8[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, utf8.constData(), size_t(n));
    buffer[n] = 0;
}

LResult getItem(const QHeaderView *header, int index, HeaderItem *item)
{
    if (!item || index < 0 || index >= header->count())
        return 0;
    // Only the fields named in the mask are written. For text the caller must supply pszText with
    // room for cchTextMax bytes.
    if (item->mask & HDI_TEXT)
        copyText(sectionData(header, index, Qt::DisplayRole).toString(), item->pszText, item->cchTextMax);
    if (item->mask & HDI_WIDTH)
        item->cxy = header->sectionSize(index);
    if (item->mask & HDI_FORMAT)
        item->fmt = itemFormat(header, index);
    // The section's own index is its picture number, which is what imageListDraw expects as its
    // index.
    if (item->mask & HDI_IMAGE)
        item->iImage = hasPicture(header, index) ? index : -1;
    if (item->mask & HDI_ORDER)
        item->iOrder = header->visualIndex(index);
    if (item->mask & HDI_LPARAM)
        item->lParam = 0;
    if (item->mask & HDI_BITMAP)
        item->hbm = 0;
    return 1;
}

LResult itemRect(const QHeaderView *header, int index, Rect *rect)
{
    if (!rect || index < 0 || index >= header->count())
        return 0;
    // Viewport coordinates, so left is negative for a section scrolled partly out on that side.
    rect->left = header->sectionViewportPosition(index);
    rect->right = rect->left + (header->isSectionHidden(index) ? 0 : header->sectionSize(index));
    rect->top = 0;
    rect->bottom = header->viewport()->height();
    return 1;
}

LResult hitTest(const QHeaderView *header, HeaderHitTest *test)
{
    if (!test)
        return -1;
    const bool inside = header->viewport()->rect().contains(test->pt);
    // logicalIndexAt looks at one coordinate only, so without the rectangle test a point below a
    // horizontal header would still hit a section. It also gives -1 past the last section.
    test->iItem = inside ? header->logicalIndexAt(test->pt) : -1;
    test->flags = test->iItem >= 0 ? 0x2 : 0x1; // HHT_ONHEADER, HHT_NOWHERE
    return test->iItem;
}

LResult imageList(QHeaderView *header)
{
    for (int i = 0; i < header->count(); ++i)
        if (hasPicture(header, i))
            return windowHandle(header);
    return 0;
}

LResult headerAnswer(QHeaderView *header, Message message, WParam wParam, LParam lParam)
{
    // The item index travels in wParam and the record's address in lParam; the caller must pass
    // the record type that belongs to the message, as nothing here can check it.
    switch (message) {
    case HDM_GETITEMCOUNT: return header->count();
    case HDM_GETITEMA: return getItem(header, int(wParam), reinterpret_cast<HeaderItem *>(lParam));
    case HDM_GETITEMRECT: return itemRect(header, int(wParam), reinterpret_cast<Rect *>(lParam));
    case HDM_HITTEST: return hitTest(header, reinterpret_cast<HeaderHitTest *>(lParam));
    case HDM_GETIMAGELIST: return imageList(header);
    default: return 0;
    }
}

QHeaderView *imageListHeader(qintptr list)
{
    // Null when the number names no live window or one that is not a header, and the image list
    // functions then return false.
    return qobject_cast<QHeaderView *>(windowFromHandle(WindowHandle(list)));
}

int iconExtent() { return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize); }

} // namespace

LResult defaultAnswer(QWidget *widget, Message message, WParam wParam, LParam lParam)
{
    switch (message) {
    // Reached when no paint event stands behind the message, so it can only ask Qt for a repaint
    // later.
    case WM_PAINT: invalidateWindow(windowHandle(widget)); return 0;
    case WM_SETREDRAW: widget->setUpdatesEnabled(wParam != 0); return 0;
    case WM_SETFONT:
        // wParam is the address of a QFont, copied into the widget here; a null one leaves the
        // font alone. A nonzero lParam asks for a redraw.
        if (const auto *font = reinterpret_cast<const QFont *>(wParam))
            widget->setFont(*font);
        if (lParam)
            widget->update();
        return 0;
    case WM_NCHITTEST: {
        // The message carries screen coordinates as two signed 16-bit halves, so points left of or
        // above the primary screen stay negative.
        const QPoint at(lowWordSigned(lParam), highWordSigned(lParam));
        return widget->rect().contains(widget->mapFromGlobal(at)) ? HTCLIENT : HTNOWHERE;
    }
    case LVM_GETHEADER: return windowHandle(headerOf(widget));
    default: break;
    }
    if (auto *header = qobject_cast<QHeaderView *>(widget))
        return headerAnswer(header, message, wParam, lParam);
    return 0;
}

QFont createFont(int height, int weight)
{
    QFont font = QApplication::font();
    // Qt takes weights from 1 to 1000, so 700 gives bold and 2000 is held at 1000.
    font.setWeight(weight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(weight, 1, 1000)));
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        // The largest size whose character cell fits the height.
        int size = height;
        font.setPixelSize(size);
        // Shrinks a pixel at a time until ascent plus descent fits. It stops at 1 even if that is
        // still too tall, because Qt refuses a pixel size of 0.
        while (size > 1 && QFontMetrics(font).height() > height)
            font.setPixelSize(--size);
    }
    return font;
}

QFont defaultDeviceFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

bool imageListIconSize(qintptr list, int *width, int *height)
{
    // On failure width and height are left as they were.
    if (!imageListHeader(list))
        return false;
    *width = *height = iconExtent();
    return true;
}

bool imageListDraw(qintptr list, int index, QPainter &painter, int x, int y, int flags)
{
    QHeaderView *header = imageListHeader(list);
    if (!header || index < 0 || index >= header->count())
        return false;
    const QVariant v = sectionData(header, index, Qt::DecorationRole);
    const int side = iconExtent();
    // The picture is composed on a transparent image first, so that the SourceAtop tint below
    // falls only on the picture's own pixels and not on what the target already shows around it.
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // This painter must end before the image is drawn, hence the inner block.
        QPainter p(&picture);
        if (v.canConvert<QIcon>())
            v.value<QIcon>().paint(&p, picture.rect());
        else if (v.canConvert<QPixmap>())
            p.drawPixmap(picture.rect(), v.value<QPixmap>());
        if (flags & 2) {
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            // Each opaque pixel keeps three quarters of its colour: a channel of 200 under a
            // highlight of 0 becomes 150.
            p.setOpacity(0.25);
            p.fillRect(picture.rect(), QApplication::palette().color(QPalette::Highlight));
        }
    }
    painter.drawImage(x, y, picture);
    // A section without a picture also returns true, having drawn nothing visible.
    return true;
}

} // namespace platform
