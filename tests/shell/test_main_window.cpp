// The main window: its menus, the menu-state timer, window commands and shut-down.
#include "shell/document_window.h"
#include "shell/settings_dialog.h"
#include "support/shell_fixture.h"

#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include "platform/program_folder.h"
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using testing_support::ShellTest;

// One line per item: menu path, object name, caption, shortcut; "-" for separators.
QStringList menuTree(const QMenu *menu, const QString &path)
{
    // The result is depth first: a submenu gives its own title line and then its whole content
    // before the next sibling. Sections of the menu bar and nested menus therefore read in the
    // order a user sees them.
    QStringList out;
    for (QAction *a : menu->actions()) {
        // The recent entries after the first are made at run time; counted elsewhere.
        if (a->objectName().startsWith("mnuReciente") && a->objectName() != "mnuReciente1")
            continue;
        // The submenu test comes first because an action that opens a submenu needs the title line
        // and the recursion. The path grows by one object name per level, so "mnuarchivo" becomes
        // "mnuarchivo/Pr" for the items inside.
        if (a->menu()) {
            out << path + "/" + a->menu()->objectName() + " \"" + a->menu()->title() + "\"";
            out << menuTree(a->menu(), path + "/" + a->menu()->objectName());
        } else if (a->isSeparator()) {
            out << path + " " + a->objectName() + " -";
        } else {
            // An item without a shortcut still gets the blank after the closing quote, since
            // toString() gives an empty string. The expected list keeps that trailing blank, as in
            // "&Guardar como\" ".
            out << path + " " + a->objectName() + " \"" + a->text() + "\" "
                       + a->shortcut().toString();
        }
    }
    return out;
}

