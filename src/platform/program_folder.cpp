/*
 * Answers where the program lives and which command line it was given, from Qt unless a caller has
 * set a value. The overrides are process-wide statics looked up on each call, so a change takes
 * effect at once. Paths inside the folder are built on the same lookup and follow it.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace platform {
namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    const QString dir = overrideFolder().isEmpty() ? QCoreApplication::applicationDirPath()
                                                   : overrideFolder();
    return QDir::cleanPath(QDir(dir).absolutePath());
}

void setProgramFolder(const QString &path) { overrideFolder() = path; }

QString programPath(const QString &relative)
{
    const QString folder = programFolder();
    // Only the root still ends in a slash after cleanPath; the test avoids "//config.ini" there.
    return folder.endsWith('/') ? folder + relative : folder + '/' + relative;
}

} // namespace platform

namespace platform {
namespace {
// Optional, so that a line set to empty differs from none set.
std::optional<QString> &commandLineOverride()
{
    static std::optional<QString> line;
    return line;
}
} // namespace

QString commandLine()
{
    if (commandLineOverride())
        return *commandLineOverride();
    const QStringList args = QCoreApplication::arguments();
    return args.mid(1).join(' ');
}

void setCommandLine(const QString &line) { commandLineOverride() = line; }
} // namespace platform
