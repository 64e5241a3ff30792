// The main window's file and edit commands.
#include "shell/main_window.h"

#include "shell/document_window.h"
#include "shell/module1.h"

void MDIForm1::mnuarchivonuevo_Click()
{
    frmDocumento *doc = createDocument();
    LastNewDocument = doc;
    ++Module1::OpenDocumentCount;
    doc->setWindowTitle(QString("Nuevo script %1").arg(Module1::OpenDocumentCount));
    doc->show();
    showExplorer();
}

void MDIForm1::mnuarchivoabrir_Click() {}

void MDIForm1::mnuarchivoguardar_Click() {}

void MDIForm1::mnuarchivocomo_Click() {}

void MDIForm1::mnuarchivoconfig_Click() {}

void MDIForm1::mnuarchivoimprimir_Click() {}

void MDIForm1::mnuReciente_Click(int) {}

void MDIForm1::mnuarchivosalir_Click() {}

void MDIForm1::mnuediciondeshacer_Click() {}

void MDIForm1::mnuedicionrehacer_Click() {}

void MDIForm1::mnuedicioncopiar_Click() {}

void MDIForm1::mnuedicioncortar_Click() {}

void MDIForm1::mnuedicionpegar_Click() {}

void MDIForm1::mnuedicionseleccionar_Click() {}
