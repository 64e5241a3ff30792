#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool shellOpen(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
