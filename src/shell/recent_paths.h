#pragma once
// The recent-files list, most recent first, kept in the per-user settings store under
// "Accesos Recientes" / "Lista" / "1".."n". No widgets: the menu that shows it is apart.
#include <QStringList>

#include <cstdint>

class RecentPaths {
public:
    // Reads keys "1".."count" up to the first gap.
    void load();
    // Puts path first, drops its older copies and what no longer fits, and stores the list.
    void add(const QString &path);
    // Empties the list and deletes its section from the store.
    void clear();

    // Entry index (1-based), or empty.
    QString path(int index) const { return m_paths.value(index - 1); }
    const QStringList &paths() const { return m_paths; }

    std::uint8_t count() const { return m_count; }
    void setCount(std::uint8_t count) { m_count = count; }

private:
    void store() const;

    QStringList m_paths;
    std::uint8_t m_count = 0;
};
