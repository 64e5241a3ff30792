#include "platform/desktop_association.h"

#include "platform/file_writer.h"
#include "platform/shell_open.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <algorithm>

namespace platform {
namespace {

// Above the stock weight (50), so that no later package of another program takes the
// extension from a type of ours.
constexpr int kGlobWeight = 60;
constexpr int kIconSize = 128;

struct FileType {
    QString extension;  // ".qmk"
    QString typeName;   // "Quillmark"
    QString mimeType;   // "application/x-clase", or the desktop's own type ("text/x-lua")
    bool ownType;       // mimeType is defined here, for an extension the desktop does not know
    QString baseName;   // "quillmark-clase": the package, entry and icon files
    QString command;    // "/opt/quillmark/Qmark %1"
    QString icon;       // "/opt/quillmark/qmarkaplication.ico"
};

QString slug(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower()) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (!out.isEmpty() && !out.endsWith('-'))
            out += '-';
    }
    while (out.endsWith('-'))
        out.chop(1);
    return out;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return writeWholeFile(path, bytes).ok;
}

// The largest picture of an icon file (a .ico holds several sizes).
QImage largestPicture(const QString &file)
{
    QImageReader reader(file);
    QImage best;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage picture = reader.read();
        if (picture.width() * picture.height() > best.width() * best.height())
            best = picture;
    }
    return best;
}

// The icon's picture as the desktop wants it, from the PNG beside a .ico when there is one.
QImage iconImage(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    const QFileInfo info(icon);
    const QString png = info.path() + '/' + info.completeBaseName() + ".png";
    QImage image;
    if (info.suffix().compare("ico", Qt::CaseInsensitive) != 0 || !image.load(png))
        image = largestPicture(icon);
    if (!image.isNull() && image.size() != QSize(kIconSize, kIconSize))
        image = image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// A type of ours has its icon as a type icon; the desktop's own type keeps the theme's, and the
// icon names only the program that opens it.
QString iconName(const FileType &type)
{
    return type.ownType ? QString(type.mimeType).replace('/', '-') : type.baseName;
}

QString iconFile(const QString &dataHome, const QString &context, const QString &name)
{
    return QString("%1/icons/hicolor/%2x%2/%3/%4.png").arg(dataHome).arg(kIconSize).arg(context, name);
}

bool writeIcon(const FileType &type, const QString &dataHome)
{
    const QImage image = iconImage(type.icon);
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    return saveFile(iconFile(dataHome, type.ownType ? "mimetypes" : "apps", iconName(type)), png);
}

// The type the desktop's MIME database gives files with extension, leaving out `own` (which
// an earlier export may have installed); empty when the desktop does not know the extension.
QString knownMimeType(const QString &extension, const QString &own)
{
    // Not by file name: the database matches only the heaviest glob, which may be ours.
    const QString glob = '*' + extension;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes())
        if (type.name() != own && type.globPatterns().contains(glob, Qt::CaseInsensitive))
            return type.name();
    return {};
}

// Takes away a type of ours for an extension the desktop knows after all (an earlier export
// defined it): left in place, it would take the extension from every other program.
bool removeOwnType(const FileType &type, const QString &ownMimeType, const QString &dataHome)
{
    bool ok = true;
    for (const QString &file : {dataHome + "/mime/packages/" + type.baseName + ".xml",
                                iconFile(dataHome, "mimetypes", QString(ownMimeType).replace('/', '-'))})
        ok = (!QFile::exists(file) || QFile::remove(file)) && ok;
    return ok;
}

QByteArray mimePackage(const FileType &type, bool withIcon)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace("http://www.freedesktop.org/standards/shared-mime-info");
    xml.writeStartElement("mime-info");
    xml.writeStartElement("mime-type");
    xml.writeAttribute("type", type.mimeType);
    xml.writeTextElement("comment", type.typeName);
    // Both kinds of file are plain text: text editors stay on offer.
    xml.writeEmptyElement("sub-class-of");
    xml.writeAttribute("type", "text/plain");
    if (withIcon) {
        xml.writeEmptyElement("icon");
        xml.writeAttribute("name", iconName(type));
    }
    xml.writeEmptyElement("glob");
    xml.writeAttribute("pattern", '*' + type.extension);
    xml.writeAttribute("weight", QString::number(kGlobWeight));
    xml.writeEndDocument();
    return out;
}

// A value of a .desktop string key: backslashes and line ends escaped.
QString desktopString(QString text)
{
    text.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
    return text.startsWith(' ') ? "\\s" + text.mid(1) : text;
}

