// The update window: the menu command, the window as it opens, and the update check against a
// program folder of the test's own.
#include "app/wiring.h"
#include "platform/program_folder.h"
#include "shell/document_window.h"
#include "controls/tool_window.h"
#include "support/file_systems.h"
#include "support/shell_fixture.h"
#include "transfer/progress_bar.h"
#include "transfer/update_window.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QTest>

namespace {

// Checks the update window in two ways. One test goes through the menu command, where a modal loop
// holds the caller, and a timer looks at the window and closes it; the others create Form7
// directly and call its methods. The check itself, actualizacion(), works on an Update folder
// inside the test's program folder: it records the running version in miversion.txt, takes the
// first value of version.txt, compares the two as text and saves a newer one in the configuration.
// The label and the bar show where it ended.
class UpdateWindow : public testing_support::ShellTest {
protected:
    // Connects the program's real commands, without which the menu action would have nothing to
    // run.
    void wire(MDIForm1 &m) override { app::wireCommands(m); }
    // The form goes before the base fixture is taken down. If the form is already gone the pointer
    // is null, and deleting null does nothing.
    void TearDown() override
    {
        delete window;
        ShellTest::TearDown();
    }
    // Creates the form without showing it; the fixture deletes it in TearDown.
    Form7 *open()
    {
        window = new Form7;
        return window;
    }
    // The bytes are written as given, so a test decides about quotes, line ends and spaces itself.
    void makeUpdateFolder(const QByteArray &version)
    {
        QDir(folder.path()).mkpath("Update");
        folder.write("Update/version.txt", version);
    }
    QPointer<Form7> window;
};

TEST_F(UpdateWindow, TheMenuShowsTheMessageThenTheModalWindowAndReturnsWhenItCloses)
{
    MDIForm1 &main = mainWindow();
    struct Seen {
        bool modal = false;
        size_t boxesBefore = 0;
        QString panel1, panel2, label;
        // Starts at -1 because 0 is the expected value: if the watcher never saw the window, the
        // check would fail.
        int value = -1;
    } seen;
    int ticks = 0;
    QTimer watcher;
    // Runs inside the window's modal loop: looks at the window once its status timer has
    // ticked, then closes it (or gives up after a while, so a fault cannot hang the test).
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *w = qobject_cast<Form7 *>(QApplication::activeModalWidget());
        if (!w)
            return;
        // Waits while the panel is empty, for at most 500 ticks of 5 ms, about 2.5 seconds, then
        // closes the window whatever it shows.
        if (w->Panel1->text().isEmpty() && ++ticks < 500)
            return;
        seen = {w->isModal(), boxes.calls().size(), w->Panel1->text(), w->Panel2->text(), w->Label1->text(),
                w->ProgressBar1->Value()};
        w->close();
    });
    // Started before the command, since trigger() does not return until the window has closed.
    watcher.start(5);
    trigger(main, "actualizacion_online");
    watcher.stop();

    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Actualizacion OnLine aun no disponible");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbInformation);
    EXPECT_EQ(boxes.calls()[0].title, "Quillmark v3.0.0");
    EXPECT_EQ(seen.boxesBefore, 1u) << "the message comes before the window";
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.panel1, "Status: Idle");
    EXPECT_EQ(seen.panel2, "");
    EXPECT_EQ(seen.label, "Buscando actualizaciones");
    EXPECT_EQ(seen.value, 0);
    // The command returned only after the window closed, and closing unloaded it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Form7>(false), nullptr);
    EXPECT_FALSE(QFile::exists(folder.file("Update/miversion.txt"))) << "no check runs";
}

