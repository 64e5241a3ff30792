// The file and edit commands, the recent-files list and printing.
#include "controls/common_dialog.h"
#include "controls/document_printer.h"
#include "platform/file_writer.h"
#include "platform/settings_store.h"
#include "shell/document_window.h"
#include "shell/recent_files.h"
#include "shell/settings_dialog.h"
#include "support/file_systems.h"
#include "support/shell_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace {

using platform::Settings::GetSetting;

// Works through the file menu, the edit menu, the recent-files list and printing by triggering the
// main window's own actions. Dialog and box answers are queued first, and the tests then compare
// captions, files, stored settings and messages. The helpers keep the tests short: open() queues a
// path and triggers the command, stored() reads the recent list from the settings and not from the
// menu, and captions() lists the windows' titles. Much of the checking is about what must not
// change after a cancel, a failed write or a command with no document in front.
class FileCommands : public testing_support::ShellTest {
protected:
    // Writes the file into the fixture's folder and returns its full path, the form that the
    // dialogs and the recent list work with.
    QString makeFile(const QString &name, const QByteArray &text = "print(1)\r\n")
    {
        folder.write(name, text);
        return folder.file(name);
    }

    // The answer has to be queued before the trigger, because the command uses it while it runs.
    void open(MDIForm1 &main, const QString &path)
    {
        dialogs.answer(path);
        trigger(main, "mnuarchivoabrir");
    }

    // Reads eight keys although the list keeps six, so entries left over past the end would show.
    // Only empty values at the end are dropped: with keys 1, 2 and 4 set, the result has an empty
    // third item.
    QStringList stored()
    {
        QStringList out;
        for (int i = 1; i <= 8; ++i)
            out << GetSetting("Accesos Recientes", "Lista", QString::number(i));
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    QStringList captions(MDIForm1 &main)
    {
        QStringList out;
        for (QMdiSubWindow *w : children(main))
            out << w->windowTitle();
        return out;
    }

    // Null when no document is open or a tool window is in front, so a test that uses the result
    // directly needs a document active.
    frmDocumento *active(MDIForm1 &main) { return main.activeDocument(); }
};

TEST_F(FileCommands, NewNumbersFromTheCountAndRepeatsAfterAClose)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuarchivonuevo");
    EXPECT_EQ(captions(main), (QStringList{"Nuevo script 1", "Nuevo script 2"}));
    EXPECT_EQ(main.LastNewDocument->windowTitle(), "Nuevo script 2");
    children(main).first()->close();
    trigger(main, "mnuarchivonuevo");
    // Numbers come from the count of open windows, so closing the first of two makes the next one
    // 2 again. Captions are therefore not unique.
    EXPECT_EQ(captions(main), (QStringList{"Nuevo script 2", "Nuevo script 2"}));
}

TEST_F(FileCommands, OpenOffersTheTwoFiltersAndCancelChangesNothing)
{
    MDIForm1 &main = mainWindow();
    dialogs.answer("");
    trigger(main, "mnuarchivoabrir");
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_FALSE(dialogs.seen()[0].save);
    EXPECT_EQ(dialogs.seen()[0].title, " Abrir archivo ... ");
    EXPECT_EQ(dialogs.seen()[0].filter, "Archivos Quillmark (*.qmk)|*.qmk|Archivos LUA (*.lua)|*.lua");
    // The dialog's filter pairs a description with a pattern; only the descriptions are kept,
    // since they already hold the pattern in brackets.
    EXPECT_EQ(controls::nameFiltersFrom(dialogs.seen()[0].filter),
              (QStringList{"Archivos Quillmark (*.qmk)", "Archivos LUA (*.lua)"}));
    EXPECT_TRUE(children(main).isEmpty());
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
    EXPECT_TRUE(stored().isEmpty());
    // With an empty list the separator would stand alone in the menu, so it stays hidden.
    EXPECT_FALSE(main.action("mnuSeparador")->isVisible());
}

