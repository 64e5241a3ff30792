#include "platform/xdg_folders.h"

#include <QDir>

namespace platform {
namespace {
QString fromEnvironment(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the base-directory rules and are ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + fallback;
}
} // namespace

QString xdgConfigHome() { return fromEnvironment("XDG_CONFIG_HOME", "/.config"); }
QString xdgDataHome() { return fromEnvironment("XDG_DATA_HOME", "/.local/share"); }

} // namespace platform
