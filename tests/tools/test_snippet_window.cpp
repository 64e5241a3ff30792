// The code-snippet window: its tabs, entries, insertion and state.
#include "main_window_fixture.h"

#include "platform/twips.h"
#include "shell/default_script.h"
#include "tools/snippet_window.h"
#include "controls/tab_control.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Drives the code-snippet window with simulated clicks and keys and reads the result from a
// document's editor. A table gives the tab, control, caption and inserted text of the entries, and
// one test walks through it from end to end. The fixture opens the window from the menu and offers
// helpers to show a tab, pick an option and press the insert button. A test has to show the tab
// before it inserts, because the button takes the choice of the tab in front. It also needs a
// document made with nuevo() first, since that is the only kind that receives text.
#define CRLF "\r\n"

// Indexed by the tab number that Expected::tab holds, so the order here must stay the order of the
// tabs in the window.
const char *const kTabCaptions[] = {"Pantalla", "Imagenes", "Fuentes", "Controles", "Bucles",
                                    "Bateria", "IrDA", "Entrada/Salida", "Memoria", "Usb",
                                    "Sonido", "Wlan"};

// One row stands for one entry. The control is found by its object name, and the rows of a list
// share that name and differ only in listIndex.
struct Expected {
    int tab;
    const char *control;  // option button, or the list
    int listIndex;        // -1 for options
    const char *caption;
    // Given where the window shows one thing and inserts another: Option63 shows quotes around
    // texto but inserts none, and Option24 shows "while true do ... end" on one line but inserts
    // three lines, the middle one empty.
    const char *inserted;  // null: the caption
};

