#pragma once
// Folder trees for the explorer tests: files with given sizes, times and modes, and a type
// provider that answers from a table and counts what it is asked.
#include "explorer/folder_listing.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

#include <sys/stat.h>
#include <utime.h>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace explorer_testing {

class FolderTree {
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

    // A file of size bytes (any folders on the way are made).
    QString addFile(const QString &relative, qint64 size = 0, const QByteArray &content = {}) const
    {
        const QString full = file(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        if (size > content.size())
            f.resize(size);
        return full;
    }
    QString addFolder(const QString &relative) const
    {
        QDir().mkpath(file(relative));
        return file(relative);
    }
    void setTime(const QString &relative, long long seconds) const
    {
        const utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
        ASSERT_EQ(utime(QFile::encodeName(file(relative)).constData(), &times), 0);
    }
    void setMode(const QString &relative, mode_t mode) const
    {
        ASSERT_EQ(chmod(QFile::encodeName(file(relative)).constData(), mode), 0);
    }

private:
    QTemporaryDir m_dir;
};

// Type names by lower-case extension ("" for none), counting the questions per file name.
class CountingTypes : public explorer::FileTypeProvider {
public:
    QHash<QString, QString> names;
    QStringList typeAsked;  // file names, in the order asked
    QStringList iconAsked;

    QString typeName(const QString &path) override
    {
        const QString name = QFileInfo(path).fileName();
        typeAsked << name;
        const qsizetype dot = name.lastIndexOf('.');
        return names.value(dot < 0 ? QString() : name.mid(dot + 1).toLower());
    }
    QIcon icon(const QString &path) override
    {
        iconAsked << QFileInfo(path).fileName();
        QPixmap p(32, 32);
        p.fill(Qt::darkBlue);
        return QIcon(p);
    }
};

inline QStringList names(const std::vector<explorer::ArchivoInfo> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.name;
    return out;
}

} // namespace explorer_testing
