#include "app/wiring.h"

#include "shell/main_window.h"
#include "tools/run_commands.h"
#include "tools/snippet_window.h"
#include "transfer/transfer_window.h"

namespace app {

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
    main.setCommand("transfer_Click", [] { singleWindow<transfer_form>()->showTool(true); });
}

} // namespace app
