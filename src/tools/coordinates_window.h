#pragma once
// Form5: the screen-coordinates tool ("Coordenadas de pantalla"). A picture of the PSP screen
// at 1:1 with a crosshair that follows the pointer, the pointer's position in pixels, and the
// position of the last click as "(x,y)". The picture can be a JPEG file, a PNG drawn by the PNG
// browser, or the screen picture beside the program.
#include "controls/tool_window.h"

#include <memory>

class QLabel;
class QPushButton;

namespace controls {
class CommonDialog;
class Line;
class PictureBox;
} // namespace controls

class Form5 : public ToolWindow {
    Q_OBJECT
public:
    Form5();
    ~Form5() override;

    controls::PictureBox *Picture1;
    controls::Line *Line2; // vertical crosshair line
    controls::Line *Line3; // horizontal crosshair line
    QLabel *labelx, *labely, *pp;
    QPushButton *KewlButtons5; // "Imágenes .JPG"
    QPushButton *KewlButtons6; // "Imágenes. PNG"
    QPushButton *KewlButtons4; // "Restaurar pantalla"
    QPushButton *KewlButtons2; // "Cerrar"

    // The pointer at (X, Y) twips of Picture1's inside.
    void Picture1_MouseMove(int button, int shift, float X, float Y);
    void Picture1_Click();
    void KewlButtons5_Click();
    void KewlButtons6_Click();
    void KewlButtons4_Click();
    void KewlButtons2_Click();

    // The screen picture a new window shows: black, 480 x 272 pixels.
    static QImage builtInPicture();

signals:
    // "Imágenes. PNG": the PNG browser should be shown and brought to the front.
    void pngBrowserRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void buildPicture(QWidget *client);
    void buildButtons(QWidget *client);
    void buildData(QWidget *client);
    // Shows the picture in path, or says which file could not be loaded and keeps the old one.
    void loadPicture(const QString &path);

    std::unique_ptr<controls::CommonDialog> m_dialog;
    bool m_pressed = false;
};
