#include "platform/file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

WriteResult failure(int error) { return {false, systemReason(error), error}; }

// 0 when every byte was written, else the errno of the failing write.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        left -= n;
    }
    return 0;
}

// Syncs the file, checks that it holds exactly `size` bytes and closes it; 0 or an errno.
int syncAndClose(int fd, qsizetype size)
{
    int error = 0;
    // EINVAL: a file that cannot be synced (some special file systems); its data is written.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    struct stat st {};
    if (error == 0 && ::fstat(fd, &st) != 0)
        error = errno;
    else if (error == 0 && st.st_size != size)
        error = EIO;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new hidden file beside target, or -1 with errno set.
int createTemporary(const QByteArray &target, QByteArray &name)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray base = target.mid(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + '.' + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36)
               + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

WriteResult replaceThroughTemporary(const QByteArray &target, const QByteArray &bytes,
                                    const struct stat *old, bool &noFolderRights)
{
    QByteArray temp;
    const int fd = createTemporary(target, temp);
    if (fd < 0) {
        noFolderRights = errno == EACCES || errno == EPERM;
        return failure(errno);
    }
    if (old) {
        // The new file keeps the old one's rights (and owner, where that may be given).
        ::fchmod(fd, old->st_mode & 07777);
        if (::fchown(fd, old->st_uid, old->st_gid) != 0
            && ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            // Not ours to give away: the file becomes the writer's, as a new file would.
        }
    }
    int error = writeAll(fd, bytes);
    if (error != 0)
        ::close(fd);
    else
        error = syncAndClose(fd, bytes.size());
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return failure(error);
    }
    syncFolder(target.left(std::max<qsizetype>(1, target.lastIndexOf('/'))));
    return {true, {}, 0};
}

// Rewrites an existing file where no file can be made beside it. The room is reserved before
// the first byte changes, so a full disk fails with the old text still there.
WriteResult rewriteInPlace(const QByteArray &target, const QByteArray &bytes, off_t oldSize)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return failure(errno);
    if (bytes.size() > oldSize) {
        const int error = ::posix_fallocate(fd, 0, bytes.size());
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            if (::ftruncate(fd, oldSize) != 0) {
                // The reserved room stays; the text is the old one and the reason above holds.
            }
            ::close(fd);
            return failure(error);
        }
    }
    int error = writeAll(fd, bytes);
    if (error == 0 && ::ftruncate(fd, bytes.size()) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        return failure(error);
    }
    error = syncAndClose(fd, bytes.size());
    return error == 0 ? WriteResult{true, {}, 0} : failure(error);
}

} // namespace

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

WriteResult writeWholeFile(const QString &path, const QByteArray &bytes, InPlace inPlace)
{
    const QFileInfo info(path);
    // Through a chain of links to the file at its end; a dangling link names the file to make.
    QString resolved = info.absoluteFilePath();
    if (info.isSymLink())
        resolved = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    const QByteArray target = QFile::encodeName(resolved);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return failure(errno);
    if (exists && S_ISDIR(st.st_mode))
        return failure(EISDIR);
    if (exists && !S_ISREG(st.st_mode))
        return failure(EINVAL);
    if (exists && ::access(target.constData(), W_OK) != 0)
        return failure(errno);

    bool noFolderRights = false;
    WriteResult result = replaceThroughTemporary(target, bytes, exists ? &st : nullptr, noFolderRights);
    if (!result && noFolderRights && exists && inPlace == InPlace::WhenFolderIsLocked)
        return rewriteInPlace(target, bytes, st.st_size);
    return result;
}

} // namespace platform
