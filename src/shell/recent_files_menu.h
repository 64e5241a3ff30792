#pragma once
// The numbered entries "1 name" of the "Proyectos recientes" submenu, and the separator shown
// with them.
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>

class QAction;
class QMenu;

class RecentFilesMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int kEntries = 25;

    // The submenu already holds entry 1; the others are added after it.
    RecentFilesMenu(QMenu *menu, QAction *separator);

    // Shows one entry per path, numbered from 1, and hides the rest.
    void show(const QStringList &paths);
    void hideAll();
    // Entry i (1-based), or null.
    QAction *entry(int i) const;

signals:
    // A shown entry was chosen; index is 1-based.
    void entryChosen(std::int16_t index);

private:
    QList<QPointer<QAction>> m_entries;
    QPointer<QAction> m_separator;
};
