// "Asociar *.qmk" and "Asociar *.lua" in the settings dialog, Module1::AsociarExtension and
// CAssociate: the keys they write, their messages and errors, and what the desktop learns.
#include "platform/key_store.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "shell/association.h"
#include "shell/settings_dialog.h"

#include "support/test_support.h"

#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::KeyStore;
using testing_support::readFile;
using testing_support::writeFile;

// Checks that associating an extension writes the right keys, desktop entry and MIME package, and
// that incomplete arguments write nothing. The fixture points the XDG folders at a temporary
// directory, so the tests work on a store of their own, and puts the old values back at the end.
// Two tests press the buttons of the settings dialog and compare the key store, the files and the
// type name the platform then reports; two others call the code behind them directly. PrintTo
// makes a failed comparison show a QString as readable text in quotes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

class AssociationTest : public ::testing::Test {
protected:
    // The old values are taken in the initialiser list, before the body overwrites the variables.
    // The temporary folder already exists by then, since members are built before the body runs.
    AssociationTest() : m_old{qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")}
    {
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    }
    ~AssociationTest() override
    {
        // A variable that was unset comes back as an empty one, which the XDG rules treat the same
        // way.
        qputenv("XDG_CONFIG_HOME", m_old[0]);
        qputenv("XDG_DATA_HOME", m_old[1]);
    }

    static std::optional<QString> value(const QString &key) { return KeyStore::user().defaultValue(key); }
    // Builds a new dialog for each press, so a second press in a test cannot lean on what the
    // first dialog remembered.
    void click(const char *button)
    {
        auto *dialog = new Form2;
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
        dialog->close();
    }

    QTemporaryDir home;
    testing_support::ProgramFolder folder;
    testing_support::MessageBoxes boxes;

private:
    QByteArray m_old[2];
};

TEST_F(AssociationTest, AsociarQmkRegistersTheProgramForItsDocuments)
{
    // Spaces, both kinds of quotes and a semicolon all mean something to a shell, so this name
    // shows at the launch below whether the path arrives whole.
    const QString document = home.filePath("a b 'c' \"d\"; e.qmk");
    writeFile(document, "print(1)");
    // Asked before the click as well, so that the same question afterwards proves the click made
    // the difference.
    EXPECT_NE(platform::fileTypeName(document), "Quillmark");

    click("Command1");
    const QString p = platform::programFolder();
    EXPECT_EQ(value("clase"), "Quillmark");
    EXPECT_EQ(value(".qmk"), "clase");
    // The %1 marks where the document's path goes when the program is started.
    EXPECT_EQ(value("clase/shell/open/command"), p + "/Qmark %1");
    EXPECT_EQ(value("clase/DefaultIcon"), p + "/qmarkaplication.ico");
    EXPECT_EQ(platform::fileTypeName(document), "Quillmark");
    EXPECT_TRUE(QFile::exists(home.filePath("data/applications/quillmark-clase.desktop")));
    EXPECT_TRUE(QFile::exists(home.filePath("data/mime/packages/quillmark-clase.xml")));

    // Pressed again: the same values, byte for byte.
    const QByteArray first = readFile(KeyStore::userFileName());
    click("Command1");
    // Comparing the whole file also catches duplicate or reordered entries, which single lookups
    // would miss.
    EXPECT_EQ(readFile(KeyStore::userFileName()), first);
    EXPECT_TRUE(boxes.calls().empty());

    // Opening a document now starts the program with the document as its one argument.
    folder.write("Qmark", "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"$0.seen\"\n");
    QFile::setPermissions(folder.file("Qmark"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(platform::shellOpen(document));
    // The script runs apart from the test, so its output has to be waited for. The path is written
    // last, so an ending of .qmk means the output is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return folder.read("Qmark.seen").endsWith(".qmk"); }, 5000));
    // A path split at its spaces would give a count above 1.
    EXPECT_EQ(QString::fromUtf8(folder.read("Qmark.seen")), "1\n" + document);
}

TEST_F(AssociationTest, AsociarLuaRegistersThePlayerBesideTheProgram)
{
    click("KewlButtons4");
    const QString p = platform::programFolder();
    EXPECT_EQ(value("Script .LUA"), "Script LUA para PSP");
    EXPECT_EQ(value(".lua"), "Script .LUA");
    EXPECT_EQ(value("Script .LUA/shell/open/command"), p + "/QK/luaplayer %1");
    EXPECT_EQ(value("Script .LUA/DefaultIcon"), p + "/lua.ico");
    // No x.lua is created here: the type is found from the name alone.
    EXPECT_EQ(platform::fileTypeName(home.filePath("x.lua")), "Script LUA para PSP");
    // The file name comes from the class name in lower case, with the space and the dot together
    // turned into one hyphen: "Script .LUA" gives "script-lua".
    EXPECT_TRUE(QFile::exists(home.filePath("data/applications/quillmark-script-lua.desktop")));

    const QByteArray first = readFile(KeyStore::userFileName());
    click("KewlButtons4");
    EXPECT_EQ(readFile(KeyStore::userFileName()), first);
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(AssociationTest, AsociarExtensionReportsAnEmptyArgumentAndWritesNothing)
{
    struct Row {
        QString description, program, extension, message;
    };
    // The row with all three texts empty fixes the order: a missing description is reported ahead
    // of the others.
    const Row rows[] = {
        {"", "/p/Qmark", ".qmk", " No se especificó la descripción del programa"},
        {"", "", "", " No se especificó la descripción del programa"},
        {"Quillmark", "", ".qmk", "  No se ha especificado la ruta del programa"},
        {"Quillmark", "/p/Qmark", "", "  No se ha especificado la extension del programa"},
    };
    for (const Row &row : rows) {
        // A recorder for each row hides the fixture's one, so the count starts from zero and
        // exactly one message is expected each time.
        testing_support::MessageBoxes seen;
        Module1::AsociarExtension(row.description, row.program, row.extension, "/p/q.ico");
        ASSERT_EQ(seen.calls().size(), 1u) << row.message.toStdString();
        EXPECT_EQ(seen.calls()[0].text, row.message);
        EXPECT_EQ(seen.calls()[0].style, platform::vbOKOnly | platform::vbCritical);
        EXPECT_EQ(seen.calls()[0].title, "Qmark");
    }
    // Neither the key file nor the data folder may appear, so the arguments are checked before the
    // first write.
    EXPECT_FALSE(QFile::exists(KeyStore::userFileName()));
    EXPECT_FALSE(QFile::exists(home.filePath("data")));
}

TEST_F(AssociationTest, AssociateRaisesItsNumberedErrorsAndWritesNothing)
{
    struct Row {
        QString title, className, commandLine;
        int number;
        QString description;
    };
    // With everything empty the title's error, 922, comes first. The other rows leave out one
    // value each.
    const Row rows[] = {
        {"", "Script .LUA", "/p/luaplayer", 922, "Associate Class - Application title not specified"},
        {"", "", "", 922, "Associate Class - Application title not specified"},
        {"Script LUA para PSP", "", "/p/luaplayer", 926,
         "Associate Class - Application Class name not specified"},
        {"Script LUA para PSP", "Script .LUA", "", 930,
         "Associate Class - Command line of the program not specified"},
    };
    for (const Row &row : rows) {
        CAssociate associate;
        associate.setApplicationTitle(row.title);
        associate.setApplicationClass(row.className);
        associate.setExtension(".lua");
        associate.setCommandLine(row.commandLine);
        associate.setIcon("/p/lua.ico");
        try {
            associate.Associate();
            // Reached only when Associate() returns without throwing, which would otherwise let
            // the row pass unnoticed.
            ADD_FAILURE() << "no error " << row.number;
        } catch (const AssociateError &error) {
            EXPECT_EQ(error.number(), row.number);
            EXPECT_EQ(error.source(), "Associate Class");
            EXPECT_EQ(error.description(), row.description);
            EXPECT_EQ(QString::fromStdString(error.what()), row.description);
        }
    }
    EXPECT_FALSE(QFile::exists(KeyStore::userFileName()));
    // The class reports by exception alone; showing a message is left to its caller.
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(AssociationTest, ShippedIconsAreReadable)
{
    // resources/program is what the build lays out beside the executable.
    const QString source = QStringLiteral(QM_SOURCE_DIR);
    for (const char *name : {"qmarkaplication.ico", "lua.ico", "qmarkaplication.png", "lua.png"}) {
        QImageReader reader(source + "/resources/program/" + name);
        // Stops here on an unreadable icon, since the steps below need a working reader.
        ASSERT_TRUE(reader.canRead()) << name;
        reader.jumpToImage(reader.imageCount() - 1);  // the largest picture of a .ico
        EXPECT_EQ(reader.read().size(), QSize(256, 256)) << name;
    }
}

} // namespace
