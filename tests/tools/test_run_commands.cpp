// "Ejecutar", temp.lua, "Compilar y guardar" and the code templates of the main window.
#include "main_window_fixture.h"

#include "platform/key_store.h"
#include "platform/program_folder.h"
#include "shell/default_script.h"
#include "tools/snippet_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace {

// Catches what the program hands to the desktop to open.
class OpenCatcher : public QObject {
    Q_OBJECT
public:
    // The handler holds for the whole process and finds the slot by its name, so the class needs
    // Q_OBJECT and the slot must stay called "open". While a catcher lives, file URLs land in its
    // list instead of starting a desktop program.
    OpenCatcher() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // Qt must not be left calling an object that is gone.
    ~OpenCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
    QStringList opened;
public slots:
    // Stores plain local paths, so tests can compare them with the names they built, blanks and
    // quotes included.
    void open(const QUrl &url) { opened << url.toLocalFile(); }
};

QString luac() { return QStringLiteral(QM_LUAC); }

// luac's complaint about the file, or "" when it parses.
std::string luaSyntaxErrors(const QString &path)
{
    QProcess p;
    // With -p luac only parses and writes no output file. The arguments go as a list, without a
    // shell, so odd characters in the path need no quoting.
    p.start(luac(), {"-p", path});
    // Also false when the program cannot be started. The reason is returned as if it were a
    // complaint, so the caller's comparison with "" fails and prints it.
    if (!p.waitForFinished(10000))
        return "luac did not run: " + luac().toStdString() + " (install Debian's lua5.1)";
    return p.exitCode() == 0 ? std::string() : p.readAllStandardError().toStdString();
}

QString sourceFile(const QString &relative) { return QStringLiteral(QM_SOURCE_DIR "/") + relative; }

using RunCommands = MainWindowTest;

