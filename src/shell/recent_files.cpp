#include "shell/recent_files.h"

#include "controls/common_dialog.h"
#include "platform/settings_store.h"

#include <QAction>
#include <QMenu>

namespace {
const QString kApp = QStringLiteral("Accesos Recientes");
const QString kSection = QStringLiteral("Lista");
} // namespace

void Class1::Init(QMenu *MenuReciente, QAction *MenuSeparador)
{
    m_list.clear();
    if (m_entries.isEmpty() && MenuReciente) {
        QAction *first = MenuReciente->actions().value(0);
        m_entries << first;
        for (int i = 2; i <= kMenuEntries; ++i) {
            QAction *a = MenuReciente->addAction(QString());
            a->setObjectName(QString("mnuReciente%1").arg(i));
            a->setVisible(false);
            m_entries << a;
        }
        for (int i = 1; i <= kMenuEntries; ++i)
            if (QAction *a = entry(i))
                connect(a, &QAction::triggered, this, [this, i] { emit entryChosen(static_cast<std::int16_t>(i)); });
    }
    for (int i = 1; i <= m_count; ++i) {
        const QString path = platform::Settings::GetSetting(kApp, kSection, QString::number(i));
        if (path.isEmpty())
            break;
        m_list << path;
    }
    if (!m_separator)
        m_separator = MenuSeparador;
    ActualizarMenu();
}

QAction *Class1::entry(int i) const
{
    return i >= 1 && i <= m_entries.size() ? m_entries[i - 1].data() : nullptr;
}

void Class1::NuevoElemento(const QString &Ruta_Archivo)
{
    m_list.prepend(Ruta_Archivo);
    for (qsizetype i = m_list.size() - 1; i >= 1; --i)
        if (m_list[i] == Ruta_Archivo)
            m_list.removeAt(i);
    while (m_list.size() > m_count)
        m_list.removeAt(m_count);
    ActualizarMenu();
    GuardarLista();
}

void Class1::EliminarLista()
{
    platform::Settings::DeleteSetting(kApp, kSection);
    for (const auto &a : m_entries)
        if (a)
            a->setVisible(false);
    m_list.clear();
    if (m_separator)
        m_separator->setVisible(false);
}

QString Class1::ObtenerPath(std::int16_t indice_Menu) const { return m_list.value(indice_Menu - 1); }

QString Class1::NombreArchivo(const QString &path) { return path.mid(path.lastIndexOf('/') + 1); }

void Class1::ActualizarMenu()
{
    for (int i = 1; i <= m_list.size(); ++i) {
        if (QAction *a = entry(i)) {
            a->setText(QString::number(i) + ' ' + NombreArchivo(m_list[i - 1]));
            a->setVisible(true);
        }
    }
    QAction *first = entry(1);
    if (m_list.isEmpty() && first)
        first->setVisible(false);
    if (m_separator)
        m_separator->setVisible(first && first->isVisible());
}

void Class1::GuardarLista()
{
    for (int i = 1; i <= m_list.size(); ++i)
        platform::Settings::SaveSetting(kApp, kSection, QString::number(i), m_list[i - 1]);
    for (int i = static_cast<int>(m_list.size()) + 1; i <= m_count; ++i)
        platform::Settings::DeleteSetting(kApp, kSection, QString::number(i));
}

QString Class1::CommonDialog_Abrir(QWidget *Hwnd_form, const QString &Filtro,
                                   const QString &path_Inicial, const QString &Dialog_title)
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
    path.remove(QChar(0));
    return path.trimmed();
}
