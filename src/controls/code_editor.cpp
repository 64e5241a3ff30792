#include "controls/code_editor.h"

#include "controls/color.h"
#include "controls/editor_accessible.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerlua.h>
#include <QFile>

#include <algorithm>

namespace controls {
namespace {

// The line end that new lines take in a text read from a file: its most frequent one, CR LF
// when there is none or on a tie with CR LF.
QsciScintilla::EolMode dominantLineEnd(const QByteArray &bytes)
{
    qsizetype crlf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lf;
        } else if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++crlf;
            ++i;
        } else if (bytes[i] == '\r') {
            ++cr;
        }
    }
    if (lf > crlf && lf >= cr)
        return QsciScintilla::EolUnix;
    if (cr > crlf && cr > lf)
        return QsciScintilla::EolMac;
    return QsciScintilla::EolWindows;
}
} // namespace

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

    // For every insertion and deletion notified, the library counts the characters from the
    // document's start up to the change (for accessibility), and again on every caret update
    // once its accessible exists: typing then costs time in proportion to the document. Only
    // the notifications that come ahead of a change are taken, and the editor's accessible is
    // ours, which finds offsets through the per-line index. A notification goes out when any
    // of its bits is in the mask, so the flags that come with a change are left out as well.
    constexpr int afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER |
        SC_PERFORMED_UNDO | SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
        SC_MULTILINEUNDOREDO | SC_STARTACTION;
    SendScintilla(SCI_SETMODEVENTMASK, SC_MODEVENTMASKALL & ~afterChange);
    EditorAccessible::installFactory();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) { onModified(position, type, length); });
}

void CodeEditor::onModified(int position, int type, int length)
{
    if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    EditorAccessible::announce(this, type & SC_MOD_BEFOREINSERT, position, length);
    emit Change();
    textChangedLater();
}

void CodeEditor::textChangedLater()
{
    if (m_textChangedQueued)
        return;
    m_textChangedQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_textChangedQueued = false;
        emit textChanged();
    }, Qt::QueuedConnection);
}

QVariant CodeEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The library answers these from the paragraph around the caret, which in a script without
    // blank lines is the whole document; the caret's line serves input methods as well.
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caret);
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
    const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
    auto unitsTo = [&](long position) {
        return static_cast<int>(SendScintilla(SCI_COUNTCODEUNITS, lineStart, std::clamp(position, lineStart, lineEnd)));
    };
    auto textBetween = [&](long from, long to) { return text(static_cast<int>(from), static_cast<int>(to)); };
    switch (query) {
    case Qt::ImSurroundingText:
        return textBetween(lineStart, lineEnd);
    case Qt::ImCursorPosition:
        return unitsTo(caret);
    case Qt::ImAnchorPosition:
        return unitsTo(SendScintilla(SCI_GETANCHOR));
    case Qt::ImTextBeforeCursor:
        return textBetween(lineStart, caret);
    case Qt::ImTextAfterCursor:
        return textBetween(caret, lineEnd);
    case Qt::ImAbsolutePosition:
        return QVariant();  // would need a count from the document's start
    default:
        return QsciScintilla::inputMethodQuery(query);
    }
}

bool CodeEditor::caretLineShownIn(int height) const
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long top = SendScintilla(SCI_POINTYFROMPOSITION, 0, caret);
    const long lineHeight = SendScintilla(SCI_TEXTHEIGHT, SendScintilla(SCI_LINEFROMPOSITION, caret));
    return top >= 0 && top + lineHeight <= height;
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    // Also reached when a scroll bar appears and takes room from the text, after the text area
    // has changed: a caret line that was in view at the old height stays in view.
    const int height = viewport()->height();
    const bool keepCaret = caretLineShownIn(m_textHeight) && !caretLineShownIn(height);
    m_textHeight = height;
    QsciScintilla::resizeEvent(event);
    if (keepCaret)
        QMetaObject::invokeMethod(this, [this] { SendScintilla(SCI_SCROLLCARET); }, Qt::QueuedConnection);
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
    const QByteArray bytes = f.readAll();
    setEolMode(dominantLineEnd(bytes));
    replaceAllBytes(platform::toUtf8(bytes, m_encoding));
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