TEST_F(ShellTest, MenuTreeIsCompleteAndInOrder)
{
    // Walks the menu bar of the real window and compares it with one flat list, so a moved,
    // renamed or re-captioned item shows up as a differing line. Changing a menu means changing
    // the same line in the list.
    MDIForm1 &main = mainWindow();
    QStringList tree;
    for (QAction *a : main.menuBar()->actions()) {
        // The menu is dereferenced without a test, so this relies on each entry of the menu bar
        // opening a menu.
        tree << a->menu()->objectName() + " \"" + a->menu()->title() + "\"";
        tree << menuTree(a->menu(), a->menu()->objectName());
    }
    // List comparison depends on order. Hidden actions are listed as well, because
    // QMenu::actions() returns them whatever their visibility; that is why crear_temporal and
    // mnuSeparador appear here and are checked for being hidden below.
    const QStringList expected = {
        "mnuarchivo \"&Archivo\"",
        "mnuarchivo mnuarchivonuevo \"&Nuevo\" Ctrl+N", "mnuarchivo mnu1 -",
        "mnuarchivo mnuarchivoabrir \"&Abrir\" Ctrl+A", "mnuarchivo mnuarchivoguardar \"Guardar\" Ctrl+S",
        "mnuarchivo mnuarchivocomo \"&Guardar como\" ", "mnuarchivo mnu5 -",
        "mnuarchivo mnuarchivoconfig \"Configurar Impresion\" ", "mnuarchivo mnuarchivoimprimir \"Imprimir\" ",
        "mnuarchivo mnuSeparador -", "mnuarchivo/Pr \"Proyectos recientes\"",
        "mnuarchivo/Pr mnuReciente1 \"Recientes\" ", "mnuarchivo mnu2 -",
        "mnuarchivo mnuarchivosalir \"Salir\" Ctrl+Q",
        "mnuedicion \"&Edición\"",
        "mnuedicion mnuediciondeshacer \"Deshacer\" ", "mnuedicion mnuedicionrehacer \"Rehacer\" ",
        "mnuedicion sep -", "mnuedicion mnuedicioncopiar \"&Copiar\" Ctrl+C",
        "mnuedicion mnuedicioncortar \"Cortar\" Ctrl+X", "mnuedicion mnuedicionpegar \"Pegar\" Ctrl+V",
        "mnuedicion separator -", "mnuedicion mnuedicionseleccionar \"S&eleccionar todo\" Ctrl+E",
        "mnuherramientas \"&Herramientas\"",
        "mnuherramientas mnuherramientasventana \"Ventana de códigos\" F1",
        "mnuherramientas mnuherramientascolores \"Colores RGB\" F2",
        "mnuherramientas pspscreen \"Coordenadas de Pantalla\" F3",
        "mnuherramientas mnuherramientasExplorador \"Explorador de Archivos\" ",
        "mnucodigos \"&Códigos\"",
        "mnucodigos/smp \"Simples\"", "mnucodigos/smp mnucodigoshola \"¡Hola Mundo!\" ",
        "mnucodigos/smp mnucodigosmenu \"Menu simple\" ",
        "mnucodigos/cmple \"Complejos\"", "mnucodigos/cmple mnucodigosanimacion \"Animación\" ",
        "mnugenerar \"&Compilador\"",
        "mnugenerar crear_temporal \"crearlo\" ", "mnugenerar ejecutar_lua \"Ejecutar\" F5",
        "mnugenerar mnugenerarlua \"Compilar y guardar\" F6", "mnugenerar transfer \"Trasferir Script\" F7",
        "mnuopciones \"&Opciones\"", "mnuopciones mnuopcionesconfiguracion \"Configuración\" F4",
        "mnuventana \"&Ventana\"",
        "mnuventana mnuventanacascada \"Cascada\" ", "mnuventana mnuventanamosaicov \"Mosaico vertical\" ",
        "mnuventana mnuventanamosaicoh \"Mosaico horizontal\" ",
        "mnuventana mnuventanaorganizar \"Organizar iconos\" ", "mnuventana mnu3 -",
        "mnuventana mnuventanaminimizar \"Minimizar todo\" ", "mnuventana mnuventanarestaurar \"Restaurar todo\" ",
        "mnuventana mnu4 -", "mnuventana mnuventanacerrar \"Cerrar todas\" ",
        "mnuayuda \"&Ayuda\"",
        "mnuayuda actualizacion_online \"Actualizaciones Online\" F12", "mnuayuda separador_lol -",
        "mnuayuda mnuayudaacerca \"Acerca de\" ",
    };
    EXPECT_EQ(tree, expected);
    // The tree shows just the first recent entry; this count covers the 24 others that menuTree
    // skipped.
    EXPECT_EQ(main.recentMenu()->actions().size(), 25);
    EXPECT_FALSE(main.action("crear_temporal")->isVisible());
    EXPECT_FALSE(main.action("mnuSeparador")->isVisible());
}

// The items that are expected to be enabled exactly while a document is open. An item added to the
// timer's work belongs here too, otherwise its state goes unchecked.
const char *kTimerItems[] = {"mnuedicionseleccionar", "mnuedicionpegar", "mnuedicioncortar",
                             "mnuedicioncopiar", "mnuarchivocomo", "mnuarchivoguardar",
                             "ejecutar_lua", "transfer", "mnucodigoshola", "mnucodigosmenu",
                             "mnucodigosanimacion", "mnugenerarlua"};

TEST_F(ShellTest, TimerFollowsTheDocumentCountWithin500ms)
{
    MDIForm1 &main = mainWindow();
    EXPECT_EQ(main.menuStateTimer()->interval(), 500);
    // True only when the whole list is in the asked state. With a mixture, allEnabled(true) and
    // allEnabled(false) both return false, so a half-updated menu can't pass either wait.
    auto allEnabled = [&](bool enabled) {
        for (const char *name : kTimerItems)
            if (main.action(name)->isEnabled() != enabled)
                return false;
        return true;
    };
    // qWaitFor runs the event loop, which the timer needs in order to fire. 600 ms covers one full
    // 500 ms period with 100 ms to spare, wherever in the period the wait starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allEnabled(false); }, 600));
    // These stay enabled with no document open, so they must remain outside kTimerItems.
    for (const char *name : {"mnuediciondeshacer", "mnuedicionrehacer", "mnuarchivoconfig", "mnuarchivoimprimir"})
        EXPECT_TRUE(main.action(name)->isEnabled()) << name;

    trigger(main, "mnuarchivonuevo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return allEnabled(true); }, 600));
    children(main).first()->close();
    // Read straight after close(), before the event loop runs again: the count has to fall during
    // the close itself, not when the window object is deleted later.
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allEnabled(false); }, 600));
}

