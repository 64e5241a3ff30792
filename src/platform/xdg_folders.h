#pragma once
// The user's XDG base folders, as the desktop reads them: the variable when it holds an
// absolute path, else the default below the home folder.
#include <QString>

namespace platform {

QString xdgConfigHome();  // $XDG_CONFIG_HOME or ~/.config
QString xdgDataHome();    // $XDG_DATA_HOME or ~/.local/share

} // namespace platform
