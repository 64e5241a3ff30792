/*
 * Keeps the recent-files list and its menu in step: a change goes to m_paths first, then to the
 * menu. setCount() must come before Init(), since a count of 0 loads nothing.
 */
#include "shell/recent_files.h"

#include "controls/common_dialog.h"

void Class1::Init(QMenu *MenuReciente, QAction *MenuSeparador)
{
    // A second call reloads the list but keeps the first menu, so entries and connections are not
    // doubled.
    if (!m_menu) {
        m_menu = std::make_unique<RecentFilesMenu>(MenuReciente, MenuSeparador);
        connect(m_menu.get(), &RecentFilesMenu::entryChosen, this, &Class1::entryChosen);
    }
    m_paths.load();
    showList();
}

void Class1::NuevoElemento(const QString &Ruta_Archivo)
{
    m_paths.add(Ruta_Archivo);
    showList();
}

void Class1::EliminarLista()
{
    m_paths.clear();
    if (m_menu)
        m_menu->hideAll();
}

void Class1::showList()
{
    if (m_menu)
        m_menu->show(m_paths.paths());
}

QString Class1::CommonDialog_Abrir(QWidget *Hwnd_form, const QString &Filtro, const QString &path_Inicial,
                                   const QString &Dialog_title)
{
    controls::CommonDialog dialog;
    dialog.Filter = Filtro.isEmpty()
                        ? QStringLiteral("Archivos Quillmark (*.qmk)|*.qmk|Archivos LUA (*.lua)|*.lua")
                        : Filtro;
    dialog.DialogTitle = Dialog_title.isEmpty() ? QStringLiteral(" Abrir archivo ... ") : Dialog_title;
    dialog.InitDir = path_Inicial;
    if (!dialog.ShowOpen(Hwnd_form))
        return {};
    QString path = dialog.FileName;
    // NULs are not white space to trimmed(), so they go first.
    path.remove(QChar(0));
    return path.trimmed();
}
