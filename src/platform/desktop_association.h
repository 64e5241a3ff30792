#pragma once
// Tells the desktop about a file type registered in the key store: a .desktop entry that opens
// the type with the registered command, made the type's default application. An extension
// that the desktop's MIME database already knows (.lua: text/x-lua) keeps that type for every
// program; only an unknown one (.qmk) gets a shared-mime-info package of its own (type, glob,
// comment, icon).
#include "platform/key_store.h"

#include <QString>

namespace platform {

// The name of the type of our own for a file class: "clase" -> "application/x-clase",
// "Script .LUA" -> "application/x-script-lua". Empty when the class has no letter or digit.
QString desktopMimeType(const QString &className);

// Exports the type that the store registers for extension (".qmk") into the user's XDG data
// folder (applications, icons/hicolor, and mime/packages for a type of our own; a package that
// an earlier export left for a known extension is removed) and config folder (mimeapps.list),
// then refreshes the desktop's caches with update-mime-database and update-desktop-database
// when they are installed. False when the extension has no class or a file could not be written.
bool exportFileTypeToDesktop(const QString &extension, const KeyStore &store = KeyStore::user());

} // namespace platform
