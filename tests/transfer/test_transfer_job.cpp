// The transfer without its window: copy order and what it never touches.
#include "support/test_support.h"
#include "transfer/transfer_job.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>
#include <vector>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Runs transfer::run on a request built by hand, with temporary folders in place of the stick and
// the program's data, and checks both the Outcome it returns and what is then on the stick. SetUp
// fills in a request that succeeds, and a test changes the one field or file it is about before
// the run. Progress comes back through a callback that gets a file's total and the bytes copied so
// far, while a stop goes in through a pointer to an int. The last test checks the Spanish text
// given for system errors.
class TransferJob : public ::testing::Test {
protected:
    // PSP/GAME150 has to exist before the run, because a transfer does not create the folder that
    // holds the games. The script name becomes the game's own folder below it, here
    // PSP/GAME150/demo.
    void SetUp() override
    {
        QDir(stick.path()).mkpath("PSP/GAME150");
        // Grows by 10 before each file is written, so the five sizes are 110, 120, 130, 140 and
        // 150. As no two are equal, a size is enough to tell which file is being copied.
        int size = 100;
        for (const char *name : {"EBOOT3.PBP", "hook.prx", "load.pbp", "rdriver.prx", "syslib.prx"})
            writeFile(data.filePath(name), QByteArray(size += 10, 'x'));
        request.volumeRoot = stick.path();
        request.gameFolderName = "GAME150";
        request.scriptName = "demo";
        request.scriptText = "a";
        request.loaderSource = data.filePath("EBOOT3.PBP");
        request.withDrivers = true;
        request.dataFolder = data.path();
    }

    // A fresh fixture is made for each test, so changes to the request or the folders do not reach
    // the next one, and both folders are deleted with the fixture.
    QTemporaryDir stick, data;
    transfer::Request request;
};

TEST_F(TransferJob, CopiesTheLoaderThenTheDriverFilesInOrder)
{
    // 110 is the loader and 120 to 150 are hook.prx, load.pbp, rdriver.prx and syslib.prx. The
    // script has no entry here, so it is written without reporting progress.
    std::vector<std::int64_t> totals;  // the size of each file as its copy starts
    const transfer::Outcome outcome = transfer::run(
        request,
        [&](std::int64_t total, std::int64_t copied) {
            // A file's first progress call has nothing copied yet, so one total is noted per file
            // however many calls follow.
            if (copied == 0)
                totals.push_back(total);
            return 0;
        },
        nullptr);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(outcome.gameFolder, stick.filePath("PSP/GAME150/demo"));
    EXPECT_EQ(totals, (std::vector<std::int64_t>{110, 120, 130, 140, 150}));
}

TEST_F(TransferJob, LinkInPlaceOfTheGameFolderIsReplacedNotFollowed)
{
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("precious.txt"), "kept");
    // If the run followed the link, it would empty or overwrite a folder outside the stick. The
    // checks below ask for three things: the target keeps its single file, a real folder takes the
    // link's place, and the script arrives in that folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), stick.filePath("PSP/GAME150/demo")));
    const transfer::Outcome outcome = transfer::run(request, {}, nullptr);
    EXPECT_TRUE(outcome.complete());
    EXPECT_EQ(readFile(elsewhere.filePath("precious.txt")), "kept");
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"precious.txt"});
    EXPECT_FALSE(QFileInfo(stick.filePath("PSP/GAME150/demo")).isSymLink());
    // The request's text is "a"; the line end is added when the script is written.
    EXPECT_EQ(readFile(stick.filePath("PSP/GAME150/demo/script.lua")), "a\r\n");
}

