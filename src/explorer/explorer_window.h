#pragma once
// Explorador: the file explorer, a narrow window beside the documents that lists one folder,
// enters folders, goes up, lists the configured folder or the root, opens Quillmark documents
// in the editor and hands other files to the desktop.
#include "controls/tool_window.h"

#include <functional>
#include <memory>

class QGroupBox;
class QToolBar;
class clsListFile;
namespace controls { class ImageList; class ListView; }
namespace explorer { class FileTypeProvider; }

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

    // The column header's skin: Form_Load hands the list view and the skin file to the hook
    // and keeps what it returns; Form_Unload lets that go first, while the list view is there.
    using HeaderSkinHook =
        std::function<std::unique_ptr<QObject>(controls::ListView &listView, const QString &skinFile)>;
    static void setHeaderSkinHook(HeaderSkinHook hook);

    // The type names and icons of the listings of windows created from now on (null: the
    // desktop's).
    static void setFileTypeProvider(std::shared_ptr<explorer::FileTypeProvider> types);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void Form_Load();
    void Form_Unload();

    std::unique_ptr<QObject> m_headerSkin;
    std::unique_ptr<clsListFile> cFile;
    QString m_skinFile;
    QString m_configFile;
    QString m_pathValue;  // the value last read from key "path" by button 3
};
