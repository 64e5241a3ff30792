/*
 * Loads, reorders and saves the recent paths; m_count bounds both reading and length, and an empty
 * key ends the load, so store() numbers them without gaps.
 */
#include "shell/recent_paths.h"

#include "platform/settings_store.h"

namespace {
const QString kApp = QStringLiteral("Accesos Recientes");
const QString kSection = QStringLiteral("Lista");
} // namespace

void RecentPaths::load()
{
    m_paths.clear();
    for (int i = 1; i <= m_count; ++i) {
        const QString path = platform::Settings::GetSetting(kApp, kSection, QString::number(i));
        if (path.isEmpty())
            break;
        m_paths << path;
    }
}

void RecentPaths::add(const QString &path)
{
    m_paths.prepend(path);
    // Runs from the end so that a removal does not shift entries still to be checked, and stops at
    // 1 to keep the new one. With room for 3, adding b to a, b, c gives b, a, b, c, then b, a, c.
    for (qsizetype i = m_paths.size() - 1; i >= 1; --i)
        if (m_paths[i] == path)
            m_paths.removeAt(i);
    while (m_paths.size() > m_count)
        m_paths.removeAt(m_count);
    store();
}

void RecentPaths::clear()
{
    platform::Settings::DeleteSetting(kApp, kSection);
    m_paths.clear();
}

void RecentPaths::store() const
{
    for (int i = 1; i <= m_paths.size(); ++i)
        platform::Settings::SaveSetting(kApp, kSection, QString::number(i), m_paths[i - 1]);
    // Keys past the list would come back at the next start.
    for (int i = static_cast<int>(m_paths.size()) + 1; i <= m_count; ++i)
        platform::Settings::DeleteSetting(kApp, kSection, QString::number(i));
}
