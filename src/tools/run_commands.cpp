#include "tools/run_commands.h"

#include <QFile>

#include "controls/common_dialog.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "tools/script_files.h"

namespace tools {
namespace {

void appendTemplate(MDIForm1 &main, const QString &name)
{
    frmDocumento *doc = openLastNewDocument();
    if (!doc)
        return;
    const QString path = platform::programPath(name);
    const std::optional<QStringList> lines = readTemplateLines(path);
    if (!lines) {
        platform::msgBox("No se encontró la plantilla:\n" + path, platform::vbExclamation, "Quillmark",
                         &main);
        return;
    }
    // The lines go after the end of the text, not at the caret, each closed by CR LF.
    QString text = doc->txtFile->Text();
    for (const QString &line : *lines)
        text += line + QStringLiteral("\r\n");
    doc->txtFile->setTextValue(text);
}

// Writes temp.lua; false when it cannot be written.
bool GuardarTemporal() { return writeTempScript(platform::programPath("temp.lua"), Module1::RunScriptText); }

} // namespace

// A document window that loads cannot do anything about an unwritable program folder;
// "Ejecutar" reports it.
void crear_temporal_click() { GuardarTemporal(); }

void ejecutar_lua_Click(MDIForm1 &main)
{
    frmDocumento *doc = main.lastActiveDocument();
    if (!doc)
        return;
    Module1::RunScriptText = doc->txtFile->Text();
    const QString path = platform::programPath("temp.lua");
    if (!GuardarTemporal()) {
        platform::msgBox("No se pudo escribir el archivo temporal:\n" + path, platform::vbExclamation,
                         "Quillmark", &main);
        return;
    }
    // Whatever opens .lua files runs on its own; its result is not waited for. When nothing
    // could be started at all, the user is told rather than left waiting.
    if (!platform::shellOpen(path))
        platform::msgBox("No se pudo ejecutar el script: ningún programa abre los archivos .lua.\n"
                         "Asocia *.lua en Configuración y pon el Lua Player en la carpeta QK.",
                         platform::vbExclamation, "Quillmark", &main);
}

void mnugenerarlua_Click(MDIForm1 &main)
{
    frmDocumento *doc = main.lastActiveDocument();
    if (!doc)
        return;
    controls::CommonDialog &dialog = main.CommonDialog1();
    dialog.Filter = "Archivos .lua|*.lua";
    if (!dialog.ShowSave(&main))
        return;
    const QString path = dialog.FileName;
    const QString title = dialog.FileTitle();
    if (platform::Fso::fileExists(path)) {
        if (platform::msgBox("¿Sobreescribir archivo existente?", platform::vbYesNo | platform::vbQuestion,
                             "Quillmark", &main) != platform::vbYes)
            return;
    }
    // "Sí" replaces a read-only file too; the old file stays whole until the new one is
    // complete, and keeps its rights when the save fails.
    const QFile::Permissions rights = QFile::permissions(path);
    if (platform::Fso::fileExists(path))
        QFile::setPermissions(path, rights | QFileDevice::WriteOwner);
    // A failed write is said as such, never as "generado"; a declined UTF-8 writes nothing.
    const std::optional<platform::WriteResult> written = doc->writeTo(path);
    if (!written || !*written) {
        if (platform::Fso::fileExists(path))
            QFile::setPermissions(path, rights);
        if (!written)
            return;
        platform::msgBox("No se pudo guardar el archivo:\n" + path, platform::vbExclamation, "Quillmark",
                         &main);
        return;
    }
    platform::msgBox(title + " generado en " + path, platform::vbOKOnly, "Quillmark", &main);
}

void mnucodigoshola_Click(MDIForm1 &main) { appendTemplate(main, "Code/codehm"); }

void mnucodigosmenu_Click(MDIForm1 &main) { appendTemplate(main, "Code/codems"); }

void mnucodigosanimacion_Click(MDIForm1 &main) { appendTemplate(main, "Code/codea"); }

} // namespace tools
