// The explorer window inside the main window: its look, its buttons, the frame caption, and
// what a double-click opens.
#include "folder_tree.h"

#include "app/wiring.h"
#include "controls/list_view.h"
#include "explorer/explorer_window.h"
#include "explorer/list_file.h"
#include "explorer/subclass_list_view.h"
#include "platform/key_store.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "platform/window_messages.h"
#include "shell/document_window.h"
#include "support/shell_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QToolBar>
#include <gtest/gtest.h>

using controls::ListView;
using explorer_testing::FolderTree;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Each test gets a fresh main window and a temporary folder tree. The helpers drive the explorer
// through its menu entry, toolbar actions and list signal, and the tests then look at the lister's
// path, the list and the frame caption.
class ExplorerWindow : public testing_support::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        main = &mainWindow();
        main->resize(1000, 800);
    }
    void TearDown() override
    {
        ShellTest::TearDown();
    }
    // Connects the application's commands to the main window, which the menu triggers in the tests
    // depend on.
    void wire(MDIForm1 &m) override { app::wireCommands(m); }

    // The explorer as "Explorador de Archivos" shows it.
    Explorador *open()
    {
        trigger(*main, "mnuherramientasExplorador");
        Explorador *w = singleWindow<Explorador>(false);
        // Not an ASSERT, since those return without a value and cannot be used in a function that
        // returns one.
        EXPECT_NE(w, nullptr);
        return w;
    }
    // The index is 1-based as in the action names, and separators count: 1, 3 and 5 are the real
    // buttons, 2 and 4 the separators.
    static void button(Explorador *w, int index)
    {
        w->Toolbar1->findChild<QAction *>(QString("Button%1").arg(index))->trigger();
    }
    static QStringList shown(const Explorador *w)
    {
        QStringList out;
        for (int i = 0; i < w->ListView1->itemCount(); ++i)
            out << w->ListView1->itemText(i);
        return out;
    }
    // Selects first and then emits the signal, because DblClick carries no item and the window has
    // to go by the selection. No mouse event is involved, so the item's place on screen does not
    // matter.
    static void doubleClick(Explorador *w, const QString &name)
    {
        const int index = static_cast<int>(shown(w).indexOf(name));
        // A name not in the list ends this helper but not the calling test, which goes on with
        // nothing opened.
        ASSERT_GE(index, 0) << name.toStdString();
        w->ListView1->setSelectedItem(index);
        emit w->ListView1->DblClick();
    }

    // Set in SetUp, and again by a test that deletes the window and builds another.
    MDIForm1 *main = nullptr;
    FolderTree tree;
};

