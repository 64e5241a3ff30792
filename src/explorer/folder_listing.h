#pragma once
// Reading one folder for the file explorer: a record per entry with its picture key, type
// text, attributes, size and time; folders first, each group in the user's name order; and
// the texts the list shows for a record. No widgets: the explorer's list is filled from this.
#include <QIcon>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace explorer {

// The type text of every folder, and the picture key all folders share.
inline const QString kFolderType = QStringLiteral("Carpeta de Archivos");
inline const QString kFolderKey = QStringLiteral("carpeta");

// Attribute bits as the Windows file search gives them, mapped from the mode and the name.
enum Attribute : std::int32_t {
    ReadOnly = 0x1,    // not writable by the user's class (owner, group or others) of the mode
    Hidden = 0x2,      // the name starts with "."
    System = 0x4,
    Directory = 0x10,
    Archive = 0x20,    // a regular file
    Normal = 0x80,     // an entry with no other bit (devices, pipes, sockets)
    Temporary = 0x100,
    Compressed = 0x800,
};

struct ArchivoInfo {
    QString iconKey;
    QString name;
    QString typeText;
    std::int32_t attributes = 0;
    std::int64_t size = 0;           // bytes; 0 for folders
    std::int64_t lastWriteTime = 0;  // seconds since 1970-01-01 00:00 UTC
};

// What the lister asks the desktop about a file. Asked once per extension and listing
// (folders and the individually iconed extensions aside), so a test can count the questions.
class FileTypeProvider {
public:
    virtual ~FileTypeProvider() = default;
    // The type name shown for the file; empty when there is none.
    virtual QString typeName(const QString &path) = 0;
    // The file's icon, in the small and the large size; a generic one rather than none.
    virtual QIcon icon(const QString &path) = 0;
};

// A picture to add under key to both image lists: the icon of the file or folder at path.
struct PictureRequest {
    QString key;
    QString path;
};

struct FolderListing {
    std::vector<ArchivoInfo> records;  // sorted
    std::vector<PictureRequest> pictures;
};

// Reads folder (a trailing "/" is added when missing) for the names matching pattern
// ("*.*" and "*" match every name); "." and ".." are never listed. Type texts come from types,
// once per picture key. An empty or unreadable folder gives no records and no pictures. The
// folders' shared picture is the icon of folderIconPath.
FolderListing readFolder(QString folder, const QString &pattern, FileTypeProvider &types,
                         const QString &folderIconPath);

// Folders (type text kFolderType) first, in the order they came; then each group sorted by
// name, case ignored, by the rules of the user's locale.
void sortRecords(std::vector<ArchivoInfo> &records);

// size \ 1024 + 1, then " KB": 0 and 1023 bytes give "1 KB", 1024 bytes "2 KB".
QString sizeText(std::int64_t size);
// "05.03.2008 9:07:02" for 5 March 2008, 09:07:02 UTC; no conversion to local time.
QString dateText(std::int64_t secondsSince1970);
// "T", "R", "H", "S", "N", "C", "A" for the bits that are set, in that order.
QString attributeLetters(std::int32_t attributes);

// The folder one level up: "/a/b" and "/a/b/" give "/a/", "/a" gives "/". None for the root
// "/" and for the empty text, where going up does nothing.
std::optional<QString> parentFolder(const QString &path);
// name inside folder, with one "/" between them.
QString childPath(const QString &folder, const QString &name);

} // namespace explorer
