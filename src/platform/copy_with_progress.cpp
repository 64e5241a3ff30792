#include "platform/copy_with_progress.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <future>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

using Status = CopyResult::Status;

std::error_code lastError() { return {errno, std::generic_category()}; }

CopyResult failed(Status status, std::error_code error) { return {status, error}; }

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    void adopt(int fd)
    {
        reset();
        m_fd = fd;
    }
    // Closes now; the result of close() matters for files just written.
    int reset()
    {
        const int rc = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// The new content of a destination, written under a hidden temporary name in the same folder
// (so the final rename stays on one file system) and removed unless committed.
class PendingFile {
public:
    explicit PendingFile(const QString &destination)
        : m_destination(QFile::encodeName(destination))
    {
    }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile()
    {
        if (!m_temp.isEmpty()) {
            m_fd.reset();
            ::unlink(m_temp.constData());
        }
    }

    std::error_code create()
    {
        // Windows keeps a read-only destination; its attribute is the missing write bits here.
        struct stat st {};
        if (::stat(m_destination.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                return std::make_error_code(std::errc::is_a_directory);
            if ((st.st_mode & 0222) == 0)
                return std::make_error_code(std::errc::permission_denied);
        }
        const QFileInfo info(QFile::decodeName(m_destination));
        const QByteArray prefix = QFile::encodeName(info.path()) + "/." + QFile::encodeName(info.fileName());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = prefix + ".part-"
                + QByteArray::number(QRandomGenerator::global()->generate(), 16);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd.adopt(fd);
                m_temp = name;
                return {};
            }
            if (errno != EEXIST)
                return lastError();
        }
        return std::make_error_code(std::errc::file_exists);
    }

    int fd() const { return m_fd.get(); }

    // Makes the written bytes durable, then puts them in place of the destination. A device
    // can take a while to flush its cache: the flush runs on a helper thread while the caller's
    // thread calls waiting every 25 ms, so a window stays usable meanwhile; when waiting
    // answers false the new file is dropped once the flush is over.
    std::error_code commit(const std::function<bool()> &waiting = {})
    {
        auto flushed = std::async(std::launch::async, [fd = m_fd.get()] {
            return ::fsync(fd) == 0 ? std::error_code() : lastError();
        });
        bool keep = true;
        while (flushed.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready)
            keep = (!waiting || waiting()) && keep;
        if (std::error_code e = flushed.get())
            return e;
        if (!keep)
            return std::make_error_code(std::errc::operation_canceled);
        if (m_fd.reset() != 0)
            return lastError();
        if (::rename(m_temp.constData(), m_destination.constData()) != 0)
            return lastError();
        m_temp.clear();
        syncFolder();
        return {};
    }

private:
    // The rename is only on the device once its folder is; not every file system can say so.
    void syncFolder() const
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_destination)).path());
        Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0)
            ::fsync(dir.get());
    }

    QByteArray m_destination;
    QByteArray m_temp;
    Fd m_fd;
};

std::error_code writeAll(int fd, const char *data, std::int64_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += n;
        size -= n;
    }
    return {};
}

// Starts the device writing each chunk at once and waits for what lies more than kLag behind,
// so the progress shown follows the device (a slow memory stick) and the final flush is short.
class Writeback {
public:
    explicit Writeback(int fd) : m_fd(fd) {}
    void chunkWritten(std::int64_t offset, std::int64_t length)
    {
        ::sync_file_range(m_fd, offset, length, SYNC_FILE_RANGE_WRITE);
        const std::int64_t settled = offset + length - kLag;
        if (settled > m_waitedTo) {
            ::sync_file_range(m_fd, m_waitedTo, settled - m_waitedTo,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE
                                  | SYNC_FILE_RANGE_WAIT_AFTER);
            m_waitedTo = settled;
        }
    }

private:
    static constexpr std::int64_t kLag = 8 << 20;
    int m_fd;
    std::int64_t m_waitedTo = 0;
};

// Copies one chunk at offset; returns the bytes copied (0 at the end of the source) or -1 with
// status and error set. Uses the kernel's copy where the file systems allow it.
std::int64_t copyChunk(int in, int out, std::int64_t offset, std::int64_t chunk, bool &kernelCopy,
                       std::vector<char> &buffer, Status &status, std::error_code &error)
{
    if (kernelCopy) {
        loff_t inOff = offset, outOff = offset;
        const ssize_t n = ::copy_file_range(in, &inOff, out, &outOff, static_cast<size_t>(chunk), 0);
        if (n >= 0)
            return n;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP
            && errno != EBADF && errno != EPERM) {
            status = Status::DestinationFailed;
            error = lastError();
            return -1;
        }
        kernelCopy = false;
    }
    buffer.resize(static_cast<size_t>(chunk));
    ssize_t n;
    do
        n = ::pread(in, buffer.data(), buffer.size(), offset);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        status = Status::SourceFailed;
        error = lastError();
        return -1;
    }
    if (::lseek(out, offset, SEEK_SET) < 0 || (error = writeAll(out, buffer.data(), n))) {
        if (!error)
            error = lastError();
        status = Status::DestinationFailed;
        return -1;
    }
    return n;
}

bool stopRequested(const int *cancel) { return cancel && *cancel != 0; }

} // namespace

CopyResult copyFileWithProgress(const QString &source, const QString &destination,
                                const CopyProgressRoutine &progress, const int *cancel,
                                std::int64_t chunkBytes)
{
    if (stopRequested(cancel))
        return failed(Status::Cancelled, std::make_error_code(std::errc::operation_canceled));

    Fd in(source.isEmpty() ? -1 : ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return failed(Status::SourceFailed, source.isEmpty() ? std::make_error_code(std::errc::no_such_file_or_directory)
                                                             : lastError());
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return failed(Status::SourceFailed, lastError());
    if (S_ISDIR(st.st_mode))
        return failed(Status::SourceFailed, std::make_error_code(std::errc::is_a_directory));
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    PendingFile out(destination);
    if (std::error_code e = out.create())
        return failed(Status::DestinationFailed, e);

    const std::int64_t total = st.st_size;
    std::int64_t copied = 0;
    auto report = [&] { return progress ? progress(std::max(total, copied), copied) : 0; };
    const CopyResult cancelled{Status::Cancelled, std::make_error_code(std::errc::operation_canceled)};
    if (report() != 0)
        return cancelled;

    Writeback writeback(out.fd());
    bool kernelCopy = true;
    std::vector<char> buffer;
    const std::int64_t chunk = std::max<std::int64_t>(chunkBytes, 1);
    for (;;) {
        if (stopRequested(cancel))
            return cancelled;
        CopyResult result;
        const std::int64_t n = copyChunk(in.get(), out.fd(), copied, chunk, kernelCopy, buffer,
                                         result.status, result.error);
        if (n < 0)
            return result;
        if (n == 0)
            break;
        writeback.chunkWritten(copied, n);
        copied += n;
        if (report() != 0)
            return cancelled;
    }
    const std::error_code e = out.commit([&] { return report() == 0 && !stopRequested(cancel); });
    if (e == std::errc::operation_canceled)
        return cancelled;
    return e ? failed(Status::DestinationFailed, e) : CopyResult{};
}

} // namespace platform
