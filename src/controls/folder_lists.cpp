/*
 * Fills two list widgets from the file system, one with folders and one with files. A path given
 * to setPath is made absolute and clean, then tested, and only then shown, so a refused path
 * leaves the list and its m_path as they were. The folder list keeps the full path and depth of an
 * item in its data: the delegate turns the depth into indentation, and open() reads the path back
 * for mouse and keyboard alike.
 */
#include "controls/folder_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace controls {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 12;

// A folder that can be listed: it exists, and it may be read and entered.
bool listable(const QString &path)
{
    // On Unix the execute permission is what lets a folder be entered, so one with read permission
    // alone is refused.
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// Folder items stand indented by their depth below the root.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(index.data(kLevelRole).toInt() * kIndentPixels, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width grows by what paint() shifts: at level 3 an item asks for 36 more pixels, so
        // its name still fits.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(index.data(kLevelRole).toInt() * kIndentPixels, 0);
    }
};

bool isEnter(const QKeyEvent *event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

} // namespace

// A relative path counts from the process's current folder. Cleaning works on the text alone: ".."
// and a trailing "/" go, symbolic links stay.
QString listPath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

DirList::DirList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirList::open);
    setPath(QDir::currentPath());
}

bool DirList::setPath(const QString &path)
{
    const QString clean = listPath(path);
    if (!listable(clean))
        return false;
    // Compared before m_path is overwritten; m_path in turn is set before fill(), which builds the
    // chain from it. The same path again refills the list without Change.
    const bool changed = clean != m_path;
    m_path = clean;
    fill(QDir(clean).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    if (changed)
        emit Change();
    return true;
}

// The root, each folder down to the path (open), then the folders inside it (closed).
void DirList::fill(const QStringList &folders)
{
    clear();
    QStringList chain;
    // For "/usr/share" the walk up yields "/", "/usr" and "/usr/share" at levels 0 to 2; the
    // folders inside follow at level 3.
    for (QDir dir(m_path);; dir.cdUp()) {
        chain.prepend(dir.path());
        if (dir.isRoot())
            break;
    }
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QString &folder, const QIcon &icon, int level) {
        // The root has no file name, so it is shown by its path.
        const QString name = QFileInfo(folder).fileName();
        auto *item = new QListWidgetItem(icon, name.isEmpty() ? folder : name, this);
        item->setData(kPathRole, folder);
        item->setData(kLevelRole, level);
        return item;
    };
    for (int i = 0; i < chain.size(); ++i)
        add(chain[i], openIcon, i);
    setCurrentRow(int(chain.size()) - 1);
    for (const QString &name : folders)
        add(QDir(m_path).filePath(name), closedIcon, int(chain.size()));
}

void DirList::open(QListWidgetItem *item)
{
    if (!item)
        return;
    // Copied out first, because a successful setPath() clears the list and deletes item.
    const QString folder = item->data(kPathRole).toString();
    if (!setPath(folder))
        emit unreadable(folder);
}

void DirList::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, &FileList::Click);
    setPath(QDir::currentPath());
}

// A folder without matching files gives an empty list, which is a success; nullopt means the
// folder cannot be listed.
std::optional<QStringList> FileList::read(const QString &path) const
{
    if (!listable(path))
        return std::nullopt;
    QStringList patterns;
    // "*.c; *.h" becomes "*.c" and "*.h". An empty pattern leaves no filters, and QDir then leaves
    // out no file by name.
    for (const QString &p : m_pattern.split(';', Qt::SkipEmptyParts)) {
        // "*.*" means every file on Windows, also names without a dot.
        const QString trimmed = p.trimmed();
        patterns << (trimmed == "*.*" ? QStringLiteral("*") : trimmed);
    }
    return QDir(path).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

bool FileList::setPath(const QString &path)
{
    const QString clean = listPath(path);
    const std::optional<QStringList> files = read(clean);
    if (!files)
        return false;
    m_path = clean;
    clear();
    addItems(*files);
    return true;
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

void FileList::Refresh()
{
    // m_path is kept when the folder cannot be read, so a later Refresh can fill the list again.
    if (!setPath(m_path))
        clear();
}

QString FileList::FileName() const
{
    const QListWidgetItem *item = currentItem();
    // Qt tracks the current item and the selection separately, so an item that is merely current
    // does not count as chosen.
    return item && item->isSelected() ? item->text() : QString();
}

bool FileList::setFileName(const QString &name)
{
    if (QFileInfo(name).isDir())
        return setPath(name);
    if (name.contains('*') || name.contains('?')) {
        setPattern(name);
        return true;
    }
    // Without MatchCaseSensitive the comparison ignores case. No match leaves no current item, and
    // the result is still true.
    const QList<QListWidgetItem *> found = findItems(name, Qt::MatchFixedString);
    setCurrentItem(found.isEmpty() ? nullptr : found.constFirst());
    return true;
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    // The base class moves the current row; comparing rows afterwards raises Click only for keys
    // that really reached another file.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentItem())
        emit Click();
}

} // namespace controls
