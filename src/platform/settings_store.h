#pragma once
// The per-user settings store: string values under application, section and key, kept in
// the user's configuration folder (one file per application).
#include <QString>

namespace platform::Settings {

void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value);
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = {});
// False when the key (or the whole section, with an empty key) was not there.
bool DeleteSetting(const QString &app, const QString &section, const QString &key = {});

// Tests keep their settings in a folder of their own; an empty path restores the default.
void setFolder(const QString &folder);

} // namespace platform::Settings