// Every entry as the user sees and gets it.
const Expected kExpected[] = {
    {0, "Option1", -1, "screen.waitVblankStart()", nullptr},
    {0, "Option2", -1, "screen.flip()", nullptr},
    {0, "Option3", -1, "screen:clear()", nullptr},
    {0, "Option4", -1, "Color.new(r, g, b)", nullptr},
    {0, "Option63", -1, "screen:print(x, y, \"texto\", color)", "screen:print(x, y, texto, color)"},
    {1, "Option5", -1, "Image.createEmpty(width, height)", nullptr},
    {1, "Option6", -1, "Image.load( filename )", nullptr},
    {1, "Option7", -1, "Image:save( filename )", nullptr},
    {1, "Option8", -1, "Image:clear([color])", nullptr},
    {1, "Option9", -1, "Image:fillRect(x, y, width, height, [color])", nullptr},
    {1, "Option10", -1, "Image:drawLine(x0, y0, x1, y1, [color = black])", nullptr},
    {1, "Option11", -1, "Image:blit(x, y, Image source, [sourcex, sourcey, width, height], [alpha = true])", nullptr},
    {1, "Option12", -1, "Image:pixel(x, y)", nullptr},
    {1, "Option13", -1, "Image:pixel(x, y, Color)", nullptr},
    {1, "Option14", -1, "Image:print(x, y, text, [color])", nullptr},
    {1, "Option16", -1, "Image:width()", nullptr},
    {1, "Option17", -1, "Image:height()", nullptr},
    {2, "Option15", -1, "Font.load(filename)", nullptr},
    {2, "Option18", -1, "Font.createMonoSpaced()", nullptr},
    {2, "Option19", -1, "Font.createProportional()", nullptr},
    {2, "Option20", -1, "Font:setCharSize(number width, number height, number dpiX, number dpiY)", nullptr},
    {2, "Option21", -1, "Font:setPixelSizes(number width, number height)", nullptr},
    {2, "Option22", -1, "Font:getTextSize(string)", nullptr},
    {2, "Option23", -1, "image:fontPrint(font, x, y, text, [color])", nullptr},
    {3, "Combo1", 0, "Controls.read()", nullptr},
    {3, "Combo1", 1, "Controls.read():up()", nullptr},
    {3, "Combo1", 2, "Controls.read():down()", nullptr},
    {3, "Combo1", 3, "Controls.read():right()", nullptr},
    {3, "Combo1", 4, "Controls.read():left()", nullptr},
    {3, "Combo1", 5, "Controls.read():l()", nullptr},
    {3, "Combo1", 6, "Controls.read():r()", nullptr},
    {3, "Combo1", 7, "Controls.read():cross()", nullptr},
    {3, "Combo1", 8, "Controls.read():circle()", nullptr},
    {3, "Combo1", 9, "Controls.read():square()", nullptr},
    {3, "Combo1", 10, "Controls.read():triangle()", nullptr},
    {3, "Combo1", 11, "Controls.read():select()", nullptr},
    {3, "Combo1", 12, "Controls.read():start()", nullptr},
    {3, "Combo1", 13, "Controls.read():home()", nullptr},
    {3, "Combo1", 14, "Controls.read():hold()", nullptr},
    {3, "Combo1", 15, "Controls.read():note()", nullptr},
    {4, "Option24", -1, "while true do ... end", "while true do" CRLF CRLF "end"},
    {4, "Option25", -1, "while X do ... end",
     "while ___ do     --cambia ___ por la comparación que deses usar" CRLF CRLF "end"},
    {4, "Option26", -1, "if  X  then ... end",
     "if ___ then     --cambia ___ por la comparación que deses usar" CRLF CRLF "end"},
    {4, "Option27", -1, "elseif", nullptr},
    {4, "Option28", -1, "end", nullptr},
    {5, "Option29", -1, "System.powerIsPowerOnline()", nullptr},
    {5, "Option30", -1, "System.powerIsBatteryCharging()", nullptr},
    {5, "Option31", -1, "System.powerGetBatteryChargingStatus()", nullptr},
    {5, "Option32", -1, "System.powerGetBatteryLifePercent()", nullptr},
    {5, "Option33", -1, "System.powerGetBatteryLifeTime()", nullptr},
    {5, "Option34", -1, "System.powerGetBatteryTemp()", nullptr},
    {5, "Option35", -1, "System.powerGetBatteryVolt()", nullptr},
    {5, "Option36", -1, "System.powerIsBatteryExist()", nullptr},
    {5, "Option37", -1, "System.powerIsLowBattery()", nullptr},
    {5, "Option38", -1, "System.powerTick()", nullptr},
    {6, "Option39", -1, "System.irdaInit()", nullptr},
    {6, "Option40", -1, "System.irdaWrite(string)", nullptr},
    {6, "Option41", -1, "System.irdaRead()", nullptr},
    {7, "Option42", -1, "System.currentDirectory()", nullptr},
    {7, "Option43", -1, "System.currentDirectory( path )", nullptr},
    {7, "Option44", -1, "System.listDirectory( [path] )", nullptr},
    {7, "Option45", -1, "System.createDirectory(path)", nullptr},
    {7, "Option46", -1, "System.removeDirectory(path)", nullptr},
    {7, "Option47", -1, "System.removeFile(path)", nullptr},
    {8, "Option48", -1, "System.getFreeMemory()", nullptr},
    {9, "Option49", -1, "System.usbDiskModeActivate()", nullptr},
    {9, "Option50", -1, "System.usbDiskModeDeactivate()", nullptr},
    {10, "Combo2", 0, "Music.playFile( string file, bool loop )", nullptr},
    {10, "Combo2", 1, "Music.pause()", nullptr},
    {10, "Combo2", 2, "Music.resume()", nullptr},
    {10, "Combo2", 3, "Music.stop()", nullptr},
    {10, "Combo2", 4, "Music.playing()", nullptr},
    {10, "Combo2", 5, "Music.volume( [number {0-128}] )", nullptr},
    {10, "Combo2", 6, "SoundSystem.SFXVolume( number {0-128} )", nullptr},
    {10, "Combo2", 7, "SoundSystem.reverb( number {0-15} )", nullptr},
    {10, "Combo2", 8, "SoundSystem.panoramicSeparation( number {0-128} )", nullptr},
    {10, "Combo2", 9, "Sound.load(filename, [bool loop])", nullptr},
    {10, "Combo2", 10, "sound:play()", nullptr},
    {10, "Combo2", 11, "voice:stop()", nullptr},
    {10, "Combo2", 12, "voice:volume( number [0-25] )", nullptr},
    {10, "Combo2", 13, "voice:pan( number [0-255] )", nullptr},
    {10, "Combo2", 14, "voice:frequency( number [0-255] )", nullptr},
    {10, "Combo2", 15, "voice:playing()", nullptr},
    {11, "Option51", -1, "Wlan.init()", nullptr},
    {11, "Option52", -1, "Wlan.term()", nullptr},
    {11, "Option53", -1, "Wlan.getConnectionConfigs()", nullptr},
    {11, "Option54", -1, "Wlan.useConnectionConfig(number)", nullptr},
    {11, "Option55", -1, "Wlan.getIPAddress()", nullptr},
    {11, "Option56", -1, "Socket:isConnected()", nullptr},
    {11, "Option57", -1, "Socket.connect(host, port)", nullptr},
    {11, "Option58", -1, "Socket:createServerSocket(port)", nullptr},
    {11, "Option59", -1, "Socket:accept()", nullptr},
    {11, "Option60", -1, "Socket:recv()", nullptr},
    {11, "Option61", -1, "Socket:send(string)", nullptr},
    {11, "Option62", -1, "Socket:close()", nullptr},
};

