#pragma once
// The drawing rules of the skinned column header, free of windows: the frame width of a skin
// strip, where an item's text and picture go, how a caption is fitted, and how an item is
// drawn in each state. Coordinates are pixels of the header; an item spans L..R across and
// 0..B down (B its bottom edge).
#include <QColor>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

namespace header_skin {

constexpr int kFrames = 9;

// The skin's width divided by nine, rounded to the nearest whole number, halves to even.
int frameWidth(int skinWidth);

struct Layout {
    int code;
    bool picture;
};
// The layout of a header format value; none for a format outside the table.
std::optional<Layout> layoutFor(int format);

struct Item {
    int left, top, right, bottom;
};

struct Placement {
    int textX, textY;
    int pictureX, pictureY;
    bool picture; // false: no picture in the layout, or it does not fit
};
// textWidth/Height: the fitted caption's extent; icon: the header pictures' size.
Placement place(Layout layout, const Item &item, int textWidth, int textHeight, int iconWidth, int iconHeight,
                bool iconRight);

// The room for the caption of an item in a layout.
int captionRoom(Layout layout, const Item &item, int iconWidth);

// The caption as it fits in `room` pixels: unchanged when it fits, else cut from its end with
// "..." appended, or empty when not even one character fits with it.
QString fitText(const QString &text, int room, const std::function<int(const QString &)> &width);

enum class State { Normal, Hot, Pressed };
State stateOf(int item, int hotItem, bool pressed, bool dragging);

// Frame k of the strip stretched over `target`.
void drawFrame(QPainter &painter, const QImage &skin, int frameWidth, int frame, const QRect &target);
// The header's background: the strip from x = 1, frameWidth wide, stretched over `target`.
void drawBackground(QPainter &painter, const QImage &skin, int frameWidth, const QRect &target);

// Draws one item: the frames of its state with the edges last, and in between the picture
// (through drawPicture(x, y, flags)) and the caption in `color`.
struct ItemLook {
    State state;
    Item item;
    Placement at;
    QString text;
    QColor color;
};
void drawItem(QPainter &painter, const QImage &skin, int frameWidth, const ItemLook &look,
              const std::function<void(int x, int y, int flags)> &drawPicture);

} // namespace header_skin
