#pragma once
// The per-user key store that stands in for the registry's file classes: a tree of keys,
// each with an optional default value, kept in one text file.
//
// Key paths join key names with "/" ("clase/shell/open/command"); names match without regard
// to case and keep the spelling they were created with. Setting a value creates the key and
// its parents when missing. Every change is written at once through a temporary file and a
// rename, so the file is always whole; a damaged file is read as far as it makes sense.
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>

namespace platform {

class KeyStore {
public:
    explicit KeyStore(QString fileName);

    // The store of the current user: "Quillmark/classes.keys" in the XDG config folder.
    static KeyStore &user();
    static QString userFileName();

    QString fileName() const { return m_fileName; }

    // Creates the key (and its parents) and sets its default value. False when the path
    // names no key or the file could not be written; the store is then left as it was.
    bool setDefaultValue(const QString &keyPath, const QString &value);
    // The key's default value; empty when the key is missing or has none.
    std::optional<QString> defaultValue(const QString &keyPath) const;
    bool keyExists(const QString &keyPath) const;

private:
    struct Key {
        QString path;  // as first spelled
        std::optional<QString> value;
    };
    using Keys = QMap<QString, Key>;  // by case-folded path, so parents come before children

    void refresh() const;
    static Keys parse(const QByteArray &data);
    static QByteArray serialise(const Keys &keys);
    static bool insert(Keys &keys, const QString &keyPath, std::optional<QString> value);

    QString m_fileName;
    // What the file held when last read or written; reread when the file changes on disk.
    mutable Keys m_keys;
    mutable QDateTime m_stamp;
    mutable qint64 m_size = -1;
    mutable bool m_unreadable = false;  // the file exists but could not be read
};

} // namespace platform
