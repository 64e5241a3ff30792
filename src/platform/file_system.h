#pragma once
// The file-system helper of the program and its windows: existence tests, forced deletion.
#include <QString>

namespace platform::Fso {

bool fileExists(const QString &path);
// Deletes a file, read-only or not; false when it could not be deleted.
bool deleteFile(const QString &path);

} // namespace platform::Fso

namespace platform {

// The name after the last "/" of a path: the whole path when it has none.
inline QString fileNameOf(const QString &path) { return path.mid(path.lastIndexOf('/') + 1); }

} // namespace platform
