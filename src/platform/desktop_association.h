#pragma once
// Tells the desktop about a file type registered in the key store: a shared-mime-info
// package (type, glob, comment, icon), a .desktop entry that opens the type with the
// registered command, and that entry as the type's default application.
#include "platform/key_store.h"

#include <QString>

namespace platform {

// The desktop's name for a file class: "clase" -> "application/x-clase",
// "Script .LUA" -> "application/x-script-lua". Empty when the class has no letter or digit.
QString desktopMimeType(const QString &className);

// Exports the type that the store registers for extension (".qmk") into the user's XDG data
// folder (mime/packages, applications, icons/hicolor) and config folder (mimeapps.list), then
// refreshes the desktop's caches with update-mime-database and update-desktop-database when
// they are installed. False when the extension has no class or a file could not be written.
bool exportFileTypeToDesktop(const QString &extension, const KeyStore &store = KeyStore::user());

} // namespace platform
