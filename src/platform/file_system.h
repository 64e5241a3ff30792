#pragma once
// The file-system helper of the program and its windows: existence tests, forced deletion,
// path joining.
#include <QString>

namespace platform::Fso {

bool fileExists(const QString &path);
bool folderExists(const QString &path);
// Deletes a file, read-only or not; false when it could not be deleted.
bool deleteFile(const QString &path);
// Deletes a folder with everything below it; false when something remained.
bool deleteFolder(const QString &path);
// Joins a folder and a name with exactly one separator between them.
QString buildPath(const QString &folder, const QString &name);

} // namespace platform::Fso
