// The per-user key store: values by key path, persistence, damaged files, failed writes.
#include "platform/key_store.h"

#include "support/file_systems.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::KeyStore;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// The store's folder does not exist at the start, so the first successful write has to create it.
// `dir` is declared first because `file` is built from it.
class KeyStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("Quillmark/classes.keys");
};

TEST_F(KeyStoreTest, ValuesReadBackByAnyCaseAndAfterARestart)
{
    // Holds what a quoted one-line format has to escape, namely a backslash, quotes and a line
    // break, together with a semicolon, a non-ASCII letter and a percent sign.
    const QString awkward = "C:\\a \"b\"\nline two; ñ %1";
    {
        KeyStore store(file);
        // The result tests false when the key has no value; keyExists() is the separate question
        // of whether the key is there.
        EXPECT_FALSE(store.defaultValue("clase"));
        ASSERT_TRUE(store.setDefaultValue("Script .LUA/shell/open/command", "/opt/QK/luaplayer %1"));
        ASSERT_TRUE(store.setDefaultValue("clase", awkward));
        // Parents are created without a value of their own.
        EXPECT_TRUE(store.keyExists("script .lua/SHELL"));
        EXPECT_FALSE(store.defaultValue("Script .LUA/shell"));
        EXPECT_FALSE(store.keyExists("Script .LUA/shell/edit"));
    }
    // A new object on the same path has to get its values from the disk, not from the first
    // store's memory.
    KeyStore reopened(file);
    EXPECT_EQ(reopened.defaultValue("SCRIPT .lua/Shell/Open/Command"), "/opt/QK/luaplayer %1");
    // Slashes at either end of a key path are ignored.
    EXPECT_EQ(reopened.defaultValue("/clase/"), awkward);
    // A key keeps the spelling it was created with.
    ASSERT_TRUE(reopened.setDefaultValue("CLASE", "Quillmark"));
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.contains("[clase]"));
    EXPECT_FALSE(text.contains("[CLASE]"));
    // Parent keys are saved as sections of their own, so they still exist after a reload.
    EXPECT_TRUE(text.contains("[Script .LUA/shell/open]"));
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(dir.filePath("Quillmark")).entryList(QDir::Files), QStringList{"classes.keys"});
}

TEST_F(KeyStoreTest, AnotherStoreOnTheSameFileSeesTheChange)
{
    // Both stores exist before anything is written, so the reader cannot have picked the value up
    // when it was constructed.
    KeyStore reader(file), writer(file);
    ASSERT_TRUE(writer.setDefaultValue(".qmk", "clase"));
    EXPECT_EQ(reader.defaultValue(".qmk"), "clase");
    // A second change straight after the reader has loaded the first: what it already holds must
    // not hide the newer value.
    ASSERT_TRUE(writer.setDefaultValue(".qmk", "otra clase"));
    EXPECT_EQ(reader.defaultValue(".qmk"), "otra clase");
}

TEST_F(KeyStoreTest, DamagedFileIsReadAsFarAsItIsSound)
{
    // A quoted value with bare quotes inside is dropped, so .qmk keeps "clase" from the line
    // before. A value with no closing quote leaves its key without one. A key with a bad escape is
    // dropped together with the values under it.
    static const char damaged[] = "\xEF\xBB\xBF garbage without form\r\n"
                                 "[clase]\r\n"
                                 "@=\"Quillmark\"\r\n"
                                 "[.qmk]\n"
                                 "@=\"clase\"\n"
                                 "@=\"in a \"bare\" quote\"\n"
                                 "[cut/short]\n"
                                 "@=\"no closing quote\n"
                                 "[bad\\escape]\n"
                                 "@=\"lost with its key\"\n"
                                 "@=\"also lost with it\"\n"
                                 "[unclosed\n"
                                 "\x00\x01\xff\xfe binary\n"
                                 "[.lua]\n"
                                 "@=\"Script .LUA\"\n"
                                 "[.tr\0\0";
    // Taking the length from the array keeps the embedded zero bytes; the 1 removes just the
    // literal's own terminator.
    writeFile(file, QByteArray(damaged, sizeof damaged - 1));
    KeyStore store(file);
    EXPECT_EQ(store.defaultValue("clase"), "Quillmark");
    EXPECT_EQ(store.defaultValue(".qmk"), "clase");
    EXPECT_EQ(store.defaultValue(".lua"), "Script .LUA");
    EXPECT_TRUE(store.keyExists("cut/short"));
    // Also shows that the values under the rejected key were not credited to this one, the last
    // valid key before it.
    EXPECT_FALSE(store.defaultValue("cut/short"));
    EXPECT_FALSE(store.keyExists("bad\\escape"));
    EXPECT_FALSE(store.keyExists("unclosed"));

    // The next write leaves a sound file holding what could be read, and the new value.
    ASSERT_TRUE(store.setDefaultValue("clase/DefaultIcon", "/opt/q.ico"));
    KeyStore reopened(file);
    EXPECT_EQ(reopened.defaultValue("clase"), "Quillmark");
    EXPECT_EQ(reopened.defaultValue(".lua"), "Script .LUA");
    EXPECT_EQ(reopened.defaultValue("clase/defaulticon"), "/opt/q.ico");
    // Lines that could not be read are not carried over into the rewritten file.
    EXPECT_FALSE(readFile(file).contains("garbage"));
}

