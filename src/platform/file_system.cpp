/*
 * Tests whether a path names something other than a folder, and deletes files after adding the
 * owner's write permission.
 */
#include "platform/file_system.h"

#include <QFile>
#include <QFileInfo>

namespace platform::Fso {

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool deleteFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return false;
    // A failure here is ignored; the removal alone decides the result.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

} // namespace platform::Fso