TEST_F(FileCommands, OpeningTheSameFileTwiceGivesTwoWindowsAndOneEntry)
{
    const QString a = makeFile("dir/a.lua", "-- a\r");
    const QString b = makeFile("b.qmk");
    MDIForm1 &main = mainWindow();
    open(main, a);
    open(main, b);
    open(main, a);
    EXPECT_EQ(captions(main), (QStringList{"a.lua", "b.qmk", "a.lua"}));
    // The lone carriage return is kept, so opening a file does not rewrite its line ends.
    EXPECT_EQ(qobject_cast<frmDocumento *>(children(main)[0])->txtFile->Text(), "-- a\r");
    EXPECT_EQ(Module1::OpenDocumentCount, 3);
    // The second opening of a moves it to the front and adds no second entry: after a, b, a the
    // list is a, b.
    EXPECT_EQ(stored(), (QStringList{a, b}));
    // Entries count from 1, and their captions show the file name without its folder.
    EXPECT_EQ(main.RecentList->entry(1)->text(), "1 a.lua");
    EXPECT_TRUE(main.action("mnuSeparador")->isVisible());
    // Opening a file makes its folder the current one. The last file opened was in dir.
    EXPECT_EQ(QDir::currentPath(), folder.file("dir"));
}

TEST_F(FileCommands, SevenFilesKeepTheNewestSixAndCaseMatters)
{
    QStringList paths;
    for (int i = 1; i <= 6; ++i)
        paths << makeFile(QString("f%1.lua").arg(i));
    // F2.lua is another file than f2.lua: compared without case it would take f2's place
    // and keep f1.
    paths << makeFile("F2.lua");
    MDIForm1 &main = mainWindow();
    for (const QString &p : paths)
        open(main, p);
    // The last six of seven paths in reverse: F2, f6, f5, f4, f3, f2. f1, the oldest, falls out.
    QStringList newestFirst(paths.rbegin(), paths.rbegin() + 6);
    EXPECT_EQ(stored(), newestFirst);
    EXPECT_TRUE(stored().contains(folder.file("f2.lua")));
    EXPECT_FALSE(stored().contains(folder.file("f1.lua")));
    // The seventh entry exists in the menu but is not shown.
    EXPECT_FALSE(main.RecentList->entry(7)->isVisible());
}

TEST_F(FileCommands, GapInStoredKeysEndsTheListAndTheNextStoreDeletesPastIt)
{
    platform::Settings::SaveSetting("Accesos Recientes", "Lista", "1", "/x/one.lua");
    platform::Settings::SaveSetting("Accesos Recientes", "Lista", "2", "/x/two.lua");
    // Key 3 is left out on purpose. The settings are written before the main window is made, since
    // the window reads the list when it starts.
    platform::Settings::SaveSetting("Accesos Recientes", "Lista", "4", "/x/four.lua");
    const QString fresh = makeFile("fresh.lua");
    MDIForm1 &main = mainWindow();
    EXPECT_EQ(main.RecentList->paths(), (QStringList{"/x/one.lua", "/x/two.lua"}));
    EXPECT_FALSE(main.RecentList->entry(3)->isVisible());
    open(main, fresh);
    EXPECT_EQ(stored(), (QStringList{fresh, "/x/one.lua", "/x/two.lua"}));
    // The default is returned only for a missing key, so this tells a deleted key from one stored
    // empty.
    EXPECT_EQ(GetSetting("Accesos Recientes", "Lista", "4", "absent"), "absent");
}

TEST_F(FileCommands, RecentEntryOpensWithoutReordering)
{
    const QString a = makeFile("a.lua", "A");
    const QString b = makeFile("b.lua", "B");
    MDIForm1 &main = mainWindow();
    open(main, a);
    open(main, b);
    // b was opened last and stands first, so entry 2 is a.
    main.RecentList->entry(2)->trigger();
    EXPECT_EQ(captions(main).last(), "a.lua");
    EXPECT_EQ(qobject_cast<frmDocumento *>(children(main).last())->txtFile->Text(), "A");
    // Opening from the menu leaves the order alone, unlike opening through the dialog, which moves
    // the file to the front.
    EXPECT_EQ(stored(), (QStringList{b, a}));
    EXPECT_EQ(Module1::OpenDocumentCount, 3);
}

