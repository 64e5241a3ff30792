// The chunked copy with progress and cancel flag, driven directly on temporary folders.
#include "platform/copy_with_progress.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <utility>
#include <vector>

using platform::CopyResult;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

using Call = std::pair<std::int64_t, std::int64_t>;  // total, copied

// The pattern repeats every 256 bytes, and 1000 is no multiple of that, so a chunk of 1000 that is
// lost, doubled or misplaced shifts the content and fails the comparison. It starts 3, 10, 17.
QByteArray bytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(i * 7 + 3);
    return b;
}

// Each test gets a fresh folder, and `calls` gathers the progress reports for `copy`, which always
// goes from src.bin to dst.bin.
class CopyWithProgress : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Everything in the folder, hidden temporary files included.
    QStringList entries() const
    {
        // Sorted by name, so the result can be compared with a list in fixed order.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
    // `also` runs after the call has been recorded, so it finds the current report already counted
    // in `calls`. Its answer goes back to the copy: 0 continues, anything else stops it.
    CopyResult copy(std::int64_t chunk = 1000, const int *cancel = nullptr,
                    std::function<int(std::int64_t, std::int64_t)> also = {})
    {
        return platform::copyFileWithProgress(path("src.bin"), path("dst.bin"),
                                              [&, also](std::int64_t total, std::int64_t copied) {
                                                  // A slow flush repeats the last call.
                                                  if (calls.empty() || calls.back() != Call{total, copied})
                                                      calls.emplace_back(total, copied);
                                                  return also ? also(total, copied) : 0;
                                              },
                                              cancel, chunk);
    }

    QTemporaryDir dir;
    std::vector<Call> calls;
};

// 2500 bytes in chunks of 1000 give a report at 0 before any data, then at 1000, 2000 and, after a
// short last chunk of 500, at 2500. The folder listing shows that no temporary file stays behind.
TEST_F(CopyWithProgress, CopiesInChunksReportingEachAndReplacesTheDestination)
{
    writeFile(path("src.bin"), bytes(2500));
    writeFile(path("dst.bin"), "old content that is longer than nothing");
    const CopyResult r = copy(1000);
    ASSERT_TRUE(r.ok()) << r.error.message();
    EXPECT_EQ(readFile(path("dst.bin")), bytes(2500));
    EXPECT_EQ(calls, (std::vector<Call>{{2500, 0}, {2500, 1000}, {2500, 2000}, {2500, 2500}}));
    EXPECT_EQ(entries(), (QStringList{"dst.bin", "src.bin"}));
}

TEST_F(CopyWithProgress, EmptyFileIsReportedOnceAndCopied)
{
    writeFile(path("src.bin"), {});
    ASSERT_TRUE(copy().ok());
    // Checked separately because QFile also gives size 0 for a file that does not exist.
    EXPECT_TRUE(QFile::exists(path("dst.bin")));
    EXPECT_EQ(QFile(path("dst.bin")).size(), 0);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0}}));
}

// The flag and the routine's answer are two ways to the same Cancelled status, and in each the
// previous destination survives untouched.
TEST_F(CopyWithProgress, StoppedCopyLeavesNoPartialFileAndKeepsTheOldDestination)
{
    struct Case {
        const char *how;
        bool flagBeforeStart;
        bool flagOnSecondCall;
        int routineAnswer;  // answer of the routine at its second call
        // A flag set beforehand stops the copy even ahead of the opening report, hence 0. The
        // others stop at the second, {5000, 1000}, hence 2.
        size_t expectedCalls;
    };
    const Case cases[] = {
        {"flag set before the copy", true, false, 0, 0},
        {"flag set during the copy", false, true, 0, 2},
        {"routine answers non-zero", false, false, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        calls.clear();
        writeFile(path("src.bin"), bytes(5000));
        writeFile(path("dst.bin"), "previous");
        int cancel = c.flagBeforeStart ? 1 : 0;
        const CopyResult r = copy(1000, &cancel, [&](std::int64_t, std::int64_t) {
            // The size of 2 includes the report being answered, so this is the call made after the
            // first chunk.
            if (calls.size() == 2) {
                if (c.flagOnSecondCall)
                    cancel = 1;
                return c.routineAnswer;
            }
            return 0;
        });
        EXPECT_EQ(r.status, CopyResult::Status::Cancelled);
        EXPECT_EQ(calls.size(), c.expectedCalls);
        EXPECT_EQ(readFile(path("dst.bin")), "previous");
        EXPECT_EQ(entries(), (QStringList{"dst.bin", "src.bin"}));
    }
}

// The folder itself stays writable, and on POSIX systems that is all it takes to rename a new file
// over a read-only one. The refusal therefore has to come from the destination file's own
// permissions.
TEST_F(CopyWithProgress, ReadOnlyDestinationFails)
{
    writeFile(path("src.bin"), bytes(100));
    writeFile(path("dst.bin"), "kept");
    QFile::setPermissions(path("dst.bin"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const CopyResult r = copy();
    EXPECT_EQ(r.status, CopyResult::Status::DestinationFailed);
    EXPECT_EQ(r.error, std::errc::permission_denied);
    EXPECT_EQ(readFile(path("dst.bin")), "kept");
    EXPECT_EQ(entries(), (QStringList{"dst.bin", "src.bin"}));
}

// The source has to be opened before anything is reported or created, so neither a call nor a file
// may appear.
TEST_F(CopyWithProgress, MissingSourceFailsAndCreatesNothing)
{
    const CopyResult r = copy();
    EXPECT_EQ(r.status, CopyResult::Status::SourceFailed);
    EXPECT_EQ(r.error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(CopyWithProgress, TargetFolderVanishingDuringTheCopyFails)
{
    writeFile(path("src.bin"), bytes(3000));
    QDir().mkpath(path("stick"));
    const CopyResult r = platform::copyFileWithProgress(
        path("src.bin"), path("stick/dst.bin"),
        [&](std::int64_t, std::int64_t copied) {
            // Removes the folder after the first of three chunks. On POSIX systems writes to a
            // file already open keep succeeding after that, so the failure may surface only when
            // the finished file is put in place.
            if (copied == 1000)
                QDir(path("stick")).removeRecursively();
            return 0;
        },
        nullptr, 1000);
    EXPECT_EQ(r.status, CopyResult::Status::DestinationFailed);
    EXPECT_EQ(entries(), QStringList{"src.bin"});
}

TEST_F(CopyWithProgress, WriteFailingPartWayLeavesNoPartialFile)
{
    // A file-size limit makes the kernel refuse writes past it, as a full stick does.
    writeFile(path("src.bin"), bytes(200000));
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // instead, the file_too_large expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Only the soft limit is lowered, so it can be raised again. Three chunks of 16384 make 49152
    // and fit; the fourth crosses 50000 with part of the file already written.
    limited.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const CopyResult r = copy(16384);
    // The limit holds for the whole process, so it is lifted before any check can write output or
    // leave the test.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r.status, CopyResult::Status::DestinationFailed);
    EXPECT_EQ(r.error, std::errc::file_too_large);
    EXPECT_EQ(entries(), QStringList{"src.bin"});
}

} // namespace
