#include "platform/key_store.h"

#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <memory>

// File layout, one key per section, parents before children:
//
//   [clase/shell/open/command]
//   @="/opt/quillmark/Qmark %1"
//
// Inside brackets and quotes a backslash escapes "\", '"', and stands for line ends as "\n"
// and "\r". Lines that fit neither form are skipped, so a damaged file loses only what the
// damage touched.

namespace platform {
namespace {

// Reading stops here: the store holds a few dozen short keys; more is damage.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// The text between the delimiters, its escapes resolved; nothing when malformed, including a
// bare '"' inside (a line cut short or joined with another).
std::optional<QString> unescaped(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

QStringList keyNames(const QString &keyPath)
{
    return keyPath.split('/', Qt::SkipEmptyParts);
}

} // namespace

KeyStore::KeyStore(QString fileName) : m_fileName(std::move(fileName)) {}

QString KeyStore::userFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/Quillmark/classes.keys";
}

KeyStore &KeyStore::user()
{
    // Follows the XDG folder if it changes while the program runs (tests move it).
    static std::unique_ptr<KeyStore> store;
    const QString name = userFileName();
    if (!store || store->fileName() != name)
        store = std::make_unique<KeyStore>(name);
    return *store;
}

bool KeyStore::insert(Keys &keys, const QString &keyPath, std::optional<QString> value)
{
    const QStringList names = keyNames(keyPath);
    if (names.isEmpty())
        return false;
    QString folded, spelled;
    for (const QString &name : names) {
        if (!folded.isEmpty()) {
            folded += '/';
            spelled += '/';
        }
        folded += name.toCaseFolded();
        auto it = keys.find(folded);
        if (it == keys.end())
            it = keys.insert(folded, Key{spelled + name, std::nullopt});
        spelled = it->path;
    }
    if (value)
        keys[folded].value = std::move(value);
    return true;
}

KeyStore::Keys KeyStore::parse(const QByteArray &data)
{
    Keys keys;
    std::optional<QString> current;  // path of the section being read, if it is sound
    for (QByteArray line : data.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(';'))
            continue;
        if (text.startsWith('[') && text.endsWith(']') && text.size() >= 2) {
            current = unescaped(QStringView(text).mid(1, text.size() - 2));
            if (current && !insert(keys, *current, std::nullopt))
                current.reset();
        } else if (current && text.startsWith("@=\"") && text.endsWith('"') && text.size() >= 4) {
            if (auto value = unescaped(QStringView(text).mid(3, text.size() - 4)))
                insert(keys, *current, std::move(value));
        }
    }
    return keys;
}

QByteArray KeyStore::serialise(const Keys &keys)
{
    QString out = "; Quillmark file types: keys and their default values\n";
    for (const Key &key : keys) {
        out += '\n';
        out += '[' + escaped(key.path) + "]\n";
        if (key.value)
            out += "@=\"" + escaped(*key.value) + "\"\n";
    }
    return out.toUtf8();
}

void KeyStore::refresh() const
{
    const QFileInfo info(m_fileName);
    if (!info.exists()) {
        m_keys.clear();
        m_unreadable = false;
        m_stamp = {};
        m_size = -1;
        return;
    }
    if (info.lastModified() == m_stamp && info.size() == m_size)
        return;
    m_stamp = info.lastModified();
    m_size = info.size();
    QFile file(m_fileName);
    m_unreadable = !file.open(QIODevice::ReadOnly);
    m_keys = m_unreadable ? Keys{} : parse(file.read(kMaxFileSize));
    if (m_unreadable)
        m_stamp = {};  // read again next time: its rights may change without a new date
}

bool KeyStore::setDefaultValue(const QString &keyPath, const QString &value)
{
    refresh();
    // A file that could not be read would lose its other keys if written over.
    if (m_unreadable)
        return false;
    Keys keys = m_keys;
    if (!insert(keys, keyPath, value))
        return false;
    if (!QDir().mkpath(QFileInfo(m_fileName).absolutePath()))
        return false;
    if (!writeWholeFile(m_fileName, serialise(keys)))
        return false;
    m_keys = std::move(keys);
    const QFileInfo info(m_fileName);
    m_stamp = info.lastModified();
    m_size = info.size();
    return true;
}

std::optional<QString> KeyStore::defaultValue(const QString &keyPath) const
{
    refresh();
    const auto it = m_keys.constFind(keyNames(keyPath).join('/').toCaseFolded());
    return it == m_keys.cend() ? std::nullopt : it->value;
}

bool KeyStore::keyExists(const QString &keyPath) const
{
    refresh();
    const QString folded = keyNames(keyPath).join('/').toCaseFolded();
    return !folded.isEmpty() && m_keys.contains(folded);
}

} // namespace platform