class SnippetWindow : public MainWindowTest {
protected:
    // Yields null when the window cannot be found, so tests that go on to use the pointer assert
    // it first. It can be called again after the window was closed and then returns a new one.
    Form4 *open()
    {
        trigger("mnuherramientasventana");
        return singleWindow<Form4>(false);
    }
    static void showTab(Form4 *w, int tab)
    {
        // A real click in the middle of the tab, not a call to setCurrentIndex, so the control's
        // own mouse handling is tested as well.
        QTest::mouseClick(w->SSTab1, Qt::LeftButton, {}, w->SSTab1->tabRect(tab).center());
    }
    // The name must be that of an existing option, because the result of findChild is used
    // directly. The option's tab need not be the one in front for the choice to be made.
    static void pick(Form4 *w, const char *option) { w->findChild<QRadioButton *>(option)->click(); }
    // Takes no document: which one receives the text is the window's own decision, and that is
    // what the tests observe.
    static void insert(Form4 *w) { QTest::mouseClick(w->KewlButtons1, Qt::LeftButton); }
};

// Walks through kExpected with one window and one document. The editor text is set anew for each
// row, so no row depends on what the one before it inserted.
TEST_F(SnippetWindow, EveryEntryShowsItsCaptionAndInsertsItsText)
{
    frmDocumento *doc = nuevo();
    Form4 *w = open();
    ASSERT_NE(w, nullptr);
    // Option1 to Option63 each have one row in kExpected, so an option added to the window without
    // a row makes this count fail.
    EXPECT_EQ(w->findChildren<QRadioButton *>().size(), 63);
    EXPECT_EQ(w->findChild<QGroupBox *>("Frame13")->title(), "Direccion, juego y botonos principales");
    EXPECT_EQ(w->findChild<QGroupBox *>("Frame18")->title(), "Music, Sound  y Voice");
    // Fatal on failure, because the loop below addresses tabs 0 to 11 by number.
    ASSERT_EQ(w->SSTab1->count(), 12);

    for (const Expected &e : kExpected) {
        // Names the row in a failure message. The index is needed too, since sixteen rows share
        // the name Combo1 and another sixteen Combo2.
        SCOPED_TRACE(std::string(e.control) + " " + std::to_string(e.listIndex));
        showTab(w, e.tab);
        ASSERT_EQ(w->SSTab1->currentIndex(), e.tab);
        EXPECT_EQ(w->SSTab1->tabText(e.tab), kTabCaptions[e.tab]);
        // A negative index marks an option button, which is clicked; otherwise the entry is a row
        // of a list and is selected by its index.
        if (e.listIndex < 0) {
            auto *option = w->findChild<QRadioButton *>(e.control);
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->text(), QString::fromUtf8(e.caption));
            option->click();
        } else {
            auto *list = w->findChild<QComboBox *>(e.control);
            ASSERT_NE(list, nullptr);
            // Both lists have rows 0 to 15 in the table, so this count shows that no list entry
            // goes unchecked.
            EXPECT_EQ(list->count(), 16);
            EXPECT_EQ(list->itemText(e.listIndex), QString::fromUtf8(e.caption));
            list->setCurrentIndex(e.listIndex);
        }
        // The snippet replaces the selection.
        doc->txtFile->setTextValue("uno SEL dos");
        doc->txtFile->setSelection(0, 4, 0, 7);
        insert(w);
        EXPECT_EQ(doc->txtFile->Text(),
                  "uno " + QString::fromUtf8(e.inserted ? e.inserted : e.caption) + " dos");
    }
    EXPECT_TRUE(boxes.calls().empty());
}