TEST_F(ExplorerWindow, OpensBesideTheDocumentsListingTheRootInListMode)
{
    Explorador *w = open();
    EXPECT_EQ(w->windowTitle(), "Explorador");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mdiArea(), main->mdiArea());
    EXPECT_EQ(w->pos(), QPoint(platform::twipsToPixels(8000), 0));
    EXPECT_EQ(w->client()->size(), platform::twipsRect(0, 0, 3795, 8715).size());
    EXPECT_EQ(singleWindow<Explorador>(), w);

    const QList<QAction *> buttons = w->Toolbar1->actions();
    ASSERT_EQ(buttons.size(), 5);
    // A null marks a separator. The texts are compared literally, leading blanks and spelling
    // included.
    const char *tips[] = {"  Subir nivel", nullptr, "Campiar Path", nullptr, "Volver a C:/"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(buttons[i]->isSeparator(), tips[i] == nullptr);
        if (!tips[i])
            continue;
        EXPECT_EQ(buttons[i]->toolTip(), tips[i]);
        const QIcon icon = buttons[i]->icon();
        const QImage normal = icon.pixmap(24, 24).toImage();
        EXPECT_EQ(normal.size(), QSize(24, 24));
        // The button has a picture of its own for the active state, so the two pixmaps must
        // differ.
        EXPECT_NE(normal, icon.pixmap(QSize(24, 24), QIcon::Active).toImage());
        EXPECT_NE(normal, QImage(24, 24, normal.format()));
    }
    EXPECT_EQ(w->Toolbar1->iconSize(), QSize(24, 24));

    EXPECT_EQ(w->Frame1->title(), "");
    EXPECT_TRUE(w->Frame1->font().bold());
    EXPECT_DOUBLE_EQ(w->Frame1->font().pointSizeF(), 8.25);
    // A child widget inherits its parent's font in Qt, so the frame's bold would reach the list
    // unless the list's own font were set.
    EXPECT_FALSE(w->ListView1->font().bold());
    EXPECT_EQ(w->ListView1->objectName(), "ListView1");
    EXPECT_EQ(w->ListView1->view(), ListView::lvwList);
    EXPECT_EQ(w->listView(), w->ListView1);
    EXPECT_EQ(w->lister()->path(), "/");
    const QStringList names = shown(w);
    // Any Unix-like system running the tests has these two folders at its root.
    EXPECT_TRUE(names.contains("usr"));
    EXPECT_TRUE(names.contains("tmp"));
    // Folders come before files, so the first row at the root is a folder whatever else is there.
    EXPECT_EQ(w->ListView1->subItem(0, 2), "Carpeta de Archivos");
    for (QWidget *c : {static_cast<QWidget *>(w->Toolbar1), static_cast<QWidget *>(w->Frame1),
                       static_cast<QWidget *>(w->ListView1)})
        EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
    // The list's geometry is relative to the frame, so the positions of the frame and of its
    // parent are added before comparing with the client area.
    EXPECT_TRUE(w->client()->rect().contains(w->ListView1->geometry().translated(w->Frame1->pos()
                                                                                 + w->Frame1->parentWidget()->pos())));
}

TEST_F(ExplorerWindow, NewAndTheCommandLineShowTheSameWindowWithoutBringingItForward)
{
    Explorador *w = open();
    // Moves the list off the root as a marker: a window made anew would be back at "/".
    w->lister()->Listar(tree.path());
    trigger(*main, "mnuarchivonuevo");
    EXPECT_EQ(singleWindow<Explorador>(false), w);
    EXPECT_EQ(w->lister()->path(), tree.path());  // the same window, as it was
    EXPECT_NE(main->mdiArea()->activeSubWindow(), w);
    trigger(*main, "mnuherramientasExplorador");
    // Even the explorer's own menu entry leaves the active window as it was when the explorer is
    // already open.
    EXPECT_NE(main->mdiArea()->activeSubWindow(), w);
    w->close();
    // A closed window is deleted by a deferred event. Outside a running event loop that event
    // waits, so it is sent by hand to have the old explorer gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Start-up with a document on the command line shows a fresh explorer.
    const QString doc = tree.addFile("inicio.lua", 0, "print(1)\n");
    delete main;
    // The command line must be set before the main window is built, as start-up is when it counts,
    // and is cleared straight after so that it does not reach later windows.
    platform::setCommandLine(doc);
    main = &mainWindow();
    platform::setCommandLine(QString());
    Explorador *again = singleWindow<Explorador>(false);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->lister()->path(), "/");
}

TEST_F(ExplorerWindow, TheFirstNewKeepsTheNewDocumentActiveBesideTheExplorerItOpens)
{
    // The case needs an explorer that is not yet open, so that "Nuevo" is what creates it.
    ASSERT_EQ(singleWindow<Explorador>(false), nullptr);
    trigger(*main, "mnuarchivonuevo");
    Explorador *w = singleWindow<Explorador>(false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Typing right after "Nuevo" goes to the new script, not to the explorer's list.
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), main->activeDocument());
    // Two nulls would also pass the comparison above, so this check gives it its meaning, and it
    // guards the dereference below.
    ASSERT_NE(main->activeDocument(), nullptr);
    EXPECT_EQ(main->activeDocument()->windowTitle(), "Nuevo script 1");
}

