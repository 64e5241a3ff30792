// Quillmark: a Lua script editor for Lua Player on the PSP.
#include "shell/splash_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    QApplication::setOrganizationName("Quillmark");
    QApplication::setQuitOnLastWindowClosed(false);

    auto *splash = new Form0;
    splash->Form_Load();
    splash->show();
    return QApplication::exec();
}
