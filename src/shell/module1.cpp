/*
 * Holds the script text that windows share, and reads and writes string settings. A published
 * editor is only pointed to, so value() reads its live text, while set() stores a fixed copy and
 * drops the pointer.
 */
#include "shell/module1.h"

#include "controls/code_editor.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"

#include <QFileInfo>

void PublishedText::publish(const controls::CodeEditor *editor)
{
    m_source = editor;
    m_text.clear();
}

void PublishedText::set(const QString &text)
{
    m_source = nullptr;
    m_text = text;
}

QString PublishedText::value() const { return m_source ? m_source->Text() : m_text; }

void PublishedText::release(const controls::CodeEditor *editor)
{
    // An editor that is not the current source changes nothing. The text is taken before set()
    // clears the pointer.
    if (m_source && m_source == editor)
        set(editor->Text());
}

// The pictures of the shell live in a static library: their resource must be registered.
static void registerShellResources() { Q_INIT_RESOURCE(shell); }

namespace Module1 {

void initResources()
{
    // Q_INIT_RESOURCE must run outside a namespace, hence the global helper; the static makes it
    // run once.
    static const bool done = (registerShellResources(), true);
    (void)done;
}

QString LeerIni(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue)
{
    if (!QFileInfo::exists(file))
        return defaultValue;
    const auto result = platform::Ini::read(file, section, key, defaultValue, 256);
    if (result.count < 1)
        return defaultValue;
    auto trimSpaces = [](QString s) {
        qsizetype b = 0, e = s.size();
        while (b < e && s[b] == ' ') ++b;
        while (e > b && s[e - 1] == ' ') --e;
        return s.mid(b, e - b);
    };
    QString value = trimSpaces(result.value.left(result.count));
    // A trailing NUL shields the spaces before it from the first trim: " si \0" becomes "si \0",
    // and only then "si".
    if (value.endsWith(QChar(0)))
        value = trimSpaces(value.chopped(1));
    return value;
}

void EscribirIni(const QString &file, const QString &section, const QString &key,
                 const QString &value)
{
    platform::Ini::write(file, section, key, value);
}

QString configPath() { return platform::programPath("config.ini"); }

} // namespace Module1
