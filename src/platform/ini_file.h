#pragma once
// Private-profile (INI) reading and writing with the Windows rules: case-insensitive section
// and key names, trimmed values, file, section and key created on write, other lines kept.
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

// Stores value under section/key; false when the file could not be written. The write goes
// through a temporary file and a rename, so an interrupted write leaves the old file whole.
bool write(const QString &file, const QString &section, const QString &key,
           const QString &value);

} // namespace platform::Ini
