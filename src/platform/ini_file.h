#pragma once
// Private-profile (INI) reading and writing with the Windows rules: case-insensitive section
// and key names, trimmed values, file, section and key created on write, other lines kept.
// A file is read as UTF-8 when valid, else as Windows-1252, and written back in the same
// encoding; a new file is UTF-8.
#include <QString>

namespace platform::Ini {

struct ReadResult {
    QString value;  // at most bufferSize - 1 characters
    int count = 0;  // characters copied
};

// Reads section/key of the file; a missing file, section or key gives the default (its
// trailing blanks dropped) and creates nothing.
ReadResult read(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue, int bufferSize = 256);

// Stores value under section/key; false when the file could not be written, or exists and
// could not be read (it is then left alone). The file is replaced whole or not at all.
bool write(const QString &file, const QString &section, const QString &key,
           const QString &value);

} // namespace platform::Ini
