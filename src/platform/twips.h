#pragma once
// Window geometry in twips: 1440 twips an inch, so 15 twips a pixel at 96 dpi.
#include <QRect>

namespace platform {

int twipsPerPixel();
// 1440 / dpi as it is, for the places that must not round it.
double twipsPerPixelExact();
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
// A rectangle given as left, top, width, height in twips.
QRect twipsRect(int left, int top, int width, int height);

} // namespace platform
