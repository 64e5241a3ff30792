// The transfer window against a temporary folder standing for the memory stick.
#include "transfer_fixture.h"

#include "platform/message_box.h"
#include "transfer/transfer_job.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace transfer_testing;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Drives the real transfer window the way a user would: a test picks a firmware and an Eboot by
// row, runs the transfer, then checks the stick's contents, the message boxes and the window's
// controls. Copying lets events through, so a zero timer started beforehand acts in the middle of
// a transfer; that is how stopping, closing, reopening, quitting and pulling out the stick are
// tested. Script name, script text and game folder are shared through Module1. The progress
// routine is also tested alone, against a bare bar.
constexpr int kClassic = 0, kHm80 = 2;
// Rows of Combo1, counted from 0 in the list that the first test checks; the loader rows above
// belong to Combo2 in the same way.
constexpr int kFirmware15 = 0, kCf371 = 7;

using TransferWindow = StickFixture;

// Gives the texts in row order, so a comparison checks the order as well, on which the row
// constants depend.
QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

TEST_F(TransferWindow, OpensCentredWithItsListsAndTransferDisabledUntilAFirmwareIsChosen)
{
    // Sized before the form is opened, so the centring can be worked out from 1200 x 900.
    main->resize(1200, 900);
    transfer_form *f = form();
    EXPECT_EQ(f->windowTitle(), QString(54, ' ') + "Ventana de Transferencia");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), f);
    EXPECT_EQ(f->pos(), QPoint((1200 - f->frameGeometry().width()) / 2, (900 - f->frameGeometry().height()) / 2));

    EXPECT_EQ(entries(f->Combo1),
              (QStringList{"Firmware 1.5", "CF 2.71 SE-Todas versiones", "CF 3.03 OE-Todas versiones",
                           "CF 3.10 OE-Todas versiones", "CF 3.30 OE-Todas versiones",
                           "CF 3.40 OE-Todas versiones", "CF 3.52 M33-Todas versiones",
                           "CF 3.71 M33-Todas versiones", "CF 3.80 M33-Todas versiones",
                           "CF 3.90 M33-Todas versiones", "CF 3.93 M33-Todas versiones",
                           "CF 3.93 GEN-Todas versiones", "CF 3.95 GEN-Todas versiones",
                           "CF 4.01 M33-Todas versiones"}));
    EXPECT_EQ(entries(f->Combo2), (QStringList{"Eboot clasico", "Eboot HM6.6", "Eboot HM8.0",
                                               "Eboot PhoenixGameEngine 0.02"}));
    // -1 means that no row is chosen: both lists open without a default.
    EXPECT_EQ(f->Combo1->currentIndex(), -1);
    EXPECT_EQ(f->Combo2->currentIndex(), -1);
    EXPECT_EQ(f->Drive1->count(), 1);
    EXPECT_EQ(f->Drive1->itemText(0), "PSPSTICK (" + stick.path() + ")");
    EXPECT_EQ(f->KewlButtons2->text(), "&Cerrar");
    EXPECT_TRUE(f->findChild<QLabel *>("Label2")->text().startsWith("Al pulsar transferir se enviara"));
    EXPECT_EQ(f->cProg1->PaletteColor(), 2);
    EXPECT_EQ(f->cProg1->Value(), 0);
    EXPECT_TRUE(f->cProg1->Font().bold());
    EXPECT_EQ(f->cProg1->Font().pointSizeF(), 9.75);

    EXPECT_TRUE(f->KewlButtons1->isVisible());
    EXPECT_FALSE(f->parar->isVisible());
    EXPECT_FALSE(f->KewlButtons1->isEnabled());
    // Only the firmware decides whether the transfer button is enabled. Choosing a loader alone
    // leaves it disabled, and clearing the loader later does not disable it again, so a transfer
    // can start without a loader.
    f->Combo2->setCurrentIndex(kClassic);
    EXPECT_FALSE(f->KewlButtons1->isEnabled());
    f->Combo1->setCurrentIndex(kCf371);
    EXPECT_TRUE(f->KewlButtons1->isEnabled());
    f->Combo2->setCurrentIndex(-1);
    EXPECT_TRUE(f->KewlButtons1->isEnabled());
}