// One argument of Exec, quoted when it holds a character the desktop would read specially.
QString execArgument(QString argument)
{
    argument.replace('%', "%%");
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); }))
        return argument;
    QString quoted = "\"";
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The registered command with its file placeholder "%1" as the desktop's "%f" (one local
// file); a command without the placeholder gets the file appended, as the shell does.
QString execLine(const CommandLine &line)
{
    QStringList parts{execArgument(line.program)};
    bool placed = false;
    for (const QString &argument : line.arguments) {
        const bool isFile = argument == "%1";
        parts << (isFile ? QStringLiteral("%f") : execArgument(argument));
        placed = placed || isFile;
    }
    if (!placed)
        parts << "%f";
    return parts.join(' ');
}

QByteArray desktopEntry(const FileType &type, bool withIcon)
{
    const CommandLine line = splitCommandLine(type.command);
    QStringList lines{"[Desktop Entry]", "Type=Application", "Version=1.0",
                      "Name=" + desktopString(QFileInfo(line.program).fileName()),
                      "Comment=" + desktopString(type.typeName),
                      "Exec=" + desktopString(execLine(line))};
    // Until the program is there (users supply the Lua player) the desktop skips the entry.
    if (QDir::isAbsolutePath(line.program))
        lines << "TryExec=" + desktopString(line.program);
    if (withIcon)
        lines << "Icon=" + iconName(type);
    lines << "MimeType=" + type.mimeType + ';' << "NoDisplay=true" << "Terminal=false";
    return (lines.join('\n') + '\n').toUtf8();
}

// Sets "type=entry" in [Default Applications] of mimeapps.list, keeping every other line. A
// file that exists but cannot be read is left alone: writing it over would lose the user's
// other choices.
bool setDefaultApplication(const QString &file, const QString &mimeType, const QString &entry)
{
    QFile in(file);
    QStringList lines;
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(in.readAll()).split('\n');
        if (in.error() != QFileDevice::NoError)
            return false;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString setting = mimeType + '=' + entry;
    qsizetype section = -1, end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].trimmed();
        if (text.startsWith('[')) {
            if (section >= 0) {
                end = i;
                break;
            }
            if (text == "[Default Applications]")
                section = i;
        } else if (section >= 0 && text.section('=', 0, 0).trimmed() == mimeType) {
            lines[i] = setting;
            return saveFile(file, (lines.join('\n') + '\n').toUtf8());
        }
    }
    if (section < 0) {
        if (!lines.isEmpty())
            lines << QString();
        lines << "[Default Applications]" << setting;
    } else {
        while (end > section + 1 && lines[end - 1].trimmed().isEmpty())
            --end;
        lines.insert(end, setting);
    }
    return saveFile(file, (lines.join('\n') + '\n').toUtf8());
}

// Runs a desktop cache tool when it is installed; its absence or failure changes nothing.
void runTool(const QString &name, const QString &folder)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return;
    QProcess process;
    process.start(program, {folder});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

} // namespace

QString desktopMimeType(const QString &className)
{
    const QString name = slug(className);
    return name.isEmpty() ? QString() : "application/x-" + name;
}

bool exportFileTypeToDesktop(const QString &extension, const KeyStore &store)
{
    // A glob "*" would claim every file: only a real extension is exported.
    if (extension.size() < 2 || !extension.startsWith('.') || extension.contains('/'))
        return false;
    FileType type;
    type.extension = extension;
    const QString className = store.defaultValue(extension).value_or(QString());
    const QString own = desktopMimeType(className);
    if (own.isEmpty())
        return false;
    const QString known = knownMimeType(extension, own);
    type.mimeType = known.isEmpty() ? own : known;
    type.ownType = known.isEmpty();
    type.baseName = "quillmark-" + slug(className);
    type.typeName = store.defaultValue(className).value_or(QString());
    type.command = store.defaultValue(className + "/shell/open/command").value_or(QString()).trimmed();
    type.icon = store.defaultValue(className + "/DefaultIcon").value_or(QString());

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const bool withIcon = writeIcon(type, dataHome);
    bool ok = type.ownType ? saveFile(dataHome + "/mime/packages/" + type.baseName + ".xml", mimePackage(type, withIcon))
                           : removeOwnType(type, own, dataHome);
    if (!type.command.isEmpty()) {
        const QString entry = type.baseName + ".desktop";
        ok = saveFile(dataHome + "/applications/" + entry, desktopEntry(type, withIcon)) && ok;
        ok = setDefaultApplication(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list", type.mimeType, entry) && ok;
    }
    runTool("update-mime-database", dataHome + "/mime");
    runTool("update-desktop-database", dataHome + "/applications");
    return ok;
}

} // namespace platform
