#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

int twipsPerPixel()
{
    static const int tpp = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        return dpi > 0 ? std::max(1, static_cast<int>(std::lround(1440.0 / dpi))) : 15;
    }();
    return tpp;
}

int twipsToPixels(int twips) { return static_cast<int>(std::lround(double(twips) / twipsPerPixel())); }

int pixelsToTwips(int pixels) { return pixels * twipsPerPixel(); }

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace platform