TEST_F(UpdateWindow, OpensWithItsLayoutAndTimers)
{
    Form7 *w = open();
    w->show();
    EXPECT_EQ(w->windowTitle(), QString(18, ' ') + "Buscando ctualizaciones");
    // There are 15 twips to a pixel at 96 dpi: 4695 / 15 = 313 and 1965 / 15 = 131.
    EXPECT_EQ(w->size(), QSize(313, 131));  // 4695 x 1965 twips
    EXPECT_EQ(w->Image1->geometry(), QRect(8, 8, 300, 50));
    EXPECT_EQ(w->Image1->pixmap().size(), QSize(300, 50));
    EXPECT_EQ(w->ProgressBar1->geometry(), QRect(8, 72, 297, 17));
    EXPECT_EQ(w->ProgressBar1->Value(), 0);
    EXPECT_EQ(w->ProgressBar1->PaletteColor(), 0);
    EXPECT_EQ(w->ProgressBar1->colors().text, QColor(255, 255, 255)) << "the blue design colours";
    EXPECT_EQ(w->ProgressBar1->text(), "0%");
    EXPECT_EQ(w->Label1->pos(), QPoint(8, 88));
    // 106 + 25 = 131, so the bar ends exactly at the window's lower edge.
    EXPECT_EQ(w->StatusBar1->geometry(), QRect(0, 106, 313, 25));
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1);
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_FALSE(w->Timer3->isActive());
    EXPECT_EQ(Module1::ProgramVersion, "3.0.0");
    EXPECT_EQ(w->statusText(), "Idle");
    // The panel is filled by Timer1, so the event loop has to run until it has ticked;
    // statusText() is right before that.
    QTRY_COMPARE(w->Panel1->text(), QString("Status: Idle"));
    EXPECT_EQ(w->Panel2->text(), "");
    for (QWidget *control : {static_cast<QWidget *>(w->Image1), static_cast<QWidget *>(w->ProgressBar1),
                             static_cast<QWidget *>(w->Label1), static_cast<QWidget *>(w->StatusBar1)})
        EXPECT_TRUE(QRect(QPoint(), w->size()).contains(control->geometry())) << control->objectName().toStdString();
}

TEST_F(UpdateWindow, ANewerVersionIsRecorded)
{
    makeUpdateFolder("\"3.1.0\"\r\n");
    Form7 *w = open();
    w->actualizacion();
    // The program's own version, written in quotes with a line end.
    EXPECT_EQ(folder.read("Update/miversion.txt"), "\"3.0.0\"\r\n");
    EXPECT_EQ(w->Label1->text(), "Nueva actualizacion disponible: 3.1.0");
    EXPECT_EQ(w->statusText(), "Descargando actualizacion");
    EXPECT_EQ(w->ProgressBar1->Value(), 100);
    // "none" is the value returned when the key is absent, so it cannot be mistaken for a saved
    // version.
    EXPECT_EQ(Module1::LeerIni(Module1::configPath(), "update", "ver", "none"), "3.1.0");
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_FALSE(w->Timer3->isActive());
}

// recorded is used only when newer is true; the other cases leave it empty.
struct CheckCase {
    std::string name;
    QByteArray versionFile;
    bool newer;
    QString recorded;
};