TEST_F(FileCommands, UnreadableFileIsNamedAndOpensNothing)
{
    const QString gone = makeFile("gone.lua");
    MDIForm1 &main = mainWindow();
    open(main, gone);
    // Removed after it was listed, so the recent entry now points at nothing.
    QFile::remove(gone);
    main.RecentList->entry(1)->trigger();
    open(main, folder.file("typed.lua"));
    EXPECT_EQ(children(main).size(), 1);
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
    // The entry stays although its file is gone, and the path that could not be opened is not
    // added.
    EXPECT_EQ(stored(), QStringList{gone});
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(gone));
    EXPECT_TRUE(boxes.calls()[1].text.contains("typed.lua"));
}

TEST_F(FileCommands, SaveOnANewDocumentAsksOnceThenWritesTheSameFile)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    active(main)->txtFile->setTextValue("uno");
    dialogs.answer(folder.file("out/mio.qmk"));
    // The folder has to exist before the command runs, because the save writes straight into it.
    QDir().mkpath(folder.file("out"));
    trigger(main, "mnuarchivoguardar");
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].filter, "Archivos .qmk|*.qmk");
    // A successful save renames the window after the file, which also stops it from looking like a
    // new script.
    EXPECT_EQ(active(main)->windowTitle(), "mio.qmk");
    EXPECT_EQ(folder.read("out/mio.qmk"), "uno");

    QDir::setCurrent(folder.path());  // the current folder moved on
    active(main)->txtFile->setTextValue("dos");
    trigger(main, "mnuarchivoguardar");
    // Still the one dialog from the first save; the second goes to the remembered path without
    // asking.
    EXPECT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(folder.read("out/mio.qmk"), "dos");
    // The current folder changed in between, so a save by name alone would have ended up here.
    EXPECT_FALSE(QFileInfo::exists(folder.file("mio.qmk")));
}

TEST_F(FileCommands, SaveAsKeepsTheLastNameAndCancelSavesNothing)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    dialogs.answer(folder.file("first.qmk"));
    trigger(main, "mnuarchivocomo");
    EXPECT_EQ(active(main)->windowTitle(), "first.qmk");
    dialogs.answer("");
    trigger(main, "mnuarchivocomo");
    // Cancelled twice, to show that the first cancel does not clear the name offered the next
    // time.
    dialogs.answer("");
    trigger(main, "mnuarchivocomo");
    ASSERT_EQ(dialogs.seen().size(), 3u);
    // Index 0 is the save that worked; both later dialogs start from its full path.
    EXPECT_EQ(dialogs.seen()[1].fileName, folder.file("first.qmk"));
    EXPECT_EQ(dialogs.seen()[2].fileName, folder.file("first.qmk"));
    EXPECT_EQ(active(main)->windowTitle(), "first.qmk");
}

TEST_F(FileCommands, SaveAsWithAToolWindowInFrontAsksForNoFileNameItWouldIgnore)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuopcionesconfiguracion");  // a tool window is active now
    ASSERT_EQ(main.activeDocument(), nullptr);
    // Queued although no dialog should open: if one did, it would take this path and the checks
    // below would notice.
    dialogs.answer(folder.file("ignored.qmk"));
    trigger(main, "mnuarchivocomo");
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("ignored.qmk")));
}

TEST_F(FileCommands, OpenedFileNamedLikeANewScriptGoesThroughTheDialog)
{
    const QString odd = makeFile("Nuevo script 9.qmk");
    MDIForm1 &main = mainWindow();
    open(main, odd);
    dialogs.answer("");
    trigger(main, "mnuarchivoguardar");
    // One dialog for opening and one for saving. The caption begins like that of an unsaved
    // script, and that is enough for the save command to ask for a name.
    EXPECT_EQ(dialogs.seen().size(), 2u);
}

TEST_F(FileCommands, SavingWithNothingOpenSaysSo)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivoguardar");
    trigger(main, "mnuarchivocomo");
    // One message for each of the two commands.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "No hay documentos para guardar");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbInformation);
    EXPECT_EQ(boxes.calls()[0].title, "Qmark");
    EXPECT_TRUE(dialogs.seen().empty());
}

