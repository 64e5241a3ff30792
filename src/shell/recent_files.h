#pragma once
// Class1: the recent-files list, most recent first, kept in the per-user settings store and
// shown as numbered entries of the "Proyectos recientes" submenu; it also shows the open
// dialog of "&Abrir".
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>

class QAction;
class QMenu;
class QWidget;

class Class1 : public QObject {
    Q_OBJECT
public:
    static constexpr int kMenuEntries = 25;

    // Reads the stored list; the submenu holds entry 1, the others are added after it.
    void Init(QMenu *MenuReciente, QAction *MenuSeparador);
    void NuevoElemento(const QString &Ruta_Archivo);
    void EliminarLista();
    QString ObtenerPath(std::int16_t indice_Menu) const;
    // The chosen path, or empty when the dialog was cancelled.
    QString CommonDialog_Abrir(QWidget *Hwnd_form, const QString &Filtro = {},
                               const QString &path_Inicial = {}, const QString &Dialog_title = {});

    std::uint8_t Count() const { return m_count; }
    void setCount(std::uint8_t Cantidad) { m_count = Cantidad; }

    const QStringList &paths() const { return m_list; }
    // Menu entry i (1-based).
    QAction *entry(int i) const;

signals:
    // A shown entry was chosen; index is 1-based.
    void entryChosen(std::int16_t index);

private:
    static QString NombreArchivo(const QString &path);
    void ActualizarMenu();
    void GuardarLista();

    QStringList m_list;
    std::uint8_t m_count = 0;
    QList<QPointer<QAction>> m_entries;
    QPointer<QAction> m_separator;
};
