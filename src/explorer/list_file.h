#pragma once
// clsListFile: the folder lister behind the file explorer's list. It lists one folder into a
// list view with the entries' icons and detail texts, enters folders and goes up on request,
// and opens what is double-clicked: a folder is listed, a Quillmark document opens in a new
// document window, any other file goes to the desktop.
#include "controls/image_list.h"
#include "controls/list_view.h"
#include "explorer/folder_listing.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>


class clsListFile : public QObject {
    Q_OBJECT
public:
    // types answers the type names and icons; null takes the desktop's.
    explicit clsListFile(QObject *parent = nullptr, std::shared_ptr<explorer::FileTypeProvider> types = {});
    ~clsListFile() override;

    QString path() const { return m_path; }
    // Sets the folder text; nothing is listed.
    void setPath(const QString &path) { m_path = path; }

    // Binds the list view and the small and large image lists, gives the lists the view's
    // back colour and builds the five columns. Called before anything is listed.
    void SetControls(controls::ListView *ListView, controls::ImageList *ImageList1,
                     controls::ImageList *ImageList2);
    // Lists the folder; an empty or unreadable one leaves the list empty.
    void Listar(QString path);
    // Goes up one folder and says so with changePath; at "/" or with no folder it does nothing.
    void subirNivel();

    // The records shown, in the list's order.
    const std::vector<explorer::ArchivoInfo> &records() const { return m_records; }

signals:
    // Raised when the lister moved by itself (up one level, into a folder), not by Listar.
    void changePath(const QString &Ruta);

private:
    // Listar; false when the lister was deleted while the listing let events run.
    bool list(QString path);
    bool leerCarpeta(const QString &path, const QString &pattern);
    void fill(const std::vector<explorer::ArchivoInfo> &records);
    void mvarListView_DblClick();
    void openDocument(const QString &file, const QString &caption);

    std::shared_ptr<explorer::FileTypeProvider> m_types;
    QPointer<controls::ListView> mvarListView;
    QPointer<controls::ImageList> m_smallIcons;
    QPointer<controls::ImageList> m_largeIcons;
    QString m_path;
    std::vector<explorer::ArchivoInfo> m_records;
    // Raised by every listing, so one that lets events run can tell that another replaced it.
    unsigned m_listing = 0;
};
