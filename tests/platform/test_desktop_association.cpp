// Exporting a registered file type to the desktop: the desktop's own type or a package of our
// own, .desktop entry, default application, icon, and the desktop's cache tools.
#include "platform/desktop_association.h"

#include "platform/key_store.h"
#include "support/file_systems.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

using platform::KeyStore;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

using Sections = QMap<QString, QMap<QString, QString>>;

// A desktop key file, string escapes resolved.
Sections parseKeyFile(const QString &path)
{
    // Lines that neither open a section nor hold '=' are skipped. Since the result is a map, a key
    // repeated in one section keeps its last value; a test that must notice duplicates has to
    // count them in the raw bytes.
    Sections sections;
    QString section;
    for (const QString &line : QString::fromUtf8(readFile(path)).split('\n')) {
        if (line.startsWith('[')) {
            // For "[Desktop Entry]" the bracket is at index 14, so 13 characters are taken from
            // index 1: "Desktop Entry".
            section = line.mid(1, line.indexOf(']') - 1);
        } else if (line.contains('=')) {
            // Everything after the first '=' belongs to the value, so "k=a=b" gives "a=b".
            QString value, raw = line.section('=', 1);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // A backslash that ends the line has nothing to escape and is kept as it is.
                if (raw[i] != '\\' || i + 1 == raw.size()) {
                    value += raw[i];
                    continue;
                }
                const QChar c = raw[++i];
                // Any other escaped character stands for itself, so two backslashes become one. An
                // Exec value carries a second layer of escapes inside its quotes; this one has to
                // be resolved before execArguments() sees the text.
                value += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
            }
            sections[section][line.section('=', 0, 0)] = value;
        }
    }
    return sections;
}