TEST_F(TransferJob, RefusesNamesThatLeaveTheGameFolderEvenWithoutTheWindow)
{
    // Shows whether a refused name had any effect on GAME150 itself.
    writeFile(stick.filePath("PSP/GAME150/keep.txt"), "kept");
    // Joined to PSP/GAME150, the empty name and "../GAME150" both mean GAME150 itself, while ".."
    // and "a/../.." mean PSP. Replacing the game folder under such a name would wipe other games.
    for (const char *name : {"", "..", "../GAME150", "a/../.."}) {
        request.scriptName = name;
        const transfer::Outcome outcome = transfer::run(request, {}, nullptr);
        EXPECT_TRUE(outcome.gameFolder.isEmpty()) << name;
        // The six are the script, the loader and the four driver files: a refused name reports the
        // whole transfer as missing.
        EXPECT_EQ(outcome.missing.size(), 6) << name;
    }
    EXPECT_EQ(QDir(stick.filePath("PSP/GAME150")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"keep.txt"});
}

// Lists files and folders below root, hidden ones included, since the transfer's working names
// start with a dot. Sorting makes two listings comparable whatever order the file system returns.
// Contents are not compared, so tests read the files that matter separately.
QStringList everything(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A failed or stopped transfer leaves the old game as it was and nothing of its own behind.
TEST_F(TransferJob, FailureOrStopKeepsTheOldGameWhole)
{
    ASSERT_TRUE(transfer::run(request, {}, nullptr).complete());
    const QStringList before = everything(stick.path());
    // Differs from the "a" already on the stick, so a script replaced too early would show in the
    // last check.
    request.scriptText = "b";
    int stop = 0;
    // Raises the flag as the second file, hook.prx, starts, when the loader has already been
    // copied. The callback still returns 0, so the stop can only come from the flag.
    const auto stopAtTheSecondFile = [&](std::int64_t, std::int64_t copied) {
        static int starts = 0;
        if (copied == 0 && ++starts == 2)
            stop = 1;
        return 0;
    };
    // A loader path that does not exist makes the first run fail; the good path is put back so
    // that the second run ends by the stop alone.
    request.loaderSource = data.filePath("none.PBP");
    transfer::Outcome failed = transfer::run(request, {}, nullptr);
    request.loaderSource = data.filePath("EBOOT3.PBP");
    transfer::Outcome stopped = transfer::run(request, stopAtTheSecondFile, &stop);
    for (const transfer::Outcome &outcome : {failed, stopped}) {
        EXPECT_FALSE(outcome.complete());
        EXPECT_TRUE(outcome.gameFolder.isEmpty());
    }
    EXPECT_TRUE(stopped.stopped);
    // One comparison after both runs is enough, because anything left by either would still be
    // there.
    EXPECT_EQ(everything(stick.path()), before);
    EXPECT_EQ(readFile(stick.filePath("PSP/GAME150/demo/script.lua")), "a\r\n");
}

TEST_F(TransferJob, LeftoversOfAnInterruptedTransferAreRemoved)
{
    // Three kinds of remains are laid out: a new game half written, old games set aside with and
    // without a name at the end, and partial copies inside a game and its driver folder. The aside
    // for demo counts as a leftover because demo exists.
    writeFile(stick.filePath("PSP/GAME150/.quillmark-nuevo-1f/EBOOT.PBP"), "half");
    writeFile(stick.filePath("PSP/GAME150/.quillmark-anterior-2e/script.lua"), "old");
    writeFile(stick.filePath("PSP/GAME150/.quillmark-anterior-1c-demo/script.lua"), "old");
    writeFile(stick.filePath("PSP/GAME150/demo/.EBOOT.PBP.part-9a3c"), "half");
    writeFile(stick.filePath("PSP/GAME150/demo/LPHMDRIVER/.hook.prx.part-77"), "half");
    // Hidden too, but without the transfer's own naming, so it has to survive.
    writeFile(stick.filePath("PSP/GAME150/otro/.notas.txt"), "the user's own");
    request.loaderSource.clear();  // this transfer fails, and still clears what is left over
    EXPECT_FALSE(transfer::run(request, {}, nullptr).complete());
    EXPECT_EQ(everything(stick.filePath("PSP/GAME150")),
              (QStringList{"demo", "demo/LPHMDRIVER", "otro", "otro/.notas.txt"}));
}

// A swap cut short between its two renames leaves an old game only aside: the next transfer
// puts it back under its own name first, even when that transfer then fails. An aside whose
// game is in its place is a leftover.
TEST_F(TransferJob, AnOldGameLeftAsideIsPutBackAtTheNextTransfer)
{
    const QString game = stick.filePath("PSP/GAME150");
    writeFile(game + "/.quillmark-anterior-1c-demo/script.lua", "old demo");
    writeFile(game + "/.quillmark-anterior-1c-demo/LPHMDRIVER/hook.prx", "old hook");
    // Otro is not the game being transferred, which shows that putting back covers other games'
    // asides as well.
    writeFile(game + "/.quillmark-anterior-2d-Otro/EBOOT.PBP", "old otro");
    writeFile(game + "/.quillmark-anterior-3e-tercero/script.lua", "stale");
    writeFile(game + "/tercero/script.lua", "current");
    writeFile(game + "/.quillmark-nuevo-3a/script.lua", "half");
    request.loaderSource.clear();
    EXPECT_FALSE(transfer::run(request, {}, nullptr).complete());
    // "Otro" comes first because the sort is case sensitive and capitals go before small letters.
    EXPECT_EQ(everything(game), (QStringList{"Otro", "Otro/EBOOT.PBP", "demo", "demo/LPHMDRIVER",
                                             "demo/LPHMDRIVER/hook.prx", "demo/script.lua", "tercero",
                                             "tercero/script.lua"}));
    EXPECT_EQ(readFile(game + "/demo/script.lua"), "old demo");
    EXPECT_EQ(readFile(game + "/Otro/EBOOT.PBP"), "old otro");
    EXPECT_EQ(readFile(game + "/tercero/script.lua"), "current");

    // With the loader back, the restored demo is replaced like any other old game: new script, and
    // the 120-byte hook.prx instead of "old hook".
    request.loaderSource = data.filePath("EBOOT3.PBP");
    EXPECT_TRUE(transfer::run(request, {}, nullptr).complete());
    EXPECT_EQ(readFile(game + "/demo/script.lua"), "a\r\n");
    EXPECT_EQ(readFile(game + "/demo/LPHMDRIVER/hook.prx"), QByteArray(120, 'x'));
}

// The old game goes aside under a name that says whose it is, and stays there only until a
// transfer finds its game in place.
TEST_F(TransferJob, TheOldGameGoesAsideUnderItsOwnName)
{
    const QDir game(stick.filePath("PSP/GAME150"));
    ASSERT_TRUE(transfer::run(request, {}, nullptr).complete());
    writeFile(game.filePath("demo/notas/n.txt"), "mine");
    {
        // Locking a folder inside demo still lets demo be renamed, but n.txt cannot be deleted, so
        // the old game gets stuck in its aside.
        testing_support::ReadOnly locked(game.filePath("demo/notas"));
        if (!locked.active())
            GTEST_SKIP() << "no folder can be made read-only here";
        request.scriptText = "b";
        EXPECT_TRUE(transfer::run(request, {}, nullptr).complete());  // the old one cannot be removed
        // The aside's name starts with a dot, so it is listed only with QDir::Hidden.
        const QStringList aside = game.entryList({".quillmark-anterior-*-demo"}, QDir::Dirs | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(game.filePath(aside[0] + "/notas/n.txt")), "mine");
        // The swap carried the locked folder along, so the guard is given its new path before it
        // goes out of scope. The last transfer then finds the folder unlocked and can clear it.
        locked.movedTo(game.filePath(aside[0] + "/notas"));
    }
    EXPECT_EQ(readFile(game.filePath("demo/script.lua")), "b\r\n");
    request.scriptText = "c";
    EXPECT_TRUE(transfer::run(request, {}, nullptr).complete());
    EXPECT_EQ(game.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"demo"});
    EXPECT_EQ(readFile(game.filePath("demo/script.lua")), "c\r\n");
}