TEST_F(TransferWindow, WritesScriptAndLoaderIntoTheGameFolderAndSaysSo)
{
    transfer(kCf371, kClassic);
    // GAME is there but stays empty, as CF 3.71 uses GAME150, and the classic loader brings no
    // LPHMDRIVER folder.
    EXPECT_EQ(stickContents(), (QStringList{"PSP", "PSP/GAME", "PSP/GAME150", "PSP/GAME150/demo",
                                            "PSP/GAME150/demo/EBOOT.PBP", "PSP/GAME150/demo/script.lua"}));
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/script.lua")), "print(\"hola\")\r\n");
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/EBOOT.PBP")), data("EBOOT.PBP"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Transferencia completada: demo");
    EXPECT_EQ(boxes.calls()[0].title, "Qmark");
    // The bar keeps the last copy's 100 after the end, while the buttons have already changed
    // back.
    EXPECT_EQ(form()->cProg1->Value(), 100);
    EXPECT_TRUE(form()->KewlButtons1->isVisible());
    EXPECT_FALSE(form()->parar->isVisible());
}

TEST_F(TransferWindow, FirmwareOnePointFiveWritesUnderGameAndEveryOtherUnderGame150)
{
    // Covers the 14 rows of the firmware list; a row added there needs this bound raised.
    for (int firmware = 0; firmware < 14; ++firmware) {
        SCOPED_TRACE(firmware);
        // Both places are cleared at the start of a round, so files found after it come from that
        // round's firmware and not from an earlier one.
        QDir(onStick("PSP/GAME/demo")).removeRecursively();
        QDir(onStick("PSP/GAME150/demo")).removeRecursively();
        transfer(firmware, kClassic);
        const QString used = firmware == kFirmware15 ? "GAME" : "GAME150";
        const QString other = firmware == kFirmware15 ? "GAME150" : "GAME";
        EXPECT_EQ(Module1::GameFolderName, used);
        EXPECT_TRUE(QFile::exists(onStick("PSP/" + used + "/demo/script.lua")));
        EXPECT_TRUE(QFile::exists(onStick("PSP/" + used + "/demo/EBOOT.PBP")));
        EXPECT_FALSE(QFile::exists(onStick("PSP/" + other + "/demo")));
    }
}

TEST_F(TransferWindow, Hm80CopiesItsLoaderAndTheDriverFiles)
{
    transfer(kFirmware15, kHm80);
    const QString game = "PSP/GAME/demo/";
    EXPECT_EQ(readFile(onStick(game + "EBOOT.PBP")), data("EBOOT3.PBP"));
    // Names exactly four files, so anything extra in the driver folder fails as well.
    EXPECT_EQ(QDir(onStick(game + "LPHMDRIVER")).entryList(QDir::Files, QDir::Name),
              (QStringList{"hook.prx", "load.pbp", "rdriver.prx", "syslib.prx"}));
    for (const char *name : {"hook.prx", "load.pbp", "rdriver.prx", "syslib.prx"})
        EXPECT_EQ(readFile(onStick(game + "LPHMDRIVER/" + name)), data(name)) << name;
    EXPECT_EQ(boxes.texts(), QStringList{"Transferencia completada: demo"});

    // The other loaders make no driver folder.
    transfer(kFirmware15, 3);
    EXPECT_EQ(readFile(onStick(game + "EBOOT.PBP")), data("EBOOT4.PBP"));
    // The HM8.0 transfer just before left a driver folder in this same game. It is gone because
    // the game folder is replaced whole, not written over.
    EXPECT_FALSE(QFile::exists(onStick(game + "LPHMDRIVER")));
}

