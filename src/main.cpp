// Quillmark: a Lua script editor for Lua Player on the PSP.
#include "app/start.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    app::start();
    return QApplication::exec();
}
