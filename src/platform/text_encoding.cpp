/*
 * Converts file bytes to UTF-8 and back, choosing between UTF-8 and Windows-1252 by strict
 * validation. toUtf8 reports the encoding it found, and the caller hands that to fromUtf8 when
 * saving. Both Windows-1252 directions share one table, so they stay exact inverses.
 */
#include "platform/text_encoding.h"

#include <array>
#include <cstdint>

namespace platform {
namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// C1 control of the same value, as Windows does, so they survive a round trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char16_t cp1252ToUnicode(std::uint8_t b)
{
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

namespace {

std::optional<char> unicodeToCp1252(char16_t u)
{
    // These ranges have the same value in both encodings. 0x80 to 0x9F must go through the table,
    // whose index gives the byte: 0x20AC at index 0 becomes 0x80.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return char(0x80 + i);
    return std::nullopt;
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) { ++p; continue; }
        int extra;
        std::uint32_t cp;
        // The lead byte tells how many continuation bytes follow and gives the top bits: C3 A9
        // starts with cp 3 and ends as (3 << 6) | 0x29 = 0xE9.
        if ((*p & 0xE0) == 0xC0) { extra = 1; cp = *p & 0x1F; }
        else if ((*p & 0xF0) == 0xE0) { extra = 2; cp = *p & 0x0F; }
        else if ((*p & 0xF8) == 0xF0) { extra = 3; cp = *p & 0x07; }
        else return false;
        // A sequence cut off by the end of the data is invalid; this also keeps p[i] below within
        // the buffer.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Smallest code point for each length, indexed by extra. It rejects overlong forms: C0 80
        // decodes to 0, below 0x80.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QByteArray toUtf8(const QByteArray &raw, TextEncoding &encoding)
{
    // Empty and pure ASCII input counts as UTF-8.
    if (isValidUtf8(raw)) {
        encoding = TextEncoding::Utf8;
        return raw;
    }
    encoding = TextEncoding::Windows1252;
    // Each byte becomes exactly one UTF-16 unit, so the size is known beforehand.
    QString text(raw.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < raw.size(); ++i)
        out[i] = QChar(cp1252ToUnicode(static_cast<std::uint8_t>(raw[i])));
    return text.toUtf8();
}

std::optional<QByteArray> fromUtf8(const QByteArray &utf8, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return utf8;
    const QString text = QString::fromUtf8(utf8);
    QByteArray out(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (QChar ch : text) {
        const std::optional<char> b = unicodeToCp1252(ch.unicode());
        // One character without a byte fails the whole conversion instead of being replaced.
        // Characters beyond U+FFFF arrive as surrogate halves, which are not in the table, and
        // fail too.
        if (!b)
            return std::nullopt;
        out[n++] = *b;
    }
    return out;
}

QString encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

QByteArray toNarrow(const QString &text) { return text.toUtf8(); }

} // namespace platform
