// The settings file follows the Windows private-profile rules.
#include "platform/ini_file.h"
#include "shell/module1.h"
#include "support/file_systems.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// One file and one lookup in it. The contents are a QByteArray because some cases hold zero bytes
// or bytes that are not valid text.
struct ReadCase {
    const char *name;
    QByteArray file;
    const char *section;
    const char *key;
    const char *expected;  // what LeerIni returns with the default "def"
};

// Prints the case name in failure messages; without it the test framework would dump the struct's
// raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, GivesTheWindowsValue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    writeFile(path, GetParam().file);
    // "def" stands for a missing section, a missing key and an empty value alike, so the cases
    // cannot tell these three apart.
    EXPECT_EQ(Module1::LeerIni(path, GetParam().section, GetParam().key, "def"),
              QString::fromUtf8(GetParam().expected));
}

// A 300-character value, 45 more than the limit tested below.
const QByteArray kLong = "[a]\r\nk=" + QByteArray(300, 'x') + "\r\n";

// Quotes go as a matching pair, and blanks inside them go too: k=" si " gives si, while k="v keeps
// its quote. For a repeated section the search stops at the first one, so a key that stands only
// in the second gives the default. The junk case passes its length because the bytes start with a
// zero; 12 takes in the literal's closing zero as well.
INSTANTIATE_TEST_SUITE_P(Rules, IniRead, ::testing::Values(
    ReadCase{"plain", "[general]\r\nnuevo=si\r\n", "general", "nuevo", "si"},
    ReadCase{"spacesAroundValue", "[general]\r\nnuevo =   si   \r\n", "general", "nuevo", "si"},
    ReadCase{"tabsAroundValue", "[general]\r\nnuevo=\tsi\t\r\n", "general", "nuevo", "si"},
    ReadCase{"caseOfNames", "[ GeNeRaL ]\r\nNUEVO=si\r\n", "general", "nuevo", "si"},
    ReadCase{"emptyValueGivesDefault", "[general]\r\nnuevo=\r\n", "general", "nuevo", "def"},
    ReadCase{"missingKey", "[general]\r\nother=1\r\n", "general", "nuevo", "def"},
    ReadCase{"missingSection", "[x]\r\nnuevo=si\r\n", "general", "nuevo", "def"},
    ReadCase{"quotesRemoved", "[a]\r\nk=\" si \"\r\n", "a", "k", "si"},
    ReadCase{"singleQuotes", "[a]\r\nk='v'\r\n", "a", "k", "v"},
    ReadCase{"unmatchedQuoteStays", "[a]\r\nk=\"v\r\n", "a", "k", "\"v"},
    ReadCase{"lineWithoutEquals", "[a]\r\nk\r\nk=2\r\n", "a", "k", "2"},
    ReadCase{"splitAtFirstEquals", "[a]\r\nk=b=c\r\n", "a", "k", "b=c"},
    ReadCase{"firstDuplicateKeyWins", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
    ReadCase{"firstDuplicateSectionSearched", "[a]\r\nx=1\r\n[a]\r\nk=2\r\n", "a", "k", "def"},
    ReadCase{"lfEndings", "[a]\nk=1\n", "a", "k", "1"},
    ReadCase{"crEndings", "[a]\rk=1\r", "a", "k", "1"},
    ReadCase{"byteOrderMark", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "1"},
    ReadCase{"keyInNextSectionNotSeen", "[a]\r\n[b]\r\nk=1\r\n", "a", "k", "def"},
    ReadCase{"binaryJunk", QByteArray("\x00\xff\x13[\x01=\x02\r\n\x80\x81", 12), "a", "k", "def"}),
    testing_support::CaseName());

TEST(IniReadLimits, LongValueIsCutTo255Characters)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    writeFile(path, kLong);
    EXPECT_EQ(Module1::LeerIni(path, "a", "k", "def"), QString(255, 'x'));
}

TEST(IniReadLimits, MissingFileGivesDefaultAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // LeerIni hands the default back with its blanks, whereas Ini::read on the next line drops the
    // trailing ones.
    EXPECT_EQ(Module1::LeerIni(path, "inicio", "ejecuciones", " d "), " d ");
    EXPECT_EQ(platform::Ini::read(path, "inicio", "ejecuciones", "d  ").value, "d");
    EXPECT_FALSE(QFileInfo::exists(path));
}

// One write and the exact bytes of the whole file before and after it.
struct WriteCase {
    const char *name;
    QByteArray before;  // empty: no file
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, KeepsOtherLinesByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // With no file written first, the case also covers creating one.
    if (!GetParam().before.isEmpty())
        writeFile(path, GetParam().before);
    // No result is checked here; the bytes in the file are the whole test.
    Module1::EscribirIni(path, GetParam().section, GetParam().key, GetParam().value);
    EXPECT_EQ(readFile(path), GetParam().after);
}

