/*
 * Converts window geometry between twips and pixels with a scale that is worked out on first use
 * and then kept for the whole run. Both conversions use the rounded integer scale, not the exact
 * one.
 */
#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

double twipsPerPixelExact()
{
    static const double tpp = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // A first call made before there is a screen settles on 96 dpi, which gives 15.
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        return dpi > 0 ? 1440.0 / dpi : 15.0;
    }();
    return tpp;
}

int twipsPerPixel()
{
    // At 100 dpi, 14.4 becomes 14. The floor of 1 keeps the division in twipsToPixels defined.
    static const int tpp = std::max(1, static_cast<int>(std::lround(twipsPerPixelExact())));
    return tpp;
}

int twipsToPixels(int twips) { return static_cast<int>(std::lround(double(twips) / twipsPerPixel())); }

int pixelsToTwips(int pixels) { return pixels * twipsPerPixel(); }

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace platform
