#include "controls/drive_list.h"

#include <QDir>
#include <QStorageInfo>

namespace controls {
namespace {

DriveList::VolumeSource &volumeSource()
{
    static DriveList::VolumeSource source;
    return source;
}

QString shownName(const Volume &v)
{
    return v.name.isEmpty() || v.name == v.root ? v.root : v.name + " (" + v.root + ")";
}

} // namespace

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    refresh();
    // Like the drive list of Windows, it starts on the drive of the current folder.
    if (!setDrive(QStorageInfo(QDir::currentPath()).rootPath()) && count() > 0)
        setCurrentIndex(0);
}

QString DriveList::Drive() const { return currentData().toString(); }

bool DriveList::setDrive(const QString &root)
{
    const int index = findData(root);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

void DriveList::refresh()
{
    const QString chosen = Drive();
    clear();
    for (const Volume &v : volumes())
        addItem(shownName(v), v.root);
    if (!chosen.isEmpty())
        setDrive(chosen);
}

QList<Volume> DriveList::volumes()
{
    if (volumeSource())
        return volumeSource()();
    QList<Volume> out;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        if (s.isValid() && s.isReady())
            out.append({s.displayName(), s.rootPath()});
    }
    return out;
}

void DriveList::setVolumeSource(VolumeSource source) { volumeSource() = std::move(source); }

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

} // namespace controls