// The lists can be typed into, and the window inserts only what matches an entry character by
// character. Anything else inserts nothing and raises no message.
TEST_F(SnippetWindow, ListTextMustSpellAnEntryExactly)
{
    frmDocumento *doc = nuevo();
    Form4 *w = open();
    doc->txtFile->setTextValue("");
    showTab(w, 3);
    insert(w);  // the list's first entry, shown at opening
    EXPECT_EQ(doc->txtFile->Text(), "Controls.read()");

    // Three near misses: wrong case, a trailing space, and no text at all.
    for (const char *typed : {"Controls.read():UP()", "Controls.read() ", ""}) {
        SCOPED_TRACE(typed);
        doc->txtFile->setTextValue("");
        // keyClicks adds to what the field holds, so the previous text has to go first.
        w->Combo1->lineEdit()->clear();
        QTest::keyClicks(w->Combo1->lineEdit(), typed);
        // Makes sure the list did not complete or correct the typed text. If it had turned UP into
        // up, the check below would be testing a different input.
        ASSERT_EQ(w->Combo1->currentText(), typed);
        insert(w);
        EXPECT_EQ(doc->txtFile->Text(), "");
    }
    EXPECT_EQ(w->Combo1->count(), 16);  // typed texts do not join the list

    showTab(w, 10);
    // findText gives -1 for a missing entry, which would clear the choice and make the comparison
    // below fail.
    w->Combo2->setCurrentIndex(w->Combo2->findText("voice:playing()"));
    insert(w);
    EXPECT_EQ(doc->txtFile->Text(), "voice:playing()");
    EXPECT_TRUE(boxes.calls().empty());
}

// Each tab remembers its own choice while the window lives. The test sets choices on four tabs,
// reads them back in another order, then closes the window and expects a new one to start from the
// defaults.
TEST_F(SnippetWindow, ChoicesStayAcrossTabsUntilTheWindowCloses)
{
    frmDocumento *doc = nuevo();
    Form4 *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString(61, ' ') + "Ventana de códigos");
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), w);
    EXPECT_EQ(w->pos(), QPoint(platform::twipsToPixels(8000), 0));

    showTab(w, 1);
    pick(w, "Option12");
    showTab(w, 3);
    w->Combo1->setCurrentIndex(7);
    showTab(w, 10);
    // Not an entry of the list, so tab 10 is expected to insert nothing when the test comes back
    // to it.
    w->Combo2->setEditText("algo");
    showTab(w, 0);
    pick(w, "Option3");

    const std::pair<int, QString> expected[] = {
        {1, "Image:pixel(x, y)"}, {3, "Controls.read():cross()"}, {0, "screen:clear()"}, {10, ""}};
    for (const auto &[tab, text] : expected) {
        // Emptied for each tab; otherwise the text from tab 0 would still be there when tab 10 is
        // expected to leave the editor empty.
        doc->txtFile->setTextValue("");
        showTab(w, tab);
        insert(w);
        EXPECT_EQ(doc->txtFile->Text(), text) << "tab " << tab;
    }

    // The tabs answer the keyboard too.
    showTab(w, 0);
    // Right goes from tab 0 to 1 and Down from there to 7, six further on, which fits twelve tabs
    // laid out in rows of six.
    QTest::keyClick(w->SSTab1, Qt::Key_Right);
    QTest::keyClick(w->SSTab1, Qt::Key_Down);
    EXPECT_EQ(w->SSTab1->currentIndex(), 7);
    QTest::keyClick(w->SSTab1, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w->SSTab1->currentIndex(), 8);

    QTest::mouseClick(w->KewlButtons2, Qt::LeftButton);  // "Cerrar"
    // An object released with deleteLater lives until its deferred-delete event is handled. No
    // event loop is running here, so the event is delivered by hand before the window is looked
    // up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Form4>(false), nullptr);

    // The old pointer must not be used after the close, so it is replaced by the new window.
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    // The first option of each tab that has options. There are ten names for twelve tabs because
    // tabs 3 and 10 hold lists.
    for (const char *first : {"Option1", "Option5", "Option15", "Option24", "Option29", "Option39",
                              "Option42", "Option48", "Option49", "Option51"})
        EXPECT_TRUE(w->findChild<QRadioButton *>(first)->isChecked()) << first;
    // Picked in the closed window, on the same tab as Option5, so the choice was not carried over.
    EXPECT_FALSE(w->findChild<QRadioButton *>("Option12")->isChecked());
    EXPECT_EQ(w->Combo1->currentText(), "Controls.read()");
    EXPECT_EQ(w->Combo2->currentText(), "Music.playFile( string file, bool loop )");
    doc->txtFile->setTextValue("");
    insert(w);
    EXPECT_EQ(doc->txtFile->Text(), "screen.waitVblankStart()");
}

