/*
 * Lets window tests run unattended by putting hooks into the program's message boxes, file
 * dialogs, clock and folders. A constructor installs its hook and the destructor clears it without
 * bringing back an earlier one, so two objects of the same kind should not overlap. The installed
 * lambdas hold a pointer to their object and record into it. ReadOnly works on the file system
 * instead and undoes its change there.
 */
#include "test_support.h"

#include "controls/common_dialog.h"
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace testing_support {

MessageBoxes::MessageBoxes(int fallback) : m_fallback(fallback)
{
    platform::setMessageBoxResponder([this](const platform::MessageBoxCall &call) {
        m_calls.push_back(call);
        // With one answer queued, the first box gets it and the second gets the fallback.
        if (m_answers.empty())
            return m_fallback;
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MessageBoxes::~MessageBoxes() { platform::setMessageBoxResponder({}); }

QStringList MessageBoxes::texts() const
{
    QStringList out;
    for (const auto &c : m_calls)
        out << c.text;
    return out;
}

FileDialogs::FileDialogs()
{
    controls::CommonDialog::setResponder([this](const controls::CommonDialog::Request &r) {
        m_seen.push_back({r.kind == controls::CommonDialog::Kind::Save, r.title, r.filter, r.fileName});
        // An empty path stands for a cancelled dialog, so a dialog that the test did not expect is
        // cancelled.
        if (m_answers.empty())
            return QString();
        const QString a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

FileDialogs::~FileDialogs() { controls::CommonDialog::setResponder({}); }

ProgramFolder::ProgramFolder() : m_oldCurrent(QDir::currentPath())
{
    platform::setProgramFolder(m_dir.path());
    platform::setCommandLine(QString());
    platform::Settings::setFolder(m_dir.filePath(".usersettings"));
}

ProgramFolder::~ProgramFolder()
{
    platform::setProgramFolder(QString());
    platform::Settings::setFolder(QString());
    // Must leave the temporary folder before m_dir removes it, which happens after this body.
    QDir::setCurrent(m_oldCurrent);
}

void ProgramFolder::write(const QString &name, const QByteArray &bytes) const { writeFile(file(name), bytes); }
QByteArray ProgramFolder::read(const QString &name) const { return readFile(file(name)); }

FastClock::FastClock()
{
    platform::Clock::setSleepHook([this](int ms) { m_slept += ms; });
}

FastClock::~FastClock() { platform::Clock::setSleepHook({}); }

ReadOnly::ReadOnly(const QString &path) : m_path(path)
{
    QFile::setPermissions(path, QFileInfo(path).isDir()
                                    ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                    : QFileDevice::ReadOwner);
    // Still writable despite the mode bits, as for root: only then is the immutable attribute
    // tried.
    if (QFileInfo(path).isWritable())
        m_immutable = QProcess::execute("chattr", {"+i", path}) == 0;
    // A probe write tells whether the path really refuses changes now.
    const QString probe = QFileInfo(path).isDir() ? path + "/.probe" : path;
    QFile f(probe);
    // Append mode leaves the content of an existing file as it is if the open succeeds.
    m_active = !f.open(QIODevice::Append);
    if (f.isOpen()) {
        f.close();
        if (probe != path)
            f.remove();
    }
}

ReadOnly::~ReadOnly()
{
    // Comes first, because the mode of an immutable file cannot be changed.
    if (m_immutable)
        QProcess::execute("chattr", {"-i", m_path});
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace testing_support