// The arguments of an Exec value as the desktop reads them (quotes, escapes, "%%").
QStringList execArguments(const QString &exec)
{
    QStringList out;
    QString current;
    // `started` tells an empty quoted argument from no argument at all: "" sets it without adding
    // a character, and an empty string is still appended.
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Backslash escapes count inside quotes; outside them the character falls through to the
        // last branch and is literal.
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (!quoted && c == ' ') {
            // With nothing started, a space adds nothing, so several spaces in a row do not
            // produce empty arguments.
            if (started)
                out << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        out << current;
    // Done after splitting, so the field code "%f" stays visible to the tests while "100%%"
    // becomes "100%".
    return out.replaceInStrings("%%", "%");
}

// One mime-type element of a package. A field stays empty when its element or attribute is absent,
// and the comparisons in the tests then fail on it.
struct MimeType {
    QString type, comment, icon, glob, weight, subclass;
};

QList<MimeType> parseMimePackage(const QString &path)
{
    // The elements are read as a flat stream: a mime-type start appends an entry, and the child
    // elements after it fill in the last entry. A second glob or comment in the same type would
    // overwrite the first.
    QList<MimeType> types;
    QXmlStreamReader xml(readFile(path));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (name == u"mime-info") {
            // name() gives the local name without its namespace, so the namespace has to be
            // checked separately.
            EXPECT_EQ(xml.namespaceUri(), u"http://www.freedesktop.org/standards/shared-mime-info");
        } else if (name == u"mime-type") {
            types.append({attributes.value("type").toString(), {}, {}, {}, {}, {}});
        } else if (types.isEmpty()) {
            // Reported here because types.last() must not be called on an empty list.
            ADD_FAILURE() << "element outside a mime-type";
        } else if (name == u"comment") {
            // This moves the reader on to the closing tag. A child element inside the comment
            // would raise a reader error, which the check after the loop reports.
            types.last().comment = xml.readElementText();
        } else if (name == u"icon") {
            types.last().icon = attributes.value("name").toString();
        } else if (name == u"sub-class-of") {
            types.last().subclass = attributes.value("type").toString();
        } else if (name == u"glob") {
            types.last().glob = attributes.value("pattern").toString();
            types.last().weight = attributes.value("weight").toString();
        }
    }
    // atEnd() also becomes true on a parse error, so leaving the loop does not by itself mean that
    // the document was well formed.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

// Gives each test its own data and config folders by pointing the XDG variables into a temporary
// directory, so exports land there and not in the real user's desktop settings. Tests fill `store`
// and then call exportFileTypeToDesktop(), which is judged by the files it leaves behind.
class DesktopAssociationTest : public ::testing::Test {
protected:
    // The old values are captured in the initializer list, before the body replaces them. PATH is
    // saved too, although it is not changed here, because the cache tool test replaces it.
    DesktopAssociationTest()
        : m_old{qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("PATH")}
    {
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    ~DesktopAssociationTest() override
    {
        // The indexes follow the order of the constructor's initializer: data home, config home,
        // PATH.
        qputenv("XDG_DATA_HOME", m_old[0]);
        qputenv("XDG_CONFIG_HOME", m_old[1]);
        qputenv("PATH", m_old[2]);
    }

    // The Lua player's four keys, in the program's own unquoted form, with the player in a
    // folder whose name needs quoting on the desktop.
    QString registerLua()
    {
        const QString folder = dir.filePath("Mi 'Programa' $HOME \\ \"x\"");
        const QString player = folder + "/QK/luaplayer";
        // Written first because QFile::copy() below does not create folders and needs this one to
        // exist.
        writeFile(player, "#!/bin/sh\n");
        const QString source = QStringLiteral(QM_SOURCE_DIR);
        QFile::copy(source + "/resources/program/lua.ico", folder + "/lua.ico");
        // The extension key names a class, and the class holds the description, the command and
        // the icon: ".lua" leads to "Script .LUA", whose subkeys are shell/open/command and
        // DefaultIcon.
        store.setDefaultValue("Script .LUA", "Script LUA para PSP");
        store.setDefaultValue(".lua", "Script .LUA");
        // No quotes around the path although it contains blanks, so the export has to take all the
        // text before " %1" as the program.
        store.setDefaultValue("Script .LUA/shell/open/command", player + " %1");
        store.setDefaultValue("Script .LUA/DefaultIcon", folder + "/lua.ico");
        return player;
    }

    // Declared before the members below, whose initializers call dir.filePath(); members are
    // initialized in declaration order.
    QTemporaryDir dir;
    QString data = dir.filePath("data"), config = dir.filePath("config");
    // The key file lies outside both `data` and `config`, so a test can check that an export
    // created neither of them.
    KeyStore store{dir.filePath("classes.keys")};

private:
    QByteArray m_old[3];
};

// *.lua is the desktop's text/x-lua: the player becomes its default, and no type is defined,
// so every other program goes on seeing .lua files as Lua scripts.
TEST_F(DesktopAssociationTest, LuaJoinsTheDesktopsOwnTypeAndDefinesNone)
{
    // A precondition on the machine's MIME database: without text/x-lua the export would have no
    // desktop type to join. MatchExtension goes by the name alone, so a.lua need not exist.
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile("a.lua", QMimeDatabase::MatchExtension).name(), "text/x-lua");
    const QString player = registerLua();
    // Two choices that have nothing to do with Lua, one in each section, to show that the export
    // edits the list and does not replace it.
    writeFile(config + "/mimeapps.list", "[Default Applications]\ntext/html=firefox.desktop\n\n"
                                         "[Added Associations]\ntext/plain=gedit.desktop;\n");
    ASSERT_TRUE(platform::exportFileTypeToDesktop(".lua", store));

    // Listing a folder that does not exist also gives an empty list, so this holds whether or not
    // the export creates mime/packages.
    EXPECT_EQ(QDir(data + "/mime/packages").entryList(QDir::Files), QStringList{});
    const auto entry = parseKeyFile(data + "/applications/quillmark-script-lua.desktop")["Desktop Entry"];
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Comment"], "Script LUA para PSP");
    // The whole path comes back as one argument, which proves that the quoting round-trips, and
    // "%1" has become the desktop's "%f".
    EXPECT_EQ(execArguments(entry["Exec"]), (QStringList{player, "%f"}));
    EXPECT_EQ(entry["TryExec"], player);
    EXPECT_EQ(entry["MimeType"], "text/x-lua;");
    // The program's icon names the player; the type keeps the theme's icon.
    EXPECT_EQ(entry["Icon"], "quillmark-script-lua");
    // A missing or undecodable PNG loads as a null image of size 0 by 0, so the size check also
    // proves that the icon was written.
    EXPECT_EQ(QImage(data + "/icons/hicolor/128x128/apps/quillmark-script-lua.png").size(), QSize(128, 128));
    EXPECT_FALSE(QDir(data + "/icons/hicolor/128x128/mimetypes").exists());

    // Exporting again changes nothing; the user's other choices stay.
    ASSERT_TRUE(platform::exportFileTypeToDesktop(".lua", store));
    // Counted in the raw bytes, since parseKeyFile() would fold a duplicate line into one entry.
    EXPECT_EQ(readFile(config + "/mimeapps.list").count("text/x-lua="), 1);
    const Sections apps = parseKeyFile(config + "/mimeapps.list");
    // Compares the whole section, so an extra default would fail the test as well as a lost one.
    EXPECT_EQ(apps["Default Applications"],
              (QMap<QString, QString>{{"text/html", "firefox.desktop"}, {"text/x-lua", "quillmark-script-lua.desktop"}}));
    EXPECT_EQ(apps["Added Associations"]["text/plain"], "gedit.desktop;");
}

// Nobody knows *.qmk: it gets a type of its own, named, with its icon, above the stock weight.
TEST_F(DesktopAssociationTest, QmkGetsATypeOfItsOwn)
{
    // No file is created at this path: the export is expected to succeed with a command whose
    // program is absent.
    const QString program = dir.filePath("Qmark");
    QFile::copy(QStringLiteral(QM_SOURCE_DIR "/resources/program/qmarkaplication.ico"), dir.filePath("q.ico"));
    store.setDefaultValue("clase", "Quillmark");
    store.setDefaultValue(".qmk", "clase");
    store.setDefaultValue("clase/shell/open/command", program + " %1");
    store.setDefaultValue("clase/DefaultIcon", dir.filePath("q.ico"));
    ASSERT_TRUE(platform::exportFileTypeToDesktop(".qmk", store));

    const QList<MimeType> types = parseMimePackage(data + "/mime/packages/quillmark-clase.xml");
    // An ASSERT, because the lines below index types[0].
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types[0].type, "application/x-clase");
    EXPECT_EQ(types[0].comment, "Quillmark");
    EXPECT_EQ(types[0].glob, "*.qmk");
    // A missing weight attribute is an empty string, toInt() makes that 0, and the check fails.
    EXPECT_GT(types[0].weight.toInt(), 50);
    // As a subclass of text/plain, the type can still be opened by programs that handle plain
    // text.
    EXPECT_EQ(types[0].subclass, "text/plain");
    EXPECT_EQ(types[0].icon, "application-x-clase");
    EXPECT_EQ(QImage(data + "/icons/hicolor/128x128/mimetypes/application-x-clase.png").size(), QSize(128, 128));
    const auto entry = parseKeyFile(data + "/applications/quillmark-clase.desktop")["Desktop Entry"];
    EXPECT_EQ(entry["MimeType"], "application/x-clase;");
    EXPECT_EQ(execArguments(entry["Exec"]), (QStringList{program, "%f"}));
    EXPECT_EQ(parseKeyFile(config + "/mimeapps.list")["Default Applications"]["application/x-clase"],
              "quillmark-clase.desktop");
    // Where the desktop's tool is installed, it accepts the package.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // A globs2 line reads weight:type:pattern, so this also pins the weight to 60.
        EXPECT_TRUE(readFile(data + "/mime/globs2").contains("60:application/x-clase:*.qmk\n"));
    }
}

