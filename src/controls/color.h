#pragma once
// Colours as the forms store them: a Windows RGB value, 0x00BBGGRR.
#include <QColor>

#include <cstdint>

namespace controls {

inline QColor fromRgb(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

inline std::uint32_t toRgb(const QColor &c)
{
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

} // namespace controls
