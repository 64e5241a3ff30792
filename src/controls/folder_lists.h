#pragma once
// The folder list (Dir1) and the file list (File1) of the forms: a folder list shows the
// folders from the root down to its path and the folders inside it, and takes a new path when
// the user opens one; a file list shows the files of its folder that match its pattern. Paths
// are absolute; the root is "/", the only path that ends in the separator.
#include <QListWidget>

namespace controls {

// The folder as the lists hold it: absolute, cleaned, "/" for the root.
QString listPath(const QString &path);

class DirList : public QListWidget {
    Q_OBJECT
public:
    // Starts on the process's current folder.
    explicit DirList(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    // Shows path; false (and the list unchanged) when it is no folder or cannot be read.
    // Raises Change when the path is another one.
    bool setPath(const QString &path);

signals:
    void Change();
    // The user opened a folder that could not be read; the list stays where it was.
    void unreadable(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(QListWidgetItem *item);
    void fill(const QStringList &folders);

    QString m_path;
};

class FileList : public QListWidget {
    Q_OBJECT
public:
    // Starts on the process's current folder with the pattern "*.*" (every file).
    explicit FileList(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    // Lists path's files; false (and the list unchanged) when it is no folder or cannot be read.
    bool setPath(const QString &path);
    // Patterns separated by ";", matched without regard to case, as on Windows.
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    // The chosen file's name without its folder; empty when none is chosen.
    QString FileName() const;
    // A folder becomes the list's path, a name with wildcards its pattern, and another name
    // chooses that file. False when a folder cannot be read.
    bool setFileName(const QString &name);
    // Reads the folder again.
    void Refresh();

signals:
    // The user chose a file, by mouse (also the one already chosen) or by keyboard.
    void Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QStringList> read(const QString &path) const;

    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
};

} // namespace controls