TEST_F(TransferWindow, ReplacesAnEarlierGameFolderWholeAndNothingBesideIt)
{
    // The two extra files must go, which a plain overwrite would not do; the old loader must
    // change; and the neighbours in GAME150 must stay.
    writeFile(onStick("PSP/GAME150/demo/old.png"), "old");
    writeFile(onStick("PSP/GAME150/demo/sub/more.txt"), "old");
    writeFile(onStick("PSP/GAME150/demo/EBOOT.PBP"), "old loader");
    writeFile(onStick("PSP/GAME150/other/script.lua"), "kept");
    writeFile(onStick("PSP/GAME150/keep.txt"), "kept");
    Module1::CurrentScriptText.set("a");
    transfer(kCf371, kClassic);
    EXPECT_EQ(QDir(onStick("PSP/GAME150/demo")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"EBOOT.PBP", "script.lua"}));
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/script.lua")), QByteArray("a\r\n"));
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/EBOOT.PBP")), data("EBOOT.PBP"));
    EXPECT_EQ(readFile(onStick("PSP/GAME150/other/script.lua")), "kept");
    EXPECT_EQ(readFile(onStick("PSP/GAME150/keep.txt")), "kept");
}

TEST_F(TransferWindow, FindsTheStickFoldersWhateverTheirCase)
{
    QDir(onStick("PSP")).removeRecursively();
    // Where the file system tells case apart, "psp/Game150/DEMO" is a different path from
    // "PSP/GAME150/demo", so the match has to be made by the program. The folders found keep their
    // spelling, while the game folder is replaced and takes the script's own spelling.
    QDir(stick.path()).mkpath("psp/Game150/DEMO");
    writeFile(onStick("psp/Game150/DEMO/old.txt"), "old");
    transfer(kCf371, kClassic);
    EXPECT_EQ(stickContents(), (QStringList{"psp", "psp/Game150", "psp/Game150/demo",
                                            "psp/Game150/demo/EBOOT.PBP", "psp/Game150/demo/script.lua"}));
}

TEST_F(TransferWindow, EmptyScriptTextIsRefusedAndTheStickLeftAlone)
{
    // An old game is present so that a refusal coming after the removal of the old folder would be
    // noticed.
    writeFile(onStick("PSP/GAME150/demo/old.txt"), "old");
    const QStringList before = stickContents();
    Module1::CurrentScriptText.set("");
    transfer(kCf371, kClassic);
    ASSERT_EQ(boxes.calls().size(), 1u);
    // An empty script gets a message of its own, not the list of files that did not arrive.
    EXPECT_EQ(boxes.calls()[0].text, "Error en la transmision del Script: demo");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbOKOnly);
    EXPECT_EQ(boxes.calls()[0].title, "Qmark");
    EXPECT_EQ(stickContents(), before);
}

TEST_F(TransferWindow, NamesThatAreNoFolderOnTheStickAreRefusedBeforeAnythingIsTouched)
{
    writeFile(onStick("PSP/keep.txt"), "kept");
    writeFile(onStick("PSP/GAME150/keep.txt"), "kept");
    // "x/.." passes through a folder that exists and ends at GAME150 itself, so a missing x cannot
    // be what gets it refused.
    writeFile(onStick("PSP/GAME150/x/keep.txt"), "kept");
    const QStringList before = stickContents();
    // Three groups: names that are empty or lead to another folder, names with a separator or a
    // character that FAT does not accept, and names ending in a dot or a space.
    const char *const names[] = {"", ".", "..", "../x", "x/..", "a/b", "/", "a\\b", "a:b", "a*b", "a?b",
                                 "a\"b", "a<b", "a>b", "a|b", "a\tb", "demo.", "demo "};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        // The boxes add up over the loop, so each round checks for exactly one more.
        const size_t shown = boxes.calls().size();
        Module1::CurrentScriptName = name;
        transfer(kCf371, kClassic);
        ASSERT_EQ(boxes.calls().size(), shown + 1);
        EXPECT_TRUE(boxes.calls().back().text.startsWith(QString("No se puede transferir el script \"%1\"").arg(name)))
            << boxes.calls().back().text.toStdString();
        EXPECT_EQ(stickContents(), before);
    }
}