// An earlier export defined application/x-script-lua for *.lua; the next one takes it away, so
// that .lua files are text/x-lua again.
TEST_F(DesktopAssociationTest, AnEarlierTypeOfOursForLuaIsTakenAway)
{
    // No earlier export is run. Its leftovers, a package and a type icon, are written by hand
    // below under the names the class "Script .LUA" produces.
    registerLua();
    const QString package = data + "/mime/packages/quillmark-script-lua.xml";
    const QString typeIcon = data + "/icons/hicolor/128x128/mimetypes/application-x-script-lua.png";
    writeFile(package, "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/"
                       "shared-mime-info\"><mime-type type=\"application/x-script-lua\"><glob pattern=\"*.lua\" "
                       "weight=\"60\"/></mime-type></mime-info>\n");
    // Not a real image; what counts is whether the file is removed.
    writeFile(typeIcon, "png");
    ASSERT_TRUE(platform::exportFileTypeToDesktop(".lua", store));
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_FALSE(QFile::exists(typeIcon));
    EXPECT_EQ(parseKeyFile(data + "/applications/quillmark-script-lua.desktop")["Desktop Entry"]["MimeType"],
              "text/x-lua;");
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_FALSE(readFile(data + "/mime/globs2").contains("x-script-lua"));
    }
}

