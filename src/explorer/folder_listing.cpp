#include "explorer/folder_listing.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>

namespace explorer {
namespace {

// The extensions whose files each carry their own pictures, numbered in one sequence.
struct FixedType {
    const char *key;
    const char *type;
};
constexpr FixedType kFixedTypes[] = {
    {"zico", "Symbol"}, {"zexe", "Aplicación"}, {"zlnk", "Verknüpfung"}, {"zcur", "Cursor"}};

const char *fixedType(const QString &key)
{
    for (const FixedType &t : kFixedTypes) {
        if (key == QLatin1String(t.key))
            return t.type;
    }
    return nullptr;
}

// "zexe12" and the like: the shape of the numbered keys, which belong to the numbered files.
bool numberedShape(const QString &key)
{
    for (const FixedType &t : kFixedTypes) {
        const QLatin1String base(t.key);
        if (key.size() > base.size() && key.startsWith(base)
            && std::all_of(key.begin() + base.size(), key.end(), [](QChar c) { return c.isDigit(); }))
            return true;
    }
    return false;
}

// The text after the last "." (the whole name without one; empty after a final ".").
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.mid(dot + 1);
}

// Whether the user's class of the mode (owner, group or others) may write. Root is judged by
// its class like anyone, so a file without write bits shows read-only to everyone.
class WriteCheck {
public:
    WriteCheck() : m_uid(geteuid())
    {
        m_groups.push_back(getegid());
        const int n = getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> more(static_cast<std::size_t>(n));
            const int got = getgroups(n, more.data());
            more.resize(static_cast<std::size_t>(std::max(got, 0)));
            m_groups.insert(m_groups.end(), more.begin(), more.end());
        }
    }
    bool writable(const struct stat &st) const
    {
        if (st.st_uid == m_uid)
            return st.st_mode & S_IWUSR;
        if (std::find(m_groups.begin(), m_groups.end(), st.st_gid) != m_groups.end())
            return st.st_mode & S_IWGRP;
        return st.st_mode & S_IWOTH;
    }

private:
    uid_t m_uid;
    std::vector<gid_t> m_groups;
};

std::int32_t attributesOf(const struct stat &st, const QString &name, const WriteCheck &check)
{
    std::int32_t bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= Directory;
    else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))  // a link here is a dangling one
        bits |= Archive;
    if (!check.writable(st))
        bits |= ReadOnly;
    if (name.startsWith('.'))
        bits |= Hidden;
    return bits ? bits : Normal;
}

class PatternMatch {
public:
    explicit PatternMatch(const QString &pattern) : m_all(pattern == "*.*" || pattern == "*")
    {
        if (!m_all)
            m_expression = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                              QRegularExpression::CaseInsensitiveOption);
    }
    bool operator()(const QString &name) const { return m_all || m_expression.match(name).hasMatch(); }

private:
    bool m_all;
    QRegularExpression m_expression;
};

// Turns entries into records, giving each extension its type text and picture key once.
class Reader {
public:
    Reader(QString folder, FileTypeProvider &types) : m_folder(std::move(folder)), m_types(types) {}

    void addFolder(ArchivoInfo record)
    {
        record.iconKey = kFolderKey;
        record.typeText = kFolderType;
        record.size = 0;
        m_folderSeen = true;
        m_out.records.push_back(std::move(record));
    }

    void addFile(ArchivoInfo record)
    {
        const QString key = 'z' + extensionOf(record.name).toLower();
        if (const char *type = fixedType(key)) {
            record.typeText = QString::fromUtf8(type);
            record.iconKey = key + QString::number(m_running++);
            m_out.pictures.push_back({record.iconKey, m_folder + record.name});
        } else if (const auto known = m_table.constFind(key); known != m_table.cend()) {
            record.typeText = known->typeText;
            record.iconKey = known->pictureKey;
        } else {
            // A key of the numbered shape ("x.exe0") gets one of its own: no file name holds "/".
            const QString pictureKey = numberedShape(key) ? key + '/' : key;
            record.typeText = m_types.typeName(m_folder + record.name);
            record.iconKey = pictureKey;
            m_table.insert(key, {record.typeText, pictureKey});
            m_out.pictures.push_back({pictureKey, m_folder + record.name});
        }
        m_out.records.push_back(std::move(record));
    }

    FolderListing finish(const QString &folderIconPath)
    {
        if (m_folderSeen)
            m_out.pictures.push_back({kFolderKey, folderIconPath});
        sortRecords(m_out.records);
        return std::move(m_out);
    }

private:
    struct TypeEntry {
        QString typeText;
        QString pictureKey;
    };
    QString m_folder;
    FileTypeProvider &m_types;
    QHash<QString, TypeEntry> m_table;
    FolderListing m_out;
    long long m_running = 0;
    bool m_folderSeen = false;
};

struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

// Hoare's partition on sort keys, the pivot being the key at the middle of the range
// ((lo + hi) / 2, halves to even). The halving is done on the records' positions in the
// whole list (keys[0] sits at base), since it decides where names equal but for case end up.
// The larger part is looped over rather than recursed into, so the depth stays logarithmic
// whatever the names.
void quicksort(std::vector<QCollatorSortKey> &keys, std::vector<std::size_t> &order, long base, long lo,
               long hi)
{
    while (lo < hi) {
        const long sum = base + lo + base + hi;
        const long mid = sum / 2 + ((sum % 2) && ((sum / 2) % 2) ? 1 : 0) - base;
        const QCollatorSortKey pivot = keys[static_cast<std::size_t>(mid)];
        long i = lo, j = hi;
        do {
            while (keys[static_cast<std::size_t>(i)].compare(pivot) < 0)
                ++i;
            while (keys[static_cast<std::size_t>(j)].compare(pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
                std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j)
                quicksort(keys, order, base, lo, j);
            lo = i;
        } else {
            if (i < hi)
                quicksort(keys, order, base, i, hi);
            hi = j;
        }
    }
}

void sortRange(std::vector<ArchivoInfo> &records, std::size_t from, std::size_t to, const QCollator &collator)
{
    if (to - from < 2)
        return;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        keys.push_back(collator.sortKey(records[i].name.toCaseFolded()));
    std::vector<std::size_t> order(to - from);
    std::iota(order.begin(), order.end(), from);
    quicksort(keys, order, static_cast<long>(from), 0, static_cast<long>(to - from) - 1);
    std::vector<ArchivoInfo> sorted;
    sorted.reserve(to - from);
    for (std::size_t k : order)
        sorted.push_back(std::move(records[k]));
    std::move(sorted.begin(), sorted.end(), records.begin() + static_cast<std::ptrdiff_t>(from));
}

} // namespace

FolderListing readFolder(QString folder, const QString &pattern, FileTypeProvider &types,
                         const QString &folderIconPath)
{
    if (folder.isEmpty())
        return {};
    if (!folder.endsWith('/'))
        folder += '/';
    const int fd = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        close(fd);
        return {};
    }
    const PatternMatch matches(pattern);
    const WriteCheck check;
    Reader reader(folder, types);
    while (const dirent *entry = readdir(dir.get())) {
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const QString name = QFile::decodeName(raw);
        if (!matches(name))
            continue;
        // A link is listed as what it points to; a dangling one as a file of its own.
        struct stat st;
        if (fstatat(fd, raw, &st, 0) != 0 && fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        ArchivoInfo record;
        record.name = name;
        record.attributes = attributesOf(st, name, check);
        record.size = st.st_size;
        record.lastWriteTime = st.st_mtim.tv_sec;
        if (S_ISDIR(st.st_mode))
            reader.addFolder(std::move(record));
        else
            reader.addFile(std::move(record));
    }
    return reader.finish(folderIconPath);
}

void sortRecords(std::vector<ArchivoInfo> &records)
{
    std::size_t front = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].typeText == kFolderType)
            std::swap(records[i], records[front++]);
    }
    // Folded first: the collator of the C locale would keep the case.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sortRange(records, 0, front, collator);
    sortRange(records, front, records.size(), collator);
}

QString sizeText(std::int64_t size) { return QString::number(size / 1024 + 1) + " KB"; }

QString dateText(std::int64_t secondsSince1970)
{
    // Civil date from a day count (days from 1970-01-01), valid for any day before or after.
    std::int64_t days = secondsSince1970 / 86400, seconds = secondsSince1970 % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%02d.%02d.%lld %lld:%02lld:%02lld", static_cast<int>(day),
                                static_cast<int>(month), static_cast<long long>(year),
                                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                                static_cast<long long>(seconds % 60));
    return QString::fromLatin1(text, n);
}

QString attributeLetters(std::int32_t attributes)
{
    static constexpr struct {
        std::int32_t bit;
        char letter;
    } kLetters[] = {{Temporary, 'T'}, {ReadOnly, 'R'},   {Hidden, 'H'}, {System, 'S'},
                    {Normal, 'N'},    {Compressed, 'C'}, {Archive, 'A'}};
    QString out;
    for (const auto &l : kLetters) {
        if (attributes & l.bit)
            out += QLatin1Char(l.letter);
    }
    return out;
}

std::optional<QString> parentFolder(const QString &path)
{
    if (path.isEmpty() || path == "/")
        return std::nullopt;
    QString text = path.endsWith('/') ? path.chopped(1) : path;
    return text.left(text.lastIndexOf('/') + 1);
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace explorer
