// The skinned header: drawing rules, and the header part of cSubclassListView.
#include "explorer/skinned_header.h"
#include "explorer/subclass_list_view.h"

#include "controls/color.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using namespace platform;

namespace header_skin {
namespace {

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, where std::round would give 3
// and 4.
int roundHalfEven(double v) { return int(std::nearbyint(v)); } // the default rounding mode ties to even

} // namespace

// A strip 94 pixels wide gives 10.44, so frames of 10.
int frameWidth(int skinWidth) { return roundHalfEven(skinWidth / double(kFrames)); }

// Only exact values match, so a format with one more bit set gives none and zPaintHeader keeps the
// layout of the column before. The codes are the cases of place.
std::optional<Layout> layoutFor(int format)
{
    switch (format) {
    case 0: return Layout{0, false};
    case 0x4000: return Layout{4, false};
    case 0x4001: return Layout{6, false};
    case 0x4002: return Layout{5, false};
    case 0x4800: return Layout{1, true};
    case 0x4801: return Layout{3, true};
    case 0x4802: return Layout{2, true};
    default: return std::nullopt;
    }
}

// The 18 is a 9-pixel margin on both sides: an item from 0 to 100 with a 16-pixel picture leaves
// 66. A narrow column can give a negative room, which fitText answers with an empty text.
int captionRoom(Layout layout, const Item &item, int iconWidth)
{
    return item.right - item.left - 18 - (layout.picture ? iconWidth : 0);
}

Placement place(Layout layout, const Item &it, int cx, int cy, int iw, int ih, bool iconRight)
{
    const double L = it.left, R = it.right;
    // The x at which the caption sits centred: for an item from 100 to 200 and a text 40 wide,
    // 130.
    const double centre = (R - L) / 2 + L - cx / 2.0;
    // The start values put the text 9 pixels from the left edge, which is what codes 0 and 4 keep.
    // Text and picture are each centred on half the bottom edge: height 20 and text 14 give y 3.
    Placement p{it.left + 9, roundHalfEven(it.bottom / 2.0 - cy / 2.0), 0, roundHalfEven(it.bottom / 2.0 - ih / 2.0),
                layout.picture};
    switch (layout.code) {
    case 6: p.textX = it.right - cx - 9; break;
    case 5: p.textX = roundHalfEven(centre); break;
    // With left 0, a picture 16 wide and a text 40 wide: picture at 9 and text at 34, or with
    // iconRight text at 9 and picture at 49.
    case 1:
        p.textX = iconRight ? it.left + 9 : it.left + 9 + iw + 9;
        p.pictureX = iconRight ? it.left + 9 + cx : it.left + 9;
        break;
    // With right 200 and the same sizes: text at 151 and picture at 126, or with iconRight text at
    // 135 and picture at 175, where the text ends.
    case 3:
        p.textX = iconRight ? it.right - cx - iw - 9 : it.right - cx - 9;
        p.pictureX = iconRight ? it.right - iw - 9 : p.textX - iw - 9;
        break;
    // The left picture is placed from the rounded textX, so textX has to be set first. For an item
    // from 0 to 200 with the same sizes, text goes to 87 and picture to 62.
    case 2:
        p.textX = roundHalfEven(iconRight ? centre - 9 : centre + iw - 9);
        p.pictureX = iconRight ? roundHalfEven((R - L) / 2 + L + cx / 2.0 - 9) : p.textX - iw - 9;
        break;
    default: break;
    }
    // A 16-pixel picture needs an item at least 21 wide. Dropping the picture leaves the text
    // where it was placed.
    if (p.picture && (iw > it.right - it.left - 5 || p.pictureX < it.left))
        p.picture = false;
    return p;
}

QString fitText(const QString &text, int room, const std::function<int(const QString &)> &width)
{
    int w = width(text);
    if (w <= room)
        return text;
    // With 10 pixels for each character and a room of 60, the dots take 30, so "Atributo" is cut
    // to "Atr...".
    const int dots = width(QStringLiteral("..."));
    QString t = text;
    for (;;) {
        if (w <= room - dots)
            return t + QStringLiteral("...");
        // Stops at the last character, so the dots never stand alone.
        if (t.size() <= 1)
            return {};
        t.chop(1);
        w = width(t);
    }
}

State stateOf(int item, int hotItem, bool pressed, bool dragging)
{
    // During a drag even the hot item looks normal. A hot item of -1 matches no column, as columns
    // count from 0.
    if (item != hotItem || dragging)
        return State::Normal;
    return pressed ? State::Pressed : State::Hot;
}

void drawFrame(QPainter &painter, const QImage &skin, int frameWidth, int frame, const QRect &target)
{
    painter.drawImage(target, skin, QRect(frame * frameWidth, 0, frameWidth, skin.height()));
}

void drawBackground(QPainter &painter, const QImage &skin, int frameWidth, const QRect &target)
{
    painter.drawImage(target, skin, QRect(1, 0, frameWidth, skin.height()));
}

void drawItem(QPainter &painter, const QImage &skin, int F, const ItemLook &look,
              const std::function<void(int, int, int)> &drawPicture)
{
    const Item &it = look.item;
    const QRect left(it.left, 0, F, it.bottom);
    const QRect middle(it.left + F, 0, it.right - it.left - 2 * F, it.bottom);
    const QRect right(it.right - F, 0, F, it.bottom);
    // Frames of the left edge, middle and right edge for each state; the normal look has no
    // middle of its own (the background shows).
    struct Frames {
        int left, middle, right;
    };
    const Frames f = look.state == State::Normal ? Frames{0, -1, 2}
                     : look.state == State::Hot  ? Frames{3, 4, 5}
                                                 : Frames{6, 7, 8};
    // A pressed item's picture and caption move one pixel right and down; its frames stay in
    // place.
    const int shift = look.state == State::Pressed ? 1 : 0;
    if (f.middle >= 0)
        drawFrame(painter, skin, F, f.middle, middle);
    if (look.at.picture)
        drawPicture(look.at.pictureX + shift, look.at.pictureY + shift, shift ? 3 : 1);
    painter.setPen(look.color);
    const QFontMetrics metrics(painter.font());
    // drawText expects the baseline while textY is the top of the text, hence the ascent.
    painter.drawText(look.at.textX + shift, look.at.textY + shift + metrics.ascent(), look.text);
    // Drawn last, so the edges cover a picture or caption that reaches into them.
    drawFrame(painter, skin, F, f.left, left);
    drawFrame(painter, skin, F, f.right, right);
}

} // namespace header_skin

