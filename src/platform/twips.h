#pragma once
// Window geometry in twips: 1440 twips an inch, so 15 twips a pixel at 96 dpi.
#include <QRect>

namespace platform {

int twipsPerPixel();
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
// A rectangle given as left, top, width, height in twips.
QRect twipsRect(int left, int top, int width, int height);

} // namespace platform
