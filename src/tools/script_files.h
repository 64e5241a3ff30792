#pragma once
// What the run, template and snippet commands share: temp.lua, which "Ejecutar" hands to the
// desktop, the template files in Code/, and the document that templates and snippets go to.
#include <QString>
#include <QStringList>
#include <optional>

class frmDocumento;

namespace tools {

// Replaces the file with text followed by CR LF, in the system's narrow encoding; false when
// it cannot be written.
bool writeTempScript(const QString &path, const QString &text);

// The lines of a template file without their breaks (CR LF, LF or CR; a break at the very
// end adds no empty line); nullopt when the file cannot be read.
std::optional<QStringList> readTemplateLines(const QString &path);

// The document of the latest "Nuevo" while it is still open, else null.
frmDocumento *openLastNewDocument();

} // namespace tools
