#include "app/start.h"

#include "app/wiring.h"
#include "platform/translations.h"
#include "png/bitmap_draw.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "shell/splash_window.h"

#include <QApplication>

namespace app {

void start()
{
    QApplication::setApplicationName("Quillmark");
    QApplication::setOrganizationName("Quillmark");
    QApplication::setQuitOnLastWindowClosed(false);
    platform::loadSpanishTranslations();
    Module1::initResources();
    png::useMessageBoxes();

    // The main window exists, hidden, before the splash: its commands are wired once, and the
    // splash shows it when the fade ends.
    wireCommands(*new MDIForm1);

    auto *splash = new Form0;
    splash->Form_Load();
    splash->show();
}

} // namespace app