// A FAT image as memory sticks are formatted, mounted through FUSE where the machine allows.
class FatStick {
public:
    // Leaves m_mounted false when a tool or /dev/fuse is absent, so the test can skip. The folders
    // are named for mkfs.vfat because sbin is often not in a user's PATH.
    FatStick()
    {
        const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
        if (mkfs.isEmpty() || QStandardPaths::findExecutable("fusefat").isEmpty() || !QFile::exists("/dev/fuse"))
            return;
        QDir().mkpath(root());
        // The steps run in this order and stop at the first failure: create an image of 8192
        // blocks of 1 KiB (8 MiB), mount it writable, then make the games folder inside it.
        m_mounted = QProcess::execute(mkfs, {"-C", m_dir.filePath("stick.img"), "8192"}) == 0
                    && QProcess::execute("fusefat", {"-o", "rw+", m_dir.filePath("stick.img"), root()}) == 0
                    && QDir().mkpath(root() + "/PSP/GAME150");
    }
    // The body runs before m_dir is destroyed, so the image is unmounted before its folder is
    // deleted. A lazy umount is the fallback when fusermount fails.
    ~FatStick()
    {
        if (m_mounted && QProcess::execute("fusermount", {"-u", root()}) != 0)
            QProcess::execute("umount", {"-l", root()});
    }
    bool mounted() const { return m_mounted; }
    QString root() const { return m_dir.filePath("mnt"); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(TransferJob, OnAFatStickAFailedTransferKeepsTheOldGameAndClearsLeftovers)
{
    FatStick fat;
    if (!fat.mounted())
        GTEST_SKIP() << "no FAT image can be mounted here (mkfs.vfat, fusefat and /dev/fuse)";
    const QString game = fat.root() + "/PSP/GAME150";
    writeFile(game + "/demo/script.lua", "old\r\n");
    writeFile(game + "/demo/EBOOT.PBP", "old loader");
    // Taken before the leftover is added, so being equal afterwards means both that the old game
    // is kept and that the leftover is gone.
    const QStringList before = everything(fat.root());
    writeFile(game + "/.quillmark-nuevo-5d/EBOOT.PBP", "half");
    request.volumeRoot = fat.root();
    request.loaderSource = data.filePath("none.PBP");
    const transfer::Outcome outcome = transfer::run(request, {}, nullptr);
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(everything(fat.root()), before);
    EXPECT_EQ(readFile(game + "/demo/script.lua"), "old\r\n");
}

// Several errors share a reason: EACCES with EPERM, ENOENT with ENODEV, and ENOSPC with EFBIG, the
// error a file-size limit gives.
TEST(TransferFailure, EveryReasonIsSaidInSpanish)
{
    struct Row {
        int error;
        const char *reason;
    };
    const Row rows[] = {
        {ENOSPC, "no cabe en la memoria"},
        {EROFS, "la memoria está protegida contra escritura"},
        {EACCES, "no hay permiso para escribir en la memoria"},
        {EPERM, "no hay permiso para escribir en la memoria"},
        {ENOENT, "la memoria se ha retirado o no responde"},
        {ENODEV, "la memoria se ha retirado o no responde"},
        {ENOTCONN, "la memoria se ha desconectado"},
        {EEXIST, "ya hay un archivo con ese nombre"},
        {EIO, "error de lectura o escritura en la memoria"},
        {ENAMETOOLONG, "el nombre es demasiado largo"},
        {EFBIG, "no cabe en la memoria"},
        {ECANCELED, "transferencia detenida"},
    };
    for (const Row &row : rows) {
        const std::error_code error(row.error, std::generic_category());
        EXPECT_EQ(transfer::failureReason(error).toStdString(), row.reason) << error.message();
    }
    // Only an error without a reason of its own keeps the system's words.
    const std::error_code other(EDOM, std::generic_category());
    EXPECT_EQ(transfer::failureReason(other).toStdString(), "error de escritura (" + other.message() + ")");
}

} // namespace
