#pragma once
// Explorador: the file explorer, a narrow window beside the documents that lists one folder,
// enters folders, goes up, lists the configured folder or the root, opens Quillmark documents
// in the editor and hands other files to the desktop.
#include "controls/tool_window.h"

#include <memory>

class QGroupBox;
class QToolBar;
class clsListFile;
class cSubclassListView;
namespace controls { class ImageList; class ListView; }

class Explorador : public ToolWindow {
    Q_OBJECT
public:
    Explorador();
    ~Explorador() override;

    QToolBar *Toolbar1;
    QGroupBox *Frame1;
    controls::ListView *ListView1;
    controls::ImageList *ImageListNormal;
    controls::ImageList *imagelistup;
    controls::ImageList *ImageList1[2];  // small icons, large icons

    controls::ListView *listView() const { return ListView1; }
    clsListFile *lister() const { return cFile.get(); }

    // Acts on the toolbar button at position index (1 to 5).
    void Toolbar1_ButtonClick(int index);
    void cFile_changePath(const QString &Ruta);

    // Loads the skin picture and hands it with the text colours (Windows RGB values), the side
    // of the pictures and the bold flag to the column header's skin. A missing or unreadable
    // file leaves the header in its own look.
    void setColumnHeader(const QString &SpathSkin, long lColorNormal, long lColorUp,
                         bool bIconAlingmentRight = false, bool bTextBold = false);
    cSubclassListView *headerSkin() const { return m_headerSkin.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void Form_Load();
    void Form_Unload();

    std::unique_ptr<cSubclassListView> m_headerSkin;
    std::unique_ptr<clsListFile> cFile;
    QString m_skinFile;
    QString m_configFile;
    QString m_pathValue;  // the value last read from key "path" by button 3
};