TEST_F(RunCommands, TempFileFollowsRunsLoadsAndCloses)
{
    // A program folder whose path holds blanks, quotes and a semicolon.
    const QString programDir = folder.file("mis \"scripts\"; PSP");
    QDir().mkpath(programDir);
    // Comes before nuevo(), because opening a document already writes temp.lua into the program
    // folder.
    platform::setProgramFolder(programDir);
    const QString temp = programDir + "/temp.lua";
    OpenCatcher catcher;

    frmDocumento *first = nuevo();
    // The file is the text of the last run plus CR LF; before any run that text is empty, which
    // leaves the two bytes alone.
    EXPECT_EQ(testing_support::readFile(temp), QByteArray("\r\n"));  // nothing run yet

    first->txtFile->setTextValue("screen:print(0, 0, \"año\", Color.new(255, 0, 0))");
    singleWindow<Form4>()->showTool(true);  // a tool window is active: the document still runs
    trigger("ejecutar_lua");
    // The file is UTF-8: the ñ becomes the bytes C3 B1, and a CR LF follows the text, which had
    // none.
    EXPECT_EQ(testing_support::readFile(temp),
              QByteArray("screen:print(0, 0, \"a\xc3\xb1o\", Color.new(255, 0, 0))\r\n"));
    EXPECT_EQ(catcher.opened, QStringList{temp});

    // A new window writes the last run's text again; any close deletes the file.
    QFile::remove(temp);
    // The new document holds the default script, yet the file gets the text last run from the
    // first one.
    frmDocumento *second = nuevo();
    EXPECT_EQ(testing_support::readFile(temp),
              QByteArray("screen:print(0, 0, \"a\xc3\xb1o\", Color.new(255, 0, 0))\r\n"));
    // The first document is still open, so the deletion does not wait for the last window.
    closeWindow(second);
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RunCommands, EjecutarStartsTheRegisteredProgramWithTheFileAsItsArgument)
{
    // The key store of this test alone.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.file("config").toUtf8());
    // Puts the variable back at the end of the scope, also when a failing ASSERT leaves the test
    // early; later tests would otherwise read this key store.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_CONFIG_HOME", value); }
    } restore{oldConfig};

    // A player that writes how many arguments it got and the first one beside itself.
    const QString player = folder.file("QK/luaplayer");
    const QString seen = folder.file("QK/seen.txt");
    // The script prints the argument count on one line and the first argument after it. A path
    // split at its blanks would show a count above 1.
    testing_support::writeFile(player, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > '"
                                           + seen.toUtf8() + "'\n");
    // Running the script directly needs the execute bit, which writing the file does not give.
    QFile::setPermissions(player, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::KeyStore &store = platform::KeyStore::user();
    // Two steps lead to the player: the extension names a type, and the type's open command names
    // the program, with %1 standing for the file.
    ASSERT_TRUE(store.setDefaultValue(".lua", "Script .LUA"));
    ASSERT_TRUE(store.setDefaultValue("Script .LUA/shell/open/command", player + " %1"));

    // A shell would act on the quotes, the semicolon, $( ) and &. The path must reach the player
    // unchanged and as one argument.
    const QString programDir = folder.file("mis \"scripts\"; $(PSP) & co");
    QDir().mkpath(programDir);
    platform::setProgramFolder(programDir);
    OpenCatcher catcher;
    frmDocumento *doc = nuevo();
    doc->txtFile->setTextValue("screen.flip()");
    trigger("ejecutar_lua");
    // The player runs on its own, and its output file exists before it is complete. Waiting for
    // the final ".lua" avoids reading half of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing_support::readFile(seen).endsWith(".lua"); }, 5000));
    EXPECT_EQ(QString::fromUtf8(testing_support::readFile(seen)), "1\n" + programDir + "/temp.lua");
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(boxes.calls().empty());

    // With the registered player gone nothing can run, and the user is told so.
    QFile::remove(player);
    trigger("ejecutar_lua");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith("No se pudo ejecutar el script"));
    // With a command registered but its program gone, the run ends in the message; it does not
    // fall back on the desktop.
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(RunCommands, UnwritableTempFileIsReportedAndNothingRuns)
{
    frmDocumento *doc = nuevo();
    // nuevo() has just written this file, and a read-only folder still lets an existing file be
    // rewritten. Removing it forces the program to create one, which the folder then forbids.
    QFile::remove(folder.file("temp.lua"));
    testing_support::ReadOnly readOnly(folder.path());
    // Permission bits do not hold for every user, root for one, so the test is skipped where the
    // folder cannot be closed.
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a folder read-only here";
    OpenCatcher catcher;
    doc->txtFile->setTextValue("screen.flip()");
    trigger("ejecutar_lua");
    EXPECT_TRUE(catcher.opened.isEmpty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(folder.file("temp.lua"))) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(boxes.calls()[0].title, "Quillmark");
}