TEST_F(ShellTest, ProgramFolderKeepsOneTrailingSeparator)
{
    MDIForm1 &main = mainWindow();
    // The fixture's path comes without a separator at its end, so the window has to append one.
    EXPECT_EQ(main.ProgramFolder, folder.path() + "/");
    EXPECT_EQ(QDir::currentPath(), folder.path());
    // The file system root already ends in a separator. Running Form_Load again must take over the
    // new folder and leave "/" as it is, not turn it into "//".
    platform::setProgramFolder("/");
    main.Form_Load();
    EXPECT_EQ(main.ProgramFolder, "/");
}

TEST_F(ShellTest, CloseBoxAnsweredNoKeepsTheWindowWithoutDocuments)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuopcionesconfiguracion");
    // The answer is set beforehand because close() asks its question while it runs.
    boxes.answer(platform::vbNo);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    // The child windows go before the question about leaving is asked, so answering no keeps the
    // main window but doesn't bring the document or the settings window back.
    EXPECT_TRUE(children(main).isEmpty());
    // One box in total: neither the unchanged document nor the settings window asks anything. The
    // assertion also protects the indexing below.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "¿Salir del programa?");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbYesNo | platform::vbQuestion);
    EXPECT_EQ(boxes.calls()[0].title, "Quillmark");
}

TEST_F(ShellTest, CancelInASaveQuestionStopsTheWholeClose)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuarchivonuevo");
    auto *changed = qobject_cast<frmDocumento *>(children(main).last());
    // Changing the text makes this document ask about saving, while the first one stays unchanged.
    changed->txtFile->setTextValue("x");
    boxes.answer(platform::vbCancel);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(children(main).size(), 1);  // the unchanged one closed first
    // Cancel ends the sequence at once: the question about leaving the program never follows, and
    // the changed document stays open and counted.
    EXPECT_EQ(boxes.texts(), QStringList{"¿Guardar cambios?"});
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
}

TEST_F(ShellTest, CloseBoxAnsweredYesEndsTheProgram)
{
    MDIForm1 &main = mainWindow();
    boxes.answer(platform::vbYes);
    EXPECT_TRUE(main.close());
    // The fixture counts the program's end, which lets the test go on after it; exactly one end is
    // expected.
    EXPECT_EQ(programEnds, 1);
}

TEST_F(ShellTest, CloseAllClosesToolWindowsAndDocuments)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuopcionesconfiguracion");
    ASSERT_EQ(children(main).size(), 2);
    trigger(main, "mnuventanacerrar");
    // Windows closed with deferred deletion exist until that event is delivered. Sending it here
    // removes them without running the event loop, so the checks below see the final state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(children(main).isEmpty());
    // With false the helper only looks up an existing window, so null means that Form2 is really
    // gone.
    EXPECT_EQ(singleWindow<Form2>(false), nullptr);
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
}

TEST_F(ShellTest, MinimiseAndRestoreAll)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuopcionesconfiguracion");
    trigger(main, "mnuventanaminimizar");
    for (QMdiSubWindow *w : children(main))
        EXPECT_TRUE(w->isMinimized());
    // Arranging the icons comes between the two commands to show that it doesn't get in the way of
    // restoring them.
    trigger(main, "mnuventanaorganizar");
    trigger(main, "mnuventanarestaurar");
    for (QMdiSubWindow *w : children(main))
        EXPECT_FALSE(w->isMinimized());
}

