// Whole-file writing: the file holds the new bytes or stays as it was, and a failure says why.
#include "platform/file_writer.h"
#include "support/file_systems.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using platform::InPlace;
using platform::writeWholeFile;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

QStringList entries(const QString &folder)
{
    // Hidden and System are included so that a stray temporary file or a dangling link is listed
    // too. Sorting by name makes the result comparable with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(FileWriter, ReplacesTheFileAndKeepsItsRights)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.lua");
    // Longer than the new text, so a tail left over from the old contents would be noticed.
    writeFile(path, "old text that is longer");
    // Group read is added so that the file's rights differ from the owner-only rights typical of a
    // temporary file; losing them in a replacement would show.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const auto result = writeWholeFile(path, "new");
    ASSERT_TRUE(result) << result.error.toStdString();
    EXPECT_EQ(readFile(path), "new");
    // permissions() also reports the rights of the current user, who owns the file, hence the two
    // User flags that were not set above.
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                            | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(entries(dir.path()), QStringList{"doc.lua"});
}

TEST(FileWriter, CreatesANewFileAndFollowsLinks)
{
    QTemporaryDir dir;
    // The explicit length keeps the zero byte; built from the literal alone, the array would end
    // after "a".
    ASSERT_TRUE(writeWholeFile(dir.filePath("new.lua"), QByteArray("a\0b", 3)));
    EXPECT_EQ(readFile(dir.filePath("new.lua")), QByteArray("a\0b", 3));

    QFile::link(dir.filePath("new.lua"), dir.filePath("link.lua"));
    ASSERT_TRUE(writeWholeFile(dir.filePath("link.lua"), "through the link"));
    // Renaming a new file over the link's own name would turn the link into a plain file and leave
    // new.lua unchanged.
    EXPECT_TRUE(QFileInfo(dir.filePath("link.lua")).isSymLink());
    EXPECT_EQ(readFile(dir.filePath("new.lua")), "through the link");
}

TEST(FileWriter, RefusalsSayTheSystemsReason)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("folder"));
    // The missing parent folder is not created; the caller gets the system's reason for ENOENT.
    const auto missing = writeWholeFile(dir.filePath("gone/doc.lua"), "x");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, platform::systemReason(ENOENT));
    const auto folder = writeWholeFile(dir.filePath("folder"), "x");
    EXPECT_FALSE(folder);
    EXPECT_EQ(folder.error, platform::systemReason(EISDIR));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
}

// The write that Qt's own save file reported as done while leaving an empty file behind.
TEST(FileWriter, FullDiskLeavesTheOldFileWhole)
{
    testing_support::FullDisk disk;
    writeFile(disk.file("doc.lua"), "twelve bytes");
    disk.fill();
    // 5000 bytes against the old twelve: the write has to fail for lack of room, and the old
    // contents must outlive the attempt.
    const auto result = writeWholeFile(disk.file("doc.lua"), QByteArray(5000, 'n'));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, disk.reason());
    EXPECT_EQ(readFile(disk.file("doc.lua")), "twelve bytes");
    QStringList left = entries(disk.path());
    // The disk's own space-filling file is expected and is taken out of the list; anything else
    // beside doc.lua would be a leftover.
    left.removeAll(".filler");
    EXPECT_EQ(left, QStringList{"doc.lua"});
}

TEST(FileWriter, ReadOnlyFileIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.lua");
    writeFile(path, "old");
    testing_support::ReadOnly readOnly(path);
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a file read-only";
    // The folder is still writable, so renaming a new file over this one would work. The refusal
    // has to come from the file's own rights, even with the in-place mode allowed.
    const auto result = writeWholeFile(path, "new", InPlace::WhenFolderIsLocked);
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(readFile(path), "old");
}

TEST(FileWriter, LockedFolderRewritesAWritableFileInPlaceOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("locked");
    QDir().mkpath(sub);
    writeFile(sub + "/doc.lua", "old");
    testing_support::ReadOnly readOnly(sub);
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    // By default a locked folder means failure although the file itself is writable.
    EXPECT_FALSE(writeWholeFile(sub + "/doc.lua", "refused"));
    EXPECT_EQ(readFile(sub + "/doc.lua"), "old");
    ASSERT_TRUE(writeWholeFile(sub + "/doc.lua", "new and longer text", InPlace::WhenFolderIsLocked));
    EXPECT_EQ(readFile(sub + "/doc.lua"), "new and longer text");
    // A shorter text after a longer one shows that the in-place write cuts the file to its new
    // length.
    ASSERT_TRUE(writeWholeFile(sub + "/doc.lua", "short", InPlace::WhenFolderIsLocked));
    EXPECT_EQ(readFile(sub + "/doc.lua"), "short");
    // In-place mode rewrites files that exist; it cannot add one to a locked folder.
    EXPECT_FALSE(writeWholeFile(sub + "/new.lua", "x", InPlace::WhenFolderIsLocked));
    EXPECT_EQ(entries(sub), QStringList{"doc.lua"});
}

TEST(FileWriter, InPlaceOnAFullDiskKeepsTheOldText)
{
    testing_support::FullDisk disk;
    QDir().mkpath(disk.file("locked"));
    writeFile(disk.file("locked/doc.lua"), "old");
    // Declared after `disk`, so it is destroyed first and the folder is unlocked before the disk
    // goes away.
    testing_support::ReadOnly readOnly(disk.file("locked"));
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    disk.fill();
    // Writing in place has no second copy to fall back on, so running out of room partway must
    // still end with the old text in the file.
    EXPECT_FALSE(writeWholeFile(disk.file("locked/doc.lua"), QByteArray(9000, 'n'), InPlace::WhenFolderIsLocked));
    EXPECT_EQ(readFile(disk.file("locked/doc.lua")), "old");
}

} // namespace