TEST_F(FileCommands, SaveFailureKeepsTheOldFileAndTheCaption)
{
    const QString old = makeFile("ro/x.qmk", "old");
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    // The target already exists and cannot be written, so the save has to fail without damaging
    // it.
    testing_support::ReadOnly readOnly(old);
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a file read-only here";
    dialogs.answer(old);
    trigger(main, "mnuarchivocomo");
    // The caption changes only after a successful write, so the document still counts as unsaved.
    EXPECT_EQ(active(main)->windowTitle(), "Nuevo script 1");
    EXPECT_EQ(folder.read("ro/x.qmk"), "old");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith("No se pudo guardar el archivo:\n" + old + "\n"));
    EXPECT_EQ(boxes.calls()[0].title, "Qmark");
}

// "Guardar" that cannot write says so once, naming the file and the system's reason; the old
// file stays whole and the document stays modified.
TEST_F(FileCommands, GuardarThatCannotWriteSaysWhy)
{
    testing_support::FullDisk disk;
    // Written while the disk still has room; fill() takes the rest later.
    testing_support::writeFile(disk.file("full.lua"), "twelve bytes");
    const QString gone = makeFile("gone/a.lua", "old");
    const QString locked = makeFile("ro/b.lua", "old");
    MDIForm1 &main = mainWindow();
    struct Row { QString path; QString reason; };
    // Each row names a file and the reason expected at the end of its message. The order has to
    // match the order in which the windows are opened, as the loop below finds a window by the
    // row's position.
    std::vector<Row> rows{{disk.file("full.lua"), disk.reason()},
                          {gone, platform::systemReason(ENOENT)}};
    for (const Row &row : rows)
        open(main, row.path);
    // Opened last and on every run, but it gets a row only if the protection works. Its reason is
    // left empty, so only the presence of some reason is checked.
    open(main, locked);
    // With its folder gone, the file cannot be created again, which gives the ENOENT reason of the
    // second row.
    QDir(folder.file("gone")).removeRecursively();
    testing_support::ReadOnly readOnly(locked);
    disk.fill();
    if (readOnly.active())
        rows.push_back({locked, {}});
    for (QMdiSubWindow *w : children(main)) {
        main.mdiArea()->setActiveSubWindow(w);
        // 5000 characters against the 12 bytes on disk, so the full disk cannot take the new text
        // in the old one's place.
        active(main)->txtFile->setTextValue(QString(5000, 'n'));
    }
    for (const Row &row : rows) {
        const size_t before = boxes.calls().size();
        // The distance of the row from the start of the vector is its index, and so the index of
        // its window.
        main.mdiArea()->setActiveSubWindow(children(main)[&row - rows.data()]);
        trigger(main, "mnuarchivoguardar");
        // Exactly one more box than before: a failure is reported once.
        ASSERT_EQ(boxes.calls().size(), before + 1) << row.path.toStdString();
        const QString text = boxes.calls().back().text;
        EXPECT_TRUE(text.startsWith("No se pudo guardar el archivo:\n" + row.path + "\n")) << text.toStdString();
        if (!row.reason.isEmpty()) {
            EXPECT_TRUE(text.endsWith("\n" + row.reason)) << text.toStdString();
        }
        // The message is a headline, the path and then the reason, so from the third line on there
        // must be text, also for the row without an expected reason.
        EXPECT_FALSE(text.section('\n', 2).isEmpty());
        EXPECT_EQ(boxes.calls().back().title, "Qmark");
        EXPECT_TRUE(active(main)->Modified);
    }
    EXPECT_EQ(testing_support::readFile(disk.file("full.lua")), "twelve bytes");
    // Holds on a system that cannot protect the file as well, because that document is then edited
    // but never saved.
    EXPECT_EQ(testing_support::readFile(locked), "old");
}

// Shared by the two encoding tests below, which compare it in full and count how often it was
// asked.
const QString kNoLongerFits = "El texto contiene caracteres que no caben en Windows-1252. ¿Guardar el archivo en UTF-8?";

