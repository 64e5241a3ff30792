// The main window's file and edit commands.
#include "shell/main_window.h"

#include "controls/common_dialog.h"
#include "controls/document_printer.h"
#include "platform/application.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "shell/document_window.h"
#include "shell/module1.h"
#include "shell/recent_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>

using platform::fileNameOf;

void MDIForm1::mnuarchivonuevo_Click()
{
    LastNewDocument = newDocument();
    showExplorer();
}

void MDIForm1::mnuarchivoabrir_Click()
{
    const QString path = RecentList->CommonDialog_Abrir(this);
    // The list takes only files that could be read.
    if (!path.isEmpty() && openDocumentFile(path, fileNameOf(path)))
        RecentList->NuevoElemento(path);
}

void MDIForm1::mnuReciente_Click(int index)
{
    const QString path = RecentList->ObtenerPath(static_cast<std::int16_t>(index));
    if (!path.isEmpty())
        openDocumentFile(path, fileNameOf(path));
}

bool MDIForm1::checkDocumentsToSave()
{
    if (!m_mdi->subWindowList().isEmpty())
        return true;
    platform::msgBox("No hay documentos para guardar", platform::vbInformation, "Qmark", this);
    return false;
}

void MDIForm1::saveThroughDialog()
{
    // With a tool window in front there is nothing to save: no file name is asked for.
    const QPointer<frmDocumento> doc = activeDocument();
    if (!doc)
        return;
    controls::CommonDialog &dialog = *m_saveDialog;
    dialog.Filter = "Archivos .qmk|*.qmk";
    if (!dialog.ShowSave(this) || !doc)
        return;
    if (saveDocument(*doc, dialog.FileName))
        doc->setWindowTitle(dialog.FileTitle());
}

bool MDIForm1::saveDocument(frmDocumento &doc, const QString &path)
{
    // A failed save leaves the old file whole, says why and changes nothing else.
    return doc.saveTo(path);
}

void MDIForm1::mnuarchivocomo_Click()
{
    if (checkDocumentsToSave())
        saveThroughDialog();
}

void MDIForm1::mnuarchivoguardar_Click()
{
    if (!checkDocumentsToSave())
        return;
    frmDocumento *doc = activeDocument();
    if (!doc)
        return;
    if (doc->windowTitle().contains("Nuevo script "))
        saveThroughDialog();
    else
        saveDocument(*doc, doc->savePath());
}

controls::DocumentPrinter &MDIForm1::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<controls::DocumentPrinter>();
    return *m_printer;
}

bool MDIForm1::preparePrinter(const frmDocumento &doc)
{
    const controls::DocumentPrinter::Targets targets = controls::DocumentPrinter::targets();
    if (!targets.printers && !targets.file) {
        platform::msgBox("No hay ninguna impresora instalada.", platform::vbExclamation, "Qmark", this);
        return false;
    }
    controls::DocumentPrinter &out = printer();
    out.setDocName(doc.windowTitle());
    // Without a printer the document goes to a PDF file named after it, beside it; a new one
    // into the current folder, or the home folder where that cannot be written.
    if (!targets.printers) {
        const QString folder = QFileInfo(QDir::currentPath()).isWritable() ? QDir::currentPath() : QDir::homePath();
        const QFileInfo file(doc.FilePath.isEmpty() ? QDir(folder).filePath(doc.windowTitle()) : doc.FilePath);
        out.setOutputFileName(file.absolutePath() + '/' + file.completeBaseName() + ".pdf");
    }
    return true;
}

void MDIForm1::mnuarchivoconfig_Click()
{
    frmDocumento *doc = activeDocument();
    if (!doc || !preparePrinter(*doc))
        return;
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void MDIForm1::mnuarchivoimprimir_Click()
{
    frmDocumento *doc = activeDocument();
    if (!doc || !preparePrinter(*doc))
        return;
    QPrintDialog dialog(&printer(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() == QDialog::Accepted && printer().printEditor(*doc->txtFile) == 0)
        platform::msgBox("No se pudo imprimir el documento.", platform::vbExclamation, "Qmark", this);
}

void MDIForm1::mnuarchivosalir_Click()
{
    if (platform::msgBox("¿Salir del programa?", platform::vbYesNo | platform::vbQuestion, "Quillmark", this)
        != platform::vbYes)
        return;
    // Ending at once would lose every unsaved script: each one asks first, as the close box does.
    if (!closeChildren())
        return;
    LastNewDocument = nullptr;
    platform::endProgram();
}

// The edit commands act on the active document's editor, and on nothing else.
template <class Op>
static void onActiveEditor(const MDIForm1 &main, Op op)
{
    if (frmDocumento *doc = main.activeDocument())
        op(*doc->txtFile);
}

void MDIForm1::mnuediciondeshacer_Click() { onActiveEditor(*this, [](auto &e) { e.undo(); }); }
void MDIForm1::mnuedicionrehacer_Click() { onActiveEditor(*this, [](auto &e) { e.redo(); }); }
void MDIForm1::mnuedicioncopiar_Click() { onActiveEditor(*this, [](auto &e) { e.copy(); }); }
void MDIForm1::mnuedicioncortar_Click() { onActiveEditor(*this, [](auto &e) { e.cut(); }); }
void MDIForm1::mnuedicionpegar_Click() { onActiveEditor(*this, [](auto &e) { e.paste(); }); }
void MDIForm1::mnuedicionseleccionar_Click() { onActiveEditor(*this, [](auto &e) { e.ExecuteCmd(137); }); }
