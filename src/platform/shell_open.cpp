#include "platform/shell_open.h"

#include "platform/key_store.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

// The default value of the extension's class key below subKey ("" for the class key itself).
QString classValue(const QString &path, const QString &subKey)
{
    const QString extension = fileExtension(path);
    if (extension.isEmpty())
        return {};
    const KeyStore &store = KeyStore::user();
    const QString className = store.defaultValue(extension).value_or(QString());
    if (className.isEmpty())
        return {};
    return store.defaultValue(className + subKey).value_or(QString());
}

QStringList splitArguments(const QString &text)
{
    QStringList out;
    QString current;
    bool quoted = false, started = false;
    for (const QChar c : text) {
        if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (started)
                out << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        out << current;
    return out;
}

} // namespace

QString fileExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && dot + 1 < name.size() ? name.mid(dot) : QString();
}

CommandLine splitCommandLine(const QString &command)
{
    const QString text = command.trimmed();
    if (text.startsWith('"')) {
        const qsizetype end = text.indexOf('"', 1);
        if (end < 0)
            return {text.mid(1), {}};
        return {text.mid(1, end - 1), splitArguments(text.mid(end + 1))};
    }
    // The form the program registers itself: the whole program path, a blank, "%1". The
    // program need not exist yet (users supply the Lua player later).
    if (text.endsWith(" %1"))
        return {text.chopped(3).trimmed(), {QStringLiteral("%1")}};
    // Longest first, so that a stray file named like a shorter part of a path with blanks
    // ("/home/u/My" of "/home/u/My Programs/Qmark") is never the one started.
    for (qsizetype end = text.size(); end > 0; end = text.lastIndexOf(' ', end - 1)) {
        if (QFileInfo(text.left(end)).isFile())
            return {text.left(end), splitArguments(text.mid(end))};
    }
    const qsizetype blank = text.indexOf(' ');
    if (blank < 0)
        return {text, {}};
    return {text.left(blank), splitArguments(text.mid(blank))};
}

QStringList withFileArgument(const QStringList &arguments, const QString &path)
{
    QStringList out;
    bool placed = false;
    for (QString argument : arguments) {
        if (argument.contains("%1")) {
            argument.replace("%1", path);
            placed = true;
        }
        out << argument;
    }
    if (!placed)
        out << path;
    return out;
}

QString registeredOpenCommand(const QString &path)
{
    return classValue(path, "/shell/open/command").trimmed();
}

bool shellOpen(const QString &path)
{
    const QString command = registeredOpenCommand(path);
    if (command.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    const CommandLine line = splitCommandLine(command);
    return QProcess::startDetached(line.program, withFileArgument(line.arguments, path));
}

QString fileTypeName(const QString &path)
{
    const QString registered = classValue(path, QString());
    if (!registered.isEmpty())
        return registered;
    return QMimeDatabase().mimeTypeForFile(path).comment();
}

} // namespace platform