TEST_F(ExplorerWindow, TheFrameCaptionFollowsTheListersMovesOnly)
{
    tree.addFolder("x/y");
    tree.addFile("x/notes.txt");
    Explorador *w = open();
    // Calls the lister directly, past the window's handlers, so the caption is not touched.
    w->lister()->Listar(tree.file("x"));
    EXPECT_EQ(w->Frame1->title(), "");  // a listing alone says nothing

    doubleClick(w, "y");
    EXPECT_EQ(w->Frame1->title(), tree.file("x/y"));
    button(w, 1);
    // Going up cuts the path after its last separator, so x/y becomes "x/" with the slash kept.
    EXPECT_EQ(w->lister()->path(), tree.file("x") + '/');
    EXPECT_EQ(w->Frame1->title(), tree.file("x") + '/');
    // The folder comes first although "notes.txt" sorts before "y" by name.
    EXPECT_EQ(shown(w), (QStringList{"y", "notes.txt"}));

    // Buttons 2 and 4 do nothing; 5 lists the root and leaves the caption.
    button(w, 2);
    button(w, 4);
    EXPECT_EQ(w->lister()->path(), tree.file("x") + '/');
    button(w, 5);
    EXPECT_EQ(w->lister()->path(), "/");
    EXPECT_TRUE(shown(w).contains("usr"));
    // The caption still names the folder shown before, so it no longer matches the list.
    EXPECT_EQ(w->Frame1->title(), tree.file("x") + '/');
    // At the root, going up changes nothing.
    button(w, 1);
    EXPECT_EQ(w->lister()->path(), "/");
    EXPECT_EQ(w->Frame1->title(), tree.file("x") + '/');
}

TEST_F(ExplorerWindow, TheConfiguredFolderIsListedThenLeftOneLevelUp)
{
    tree.addFolder("conf/deep");
    tree.addFile("conf/a.txt");
    Explorador *w = open();
    // Written with the window already open: the value has to be read when the button is pressed,
    // not when the window loads.
    Module1::EscribirIni(Module1::configPath(), "explorador", "path", tree.file("conf/deep"));
    button(w, 3);
    // Two steps in one press: conf/deep is listed, then the list goes up to "conf/". That is why
    // "deep" itself appears among the entries.
    EXPECT_EQ(w->lister()->path(), tree.file("conf") + '/');
    EXPECT_EQ(shown(w), (QStringList{"deep", "a.txt"}));
    EXPECT_EQ(w->Frame1->title(), tree.file("conf") + '/');

    // An empty value names no folder: the list empties and the caption stays.
    Module1::EscribirIni(Module1::configPath(), "explorador", "path", "");
    button(w, 3);
    // With no separator to cut at, going up from an empty path leaves it empty.
    EXPECT_EQ(w->lister()->path(), "");
    EXPECT_EQ(w->ListView1->itemCount(), 0);
    EXPECT_EQ(w->Frame1->title(), tree.file("conf") + '/');
    // So does one that cannot be read.
    Module1::EscribirIni(Module1::configPath(), "explorador", "path", tree.file("none/at/all"));
    button(w, 3);
    // The step up is taken on the text of the path, whether or not the folder exists: none/at/all
    // becomes none/at/, which cannot be listed either.
    EXPECT_EQ(w->lister()->path(), tree.file("none/at") + '/');
    EXPECT_EQ(w->ListView1->itemCount(), 0);
}

