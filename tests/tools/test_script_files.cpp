// temp.lua, which "Ejecutar" hands to the player: written whole or left as it was.
#include "support/file_systems.h"
#include "support/test_support.h"
#include "tools/script_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

TEST(TempScript, WritesTheTextWithABreakInTheNarrowEncoding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(tools::writeTempScript(dir.filePath("temp.lua"), QString::fromUtf8("print(\"ñ\")")));
    EXPECT_EQ(readFile(dir.filePath("temp.lua")), "print(\"\xC3\xB1\")\r\n");
}

TEST(TempScript, FullDiskKeepsTheOldFile)
{
    testing_support::FullDisk disk;
    writeFile(disk.file("temp.lua"), "old = 1\r\n");
    disk.fill();
    EXPECT_FALSE(tools::writeTempScript(disk.file("temp.lua"), QString(5000, 'x')));
    EXPECT_EQ(readFile(disk.file("temp.lua")), "old = 1\r\n");
}

// A player may still hold the old file open; in a locked program folder it is rewritten.
TEST(TempScript, LockedFolderRewritesTheFileInPlace)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("program"));
    const QString temp = dir.filePath("program/temp.lua");
    writeFile(temp, "old = 1\r\n");
    testing_support::ReadOnly readOnly(dir.filePath("program"));
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    ASSERT_TRUE(tools::writeTempScript(temp, "new = 2"));
    EXPECT_EQ(readFile(temp), "new = 2\r\n");
    EXPECT_FALSE(tools::writeTempScript(dir.filePath("program/other.lua"), "x"));
    EXPECT_EQ(QDir(dir.filePath("program")).entryList(QDir::Files | QDir::Hidden), QStringList{"temp.lua"});
}

} // namespace
