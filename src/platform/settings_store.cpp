/*
 * Keeps string settings in one INI file per application through QSettings. Each call works out the
 * file name afresh and opens its own QSettings object, so only the folder override lasts between
 * calls. Section and key are joined by a slash, which QSettings reads as group and key.
 */
#include "platform/settings_store.h"

#include <QSettings>
#include <QStandardPaths>

namespace platform::Settings {
namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

QString fileFor(const QString &app)
{
    const QString base = folderOverride().isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Quillmark"
        : folderOverride();
    return base + '/' + app + ".conf";
}

QString keyPath(const QString &section, const QString &key) { return section + '/' + key; }

} // namespace

void setFolder(const QString &folder) { folderOverride() = folder; }

void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value)
{
    // The change is written out when s is destroyed at the end of the call.
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.setValue(keyPath(section, key), value);
}

QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings s(fileFor(app), QSettings::IniFormat);
    return s.value(keyPath(section, key), defaultValue).toString();
}

bool DeleteSetting(const QString &app, const QString &section, const QString &key)
{
    QSettings s(fileFor(app), QSettings::IniFormat);
    const QString path = key.isEmpty() ? section : keyPath(section, key);
    // contains() knows keys, not groups, so a whole section is looked up among the groups. With
    // both names empty nothing matches, and remove(""), which would clear the file, is not
    // reached.
    const bool present = key.isEmpty() ? s.childGroups().contains(section) : s.contains(path);
    if (present)
        s.remove(path);
    return present;
}

} // namespace platform::Settings
