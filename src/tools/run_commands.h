#pragma once
// The main window's run, compile and template commands, registered under their handler names.
class MDIForm1;

namespace tools {

// Rewrites temp.lua beside the program (the hidden "crearlo" item, and each document's load).
void crear_temporal_click();
void ejecutar_lua_Click(MDIForm1 &main);
void mnugenerarlua_Click(MDIForm1 &main);
void mnucodigoshola_Click(MDIForm1 &main);
void mnucodigosmenu_Click(MDIForm1 &main);
void mnucodigosanimacion_Click(MDIForm1 &main);

} // namespace tools
