#pragma once
// Helpers for window tests: answering message boxes and dialogs, a program folder of the
// test's own, a fast clock.
#include "platform/message_box.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

// Names the rows of a table-driven test after their `name` field.
struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row> &row) const { return row.param.name; }
};

// Answers message boxes with the queued answers (then with the fallback) and records each.
class MessageBoxes {
public:
    explicit MessageBoxes(int fallback = platform::vbOK);
    ~MessageBoxes();
    void answer(int code) { m_answers.push_back(code); }
    const std::vector<platform::MessageBoxCall> &calls() const { return m_calls; }
    QStringList texts() const;

private:
    std::deque<int> m_answers;
    std::vector<platform::MessageBoxCall> m_calls;
    int m_fallback;
};

// Answers open and save dialogs with the queued paths ("" cancels) and records the requests.
class FileDialogs {
public:
    FileDialogs();
    ~FileDialogs();
    void answer(const QString &path) { m_answers.push_back(path); }
    struct Seen { bool save; QString title; QString filter; QString fileName; };
    const std::vector<Seen> &seen() const { return m_seen; }

private:
    std::deque<QString> m_answers;
    std::vector<Seen> m_seen;
};

// A temporary program folder that the program uses while the object lives, with the per-user
// settings in a folder of its own; the current directory is restored afterwards.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

// Makes platform::Clock::sleep return at once while alive; counts the time asked for.
class FastClock {
public:
    FastClock();
    ~FastClock();
    long long sleptMs() const { return m_slept; }

private:
    long long m_slept = 0;
};

// Makes a file or folder read-only while alive, for root too (which ignores permission bits:
// the immutable attribute is used then). active() is false where neither works.
class ReadOnly {
public:
    explicit ReadOnly(const QString &path);
    ~ReadOnly();
    bool active() const { return m_active; }
    // Where the path is now, once something has moved it.
    void movedTo(const QString &path) { m_path = path; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_active = false;
};

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace testing_support