TEST_F(TransferWindow, StopDuringTheHm80LoaderCopyLeavesTheStickAsItWas)
{
    transfer_form *f = form();
    // The timer is started before transfer(), which returns only when the copying is over, so the
    // locals captured by reference are still alive when it fires.
    bool stopWasShown = false;
    // Runs inside the first progress call of the loader copy, which lets events through.
    QTimer::singleShot(0, f, [&] {
        stopWasShown = f->parar->isVisible() && !f->KewlButtons1->isVisible();
        f->parar->click();
    });
    transfer(kCf371, kHm80);
    EXPECT_TRUE(stopWasShown);
    // The script and part of the loader were already under way, yet no demo folder shows: the game
    // appears under its name only when it is whole.
    EXPECT_EQ(stickContents(), (QStringList{"PSP", "PSP/GAME", "PSP/GAME150"}));
    EXPECT_TRUE(f->KewlButtons1->isVisible());
    EXPECT_FALSE(f->parar->isVisible());
    ASSERT_EQ(boxes.calls().size(), 1u);
    // script.lua is not listed because it was written before the stop. The loader being copied and
    // the four driver files not yet started have the same reason.
    EXPECT_EQ(boxes.calls()[0].text, "Transferencia detenida.\nNo llegaron a la memoria:"
                                     "\n    EBOOT.PBP: transferencia detenida"
                                     "\n    LPHMDRIVER/hook.prx: transferencia detenida"
                                     "\n    LPHMDRIVER/load.pbp: transferencia detenida"
                                     "\n    LPHMDRIVER/rdriver.prx: transferencia detenida"
                                     "\n    LPHMDRIVER/syslib.prx: transferencia detenida"
                                     "\nLa carpeta del juego no ha cambiado.");

    // The next transfer starts with the flag cleared.
    transfer(kCf371, kHm80);
    // If the stop flag stayed set, this second transfer would end at its first copy and the last
    // driver file would be absent.
    EXPECT_TRUE(QFile::exists(onStick("PSP/GAME150/demo/LPHMDRIVER/syslib.prx")));
}

