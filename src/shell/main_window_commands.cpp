// The main window's commands that open the other windows of the program.
#include "shell/main_window.h"

#include "tools/snippet_window.h"
#include "transfer/transfer_window.h"

void MDIForm1::showExplorer()
{
    // The file explorer window is not part of the program yet.
}

void MDIForm1::mnuherramientasventana_Click() { singleWindow<Form4>()->showTool(true); }

void MDIForm1::mnuherramientascolores_Click() {}

void MDIForm1::pspscreen_Click() {}

void MDIForm1::mnuherramientasExplorador_Click() { showExplorer(); }

void MDIForm1::transfer_Click() { singleWindow<transfer_form>()->showTool(true); }

void MDIForm1::actualizacion_online_Click() {}
