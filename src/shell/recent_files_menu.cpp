/*
 * Maps list positions to menu actions: entry i stands for path i - 1 and reports i through
 * entryChosen. The actions are made once, then only renamed, shown or hidden. They are held as
 * QPointer, so an action deleted elsewhere becomes null and is skipped.
 */
#include "shell/recent_files_menu.h"

#include "platform/file_system.h"

#include <QAction>
#include <QMenu>

RecentFilesMenu::RecentFilesMenu(QMenu *menu, QAction *separator) : m_separator(separator)
{
    if (!menu)
        return;
    // value(0) gives null for an empty menu; the null keeps its slot, so later numbers do not
    // shift.
    m_entries << menu->actions().value(0);
    for (int i = 2; i <= kEntries; ++i) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QString("mnuReciente%1").arg(i));
        a->setVisible(false);
        m_entries << a;
    }
    for (int i = 1; i <= kEntries; ++i)
        if (QAction *a = entry(i))
            connect(a, &QAction::triggered, this,
                    [this, i] { emit entryChosen(static_cast<std::int16_t>(i)); });
}

QAction *RecentFilesMenu::entry(int i) const
{
    return i >= 1 && i <= m_entries.size() ? m_entries[i - 1].data() : nullptr;
}

void RecentFilesMenu::show(const QStringList &paths)
{
    for (int i = 1; i <= paths.size(); ++i) {
        if (QAction *a = entry(i)) {
            a->setText(QString::number(i) + ' ' + platform::fileNameOf(paths[i - 1]));
            a->setVisible(true);
        }
    }
    QAction *first = entry(1);
    if (paths.isEmpty() && first)
        first->setVisible(false);
    // The separator follows entry 1, which is hidden for an empty list.
    if (m_separator)
        m_separator->setVisible(first && first->isVisible());
}

void RecentFilesMenu::hideAll()
{
    for (const auto &a : m_entries)
        if (a)
            a->setVisible(false);
    if (m_separator)
        m_separator->setVisible(false);
}