// A document read as Windows-1252 keeps that encoding while its text fits, and never loses a
// character when it no longer does: No saves nothing, Sí saves UTF-8 from then on.
TEST_F(FileCommands, Windows1252TextThatNoLongerFitsAsksForUtf8)
{
    // The single byte F1 is ñ in Windows-1252, and followed by a plain o it is not valid UTF-8, so
    // the file is read as Windows-1252.
    const QString path = makeFile("cp.lua", "ni\xF1o");
    MDIForm1 &main = mainWindow();
    open(main, path);
    frmDocumento *doc = active(main);
    doc->txtFile->setTextValue(QString::fromUtf8("niño é"));
    trigger(main, "mnuarchivoguardar");
    EXPECT_TRUE(boxes.calls().empty());
    // é has a place in Windows-1252, as the byte E9, so the file keeps its encoding and no
    // question is asked.
    EXPECT_EQ(folder.read("cp.lua"), "ni\xF1o \xE9");

    // The arrow, the tick and the emoji have no Windows-1252 code, so the save has to ask.
    doc->txtFile->setTextValue(QString::fromUtf8("niño → ✓ 😀"));
    boxes.answer(platform::vbNo);
    trigger(main, "mnuarchivoguardar");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, kNoLongerFits);
    EXPECT_EQ(boxes.calls()[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(boxes.calls()[0].title, "Qmark");
    // No leaves the file with its earlier bytes, not a version with characters replaced.
    EXPECT_EQ(folder.read("cp.lua"), "ni\xF1o \xE9");
    EXPECT_TRUE(doc->Modified);

    boxes.answer(platform::vbYes);
    trigger(main, "mnuarchivoguardar");
    EXPECT_EQ(folder.read("cp.lua"), QString::fromUtf8("niño → ✓ 😀").toUtf8());
    doc->txtFile->setTextValue(QString::fromUtf8("niño"));
    trigger(main, "mnuarchivoguardar");
    EXPECT_EQ(boxes.calls().size(), 2u);
    // The text would fit Windows-1252 again, yet ñ is written as the two bytes C3 B1: once the
    // user agreed to UTF-8, the document stays in it and is not asked about again.
    EXPECT_EQ(folder.read("cp.lua"), "ni\xC3\xB1o");
}

TEST_F(FileCommands, SaveAsAndTheCloseQuestionAskForUtf8Too)
{
    const QString path = makeFile("cp.lua", "ni\xF1o");
    const QString other = folder.file("otro.qmk");
    MDIForm1 &main = mainWindow();
    const QByteArray utf8 = QString::fromUtf8("niño ✓").toUtf8();

    open(main, path);
    active(main)->txtFile->setTextValue(QString::fromUtf8("niño ✓"));
    dialogs.answer(other);
    // Refusing UTF-8 gives up the whole save: no new file appears and the window keeps its
    // caption.
    boxes.answer(platform::vbNo);
    trigger(main, "mnuarchivocomo");
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(active(main)->windowTitle(), "cp.lua");
    dialogs.answer(other);
    boxes.answer(platform::vbYes);
    trigger(main, "mnuarchivocomo");
    EXPECT_EQ(folder.read("otro.qmk"), utf8);
    EXPECT_EQ(active(main)->windowTitle(), "otro.qmk");
    // The save cleared the modified state, so this close needs no answer in the queue.
    EXPECT_TRUE(active(main)->close());

    // cp.lua was never written, as the saves went to the other file, so it opens as Windows-1252
    // once more.
    open(main, path);
    frmDocumento *doc = active(main);
    doc->txtFile->setTextValue(QString::fromUtf8("niño ✓"));
    boxes.answer(platform::vbYes);  // ¿Guardar cambios?
    boxes.answer(platform::vbNo);   // not in UTF-8: the window stays
    EXPECT_FALSE(doc->close());
    EXPECT_EQ(folder.read("cp.lua"), "ni\xF1o");
    // Both questions come again, because the refused close changed nothing: first whether to save,
    // then whether in UTF-8.
    boxes.answer(platform::vbYes);
    boxes.answer(platform::vbYes);
    EXPECT_TRUE(doc->close());
    EXPECT_EQ(folder.read("cp.lua"), utf8);
    // Twice from saving under another name and twice from closing.
    EXPECT_EQ(boxes.texts().count(kNoLongerFits), 4);
}

TEST_F(FileCommands, OpenedFileClosesWithoutAQuestion)
{
    const QString a = makeFile("a.lua");
    MDIForm1 &main = mainWindow();
    open(main, a);
    ASSERT_EQ(children(main).size(), 1);
    // Loading the text into the editor must not count as an edit, or the close below would ask.
    EXPECT_FALSE(active(main)->Modified);
    EXPECT_TRUE(children(main).first()->close());
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FileCommands, ExitAnsweredNoThenYes)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    active(main)->txtFile->setTextValue("changed");
    // No to the first question ends the matter, so the changed script is not asked about.
    boxes.answer(platform::vbNo);
    trigger(main, "mnuarchivosalir");
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(children(main).size(), 1);
    // Sí, then the changed script's own question: Cancelar keeps the program and the text.
    boxes.answer(platform::vbYes);
    boxes.answer(platform::vbCancel);
    trigger(main, "mnuarchivosalir");
    EXPECT_EQ(programEnds, 0);
    ASSERT_EQ(children(main).size(), 1);
    EXPECT_EQ(active(main)->txtFile->Text(), "changed");
    // Sí, then No to saving: the program ends.
    boxes.answer(platform::vbYes);
    boxes.answer(platform::vbNo);
    trigger(main, "mnuarchivosalir");
    EXPECT_EQ(programEnds, 1);
    // The pointer to the latest document empties itself when that window is destroyed, so nothing
    // is left dangling after the exit.
    EXPECT_TRUE(main.LastNewDocument.isNull());
    // One question in the first try and two in each of the others, five in all.
    EXPECT_EQ(boxes.texts(), (QStringList{"¿Salir del programa?", "¿Salir del programa?", "¿Guardar cambios?",
                                          "¿Salir del programa?", "¿Guardar cambios?"}));
    // 36 is 4 for the Yes and No buttons plus 32 for the question icon.
    EXPECT_EQ(boxes.calls()[0].style, 36);
}