class Comparison : public UpdateWindow, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Comparison, ComparesTheFirstValueAsText)
{
    makeUpdateFolder(GetParam().versionFile);
    Form7 *w = open();
    w->actualizacion();
    EXPECT_EQ(w->ProgressBar1->Value(), 100);
    if (GetParam().newer) {
        EXPECT_EQ(w->Label1->text(), "Nueva actualizacion disponible: " + GetParam().recorded);
        EXPECT_EQ(Module1::LeerIni(Module1::configPath(), "update", "ver", "none"), GetParam().recorded);
    } else {
        EXPECT_EQ(w->Label1->text(), "No hay nueva actualizacion disponible.");
        // With nothing newer the configuration file is not even created.
        EXPECT_FALSE(QFile::exists(Module1::configPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    ::testing::Values(CheckCase{"same", "\"3.0.0\"\r\n", false, ""},
                      CheckCase{"ten_sorts_before_three", "\"10.0.0\"\r\n", false, ""},
                      CheckCase{"older", "\"2.9.9\"", false, ""},
                      CheckCase{"unquoted_ends_at_a_comma", "3.2.0,4.0.0\r\n", true, "3.2.0"},
                      CheckCase{"unquoted_ends_at_the_line", "  3.0.1  \nx", true, "3.0.1"},
                      CheckCase{"quoted_keeps_its_comma", "\"3.0.0,b\"", true, "3.0.0,b"},
                      CheckCase{"longer_text_sorts_after", "3.0.0.1", true, "3.0.0.1"}),
    testing_support::CaseName());

TEST_F(UpdateWindow, AMissingFolderOrFileStopsTheCheckAndWritesNothing)
{
    Form7 *w = open();
    w->actualizacion();
    EXPECT_EQ(w->Label1->text(), QString::fromUtf8("No se encontró la carpeta Update."));
    // The bar tells how far the check got: 10 when the folder is missing, 15 when the folder is
    // there but version.txt cannot be read.
    EXPECT_EQ(w->ProgressBar1->Value(), 10);
    EXPECT_FALSE(w->Timer2->isActive());

    QDir(folder.path()).mkpath("Update");
    // The same form runs the check again, so a failed one does not prevent another.
    w->actualizacion();
    EXPECT_EQ(w->Label1->text(), "No se pudo leer version.txt en la carpeta Update.");
    EXPECT_EQ(w->ProgressBar1->Value(), 15);
    EXPECT_FALSE(QFile::exists(Module1::configPath()));
    EXPECT_EQ(platform::programFolder(), folder.path());
}

TEST_F(UpdateWindow, AMiversionThatCannotBeWrittenStopsTheCheck)
{
    // 9.0.0 is newer, so a check that went on past the write error would save it and create the
    // configuration file.
    makeUpdateFolder("\"9.0.0\"");
    folder.write("Update/miversion.txt", "\"1.0.0\"\r\n");
    testing_support::ReadOnly locked(folder.file("Update/miversion.txt"));
    if (!locked.active())
        GTEST_SKIP() << "cannot make a file read-only here";
    Form7 *w = open();
    w->actualizacion();
    EXPECT_EQ(w->Label1->text(), "No se pudo escribir miversion.txt en la carpeta Update.");
    EXPECT_EQ(w->ProgressBar1->Value(), 10);
    EXPECT_FALSE(QFile::exists(Module1::configPath()));
}

// On a full disk the old miversion.txt stays as it was.
TEST_F(UpdateWindow, AMiversionOnAFullDiskStaysWhole)
{
    testing_support::FullDisk disk;
    // The link makes the Update folder live on the small disk. It has to come before
    // makeUpdateFolder, which would otherwise create an ordinary folder under that name.
    ASSERT_TRUE(QFile::link(disk.path(), folder.file("Update")));
    makeUpdateFolder("\"9.0.0\"");
    folder.write("Update/miversion.txt", "\"1.0.0\"\r\n");
    // Filled only after both files are in place, so the check's own write is the one that finds no
    // room.
    disk.fill();
    Form7 *w = open();
    w->actualizacion();
    EXPECT_EQ(w->Label1->text(), "No se pudo escribir miversion.txt en la carpeta Update.");
    // An overwrite in place would have emptied the old file before failing; here its text must be
    // intact.
    EXPECT_EQ(testing_support::readFile(disk.file("miversion.txt")), "\"1.0.0\"\r\n");
}

TEST_F(UpdateWindow, TheSecondsTimerCountsInSixteenBits)
{
    Form7 *w = open();
    // The handler is called directly, so five seconds are counted without waiting.
    for (int i = 0; i < 5; ++i)
        w->Timer2_Timer();
    EXPECT_EQ(w->Panel2->text(), "Tiempo: 5 segundos");
    // 32767 is the largest signed 16-bit value: the next tick leaves the count there, neither
    // wrapping to a negative number nor going on to 32768.
    Module1::ElapsedSeconds = 32767;
    w->Timer2_Timer();
    EXPECT_EQ(Module1::ElapsedSeconds, 32767);
    EXPECT_EQ(w->Panel2->text(), "Tiempo: 32767 segundos");
}

// Blanks and empty lines before the value are skipped. A quoted value keeps its commas and inner
// spaces and ends at the closing quote, or at the end of the text if there is none. An unquoted
// one ends at a comma or line end, without its trailing blanks, so "a b ,c" gives "a b".
TEST(FirstInputValue, ReadsOneValueAsSequentialInputDoes)
{
    EXPECT_EQ(firstInputValue("\"3.1.0\"\r\n\"x\""), "3.1.0");
    EXPECT_EQ(firstInputValue("  \"a, b\" ,c"), "a, b");
    EXPECT_EQ(firstInputValue("a b ,c"), "a b");
    EXPECT_EQ(firstInputValue("\r\n\r\n  v2\r\n"), "v2");
    EXPECT_EQ(firstInputValue("\"open"), "open");
    EXPECT_EQ(firstInputValue(""), "");
}

} // namespace
