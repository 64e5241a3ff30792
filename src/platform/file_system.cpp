#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::Fso {

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool folderExists(const QString &path) { return QFileInfo(path).isDir(); }

bool deleteFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return false;
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

bool deleteFolder(const QString &path)
{
    QDir dir(path);
    return dir.exists() && dir.removeRecursively();
}

QString buildPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    QString f = folder;
    while (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    QString n = name;
    while (n.startsWith('/'))
        n.remove(0, 1);
    return f.endsWith('/') ? f + n : f + '/' + n;
}

} // namespace platform::Fso
