/*
 * Fills a combo box with volumes, taken from the replaceable source or from the mounted ones that
 * are ready. Each item carries its root folder as data, which is how a choice is read, found again
 * and restored when the list is rebuilt on opening. The closed box paints a shorter text than the
 * items show.
 */
#include "controls/drive_list.h"

#include <QDir>
#include <QStyleOptionComboBox>
#include <QStorageInfo>

namespace controls {
namespace {

DriveList::VolumeSource &volumeSource()
{
    static DriveList::VolumeSource source;
    return source;
}

// addItem keeps the root under Qt::UserRole, where currentData and findData look, so the short
// name needs a role of its own.
constexpr int kShortNameRole = Qt::UserRole + 1;

QString shownName(const Volume &v)
{
    return v.name.isEmpty() || v.name == v.root ? v.root : v.name + " (" + v.root + ")";
}

} // namespace

QString volumeShortName(const Volume &volume)
{
    if (!volume.name.isEmpty() && volume.name != volume.root)
        return volume.name;
    // "/media/usb/" is cleaned to "/media/usb" and gives "usb"; "/" has no last part, so the root
    // itself is returned.
    const QString root = QDir::cleanPath(volume.root);
    const QString last = root.section('/', -1);
    return last.isEmpty() ? root : last;
}

DriveList::DriveList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // Connected before the first refresh, so the initial choice reaches the tooltip too.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::showChoiceInToolTip);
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
    // clear() loses the choice, so its root is remembered first. If that volume is gone, setDrive
    // changes nothing and the combo box stays on the first item, which Qt selects when an empty
    // list is filled.
    const QString chosen = Drive();
    clear();
    for (const Volume &v : volumes()) {
        addItem(shownName(v), v.root);
        setItemData(count() - 1, volumeShortName(v), kShortNameRole);
        setItemData(count() - 1, v.root, Qt::ToolTipRole);
    }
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
            out.append({s.name(), s.rootPath()});
    }
    return out;
}

void DriveList::setVolumeSource(VolumeSource source) { volumeSource() = std::move(source); }

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

void DriveList::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (currentIndex() >= 0)
        option->currentText = itemData(currentIndex(), kShortNameRole).toString();
}

void DriveList::showChoiceInToolTip() { setToolTip(Drive()); }

} // namespace controls
