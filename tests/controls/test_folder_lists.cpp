// The folder and file lists: paths in, change events, the file list's folder and pattern.
#include "controls/folder_lists.h"
#include "controls/line_control.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using controls::DirList;
using controls::FileList;

void touch(const QString &path) { testing_support::writeFile(path, "x"); }

QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

class FolderLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("Beta/inner");
        QDir(dir.path()).mkpath("alpha");
        QDir(dir.path()).mkpath(".hidden");
        for (const char *name : {"b.png", "A.PNG", "c.jpg", "noext", ".dot.png"})
            touch(dir.filePath(name));
    }
    QTemporaryDir dir;
};

TEST_F(FolderLists, FolderListShowsTheChainDownAndTheFoldersInside)
{
    DirList list;
    QSignalSpy changes(&list, &DirList::Change);
    ASSERT_TRUE(list.setPath(dir.path()));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.Path(), dir.path());
    const QStringList shown = texts(list);
    const int depth = int(dir.path().count('/')) + 1; // "/" and each folder down to the path
    ASSERT_EQ(shown.size(), depth + 2);
    EXPECT_EQ(shown.front(), "/");
    EXPECT_EQ(shown[depth - 1], QDir(dir.path()).dirName());
    EXPECT_EQ(shown.mid(depth), (QStringList{"alpha", "Beta"})); // no hidden folder, any case
    EXPECT_EQ(list.currentRow(), depth - 1);

    // The same path again raises nothing; a path that is no folder is refused.
    EXPECT_TRUE(list.setPath(dir.path() + "/"));
    EXPECT_FALSE(list.setPath(dir.filePath("b.png")));
    EXPECT_FALSE(list.setPath(dir.filePath("missing")));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.Path(), dir.path());

    // Opening a folder (double click or Enter) makes it the path.
    QListWidgetItem *beta = list.item(depth + 1);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // An item view takes a double click only after the press that came with it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(beta).center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(beta).center());
    EXPECT_EQ(list.Path(), dir.filePath("Beta"));
    EXPECT_EQ(changes.count(), 2);
    list.setCurrentRow(0);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.Path(), "/");
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(FolderLists, FolderThatCannotBeOpenedKeepsThePath)
{
    DirList list;
    ASSERT_TRUE(list.setPath(dir.path()));
    QSignalSpy changes(&list, &DirList::Change), refused(&list, &DirList::unreadable);
    // The folder goes away after it was listed.
    const QString gone = dir.filePath("alpha");
    ASSERT_TRUE(QDir(gone).removeRecursively());
    list.setCurrentRow(list.count() - 2);
    ASSERT_EQ(list.currentItem()->text(), "alpha");
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(list.Path(), dir.path());
    EXPECT_EQ(changes.count(), 0);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), gone);
}

TEST_F(FolderLists, FileListFiltersItsFolderByPattern)
{
    FileList list;
    ASSERT_TRUE(list.setPath(dir.path()));
    EXPECT_EQ(texts(list), (QStringList{"A.PNG", "b.png", "c.jpg", "noext"})); // "*.*": every file
    list.setPattern("*.png");
    EXPECT_EQ(texts(list), (QStringList{"A.PNG", "b.png"}));
    list.setPattern("*.jpg;*.PNG");
    EXPECT_EQ(texts(list), (QStringList{"A.PNG", "b.png", "c.jpg"}));

    // A folder given as the file name becomes the path; a name chooses that file.
    list.setPattern("*.png");
    touch(dir.filePath("Beta/d.png"));
    EXPECT_TRUE(list.setFileName(dir.filePath("Beta")));
    EXPECT_EQ(list.Path(), dir.filePath("Beta"));
    EXPECT_EQ(texts(list), QStringList{"d.png"});
    EXPECT_EQ(list.FileName(), "");
    EXPECT_TRUE(list.setFileName("d.png"));
    EXPECT_EQ(list.FileName(), "d.png");
    EXPECT_FALSE(list.setPath(dir.filePath("missing")));
    EXPECT_EQ(list.Path(), dir.filePath("Beta"));

    // The root is the one path that ends in the separator.
    EXPECT_TRUE(list.setPath("/"));
    EXPECT_EQ(list.Path(), "/");
}

TEST_F(FolderLists, FileListClicksByMouseAndKeyboard)
{
    FileList list;
    list.setPattern("*.png");
    ASSERT_TRUE(list.setPath(dir.path()));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &FileList::Click);
    const QPoint second = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list.FileName(), "b.png");
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second); // the same file again
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.FileName(), "A.PNG");
    QTest::keyClick(&list, Qt::Key_Up); // already at the top: no new choice
    EXPECT_EQ(clicks.count(), 3);
}

TEST(Line, CoversTheStripBetweenItsEnds)
{
    QWidget box;
    box.resize(480, 272);
    controls::Line vertical(&box), horizontal(&box);
    vertical.setEnds(3000, 0, 3000, 4080);   // twips
    horizontal.setEnds(7200, 720, 0, 720);
    EXPECT_EQ(vertical.geometry(), QRect(200, 0, 1, 273));
    EXPECT_EQ(horizontal.geometry(), QRect(0, 48, 481, 1));
    vertical.setX1(1500);
    vertical.setX2(1500);
    EXPECT_EQ(vertical.geometry(), QRect(100, 0, 1, 273));
    horizontal.setOrigin({2, 2});
    EXPECT_EQ(horizontal.geometry(), QRect(2, 50, 481, 1));
    EXPECT_TRUE(vertical.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
