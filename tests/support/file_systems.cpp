#include "file_systems.h"

#include "platform/file_writer.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {
constexpr uid_t kNobody = 65534;
}

FullDisk::FullDisk()
{
    if (::geteuid() == 0)
        m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", 0, "size=64k") == 0;
}

FullDisk::~FullDisk()
{
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    if (!m_mounted) {
        // No file may grow past 0 bytes: every write to a file fails as on a full disk.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        rlimit none = m_oldLimit;
        none.rlim_cur = 0;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
        return;
    }
    const int fd = ::open(QFile::encodeName(file(".filler")).constData(), O_WRONLY | O_CREAT, 0600);
    static const char block[4096] = {};
    for (size_t chunk = sizeof block; fd >= 0 && chunk > 0; chunk /= 2)
        while (::write(fd, block, chunk) == static_cast<ssize_t>(chunk)) {
        }
    if (fd >= 0)
        ::close(fd);
}

QString FullDisk::reason() const { return platform::systemReason(m_mounted ? ENOSPC : EFBIG); }

AsOrdinaryUser::AsOrdinaryUser()
{
    if (::geteuid() != 0)
        return;
    m_switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    if (m_switched && ::seteuid(0) == 0 && ::setegid(0) != 0) {
        // Back to root for the user; the group stays, which no later test relies on.
    }
}

void AsOrdinaryUser::handOver(const QString &path, unsigned mode)
{
    const QByteArray name = QFile::encodeName(path);
    if (::geteuid() == 0 && ::chown(name.constData(), kNobody, kNobody) != 0) {
        // Left to root: the test then sees root's rights, as any other user would see its own.
    }
    ::chmod(name.constData(), mode);
}

} // namespace testing_support