TEST_F(RunCommands, CompilarYGuardarWritesTheTextAndSaysWhere)
{
    frmDocumento *doc = nuevo();
    doc->txtFile->setTextValue("screen:clear()\r\nscreen.flip()");
    const QString target = folder.file("salida/juego uno.lua");
    QDir().mkpath(folder.file("salida"));

    dialogs.answer("");  // cancelled: nothing written, nothing said
    trigger("mnugenerarlua");
    dialogs.answer(target);
    trigger("mnugenerarlua");

    // Both dialogs are counted, the cancelled one included, while the single message below belongs
    // to the second.
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_TRUE(dialogs.seen()[1].save);
    EXPECT_EQ(dialogs.seen()[1].filter, "Archivos .lua|*.lua");
    // The bytes are exactly the text, without the CR LF that a run adds to temp.lua.
    EXPECT_EQ(testing_support::readFile(target), QByteArray("screen:clear()\r\nscreen.flip()"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "juego uno.lua generado en " + target);
    EXPECT_EQ(boxes.calls()[0].style, platform::vbOKOnly);
    EXPECT_EQ(boxes.calls()[0].title, "Quillmark");
}

TEST_F(RunCommands, CompilarYGuardarReportsAFileThatCannotBeWritten)
{
    frmDocumento *doc = nuevo();
    QDir().mkpath(folder.file("bloqueada"));
    const QString existing = folder.file("bloqueada/viejo.lua");
    testing_support::writeFile(existing, "viejo = 1");
    // A folder closed to writing forbids new names in it but not writing to a file already there.
    // Both halves of the test rest on that difference.
    testing_support::ReadOnly readOnly(folder.file("bloqueada"));
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a folder read-only here";
    const QString target = folder.file("bloqueada/otro.lua");
    dialogs.answer(target);
    trigger("mnugenerarlua");
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(boxes.texts(), QStringList{"No se pudo guardar el archivo:\n" + target});

    // Sí to replacing a writable file there rewrites it in place.
    dialogs.answer(existing);
    boxes.answer(platform::vbYes);
    trigger("mnugenerarlua");
    // This works only by writing into the file itself; a new file renamed over the old one would
    // need write access to the folder.
    EXPECT_EQ(testing_support::readFile(existing), doc->txtFile->Text().toUtf8());
    EXPECT_EQ(boxes.texts().last(), "viejo.lua generado en " + existing);
}

TEST_F(RunCommands, CompilarYGuardarAsksForUtf8WhenWindows1252NoLongerFits)
{
    frmDocumento *doc = nuevo();
    // F1 is ñ in Windows-1252 and is not valid UTF-8 before an "o", so the document is loaded as
    // Windows-1252 and keeps that encoding for saving.
    testing_support::writeFile(folder.file("cp.lua"), "ni\xF1o");
    ASSERT_TRUE(doc->txtFile->LoadFile(folder.file("cp.lua")));
    // The check mark has no place in Windows-1252, while the ñ alone would still fit.
    doc->txtFile->setTextValue(QString::fromUtf8("niño ✓"));
    const QString target = folder.file("juego.lua");
    dialogs.answer(target);
    // The target does not exist, so no question about replacing comes first and this answer goes
    // to the encoding one. Answering no must leave no file behind.
    boxes.answer(platform::vbNo);
    trigger("mnugenerarlua");
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(boxes.texts(), QStringList{"El texto contiene caracteres que no caben en Windows-1252. "
                                         "¿Guardar el archivo en UTF-8?"});
    dialogs.answer(target);
    boxes.answer(platform::vbYes);
    trigger("mnugenerarlua");
    EXPECT_EQ(testing_support::readFile(target), QString::fromUtf8("niño ✓").toUtf8());
    EXPECT_EQ(boxes.texts().last(), "juego.lua generado en " + target);
}

TEST_F(RunCommands, CompilarYGuardarAsksBeforeReplacingAFile)
{
    frmDocumento *doc = nuevo();
    doc->txtFile->setTextValue("nuevo = 1");
    const QString target = folder.file("viejo.lua");
    testing_support::writeFile(target, "viejo = 1");
    // Takes away the owner's write permission, so the later yes has to succeed on a file that
    // cannot simply be opened for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);

    dialogs.answer(target);
    boxes.answer(platform::vbNo);
    trigger("mnugenerarlua");
    EXPECT_EQ(testing_support::readFile(target), QByteArray("viejo = 1"));
    ASSERT_EQ(boxes.calls().size(), 1u);  // the question alone
    EXPECT_EQ(boxes.calls()[0].text, "¿Sobreescribir archivo existente?");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(boxes.calls()[0].title, "Quillmark");

    // Sí replaces it, read-only as it is.
    dialogs.answer(target);
    boxes.answer(platform::vbYes);
    trigger("mnugenerarlua");
    EXPECT_EQ(testing_support::readFile(target), QByteArray("nuevo = 1"));
    EXPECT_EQ(boxes.texts().last(), "viejo.lua generado en " + target);
}

// A menu action and its template file. The relative path serves twice: below the program's
// resources in the source tree and below the test's program folder.
struct TemplateCase {
    const char *item;
    const char *file;
};

TEST_F(RunCommands, TemplatesAppendTheirLinesAfterTheText)
{
    const TemplateCase cases[] = {{"mnucodigoshola", "Code/codehm"},
                                  {"mnucodigosmenu", "Code/codems"},
                                  {"mnucodigosanimacion", "Code/codea"}};
    for (const TemplateCase &c : cases) {
        // Names the template in any failure, since the same checks run for each of the three.
        SCOPED_TRACE(c.file);
        const QString source = sourceFile(QString("resources/program/") + c.file);
        EXPECT_EQ(luaSyntaxErrors(source), "");
        const QByteArray bytes = testing_support::readFile(source);
        ASSERT_FALSE(bytes.isEmpty());
        // The program reads templates from its program folder, so the shipped file is copied there
        // under the same relative name.
        folder.write(c.file, bytes);

        // Each round opens a fresh document, which becomes the templates' target, so the text of
        // one round does not mix with the next.
        frmDocumento *doc = nuevo();
        trigger(c.item);
        // Every line closed by CR LF; the first one goes straight after the default's "end".
        QString expected = defaultScriptText();
        // A file "a\nb\n" splits into "a", "b" and an empty piece. That last piece is dropped, or
        // the expected text would end in an extra CR LF.
        QStringList lines = QString::fromUtf8(bytes).split('\n');
        if (lines.last().isEmpty())
            lines.removeLast();  // the break that ends the file opens no line
        for (const QString &line : lines)
            expected += line + "\r\n";
        const QString text = doc->txtFile->Text();
        EXPECT_EQ(text, expected);
        const QString firstLine = QString::fromUtf8(bytes.left(bytes.indexOf('\n')));
        EXPECT_TRUE(text.contains("\r\nend" + firstLine + "\r\n"));
        // The document still parses as a whole.
        folder.write("documento.lua", text.toUtf8());
        // Since the first line is joined to "end", a template starting with a letter would turn it
        // into another word. Parsing the whole document shows that the join still gives valid Lua.
        EXPECT_EQ(luaSyntaxErrors(folder.file("documento.lua")), "");
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RunCommands, TemplateGoesToTheLatestNewDocument)
{
    folder.write("Code/codehm", "-- uno\r\nscreen.flip()\r\n");
    frmDocumento *older = nuevo();
    frmDocumento *latest = nuevo();
    // The active document and the latest new one are made to differ; the template must follow the
    // latter.
    main->mdiArea()->setActiveSubWindow(older);
    ASSERT_EQ(main->activeDocument(), older);
    trigger("mnucodigoshola");
    // The template's own CR LF breaks come out as single ones, not doubled.
    EXPECT_EQ(latest->txtFile->Text(), defaultScriptText() + "-- uno\r\nscreen.flip()\r\n");
    EXPECT_EQ(older->txtFile->Text(), defaultScriptText());
}

TEST_F(RunCommands, TemplateWithoutTargetOrFile)
{
    folder.write("Code/codehm", "-- uno\n");
    trigger("mnucodigoshola");  // no "Nuevo" yet
    EXPECT_TRUE(boxes.calls().empty());

    frmDocumento *doc = nuevo();
    // A target without a template file gives a message naming the file and leaves the text alone,
    // whereas a template without a target above passes in silence.
    trigger("mnucodigosmenu");  // Code/codems is missing
    EXPECT_EQ(doc->txtFile->Text(), defaultScriptText());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(folder.file("Code/codems"))) << boxes.calls()[0].text.toStdString();

    // Once that document is closed the templates have nowhere to go.
    frmDocumento *other = main->openDocumentFile(folder.file("Code/codehm"), "codehm");
    ASSERT_NE(other, nullptr);
    // The remaining document was opened from a file, not made with "Nuevo", so it does not take
    // over as target. The message count stays at 1, which shows that this case is silent too.
    closeWindow(doc);
    trigger("mnucodigoshola");
    EXPECT_EQ(other->txtFile->Text(), "-- uno\n");
    EXPECT_EQ(boxes.calls().size(), 1u);
}

} // namespace

#include "test_run_commands.moc"
