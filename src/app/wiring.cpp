#include "app/wiring.h"

#include "controls/picture_box.h"
#include "explorer/explorer_window.h"
#include "png/png_browser.h"
#include "shell/main_window.h"
#include "tools/color_editor.h"
#include "tools/coordinates_window.h"
#include "tools/run_commands.h"
#include "tools/snippet_window.h"
#include "transfer/transfer_window.h"
#include "transfer/update_window.h"

namespace app {
namespace {

Form6 *pngBrowser();

// The coordinates tool, opened with its "Imágenes. PNG" button connected to the browser.
Form5 *coordinatesTool()
{
    if (Form5 *open = singleWindow<Form5>(false))
        return open;
    Form5 *tool = singleWindow<Form5>();
    QObject::connect(tool, &Form5::pngBrowserRequested, tool, [] { pngBrowser()->showTool(true); });
    return tool;
}

// The PNG browser draws into the coordinates tool's screen, opening the tool again if it was
// closed.
Form6 *pngBrowser()
{
    if (Form6 *open = singleWindow<Form6>(false))
        return open;
    Form6 *browser = singleWindow<Form6>();
    browser->setTargetBox([] {
        Form5 *tool = coordinatesTool();
        tool->showTool(false);
        return tool->Picture1;
    });
    return browser;
}

} // namespace

void wireCommands(MDIForm1 &main)
{
    MDIForm1 *m = &main;
    main.setCommand("crear_temporal_click", [] { tools::crear_temporal_click(); });
    main.setCommand("ejecutar_lua_Click", [m] { tools::ejecutar_lua_Click(*m); });
    main.setCommand("mnugenerarlua_Click", [m] { tools::mnugenerarlua_Click(*m); });
    main.setCommand("mnucodigoshola_Click", [m] { tools::mnucodigoshola_Click(*m); });
    main.setCommand("mnucodigosmenu_Click", [m] { tools::mnucodigosmenu_Click(*m); });
    main.setCommand("mnucodigosanimacion_Click", [m] { tools::mnucodigosanimacion_Click(*m); });
    main.setCommand("mnuherramientasventana_Click", [] { singleWindow<Form4>()->showTool(true); });
    main.setCommand("mnuherramientascolores_Click", [] { singleWindow<Form1>()->showTool(true); });
    main.setCommand("pspscreen_Click", [] { coordinatesTool()->showTool(true); });
    main.setCommand("transfer_Click", [] { singleWindow<transfer_form>()->showTool(true); });
    main.setCommand("actualizacion_online_Click", [m] { transfer::actualizacion_online_Click(m); });
    // The explorer is shown where it is, not brought to the front.
    main.setCommand("mnuherramientasExplorador_Click", [] { singleWindow<Explorador>()->showTool(false); });
}

} // namespace app
