#include "tools/script_files.h"

#include "platform/file_writer.h"
#include "platform/line_split.h"
#include "platform/text_encoding.h"
#include "shell/document_window.h"
#include "shell/main_window.h"

#include <QFile>

namespace tools {

bool writeTempScript(const QString &path, const QString &text)
{
    const QByteArray bytes = platform::toNarrow(text + QStringLiteral("\r\n"));
    // A program started by an earlier run may still be reading the old file: replace it
    // whole where the folder allows, else rewrite it in place.
    return platform::writeWholeFile(path, bytes, platform::InPlace::WhenFolderIsLocked).ok;
}

std::optional<QStringList> readTemplateLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    platform::TextEncoding encoding;
    const QString text = QString::fromUtf8(platform::toUtf8(f.readAll(), encoding));
    QStringList lines;
    for (const auto &line : platform::splitLines(text))
        lines << line.text;
    return lines;
}

frmDocumento *openLastNewDocument()
{
    MDIForm1 *main = MDIForm1::instance();
    frmDocumento *doc = main ? main->LastNewDocument.data() : nullptr;
    // A closed window lingers until its deferred deletion; it is gone for the user already.
    return doc && !doc->isHidden() ? doc : nullptr;
}

} // namespace tools
