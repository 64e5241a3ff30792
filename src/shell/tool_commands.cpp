// The main window's run, compile and template commands.
#include "shell/main_window.h"

void MDIForm1::crear_temporal_click() {}

void MDIForm1::ejecutar_lua_Click() {}

void MDIForm1::mnugenerarlua_Click() {}

void MDIForm1::mnucodigoshola_Click() {}

void MDIForm1::mnucodigosmenu_Click() {}

void MDIForm1::mnucodigosanimacion_Click() {}
