#pragma once
// Text files are read as UTF-8 when valid and as Windows-1252 otherwise, and written back in
// the encoding they were read in, so every byte survives a load and save unchanged.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

enum class TextEncoding { Utf8, Windows1252 };

bool isValidUtf8(const QByteArray &bytes);
// One Windows-1252 byte as a UTF-16 unit.
char16_t cp1252ToUnicode(std::uint8_t byte);

// Raw file bytes to UTF-8, telling which encoding they were in.
QByteArray toUtf8(const QByteArray &raw, TextEncoding &encoding);
// UTF-8 back to the bytes of the given encoding; nullopt when a character has no byte there.
std::optional<QByteArray> fromUtf8(const QByteArray &utf8, TextEncoding encoding);

// The encoding's name as users know it ("UTF-8", "Windows-1252").
QString encodingName(TextEncoding encoding);

// The system's narrow encoding (UTF-8 here).
QByteArray toNarrow(const QString &text);

} // namespace platform