// The target is the document made last with nuevo(), whichever document is active. An opened file
// never becomes the target, and closing the target does not pass the role to an older document.
TEST_F(SnippetWindow, InsertsIntoTheLatestNewDocumentOnly)
{
    // Before any "Nuevo", an opened document stays as it is.
    folder.write("abierto.lua", "x = 1");
    frmDocumento *opened = main->openDocumentFile(folder.file("abierto.lua"), "abierto.lua");
    Form4 *w = open();
    insert(w);
    EXPECT_EQ(opened->txtFile->Text(), "x = 1");

    frmDocumento *older = nuevo();
    frmDocumento *latest = nuevo();
    // Makes the active document differ from the latest one, so that the checks can tell which of
    // the two decides.
    main->mdiArea()->setActiveSubWindow(older);
    w->showTool(true);
    insert(w);
    // The snippet stands before the default script because the cursor of an untouched new document
    // is at its start.
    EXPECT_EQ(latest->txtFile->Text(), "screen.waitVblankStart()" + defaultScriptText());
    EXPECT_EQ(older->txtFile->Text(), defaultScriptText());
    // Inserting also brings the receiving document to the front and puts the keyboard in its
    // editor, although older was active before.
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), latest);
    EXPECT_EQ(QApplication::focusWidget(), latest->txtFile);

    // Once it is closed (its changes not kept) nothing receives the text.
    boxes.answer(platform::vbNo);
    // The insertion changed this document, so closing it asks whether to save. The answer has to
    // be set beforehand, and the pointer is not used again.
    closeWindow(latest);
    w->showTool(true);
    insert(w);
    EXPECT_EQ(older->txtFile->Text(), defaultScriptText());
    EXPECT_EQ(opened->txtFile->Text(), "x = 1");
    // Only the question from closing appears: pressing the button without a target stays silent.
    EXPECT_EQ(boxes.texts(), QStringList{"¿Guardar cambios?"});
}

} // namespace

namespace {

// At the main window's first size, opened beside the settings dialog of the first run, the
// window reaches past the area: the area scrolls so that its buttons can be reached.
TEST_F(SnippetWindow, ButtonsCanBeScrolledIntoViewAtTheFirstSize)
{
    trigger("mnuopcionesconfiguracion");
    Form4 *w = open();
    ASSERT_NE(w, nullptr);
    QMdiArea *area = main->mdiArea();
    QWidget *view = area->viewport();
    // Without this overlap nothing would need scrolling and the rest of the test would prove
    // nothing.
    ASSERT_GT(w->frameGeometry().right(), view->width());
    // The area lays out its scroll bars while events are processed, so the test waits before it
    // reads their ranges.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->horizontalScrollBar()->isVisible(); }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    for (QPushButton *button : {w->KewlButtons1, w->KewlButtons2}) {
        // The button's rectangle in the coordinates of the visible area. Since contains() asks for
        // the whole rectangle, a button cut off at an edge fails.
        const QRect shown(button->mapTo(view, QPoint(0, 0)), button->size());
        EXPECT_TRUE(view->rect().contains(shown)) << button->text().toStdString();
    }
}

} // namespace
