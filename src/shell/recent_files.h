#pragma once
// Class1: the recent-files list of "Proyectos recientes" and the open dialog of "&Abrir". The
// list and its store (RecentPaths) are apart from the menu that shows them (RecentFilesMenu).
#include "shell/recent_files_menu.h"
#include "shell/recent_paths.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QWidget;

class Class1 : public QObject {
    Q_OBJECT
public:
    static constexpr int kMenuEntries = RecentFilesMenu::kEntries;

    // Reads the stored list; the submenu holds entry 1, the others are added after it.
    void Init(QMenu *MenuReciente, QAction *MenuSeparador);
    void NuevoElemento(const QString &Ruta_Archivo);
    void EliminarLista();
    QString ObtenerPath(std::int16_t indice_Menu) const { return m_paths.path(indice_Menu); }
    // The chosen path, or empty when the dialog was cancelled.
    QString CommonDialog_Abrir(QWidget *Hwnd_form, const QString &Filtro = {},
                               const QString &path_Inicial = {}, const QString &Dialog_title = {});

    std::uint8_t Count() const { return m_paths.count(); }
    void setCount(std::uint8_t Cantidad) { m_paths.setCount(Cantidad); }

    const QStringList &paths() const { return m_paths.paths(); }
    // Menu entry i (1-based).
    QAction *entry(int i) const { return m_menu ? m_menu->entry(i) : nullptr; }

signals:
    // A shown entry was chosen; index is 1-based.
    void entryChosen(std::int16_t index);

private:
    void showList();

    RecentPaths m_paths;
    std::unique_ptr<RecentFilesMenu> m_menu;
};
