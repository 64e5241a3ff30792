// Opening files through the commands registered in the key store, and file type names.
#include "platform/key_store.h"
#include "platform/shell_open.h"

#include "support/test_support.h"

#include <QDesktopServices>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using platform::KeyStore;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Catches what would go to the desktop's default handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class ShellOpenTest : public ::testing::Test {
protected:
    ShellOpenTest() : m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    ~ShellOpenTest() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    // A program that writes its argument count and first argument to seen.txt beside it.
    QString makeRecorder(const QString &relative)
    {
        const QString program = dir.filePath(relative);
        const QString seen = QFileInfo(program).path() + "/seen.txt";
        writeFile(program, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > '"
                               + seen.toUtf8() + "'\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    void registerType(const QString &extension, const QString &className, const QString &typeName,
                      const QString &command)
    {
        KeyStore &store = KeyStore::user();
        ASSERT_TRUE(store.setDefaultValue(extension, className));
        if (!typeName.isNull()) {
            ASSERT_TRUE(store.setDefaultValue(className, typeName));
        }
        if (!command.isNull()) {
            ASSERT_TRUE(store.setDefaultValue(className + "/shell/open/command", command));
        }
    }

    QTemporaryDir dir;

private:
    QByteArray m_oldConfig;
};

TEST_F(ShellOpenTest, RegisteredCommandGetsThePathAsOneArgument)
{
    const QString program = makeRecorder("Mis Programas/abrir");
    writeFile(dir.filePath("Mis"), "a shorter path that must not be started");
    const QString document = dir.filePath("a b 'c' \"d\"; e & $(x).qkt");
    writeFile(document, "print(1)");
    // The unquoted form that the program registers, and the quoted one of other programs.
    for (const QString &command : {program + " %1", '"' + program + "\" \"%1\""}) {
        SCOPED_TRACE(command.toStdString());
        registerType(".qkt", "Prueba QKT", "Prueba", command);
        QFile::remove(dir.filePath("Mis Programas/seen.txt"));
        ASSERT_TRUE(platform::shellOpen(document));
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(dir.filePath("Mis Programas/seen.txt")).contains(';'); }, 5000));
        EXPECT_EQ(QString::fromUtf8(readFile(dir.filePath("Mis Programas/seen.txt"))), "1\n" + document);
    }
}

TEST_F(ShellOpenTest, WithoutACommandTheDesktopOpensTheFile)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    registerType(".qkt", "Prueba QKT", "Prueba", QString());  // a class without a command
    const QString missingProgram = dir.filePath("nowhere/program");
    registerType(".qkx", "Roto", "Roto", missingProgram + " %1");

    EXPECT_TRUE(platform::shellOpen(dir.filePath("x.qkt")));
    EXPECT_TRUE(platform::shellOpen(dir.filePath("notes.txt")));
    // A registered program that is not there opens nothing, as the shell reports.
    EXPECT_FALSE(platform::shellOpen(dir.filePath("x.qkx")));
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(dir.filePath("x.qkt")),
                                         QUrl::fromLocalFile(dir.filePath("notes.txt"))}));
}

TEST_F(ShellOpenTest, CommandLinesComeApartAsTheShellReadsThem)
{
    const QString program = makeRecorder("Mis Programas/abrir");
    writeFile(dir.filePath("Mis"), "shorter");
    struct Row {
        QString command, program;
        QStringList arguments;
    };
    const Row rows[] = {
        {program + " %1", program, {"%1"}},
        {"  " + program + "   %1 ", program, {"%1"}},
        {program + "  -x  --y", program, {"-x", "--y"}},
        {'"' + program + "\" -a \"%1\"", program, {"-a", "%1"}},
        {"\"/no such/prog", "/no such/prog", {}},
        {"/missing/prog --file=\"a b\"", "/missing/prog", {"--file=a b"}},
        // A registered player that users have not put in place yet: the whole path before
        // "%1" is the program, never the decoy file "Mis" at a shorter part of it.
        {dir.filePath("Mis Programas/QK/luaplayer %1"), dir.filePath("Mis Programas/QK/luaplayer"), {"%1"}},
        {"luaplayer", "luaplayer", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command.toStdString());
        const platform::CommandLine line = platform::splitCommandLine(row.command);
        EXPECT_EQ(line.program, row.program);
        EXPECT_EQ(line.arguments, row.arguments);
    }
    const QString path = "/a b/\"c\"; d.lua";
    EXPECT_EQ(platform::withFileArgument({"-x", "%1"}, path), (QStringList{"-x", path}));
    EXPECT_EQ(platform::withFileArgument({"--file=%1"}, path), QStringList{"--file=" + path});
    EXPECT_EQ(platform::withFileArgument({"-x"}, path), (QStringList{"-x", path}));
}

TEST_F(ShellOpenTest, TypeNameComesFromTheRegisteredClass)
{
    const QString document = dir.filePath("guion.QMK");
    writeFile(document, "print(1)");
    const QString desktopName = QMimeDatabase().mimeTypeForFile(document).comment();
    EXPECT_EQ(platform::fileTypeName(document), desktopName);
    EXPECT_NE(platform::fileTypeName(document), "Quillmark");

    registerType(".qmk", "clase", QString(), QString());
    EXPECT_EQ(platform::fileTypeName(document), desktopName);  // a class without a name
    registerType(".qmk", "clase", "Quillmark", QString());
    EXPECT_EQ(platform::fileTypeName(document), "Quillmark");
    EXPECT_EQ(platform::fileExtension(document), ".QMK");
    EXPECT_EQ(platform::fileExtension(dir.filePath("sin.extension/nombre")), QString());
}

} // namespace

#include "test_shell_open.moc"