TEST_F(FileCommands, EditCommandsActOnTheActiveDocumentOnly)
{
    MDIForm1 &main = mainWindow();
    QApplication::clipboard()->setText("clip");
    for (const char *item : {"mnuedicionpegar", "mnuedicioncopiar", "mnuedicionseleccionar",
                             "mnuediciondeshacer", "mnuedicioncortar", "mnuedicionrehacer"})
        trigger(main, item);  // nothing open: nothing happens
    trigger(main, "mnuarchivonuevo");
    frmDocumento *doc = active(main);
    doc->txtFile->setTextValue("abc");
    trigger(main, "mnuedicionseleccionar");
    EXPECT_EQ(doc->txtFile->selectedText(), "abc");
    trigger(main, "mnuedicioncopiar");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    // The selection made above still covers the text, so the cut takes all of it and leaves "abc"
    // on the clipboard for the paste at the end.
    trigger(main, "mnuedicioncortar");
    EXPECT_EQ(doc->txtFile->Text(), "");
    trigger(main, "mnuediciondeshacer");
    EXPECT_EQ(doc->txtFile->Text(), "abc");
    // Redo repeats the cut, which gives the paste below an empty document to fill.
    trigger(main, "mnuedicionrehacer");
    EXPECT_EQ(doc->txtFile->Text(), "");
    trigger(main, "mnuedicionpegar");
    EXPECT_EQ(doc->txtFile->Text(), "abc");

    trigger(main, "mnuopcionesconfiguracion");  // a tool window is active now
    ASSERT_EQ(main.activeDocument(), nullptr);
    // Different from the document's text, so a paste that reached the document behind the tool
    // window would show.
    QApplication::clipboard()->setText("other");
    trigger(main, "mnuedicionpegar");
    trigger(main, "mnuedicionseleccionar");
    trigger(main, "mnuedicioncortar");
    EXPECT_EQ(doc->txtFile->Text(), "abc");
}

