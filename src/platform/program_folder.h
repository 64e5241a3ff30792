#pragma once
// The program folder: where the executable lies with config.ini, temp.lua, Code/, data/ ...
#include <QString>

namespace platform {

// Absolute path without a trailing separator ("/" for the root).
QString programFolder();
// Tests point the program at a folder of their own; an empty path restores the real one.
void setProgramFolder(const QString &path);

// A path inside the program folder, e.g. programPath("config.ini").
QString programPath(const QString &relative);

} // namespace platform

namespace platform {
// The whole command line after the program's name, as one text (the arguments joined by
// blanks); tests set their own.
QString commandLine();
void setCommandLine(const QString &line);
} // namespace platform
