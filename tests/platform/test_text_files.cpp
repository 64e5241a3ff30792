// Documents survive a load and a save byte for byte, whatever their line ends and encoding.
#include "controls/code_editor.h"
#include "support/file_systems.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

struct RoundTrip {
    const char *name;
    QByteArray bytes;
};

void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }

class EditorRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(EditorRoundTrip, SavesTheBytesItRead)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("in.lua"), GetParam().bytes);
    controls::CodeEditor editor;
    ASSERT_TRUE(editor.LoadFile(dir.filePath("in.lua")));
    ASSERT_TRUE(editor.SaveFile(dir.filePath("out.lua")));
    EXPECT_EQ(readFile(dir.filePath("out.lua")), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, EditorRoundTrip, ::testing::Values(
    RoundTrip{"crOnly", "a = 1\rb = 2\rprint(a)\r"},
    RoundTrip{"mixedEnds", "while true do\rscreen:clear()\r\n\nend"},
    RoundTrip{"utf8", "-- canción \xC3\xB1\r\nprint(\"\xE2\x82\xAC\")\r\n"},
    RoundTrip{"windows1252", "-- canci\xF3n \x80 \x81\x8D\x8F\x90\x9D \xFF\r\n"},
    RoundTrip{"nulByte", QByteArray("ab\0cd\r\n", 6)},
    RoundTrip{"empty", ""}),
    testing_support::CaseName());

TEST(EditorText, Windows1252IsShownAsItsCharacters)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.lua"), "ni\xF1o \x80");
    controls::CodeEditor editor;
    ASSERT_TRUE(editor.LoadFile(dir.filePath("a.lua")));
    EXPECT_EQ(editor.Text(), QString::fromUtf8("niño €"));
}

// A document whose folder the user may not write is saved into its own file all the same;
// a new file cannot be made there.
TEST(EditorSave, LockedFolderRewritesAWritableFileInPlace)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath("ro");
    QDir().mkpath(sub);
    writeFile(sub + "/doc.qmk", "old text");
    testing_support::ReadOnly readOnly(sub);
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    controls::CodeEditor editor;
    editor.setTextValue("new text");
    ASSERT_TRUE(editor.SaveFile(sub + "/doc.qmk"));
    EXPECT_EQ(readFile(sub + "/doc.qmk"), "new text");
    EXPECT_FALSE(editor.SaveFile(sub + "/other.qmk"));
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.qmk"});
}

TEST(EditorSave, FullDiskKeepsTheOldFileAndSaysWhy)
{
    testing_support::FullDisk disk;
    writeFile(disk.file("doc.qmk"), "twelve bytes");
    disk.fill();
    controls::CodeEditor editor;
    editor.setTextValue(QString(3000, 'x'));
    const platform::WriteResult result = editor.SaveFile(disk.file("doc.qmk"));
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, disk.reason());
    EXPECT_EQ(readFile(disk.file("doc.qmk")), "twelve bytes");
}

TEST(EditorLoad, MissingFileFailsAndKeepsTheText)
{
    controls::CodeEditor editor;
    editor.setTextValue("kept");
    EXPECT_FALSE(editor.LoadFile("/nonexistent/quillmark/file.lua"));
    EXPECT_EQ(editor.Text(), "kept");
}

} // namespace