TEST_F(ExplorerWindow, ClosingTheWindowWhileAListingLetsEventsRunEndsThatListing)
{
    tree.addFolder("conf/deep");
    tree.addFile("conf/deep/a.txt");
    Module1::EscribirIni(Module1::configPath(), "explorador", "path", tree.file("conf/deep"));
    // Where the list stands first, and the move whose listing the close comes into.
    const std::pair<QString, std::function<void(Explorador *)>> moves[] = {
        {"/", [](Explorador *w) { button(w, 3); }},
        {tree.file("conf"), [](Explorador *w) { doubleClick(w, "deep"); }},
    };
    for (const auto &[start, move] : moves) {
        Explorador *w = open();
        ASSERT_TRUE(w->ListView1->isVisible());  // events run only for a list on screen
        w->lister()->Listar(start);
        // A guarded pointer turns null when the list is deleted, so it can be examined after the
        // close without touching freed memory.
        const QPointer<ListView> list = w->ListView1;
        // A zero timer waits until events are processed, which first happens inside the move's
        // listing, so the close lands in the middle of it. With w as context the timer dies with
        // the window.
        QTimer::singleShot(0, w, [w] { w->close(); });
        move(w);
        // The listing is still on the call stack when the window closes, so the list must outlive
        // it; deletion at that point would leave the listing working on a dead widget.
        ASSERT_FALSE(list.isNull());  // it goes once control is back in the event loop
        EXPECT_EQ(list->itemCount(), 0);
        // Closing lets go of the lister at once, before the window itself is deleted.
        EXPECT_EQ(w->lister(), nullptr);
        // The move was cut off before it could set the caption.
        EXPECT_EQ(w->Frame1->title(), "");
        // Carries out the pending deletion, so the next round opens a new window instead of
        // finding this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(singleWindow<Explorador>(false), nullptr);
    }
}

TEST_F(ExplorerWindow, ADocumentOpensInANewWindowCountedAndKeptAsTheExplorersDocument)
{
    platform::KeyStore &store = platform::KeyStore::user();
    // The extension is looked up in two steps: ".qmk" names the class "clase", whose own default
    // value is the type name. Both must be stored before the list is filled.
    ASSERT_TRUE(store.setDefaultValue(".qmk", "clase"));
    ASSERT_TRUE(store.setDefaultValue("clase", "Quillmark"));
    // Mixed line ends, a tab, a trailing blank and non-ASCII letters: the comparison of bytes
    // below fails if loading normalises any of them.
    const QByteArray text = "-- guión\r\nscreen:print(1, 1, \"ñ\", blanco)\n\tfin \r\n";
    tree.addFile("mi juego.qmk", 0, text);
    // The upper-case extension must find the same type as the lower-case key.
    tree.addFile("otro.QMK", 0, "x = 1\n");
    Explorador *w = open();
    w->lister()->Listar(tree.path());
    const qint16 before = Module1::OpenDocumentCount;

    doubleClick(w, "mi juego.qmk");
    frmDocumento *doc = Module1::ExplorerDocument.data();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->windowTitle(), "mi juego");
    EXPECT_EQ(doc->txtFile->Text().toUtf8(), text);
    // Filling the text box on load must not count as an edit.
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(Module1::OpenDocumentCount, before + 1);
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(doc->geometry(), QRect(QPoint(0, 0), platform::twipsRect(0, 0, 8000, 10350).size()));

    doubleClick(w, "otro.QMK");
    // The second document takes the first one's place as the explorer's document, while the first
    // stays open and counted.
    EXPECT_NE(Module1::ExplorerDocument.data(), doc);
    EXPECT_EQ(Module1::ExplorerDocument->windowTitle(), "otro");
    EXPECT_EQ(Module1::OpenDocumentCount, before + 2);
    Module1::ExplorerDocument->close();
    // The reference is empty as soon as close() returns, with no deferred events sent in between.
    EXPECT_TRUE(Module1::ExplorerDocument.isNull());
}