TEST_F(TransferWindow, DriveFirmwareAndNameAreReadOnceAtTheStart)
{
    transfer_form *f = form();
    QTemporaryDir otherStick;
    // Gives a late reading of the drive and firmware somewhere to write: Firmware 1.5 uses
    // PSP/GAME, so a wrong copy would land here and not merely fail.
    QDir(otherStick.path()).mkpath("PSP/GAME");
    controls::DriveList::setVolumeSource([&] {
        return QList<controls::Volume>{{"PSPSTICK", stick.path()}, {"OTRA", otherStick.path()}};
    });
    // The list has to be read again for the second volume to be there when the timer selects it.
    f->Drive1->refresh();
    // Changes name, firmware and drive once the copies have begun. The transfer must still end as
    // demo, under GAME150, on the first stick.
    QTimer::singleShot(0, f, [&] {
        Module1::CurrentScriptName = "otro";
        f->Combo1->setCurrentIndex(kFirmware15);
        f->Drive1->setDrive(otherStick.path());
    });
    transfer(kCf371, kHm80);
    EXPECT_TRUE(QFile::exists(onStick("PSP/GAME150/demo/LPHMDRIVER/syslib.prx")));
    EXPECT_EQ(QDir(otherStick.path() + "/PSP/GAME").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
    EXPECT_EQ(boxes.texts(), QStringList{"Transferencia completada: demo"});
}

TEST_F(TransferWindow, WithoutALoaderChosenNothingIsWrittenAndTheUserIsTold)
{
    transfer(kCf371, -1);
    // The message lists only the loader, but the script does not reach the stick either, since an
    // incomplete game is not put in place.
    EXPECT_EQ(stickContents(), (QStringList{"PSP", "PSP/GAME", "PSP/GAME150"}));
    // This has to be the first transfer of the test, because a loader chosen earlier is remembered
    // and used when the list has no choice.
    EXPECT_EQ(boxes.texts(), QStringList{"La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                         "\n    EBOOT.PBP: no se ha elegido ningún Eboot\nLa carpeta del juego no ha cambiado."});
    // A later transfer without a choice takes the loader of the one before.
    transfer(kCf371, 1);
    transfer(kCf371, -1);
    // EBOOT2.PBP belongs to row 1, the choice made by the transfer before, although the list was
    // at -1 for this one.
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/EBOOT.PBP")), data("EBOOT2.PBP"));
}

// The game that worked before stays on the stick until a whole new one can take its place.
TEST_F(TransferWindow, MissingLoaderIsReportedAndTheOldGameKept)
{
    transfer(kCf371, kClassic);
    const QStringList before = stickContents();
    const QByteArray oldLoader = readFile(onStick("PSP/GAME150/demo/EBOOT.PBP"));
    // Two files are removed, the loader and a driver in the middle of the list, to show that the
    // report goes on past the first one missing.
    QFile::remove(folder.file("data/EBOOT3.PBP"));
    QFile::remove(folder.file("data/rdriver.prx"));
    // A new text, so that the check on script.lua can tell the old game from the new one.
    Module1::CurrentScriptText.set("print(\"nuevo\")");
    transfer(kCf371, kHm80);
    EXPECT_EQ(stickContents(), before);
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/EBOOT.PBP")), oldLoader);
    EXPECT_EQ(readFile(onStick("PSP/GAME150/demo/script.lua")), "print(\"hola\")\r\n");
    // mid(1) leaves out the box of the first, successful transfer.
    EXPECT_EQ(boxes.texts().mid(1), QStringList{"La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                         "\n    EBOOT.PBP: falta el archivo " + folder.file("data/EBOOT3.PBP") +
                                         "\n    LPHMDRIVER/rdriver.prx: falta el archivo " +
                                         folder.file("data/rdriver.prx") + "\nLa carpeta del juego no ha cambiado."});
}

TEST_F(TransferWindow, StickWithoutTheGameFolderIsReportedAndNothingCreated)
{
    QDir(onStick("PSP/GAME150")).removeRecursively();
    // PSP/GAME is still there, and the unchanged listing shows that it is not used instead of the
    // missing GAME150.
    const QStringList before = stickContents();
    transfer(kCf371, kClassic);
    EXPECT_EQ(stickContents(), before);
    EXPECT_EQ(boxes.texts(), QStringList{"La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                         "\n    script.lua: no hay carpeta PSP/GAME150 en " + stick.path() +
                                         "\n    EBOOT.PBP: no hay carpeta PSP/GAME150 en " + stick.path() + "\nLa carpeta del juego no ha cambiado."});
}

TEST_F(TransferWindow, ReadOnlyStickIsReported)
{
    // The lock is on the folder that holds the games, so the failure comes when the new game's
    // folder is created, before any file. That is why the script and the loader both carry the
    // same folder error.
    testing_support::ReadOnly readOnly(onStick("PSP/GAME150"));
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    transfer(kCf371, kClassic);
    EXPECT_FALSE(QFile::exists(onStick("PSP/GAME150/demo")));
    EXPECT_EQ(boxes.texts(), QStringList{"La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                         "\n    script.lua: no se pudo crear la carpeta: no hay permiso para escribir en la memoria"
                                         "\n    EBOOT.PBP: no se pudo crear la carpeta: no hay permiso para escribir en la memoria"
                                         "\nLa carpeta del juego no ha cambiado."});
}

TEST_F(TransferWindow, FullStickIsReportedAndLeavesNoPartialLoader)
{
    // A file-size limit makes the kernel refuse the loader's bytes as a full stick would.
    folder.write("data/EBOOT.PBP", content("big", 3 << 20));
    // SIGXFSZ ends the process by default. When it is ignored, a write past the limit fails with
    // EFBIG instead, which the transfer reports as "no cabe en la memoria".
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered, so the old value can be put back without privileges. At 1
    // MiB the 3 MiB loader is cut off, while the small script fits and is missing from the report.
    rlimit limited = old;
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    transfer(kCf371, kClassic);
    // Restored before the checks, so that a failing check cannot leave the limit in force for
    // later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(stickContents(), (QStringList{"PSP", "PSP/GAME", "PSP/GAME150"}));
    EXPECT_EQ(boxes.texts(), QStringList{"La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                         "\n    EBOOT.PBP: no cabe en la memoria\nLa carpeta del juego no ha cambiado."});
    // The source was written before the limit was set and must still have its full size after the
    // failed copy.
    EXPECT_EQ(data("EBOOT.PBP").size(), 3 << 20);
}

TEST_F(TransferWindow, StickRemovedDuringTheCopiesIsReportedAndTheProgramGoesOn)
{
    // Runs during the first copy, so the loader is the first file to fail; the folder it was being
    // written to has gone.
    QTimer::singleShot(0, form(), [&] { QDir(onStick("PSP")).removeRecursively(); });
    transfer(kCf371, kHm80);
    EXPECT_FALSE(QFile::exists(onStick("PSP")));
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString text = boxes.calls()[0].text;
    EXPECT_TRUE(text.startsWith("La transferencia de demo no se completó.\nNo llegaron a la memoria:"
                                "\n    EBOOT.PBP: la memoria se ha retirado o no responde"))
        << text.toStdString();
    // Only the names of the driver files are required, as their reasons are left open; the
    // loader's reason is fixed by the check above.
    for (const char *file : {"hook.prx", "load.pbp", "rdriver.prx", "syslib.prx"})
        EXPECT_TRUE(text.contains(QString("LPHMDRIVER/") + file)) << file;
    EXPECT_TRUE(text.endsWith("\nLa carpeta del juego no ha cambiado."));
    // 3000 + 3 * 111 = 3333 bytes: the failed copy has not shortened the file it was reading.
    EXPECT_EQ(data("EBOOT3.PBP").size(), 3000 + 3 * 111);
    EXPECT_TRUE(form()->KewlButtons1->isVisible());
}

TEST_F(TransferWindow, ClosingDuringATransferHidesTheWindowUntilTheTransferEnds)
{
    transfer_form *f = form();
    // Turns null when the form is destroyed, so it can be tested after the form has gone, when f
    // must no longer be used.
    QPointer<transfer_form> guard(f);
    QTimer::singleShot(0, f, [&] { f->KewlButtons2->click(); });
    transfer(kCf371, kHm80);
    EXPECT_TRUE(QFile::exists(onStick("PSP/GAME150/demo/LPHMDRIVER/syslib.prx")));
    EXPECT_EQ(boxes.texts(), QStringList{"Transferencia completada: demo"});
    // A deferred deletion waits for the event loop, which the test does not run here, so it is
    // delivered by hand before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Opened again, it starts afresh.
    transfer_form *again = form();
    EXPECT_EQ(again->Combo1->currentIndex(), -1);
    EXPECT_FALSE(again->KewlButtons1->isEnabled());
}

TEST_F(TransferWindow, ReopenedDuringATransferComesBackWholeAndFollowsIt)
{
    transfer_form *f = form();
    QPointer<transfer_form> guard(f);
    bool reopenedDuringTheCopies = false;
    QStringList hidden;
    // Optional so that the spy can be created only after the window has been reopened; it then
    // counts just the bar's later changes.
    std::optional<QSignalSpy> barSteps;
    // "&Cerrar" during the first copy, then F7's command at the next chance, still copying.
    QTimer::singleShot(0, f, [&] {
        f->KewlButtons2->click();
        EXPECT_FALSE(f->isVisible());
        // A second zero timer, so that the close is finished and control is back in the copying
        // before the menu command runs.
        QTimer::singleShot(0, f, [&] {
            main->runCommand("transfer_Click");
            reopenedDuringTheCopies = f->transferring();
            // Each control is asked on its own, because a control can stay hidden inside a visible
            // window. Names are collected so that a failure says which one did not come back.
            for (QWidget *w : std::initializer_list<QWidget *>{f->widget(), f->Drive1, f->Combo1, f->Combo2,
                                                               f->cProg1, f->parar, f->KewlButtons2})
                if (!w->isVisible())
                    hidden << w->objectName();
            barSteps.emplace(f->cProg1, &cProg::PropertyChanged);
        });
    });
    transfer(kCf371, kHm80);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(reopenedDuringTheCopies);
    EXPECT_EQ(hidden, QStringList{});
    // The bar went on showing the copies that followed, up to the last one's end.
    ASSERT_TRUE(barSteps.has_value());
    EXPECT_GT(barSteps->count(), 0);
    EXPECT_EQ(f->cProg1->Value(), 100);
    EXPECT_EQ(boxes.texts(), QStringList{"Transferencia completada: demo"});
    // Over, it stays open as reopened: no choice made, "&Transferir" back and disabled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Reopening has to cancel the deletion that closing had arranged: with the deferred deletes
    // delivered, the same form must still exist.
    ASSERT_TRUE(guard);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->KewlButtons1->isVisible());
    EXPECT_FALSE(f->KewlButtons1->isEnabled());
    EXPECT_FALSE(f->parar->isVisible());
    EXPECT_EQ(f->Combo1->currentIndex(), -1);
}

// Rounding down keeps 100 for a finished copy: 999 of 1000 is 99.9% and shows 99. In floating
// point 0.29 * 100 comes out just below 29 and would be cut to 28. An empty file counts as 100,
// with no division by its zero total, and the five-thousand-million row needs more than 32 bits.
TEST(CopyProgressRoutine, ShowsThePercentRoundedDown)
{
    struct Row {
        std::int64_t total, copied;
        int percent;
    };
    const Row rows[] = {{1000, 0, 0}, {1000, 500, 50}, {1000, 1000, 100}, {1000, 999, 99},
                        {100, 29, 29}, {0, 0, 100}, {5'000'000'000LL, 4'999'999'999LL, 99}};
    cProg bar;
    for (const Row &r : rows) {
        // The routine returns 0 in each of these cases, the full and empty files included.
        EXPECT_EQ(Module2::CopyProgressRoutine(&bar, r.total, r.copied), 0);
        EXPECT_EQ(bar.Value(), r.percent) << r.total << " " << r.copied;
        EXPECT_EQ(bar.text(), QString::number(r.percent) + '%');
    }
}

} // namespace

namespace {

TEST_F(TransferWindow, QuittingDuringATransferLetsItFinishFirst)
{
    // Makes closing delete the main window, so the guard can show that the quit really went
    // through.
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MDIForm1> mainGuard(main);
    // The answer has to be ready beforehand, because the question comes up in the middle of the
    // copies.
    boxes.answer(platform::vbYes);
    QTimer::singleShot(0, main, [&] { main->close(); });
    transfer(kCf371, kHm80);
    EXPECT_TRUE(QFile::exists(onStick("PSP/GAME150/demo/LPHMDRIVER/syslib.prx")));
    // The order matters: the question is answered while copying, and the completion message still
    // comes after it, so the quit waited for the transfer.
    EXPECT_EQ(boxes.texts(), (QStringList{"¿Salir del programa?", "Transferencia completada: demo"}));
    EXPECT_EQ(programEnds, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mainGuard.isNull());
}

} // namespace