TEST_F(DesktopAssociationTest, CacheToolsRunWhenInstalledAndAreNotNeeded)
{
    registerLua();
    const QString bin = dir.filePath("bin"), log = dir.filePath("tools.log");
    for (const char *tool : {"update-mime-database", "update-desktop-database"}) {
        writeFile(bin + '/' + tool, "#!/bin/sh\necho \"${0##*/} $*\" >> '" + log.toUtf8() + "'\n");
        // The scripts need the execute bit to be found and run through PATH.
        QFile::setPermissions(bin + '/' + tool, QFile::ReadOwner | QFile::ExeOwner);
    }
    qputenv("PATH", bin.toUtf8());
    ASSERT_TRUE(platform::exportFileTypeToDesktop(".lua", store));
    // One call each, the MIME database first. The log is read right after the export returns, so
    // both tools must have finished by then. The MIME tool runs even though *.lua gets no package.
    EXPECT_EQ(QString::fromUtf8(readFile(log)),
              "update-mime-database " + data + "/mime\nupdate-desktop-database " + data + "/applications\n");

    // The folder is not created, so neither tool can be found.
    qputenv("PATH", dir.filePath("empty").toUtf8());
    // Clears the first export's output; otherwise the .desktop file checked below could be the old
    // one.
    QDir(data).removeRecursively();
    EXPECT_TRUE(platform::exportFileTypeToDesktop(".lua", store));
    EXPECT_TRUE(QFile::exists(data + "/applications/quillmark-script-lua.desktop"));
}

TEST_F(DesktopAssociationTest, OnlyARegisteredExtensionIsExported)
{
    registerLua();
    // Registers the name without its dot, so refusing "lua" below rests on the form of the
    // extension and not on a missing key.
    store.setDefaultValue("lua", "Script .LUA");
    // This class name is all dots and has no letter to build a name such as quillmark-script-lua
    // from.
    store.setDefaultValue(".sinnombre", "...");
    for (const char *extension : {".qmk", "", ".", "lua", ".sinnombre"})
        EXPECT_FALSE(platform::exportFileTypeToDesktop(extension, store)) << extension;
    // A refusal leaves no trace, not even an empty folder.
    EXPECT_FALSE(QFile::exists(data));
    EXPECT_FALSE(QFile::exists(config + "/mimeapps.list"));
    // desktopMimeType() works from the class name alone: it gives application/x-script-lua here
    // although exporting .lua uses text/x-lua.
    EXPECT_EQ(platform::desktopMimeType("Script .LUA"), "application/x-script-lua");
    EXPECT_EQ(platform::desktopMimeType("clase"), "application/x-clase");
}

// The user's own choices in mimeapps.list survive a full disk and a locked folder.
TEST_F(DesktopAssociationTest, FailedWritesKeepTheUsersDefaults)
{
    registerLua();
    const QByteArray mine = "[Default Applications]\ntext/html=firefox.desktop\n";
    {
        testing_support::FullDisk disk;
        // Only the config folder moves to the full disk. The data folder stays on the ordinary
        // one, so the failure comes from mimeapps.list and must still make the whole export return
        // false.
        qputenv("XDG_CONFIG_HOME", disk.path().toUtf8());
        writeFile(disk.file("mimeapps.list"), mine);
        disk.fill();
        EXPECT_FALSE(platform::exportFileTypeToDesktop(".lua", store));
        EXPECT_EQ(readFile(disk.file("mimeapps.list")), mine);
        // Points back to the ordinary folder before the disk goes out of scope; the second half of
        // the test uses it.
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
    }
    writeFile(config + "/mimeapps.list", mine);
    // Taken after the list is written, since the locked folder would refuse a new file.
    testing_support::ReadOnly readOnly(config);
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    EXPECT_FALSE(platform::exportFileTypeToDesktop(".lua", store));
    EXPECT_EQ(readFile(config + "/mimeapps.list"), mine);
    // Hidden files are listed too, so a temporary file left by the failed write would show up.
    EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList{"mimeapps.list"});
}

// A mimeapps.list that exists but cannot be read is never written over with the one new line.
TEST_F(DesktopAssociationTest, AnUnreadableMimeappsListIsLeftAlone)
{
    registerLua();
    const QString list = config + "/mimeapps.list";
    const QByteArray mine = "[Default Applications]\ntext/html=firefox.desktop\n";
    writeFile(list, mine);
    // The folders are open to everyone while the list has mode 0200, writable but not readable by
    // its owner. Replacing the list would therefore succeed, and the failed read is the one thing
    // that can stop the export.
    testing_support::AsOrdinaryUser::handOver(dir.path(), 0777);
    testing_support::AsOrdinaryUser::handOver(config, 0777);
    testing_support::AsOrdinaryUser::handOver(list, 0200);
    {
        testing_support::AsOrdinaryUser user;
        EXPECT_FALSE(platform::exportFileTypeToDesktop(".lua", store));
    }
    // Made readable again so that the bytes can be compared.
    testing_support::AsOrdinaryUser::handOver(list, 0600);
    EXPECT_EQ(readFile(list), mine);
}

} // namespace
