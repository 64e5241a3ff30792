#pragma once
// Opening a file the way the desktop does: the open command registered for its extension,
// started directly with the file as its one argument, else the desktop's default handler.
#include <QString>
#include <QStringList>

namespace platform {

// Starts whatever opens path and does not wait for it; false when nothing could be started.
bool shellOpen(const QString &path);

// The type name shown for a file: the one registered for its extension's class in the key
// store, else the desktop's description of its type.
QString fileTypeName(const QString &path);

// A registered command ("program arguments", e.g. "/opt/quillmark/Qmark %1") taken apart.
// A program path may be quoted; an unquoted one may hold blanks, and then the longest
// leading part that names an existing file is the program. Arguments part at blanks, double
// quotes group them.
struct CommandLine {
    QString program;
    QStringList arguments;
};
CommandLine splitCommandLine(const QString &command);

// The arguments with every "%1" replaced by path inside the argument that holds it, so the
// path stays one argument whatever it contains; path is appended when no argument holds "%1".
QStringList withFileArgument(const QStringList &arguments, const QString &path);

// ".qmk" for "/a/b.qmk"; empty when the name has no extension.
QString fileExtension(const QString &path);

// The open command registered in the user's key store for the file's extension, or empty.
QString registeredOpenCommand(const QString &path);

} // namespace platform