void cSubclassListView::setSkinPicture(const QImage &picture)
{
    m_skin = picture.convertToFormat(QImage::Format_RGB32);
    m_skinHeight = m_skin.height();
    m_skinWidth = m_skin.width();
    // A null picture has width 0 and so frame width 0, which makes zPaintHeader leave the painting
    // to the header.
    m_frameWidth = header_skin::frameWidth(m_skinWidth);
    // Before SubClassListView there is no header yet; that call sets the font from the height
    // stored here.
    if (m_header) {
        zSetHeaderFont();
        RefreshColData();
    }
}

void cSubclassListView::setIconAlingmentRight(bool New_Value)
{
    m_iconRight = New_Value;
    RefreshColData();
}

void cSubclassListView::setTextNormalColor(long New_Color)
{
    m_textNormal = New_Color;
    RefreshColData();
}

void cSubclassListView::setTextResalteColor(long New_Color)
{
    m_textResalte = New_Color;
    RefreshColData();
}

void cSubclassListView::setHedersFontBlod(bool New_Value)
{
    m_fontBold = New_Value;
    RefreshColData();
}

void cSubclassListView::RefreshColData()
{
    sendMessage(m_listView, WM_SETREDRAW, 0);
    invalidateWindow(m_listView);
    sendMessage(m_listView, WM_SETREDRAW, 1);
}

// Besides returning the caption, this leaves the column's format and picture number in m_column,
// where zPaintHeader reads them. The struct is zeroed first, so a failed query leaves format 0 and
// nothing of the previous column.
QString cSubclassListView::GetListviewColumn(WindowHandle hwnd, qint32 pColumn)
{
    m_column = HeaderItem{};
    m_columnText.fill(0);
    m_column.mask = 0xBE;
    m_column.pszText = m_columnText.data();
    m_column.cchTextMax = qint32(m_columnText.size());
    if (!sendMessage(hwnd, HDM_GETITEMA, WParam(pColumn), LParam(&m_column)))
        return {};
    // Ends the text even if the whole buffer was filled.
    m_columnText.back() = 0;
    return QString::fromUtf8(m_columnText.data());
}

// Skin height - 4 before the skin is known gives -4: a font of 4-pixel characters.
void cSubclassListView::zSetHeaderFont()
{
    // The header is handed a pointer to the font, so the old one is released only after the header
    // has switched to the new one.
    auto font = std::make_unique<QFont>(createFont(m_skinHeight - 4, 0));
    sendMessage(m_header, WM_SETFONT, WParam(font.get()), 1);
    m_headerFont = std::move(font);
}

bool cSubclassListView::SubClassListView(WindowHandle lhWnd)
{
    m_listView = lhWnd;
    m_header = WindowHandle(sendMessage(lhWnd, LVM_GETHEADER));
    zSetHeaderFont();
    m_hotItem = -1;
    if (ssc_Subclass(m_header, 0, 1, this, true, false)) {
        for (Message m : {WM_PAINT, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_NCHITTEST})
            ssc_AddMessage(m_header, qint32(m), MSG_BEFORE);
    }
    if (ssc_Subclass(m_listView, 0, 1, this, true, false)) {
        for (Message m : {WM_PAINT, WM_MOUSEMOVE, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_NCPAINT, WM_DRAWITEM,
                          WM_ERASEBKGND, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOVING})
            ssc_AddMessage(m_listView, qint32(m), MSG_BEFORE);
    }
    return false;
}

