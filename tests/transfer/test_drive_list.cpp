// The drive list: mounted volumes by name and root, or folders that a test lists as volumes.
#include "controls/drive_list.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using controls::DriveList;
using controls::Volume;

TEST(DriveList, ListsTheMountedVolumes)
{
    DriveList list;
    bool hasRoot = false;
    for (const Volume &v : DriveList::volumes())
        hasRoot = hasRoot || v.root == "/";
    EXPECT_TRUE(hasRoot);
    EXPECT_EQ(list.count(), DriveList::volumes().size());
    EXPECT_FALSE(list.Drive().isEmpty());
}

// The text the closed list paints.
class ClosedList : public DriveList {
public:
    QString shown() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return option.currentText;
    }
};

TEST(DriveList, ShowsNameAndRootAndYieldsTheChosenRoot)
{
    QTemporaryDir a, b, c;
    QList<Volume> volumes{{"STICK", a.path()}, {"", b.path()}};
    DriveList::setVolumeSource([&] { return volumes; });
    ClosedList list;
    // The drop-down shows name and whole root; closed, the name; the tooltip, the root.
    EXPECT_EQ(list.itemText(0), "STICK (" + a.path() + ")");
    EXPECT_EQ(list.itemText(1), b.path());
    EXPECT_EQ(list.itemData(1, Qt::ToolTipRole).toString(), b.path());
    EXPECT_EQ(list.Drive(), a.path());
    EXPECT_EQ(list.shown(), "STICK");
    EXPECT_EQ(list.toolTip(), a.path());
    EXPECT_TRUE(list.setDrive(b.path()));
    EXPECT_EQ(list.Drive(), b.path());
    EXPECT_EQ(list.shown(), QFileInfo(b.path()).fileName());
    EXPECT_EQ(list.toolTip(), b.path());
    EXPECT_FALSE(list.setDrive(c.path()));

    // A stick plugged in later appears when the list opens; the choice stays.
    volumes.prepend({"NEW", c.path()});
    list.showPopup();
    list.hidePopup();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.Drive(), b.path());
    DriveList::setVolumeSource({});
}

TEST(DriveList, ShortNameIsTheLabelElseTheLastPartOfTheRoot)
{
    const std::pair<Volume, QString> rows[] = {
        {{"PSPSTICK", "/media/ana/PSPSTICK1"}, "PSPSTICK"},
        {{"", "/media/pspstick"}, "pspstick"},
        {{"/media/pspstick/", "/media/pspstick/"}, "pspstick"},
        {{"", "/"}, "/"},
    };
    for (const auto &[volume, want] : rows)
        EXPECT_EQ(controls::volumeShortName(volume), want) << volume.root.toStdString();
}

} // namespace