TEST_F(ShellTest, TileCommandsShareTheArea)
{
    MDIForm1 &main = mainWindow();
    main.resize(900, 700);
    trigger(main, "mnuarchivonuevo");
    trigger(main, "mnuarchivonuevo");
    // Taken after the resize, because the tiles are measured against the viewport, whose
    // coordinates the child windows use.
    const QRect area = main.mdiArea()->viewport()->rect();
    trigger(main, "mnuventanamosaicov");
    EXPECT_EQ(children(main)[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(children(main)[1]->x(), area.width() / 2);
    trigger(main, "mnuventanamosaicoh");
    // The halves are integer divisions. With a viewport 601 high, the second window starts at 300
    // and is 300 high, which leaves the last row free.
    EXPECT_EQ(children(main)[1]->geometry(), QRect(0, area.height() / 2, area.width(), area.height() / 2));
    trigger(main, "mnuventanacascada");
    EXPECT_NE(children(main)[0]->pos(), children(main)[1]->pos());
}

TEST_F(ShellTest, ToolLaunchersShowOneInstance)
{
    MDIForm1 &main = mainWindow();
    trigger(main, "mnuopcionesconfiguracion");
    Form2 *first = singleWindow<Form2>(false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Opening the tool must also activate it, not merely show it.
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), first);
    trigger(main, "mnuopcionesconfiguracion");
    // The same pointer shows that the second command reused the window instead of replacing it;
    // the child count rules out an extra one beside it.
    EXPECT_EQ(singleWindow<Form2>(false), first);
    EXPECT_EQ(children(main).size(), 1);
}

TEST_F(ShellTest, AToolWindowOpenedOverAMaximisedScriptKeepsItsFrame)
{
    MDIForm1 &main = mainWindow();
    main.resize(1000, 800);
    trigger(main, "mnuarchivonuevo");
    // QMdiArea by default passes the maximised state on to the next window that is activated, so
    // the script is maximised before the tool opens.
    main.activeDocument()->showMaximized();
    trigger(main, "mnuopcionesconfiguracion");
    Form2 *tool = singleWindow<Form2>(false);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), tool);
    // Maximised, a fixed-size tool window loses its title bar and can no longer be moved.
    QTRY_VERIFY(!tool->isMaximized());
    // Size equal to the minimum means the tool is back at its fixed size, not stretched over the
    // area.
    EXPECT_EQ(tool->size(), tool->minimumSize());
    EXPECT_GT(tool->widget()->y(), 0);  // under its own title bar
}

TEST_F(ShellTest, AboutBoxShowsItsTexts)
{
    MDIForm1 &main = mainWindow();
    // The about box is modal, so trigger() returns only after it closes. The zero timer runs these
    // checks inside the box's own event loop, and the click at the end is what lets the test
    // continue.
    QTimer::singleShot(0, [] {
        QWidget *about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->objectName(), "Form3");
        EXPECT_EQ(about->windowTitle(), "Acerca de Quillmark");
        EXPECT_TRUE(about->findChild<QLabel *>("lblcontenido")->text().startsWith("Quillmark nace como"));
        EXPECT_EQ(about->findChild<QLabel *>("Label2")->text(), "Info del Coder y BetaTester del proyecto:");
        EXPECT_FALSE(about->findChild<QLabel *>("Image1")->pixmap().isNull());
        about->findChild<QPushButton *>("cmdOK")->click();
    });
    trigger(main, "mnuayudaacerca");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

namespace {

TEST_F(ShellTest, MenuShortcutsWorkWithTheFocusInTheEditor)
{
    MDIForm1 &main = mainWindow();
    main.activateWindow();
    // Qt delivers window shortcuts only in the active window, so the test can't send keys before
    // activation has happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Module1::OpenDocumentCount, 1);
    auto *doc = qobject_cast<frmDocumento *>(children(main).first());
    doc->txtFile->setFocus();
    // Focus may arrive through later events, so it is waited for before keys are sent to the
    // editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return doc->txtFile->hasFocus(); }));
    // Ctrl+E is "S&eleccionar todo" and Ctrl+A is "&Abrir", not the editor's own keys.
    QTest::keyClick(doc->txtFile->viewport(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(doc->txtFile->selectedText(), doc->txtFile->Text());
    // The answer must be ready before Ctrl+A, because the file dialog opens while the key press is
    // being handled.
    dialogs.answer("");
    QTest::keyClick(doc->txtFile->viewport(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, " Abrir archivo ... ");
    EXPECT_EQ(doc->txtFile->Text().size(), doc->txtFile->selectedText().size());
}

} // namespace