// Keeps the pressed, dragging and hot values that stateOf turns into a look at the next paint.
void cSubclassListView::zHeaderWndProc(MessageCall &c)
{
    if (c.hwnd != m_header)
        return;
    switch (c.uMsg) {
    case WM_LBUTTONDOWN: m_pressed = true; break;
    case WM_LBUTTONUP: m_pressed = m_dragging = false; break;
    // A hit test while the button is down counts as the start of a drag, which ends the pressed
    // look until the button is released.
    case WM_NCHITTEST:
        if (m_pressed)
            m_dragging = true;
        break;
    case WM_MOUSEMOVE: {
        // One timer at a time: it watches for the pointer leaving the header, and zHeaderTimerProc
        // clears the flag so a later move can start it again.
        if (!m_timerRunning) {
            setTimer(m_header, quintptr(this) + 1, 10, callbackAt(scb_SetCallbackAddr(4, 2)));
            m_timerRunning = true;
        }
        HeaderHitTest test;
        // The halves are read as signed, since coordinates can be negative.
        test.pt = QPoint(lowWordSigned(c.lParam), highWordSigned(c.lParam));
        sendMessage(m_header, HDM_HITTEST, 0, LParam(&test));
        if (test.iItem != m_hotItem) {
            m_hotItem = test.iItem;
            sendMessage(parentWindow(m_header), WM_PAINT, 0, 0);
        }
        break;
    }
    case WM_PAINT: zPaintHeader(m_header, qint16(m_hotItem)); break;
    default: break;
    }
}

// Does nothing while the pointer is over the header. Once it is elsewhere, the hot item and drag
// are cleared, a repaint is asked for and the timer ends itself.
qintptr cSubclassListView::zHeaderTimerProc(WindowHandle, Message, quintptr idEvent, quint32)
{
    if (windowFromPoint(cursorPos()) != m_header) {
        m_hotItem = -1;
        m_dragging = false;
        sendMessage(parentWindow(m_header), WM_PAINT, 0, 0);
        killTimer(m_header, idEvent);
        m_timerRunning = false;
    }
    return 0;
}

QString cSubclassListView::zFitText(const QFont &font, const QString &text, int room) const
{
    const QFontMetrics metrics(font);
    return header_skin::fitText(text, room, [&](const QString &t) { return metrics.horizontalAdvance(t); });
}

// Draws the background and all columns into an image and copies it to the window in one step, so
// half-drawn states do not show.
void cSubclassListView::zPaintHeader(WindowHandle hWnd, qint16 hotItem)
{
    if (m_skin.isNull() || m_frameWidth <= 0)
        return; // no skin: the header paints itself
    PaintStruct ps;
    if (!beginPaint(hWnd, ps))
        return;
    const qintptr images = sendMessage(hWnd, HDM_GETIMAGELIST);
    int iconWidth = 0, iconHeight = 0;
    imageListIconSize(images, &iconWidth, &iconHeight);

    // The image starts at the header's origin, not at the corner of the paint area, so item
    // coordinates fit unchanged. At least 1 by 1, because a QPainter cannot draw on an empty
    // image.
    QImage surface(std::max(ps.rcPaint.right() + 1, 1), std::max(ps.rcPaint.bottom() + 1, 1), QImage::Format_RGB32);
    QPainter memory(&surface);
    header_skin::drawBackground(memory, m_skin, m_frameWidth, surface.rect());
    memory.setFont(m_fontBold ? defaultDeviceFont() : createFont(14, 400));
    const QFontMetrics extent(memory.font());

    const qint16 count = qint16(sendMessage(hWnd, HDM_GETITEMCOUNT));
    // Kept across the loop: a column whose format is not in the table takes the layout of the one
    // before, and a first column takes code 0, left aligned without a picture.
    header_skin::Layout layout{0, false};
    for (qint16 i = 0; i < count; ++i) {
        Rect r;
        sendMessage(hWnd, HDM_GETITEMRECT, WParam(i), LParam(&r));
        const header_skin::Item item{r.left, r.top, r.right, r.bottom};
        // Has to come before m_column is used below, as it loads this column's format and picture
        // number.
        const QString caption = GetListviewColumn(hWnd, i);
        layout = header_skin::layoutFor(m_column.fmt).value_or(layout);
        const QString text = zFitText(ps.painter->font(), caption, header_skin::captionRoom(layout, item, iconWidth));
        const header_skin::Placement at = header_skin::place(layout, item, extent.horizontalAdvance(text),
                                                             extent.height(), iconWidth, iconHeight, m_iconRight);
        const header_skin::State state = header_skin::stateOf(i, hotItem, m_pressed, m_dragging);
        const QColor color = controls::fromRgb(std::uint32_t(state == header_skin::State::Normal ? m_textNormal : m_textResalte));
        const int image = m_column.iImage;
        header_skin::drawItem(memory, m_skin, m_frameWidth, {state, item, at, text, color},
                              [&](int x, int y, int flags) { imageListDraw(images, image, memory, x, y, flags); });
    }
    // The painter has to let go of the image before it is copied to the window.
    memory.end();
    ps.painter->drawImage(0, 0, surface);
    endPaint(hWnd, ps);
}
