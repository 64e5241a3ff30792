#include "controls/code_editor.h"

#include "controls/color.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerlua.h>
#include <QFile>

namespace controls {

CodeEditor::CodeEditor(QWidget *parent) : QsciScintilla(parent), m_lexer(new QsciLexerLua(this))
{
    setUtf8(true);
    setLexer(m_lexer);
    setEolMode(EolWindows);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setFolding(NoFoldStyle);
    setWrapMode(WrapNone);
    // The horizontal scroll bar follows the longest line instead of a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
}

QString CodeEditor::Text() const { return text(); }

void CodeEditor::setTextValue(const QString &value) { replaceAllBytes(value.toUtf8()); }

void CodeEditor::replaceAllBytes(const QByteArray &utf8)
{
    // By length, not as a C string: a NUL byte in the text must not end it.
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
}

void CodeEditor::setSelText(const QString &value) { replaceSelectedText(value); }

bool CodeEditor::LoadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    replaceAllBytes(platform::toUtf8(f.readAll(), m_encoding));
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    return true;
}

QByteArray CodeEditor::utf8Bytes() const
{
    const int length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
    QByteArray utf8(length + 1, Qt::Uninitialized);  // room for the terminator
    SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length) + 1, utf8.data());
    utf8.truncate(length);
    return utf8;
}

bool CodeEditor::textFitsEncoding() const { return platform::fromUtf8(utf8Bytes(), m_encoding).has_value(); }

platform::WriteResult CodeEditor::SaveFile(const QString &path)
{
    const std::optional<QByteArray> bytes = platform::fromUtf8(utf8Bytes(), m_encoding);
    if (!bytes)
        return {false, "El texto contiene caracteres que no caben en " + platform::encodingName(m_encoding) + ".", 0};
    // A document whose folder is locked but whose file is writable is still saved, in place.
    return platform::writeWholeFile(path, *bytes, platform::InPlace::WhenFolderIsLocked);
}

void CodeEditor::ExecuteCmd(int command)
{
    if (command == 137)
        selectAll(true);
}

void CodeEditor::SetElementColor(int slot, int rgb)
{
    // -1 keeps the lexer's own colour for the element.
    if (rgb < 0)
        return;
    const QColor c = fromRgb(std::uint32_t(rgb));
    switch (slot) {
    case clrWindow:
    case clrTextBackground:
        m_lexer->setPaper(c);
        m_lexer->setDefaultPaper(c);
        setPaper(c);
        break;
    case clrText:
    case clrTextForeground:
        m_lexer->setColor(c, QsciLexerLua::Default);
        m_lexer->setColor(c, QsciLexerLua::Identifier);
        m_lexer->setColor(c, QsciLexerLua::Operator);
        m_lexer->setDefaultColor(c);
        break;
    case clrString:
        for (int style : {QsciLexerLua::String, QsciLexerLua::Character, QsciLexerLua::LiteralString})
            m_lexer->setColor(c, style);
        break;
    case clrNumber:
        m_lexer->setColor(c, QsciLexerLua::Number);
        break;
    case clrComment:
        for (int style : {QsciLexerLua::Comment, QsciLexerLua::LineComment})
            m_lexer->setColor(c, style);
        break;
    case clrKeyword:
        m_lexer->setColor(c, QsciLexerLua::Keyword);
        break;
    case clrLeftMargin:
        setMarginsBackgroundColor(c);
        break;
    default:
        break;
    }
}

void CodeEditor::setEditorFont(const QString &family, int pointSize)
{
    QFont font(family, pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    // The lexer keeps a font per style and overrides the editor's.
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font, -1);
}

void CodeEditor::releaseKey(const QKeySequence &key)
{
    if (key.isEmpty())
        return;
    const int code = key[0].toCombined();
    // Scintilla spells modifiers its own way: the command set takes Qt's key codes.
    QsciCommandSet *commands = standardCommands();
    while (QsciCommand *cmd = commands->boundTo(code)) {
        if (cmd->key() == code)
            cmd->setKey(0);
        else
            cmd->setAlternateKey(0);
    }
}

} // namespace controls