// Puts the print targets the test names in place of the system's while alive.
struct Targets {
    explicit Targets(bool printers, bool file)
    {
        // The two flags are copied into the source, because it is called long after the
        // constructor has returned.
        controls::DocumentPrinter::setTargetsSource([=] { return controls::DocumentPrinter::Targets{printers, file}; });
    }
    // An empty source gives the choice back to the system, so a test that stops early leaves
    // nothing behind for the next.
    ~Targets() { controls::DocumentPrinter::setTargetsSource({}); }
};

TEST_F(FileCommands, NothingToPrintOnSaysSoAndGoesOn)
{
    Targets none(false, false);
    MDIForm1 &main = mainWindow();
    // The check for a document comes before the check for a printer, so without a document there
    // is no message even though nothing can be printed on.
    trigger(main, "mnuarchivoimprimir");  // no document: nothing
    EXPECT_TRUE(boxes.calls().empty());
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuarchivoimprimir");
    trigger(main, "mnuarchivoconfig");
    // One from the print command and one from the page set-up.
    EXPECT_EQ(boxes.texts(), (QStringList{"No hay ninguna impresora instalada.", "No hay ninguna impresora instalada."}));
}

// Without a printer the print dialog offers a PDF file named after the document, and prints
// into it; the page set-up works on that file's pages.
TEST_F(FileCommands, WithoutAPrinterPrintsToAPdfFile)
{
    Targets fileOnly(false, true);
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    active(main)->txtFile->setTextValue("print(\"hola PDF\")");
    // The name follows the window's caption, with .pdf added, in the program's folder.
    const QString pdf = folder.file("Nuevo script 1.pdf");

    bool setupShown = false;
    // The command below blocks while its dialog is open. The timer is set first and fires inside
    // the dialog's own event loop, where it can look at the dialog and close it.
    QTimer::singleShot(0, [&] {
        auto *setup = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
        setupShown = setup != nullptr;
        if (setup)
            setup->reject();
    });
    trigger(main, "mnuarchivoconfig");
    // Without this flag a dialog that never opened would go unnoticed, since the timer's check
    // simply finds nothing.
    EXPECT_TRUE(setupShown);

    QString offered;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
        // Qt's own dialog names this box. If it is not there, the offered name stays empty and the
        // comparison below fails.
        if (auto *printers = dialog->findChild<QComboBox *>("printers"))
            offered = printers->currentText();
        EXPECT_EQ(dialog->printer()->outputFileName(), pdf);
        dialog->accept();
    });
    trigger(main, "mnuarchivoimprimir");
    // Compared with Qt's own translation of the entry, so the test does not depend on the language
    // in use.
    EXPECT_EQ(offered, QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_TRUE(QFile::exists(pdf));
    // Reads the text back with an outside tool, which writes to standard output for "-". Without
    // the tool only this last check is skipped; those above have already run.
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    if (!text.waitForFinished(10000) || text.exitCode() != 0)
        GTEST_SKIP() << "pdftotext is not available";
    EXPECT_TRUE(QString(text.readAllStandardOutput()).contains("print(\"hola PDF\")"));
}

TEST_F(FileCommands, PrintsEveryPageToPdf)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    frmDocumento *doc = active(main);
    QStringList lines;
    // Numbered lines, so the first and the last can be told apart in the printed text.
    for (int i = 1; i <= 150; ++i)
        lines << QString("print(\"linea %1\")").arg(i);
    doc->txtFile->setTextValue(lines.join("\r\n"));

    controls::DocumentPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.file("out.pdf"));
    // The page count depends on the paper, so the size is fixed and not left to the system's
    // default.
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Prints straight from the editor without a dialog and returns the number of pages, which
    // pdfinfo then confirms from the file itself.
    const int pages = printer.printEditor(*doc->txtFile);
    EXPECT_EQ(pages, 3);

    QProcess info;
    info.start("pdfinfo", {folder.file("out.pdf")});
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        GTEST_SKIP() << "pdfinfo is not available";
    // The word boundary keeps 30 or 31 pages from passing as 3.
    EXPECT_TRUE(QString(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\b")));
    QProcess text;
    text.start("pdftotext", {folder.file("out.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = text.readAllStandardOutput();
    EXPECT_TRUE(printed.contains("print(\"linea 1\")"));
    EXPECT_TRUE(printed.contains("print(\"linea 150\")"));
}

} // namespace
