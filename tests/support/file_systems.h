#pragma once
// Places where writing fails, for tests of how saving copes: a full disk and an ordinary
// user for tests that run as root (which permission bits do not stop).
#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace testing_support {

// A folder on which no file can grow once fill() has run: a small tmpfs of its own when the
// test may mount one (root), else a file-size limit of the whole process with SIGXFSZ
// ignored, so writes fail with EFBIG. Prepare the files first, then fill().
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void fill();
    // The reason a write fails with here, as the system says it.
    QString reason() const;
    bool mounted() const { return m_mounted; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = nullptr;
};

// While alive, the process acts as the ordinary user nobody (uid and gid 65534) when it runs
// as root, so that file rights count; does nothing for any other user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // Gives the path to the user that AsOrdinaryUser acts as (when root) and sets its mode.
    static void handOver(const QString &path, unsigned mode);

private:
    bool m_switched = false;
};

} // namespace testing_support