// An unfinished last line is closed before a section is added, and added lines end in CRLF even in
// an LF file. A new key goes before the blank line that ends its section. A replaced line keeps
// its own line ending but takes the caller's spelling and loses its indent: " k=old" written as K
// becomes "K=new", and the k in [b] stays.
INSTANTIATE_TEST_SUITE_P(Rules, IniWrite, ::testing::Values(
    WriteCase{"newFile", "", "inicio", "ejecuciones", "1", "[inicio]\r\nejecuciones=1\r\n"},
    WriteCase{"newSectionAtEnd", "; c\n[a]\nx=1", "inicio", "k", "v", "; c\n[a]\nx=1\r\n[inicio]\r\nk=v\r\n"},
    WriteCase{"newKeyAtEndOfSection", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "A", "k", "v",
              "[a]\r\nx=1\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
    WriteCase{"replaceKeepsNeighbours", "[a]\nx = 1 ; keep\n k=old\n[b]\nk=3\n", "a", "K", "new",
              "[a]\nx = 1 ; keep\nK=new\n[b]\nk=3\n"},
    WriteCase{"emptyValue", "[a]\r\nk=1\r\n", "a", "k", "", "[a]\r\nk=\r\n"},
    WriteCase{"leadingBlanksDropped", "", "a", "k", "  si", "[a]\r\nk=si\r\n"}),
    testing_support::CaseName());

TEST(IniWriteFailure, ReadOnlyFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    writeFile(path, "[a]\r\nk=1\r\n");
    testing_support::ReadOnly readOnly(path);
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a file read-only";
    // The folder is writable, so the refusal depends on the file's own rights and not on a failed
    // temporary file.
    EXPECT_FALSE(platform::Ini::write(path, "a", "k", "2"));
    EXPECT_EQ(readFile(path), "[a]\r\nk=1\r\n");
}

TEST(IniWriteFailure, MissingFolderIsNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("none/config.ini");
    // The parent folder is not created, unlike KeyStore, which makes its own.
    EXPECT_FALSE(platform::Ini::write(path, "a", "k", "2"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(IniWriteFailure, FullDiskLeavesTheOldFileWhole)
{
    testing_support::FullDisk disk;
    const QString path = disk.file("config.ini");
    writeFile(path, "[a]\r\nk=1\r\n");
    disk.fill();
    // A value far larger than the old file, so the rewritten file cannot fit on the filled disk.
    EXPECT_FALSE(platform::Ini::write(path, "a", "k", QString(5000, 'v')));
    EXPECT_EQ(readFile(path), "[a]\r\nk=1\r\n");
}

TEST(IniWriteFailure, ReadOnlyFolderLeavesTheFileAlone)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("program"));
    const QString path = dir.filePath("program/config.ini");
    writeFile(path, "[a]\r\nk=1\r\n");
    testing_support::ReadOnly readOnly(dir.filePath("program"));
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    // The file itself is writable, but Ini::write does not fall back to rewriting it in place when
    // the folder is locked.
    EXPECT_FALSE(platform::Ini::write(path, "a", "k", "2"));
    EXPECT_EQ(readFile(path), "[a]\r\nk=1\r\n");
    // Also lists hidden files, to catch a temporary file left behind.
    EXPECT_EQ(QDir(dir.filePath("program")).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
}

// A file that exists but cannot be read is never taken for an empty one and written over.
TEST(IniWriteFailure, UnreadableFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    writeFile(path, "[general]\r\nnuevo=si\r\n[inicio]\r\nejecuciones=0\r\n");
    // The folder is open and the file write-only, so a replacement would go through if the failed
    // read were ignored.
    testing_support::AsOrdinaryUser::handOver(dir.path(), 0777);
    testing_support::AsOrdinaryUser::handOver(path, 0200);
    {
        testing_support::AsOrdinaryUser user;
        // For the reader an unreadable file counts as a missing one: the default "no" comes back
        // although the file says "si".
        EXPECT_EQ(Module1::LeerIni(path, "general", "nuevo", "no"), "no");
        EXPECT_FALSE(platform::Ini::write(path, "inicio", "ejecuciones", "1"));
        // Tried as well as Ini::write; the byte comparison at the end covers both calls.
        Module1::EscribirIni(path, "inicio", "ejecuciones", "1");
    }
    testing_support::AsOrdinaryUser::handOver(path, 0600);
    EXPECT_EQ(readFile(path), "[general]\r\nnuevo=si\r\n[inicio]\r\nejecuciones=0\r\n");
}

// Read by the rule for documents (UTF-8 when valid, else Windows-1252) and written back in the
// encoding it was read in.
TEST(IniEncoding, Windows1252FileReadsAndStaysWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // The byte FA is ú in Windows-1252 and cannot occur in valid UTF-8, which is what makes the
    // reader fall back.
    writeFile(path, "[explorador]\r\npath=/home/u/M\xFAsica\r\n");
    EXPECT_EQ(Module1::LeerIni(path, "explorador", "path", ""), QString::fromUtf8("/home/u/Música"));
    ASSERT_TRUE(platform::Ini::write(path, "general", "nuevo", QString::fromUtf8("sí")));
    // The new í is stored as the single byte ED, and the older line keeps its FA.
    EXPECT_EQ(readFile(path), "[explorador]\r\npath=/home/u/M\xFAsica\r\n[general]\r\nnuevo=s\xED\r\n");
    // A value that Windows-1252 cannot hold makes the file UTF-8 rather than lose a character.
    ASSERT_TRUE(platform::Ini::write(path, "general", "nuevo", QString::fromUtf8("✓")));
    // The whole file is converted, not just the new line: ú in the untouched section goes from FA
    // to C3 BA.
    EXPECT_EQ(readFile(path), "[explorador]\r\npath=/home/u/M\xC3\xBAsica\r\n[general]\r\nnuevo=\xE2\x9C\x93\r\n");
}

TEST(IniEncoding, NewAndUtf8FilesAreUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    ASSERT_TRUE(platform::Ini::write(path, "explorador", "path", QString::fromUtf8("/media/Música")));
    // UTF-8 without a byte order mark.
    EXPECT_EQ(readFile(path), "[explorador]\r\npath=/media/M\xC3\xBAsica\r\n");
    EXPECT_EQ(Module1::LeerIni(path, "explorador", "path", ""), QString::fromUtf8("/media/Música"));
}

} // namespace
