#pragma once
// Form6: the PNG browser ("Imágenes .PNG"). A drive, folder and file list of PNG files; a
// click on a file decodes it with the program's own reader and draws it into the picture box
// that the browser is given (the coordinates tool's screen), blended over what that box shows.
#include "controls/tool_window.h"

#include <functional>
#include <memory>

class QPushButton;

namespace controls {
class DirList;
class DriveList;
class FileList;
class PictureBox;
} // namespace controls

namespace png {
class BoxSurface;
class LoadPNG;
} // namespace png

class Form6 : public ToolWindow {
    Q_OBJECT
public:
    Form6();
    ~Form6() override;

    controls::DriveList *Drive1;
    controls::DirList *Dir1;
    controls::FileList *File1;
    QPushButton *KewlButtons5; // "&Cerrar"

    // The box a click draws into, asked for at each click (null: nothing to draw into). The
    // coordinates tool gives its screen picture, opening the tool again when it was closed.
    using BoxSource = std::function<controls::PictureBox *()>;
    void setTargetBox(BoxSource source) { m_target = std::move(source); }

    void File1_Click();
    // The reader, made at the first click and kept with its options and results.
    const png::LoadPNG *PngLoader() const { return m_loader.get(); }

private:
    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void KewlButtons5_Click();
    void refuseFolder(const QString &path);

    BoxSource m_target;
    std::unique_ptr<png::LoadPNG> m_loader;
    std::unique_ptr<png::BoxSurface> m_surface;
    QString m_drive; // the drive the folder list shows
};