TEST_F(ExplorerWindow, AnyOtherFileGoesToItsOpenCommandAsOneArgument)
{
    const QString program = tree.file("bin/abrir");
    const QString seen = tree.file("bin/seen.txt");
    // The script writes the number of its arguments on one line and then the first argument
    // without a newline, so the file shows both how the name was split and what arrived.
    writeFile(program, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > '" + seen.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::KeyStore &store = platform::KeyStore::user();
    ASSERT_TRUE(store.setDefaultValue(".qkt", "Prueba QKT"));
    ASSERT_TRUE(store.setDefaultValue("Prueba QKT", "Prueba"));
    // %1 stands without quotes, so a command line that is filled in first and split afterwards
    // would break the name at its blanks.
    ASSERT_TRUE(store.setDefaultValue("Prueba QKT/shell/open/command", program + " %1"));
    // Blanks, both kinds of quotes, ';', '&' and $(...) would each be split or acted on if the
    // name passed through a shell.
    const QString name = "a b 'c' \"d\"; e & $(x).qkt";
    tree.addFile(name);
    Explorador *w = open();
    w->lister()->Listar(tree.path());
    const int children = static_cast<int>(main->mdiArea()->subWindowList().size());

    doubleClick(w, name);
    // The program runs on its own, so its output is awaited. The ';' is part of the name: waiting
    // for it rules out the moments when the file is still empty or holds just the count.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(seen).contains(';'), 5000);
    EXPECT_EQ(readFile(seen), "1\n" + tree.file(name).toUtf8());
    // The file went to the other program, so no window was added to the main window.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), children);
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
}

TEST_F(ExplorerWindow, TheListViewAndItsHeaderAreSkinnedFromLoadUntilTheWindowCloses)
{
    // The picture must be in the program folder before the window opens, since the header takes
    // its skin on load.
    const QImage shipped(QStringLiteral(QM_SOURCE_DIR "/resources/program/Skin.bmp"));
    ASSERT_FALSE(shipped.isNull());
    ASSERT_TRUE(shipped.save(folder.file("Skin.bmp"), "BMP"));
    Explorador *w = open();
    // The handles are taken while the widgets live, because they are needed for questions about
    // them after they are gone.
    const platform::WindowHandle list = platform::windowHandle(w->ListView1);
    const platform::WindowHandle header = platform::windowHandle(w->ListView1->header());
    EXPECT_TRUE(platform::isSubclassed(list));
    EXPECT_TRUE(platform::isSubclassed(header));
    EXPECT_TRUE(boxes.calls().empty());

    // The header is hidden in list mode; in report mode it shows the skin's frames.
    w->ListView1->setView(ListView::lvwReport);
    const QImage shot = w->ListView1->header()->viewport()->grab().toImage();
    // The picture holds nine frames side by side; adding 4 before dividing rounds to the nearest
    // width, so 86 pixels give 10 where plain division gives 9.
    const int frame = (shipped.width() + 4) / 9;
    for (int x = 0; x < frame; ++x)
        EXPECT_EQ(shot.pixel(x, 0), shipped.pixel(x, 0)) << x;
    w->ListView1->setView(ListView::lvwList);

    // Starts as true so that the test also fails if the list is never destroyed and the handler
    // never runs.
    bool subclassedWhenTheListWent = true;
    // The signal comes during the list's destruction, so subclassing must have ended before that,
    // not merely by the time the window is gone.
    QObject::connect(w->ListView1, &QObject::destroyed, [&] {
        subclassedWhenTheListWent = platform::isSubclassed(list) || platform::isSubclassed(header);
    });
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Explorador>(false), nullptr);
    EXPECT_FALSE(subclassedWhenTheListWent);
    EXPECT_FALSE(platform::isWindow(list));
}

TEST_F(ExplorerWindow, AMissingSkinLeavesTheHeaderItsOwnLook)
{
    Explorador *w = open(); // the test's program folder has no Skin.bmp
    EXPECT_TRUE(boxes.calls().empty());
    // The skin object exists even without a picture; what is empty is the picture, and no message
    // box reports it.
    ASSERT_NE(w->headerSkin(), nullptr);
    EXPECT_TRUE(w->headerSkin()->SkinPicture().isNull());
}

} // namespace