TEST_F(KeyStoreTest, UnreadableFileReadsEmpty)
{
    QDir().mkpath(file);  // a folder where the file should be
    KeyStore store(file);
    EXPECT_FALSE(store.defaultValue("clase"));
    // Nothing can be read, and the write must report failure too instead of pretending the value
    // was kept.
    EXPECT_FALSE(store.setDefaultValue("clase", "Quillmark"));
}

TEST_F(KeyStoreTest, FailedWriteChangesNothing)
{
    // A plain file in the place of a parent folder, so the store's folder cannot be created.
    writeFile(dir.filePath("blocker"), "a file, not a folder");
    KeyStore blocked(dir.filePath("blocker/classes.keys"));
    EXPECT_FALSE(blocked.setDefaultValue("clase", "Quillmark"));
    // The refused value must not linger in memory either, or the store would answer differently
    // from its file.
    EXPECT_FALSE(blocked.defaultValue("clase"));

    KeyStore store(file);
    EXPECT_FALSE(store.setDefaultValue("", "no key"));
    // With the outer slashes ignored, nothing is left to name a key, the same as an empty path.
    EXPECT_FALSE(store.setDefaultValue("//", "no key"));
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(store.setDefaultValue("clase", "Quillmark"));
    const QByteArray before = readFile(file);
    {
        // The folder is locked, not the file, so the temporary file for the replacement cannot be
        // created.
        testing_support::ReadOnly readOnly(dir.filePath("Quillmark"));
        if (!readOnly.active())
            GTEST_SKIP() << "this file system cannot refuse writes";
        EXPECT_FALSE(store.setDefaultValue("clase", "Otra"));
        // After the failed write the same object still answers with the old value.
        EXPECT_EQ(store.defaultValue("clase"), "Quillmark");
    }
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(KeyStore(file).defaultValue("clase"), "Quillmark");
}

TEST_F(KeyStoreTest, UserStoreLivesInTheXdgConfigFolder)
{
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // Ties the location to the fixture's path: the folder Quillmark and the file classes.keys
    // under XDG_CONFIG_HOME.
    EXPECT_EQ(KeyStore::user().fileName(), file);
    EXPECT_TRUE(KeyStore::user().setDefaultValue(".qmk", "clase"));
    EXPECT_TRUE(QFile::exists(file));
    // The checks above are EXPECTs, which do not end the test, so this line is reached even when
    // one of them fails.
    qputenv("XDG_CONFIG_HOME", old);
}

TEST(KeyStoreFailure, FullDiskKeepsTheFileAndTheKeys)
{
    testing_support::FullDisk disk;
    KeyStore store(disk.file("classes.keys"));
    // Saved before the disk is filled, so there is an old state to fall back on.
    ASSERT_TRUE(store.setDefaultValue("clase", "Quillmark"));
    const QByteArray before = readFile(disk.file("classes.keys"));
    disk.fill();
    EXPECT_FALSE(store.setDefaultValue("clase/DefaultIcon", QString(5000, 'i')));
    EXPECT_EQ(readFile(disk.file("classes.keys")), before);
    EXPECT_EQ(store.defaultValue("clase"), "Quillmark");
    // The key was new, so it must be gone altogether, not merely be left without a value.
    EXPECT_FALSE(store.keyExists("clase/DefaultIcon"));
}

// A store that exists but cannot be read is never written over with the one new key.
TEST(KeyStoreFailure, UnreadableFileIsLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("classes.keys");
    ASSERT_TRUE(KeyStore(file).setDefaultValue(".qmk", "clase"));
    const QByteArray before = readFile(file);
    // The open folder would allow the file to be replaced, and mode 0200 blocks just the reading,
    // so the refusal has to come from the failed read.
    testing_support::AsOrdinaryUser::handOver(dir.path(), 0777);
    testing_support::AsOrdinaryUser::handOver(file, 0200);
    {
        testing_support::AsOrdinaryUser user;
        KeyStore store(file);
        EXPECT_FALSE(store.setDefaultValue(".lua", "Script .LUA"));
    }
    // Gives back the right to read so that the contents can be compared.
    testing_support::AsOrdinaryUser::handOver(file, 0600);
    EXPECT_EQ(readFile(file), before);
}

} // namespace
