/*
 * Passes type names through from the platform layer; icons come from Qt's provider, asked again
 * for a generic folder or file picture when the first is null.
 */
#include "explorer/desktop_file_types.h"

#include "platform/shell_open.h"

#include <QFileInfo>

namespace explorer {

QString DesktopFileTypes::typeName(const QString &path) { return platform::fileTypeName(path); }

QIcon DesktopFileTypes::icon(const QString &path)
{
    const QFileInfo info(path);
    QIcon icon = m_icons.icon(info);
    if (icon.isNull())
        icon = m_icons.icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    return icon;
}

} // namespace explorer
