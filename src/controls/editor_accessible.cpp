/*
 * Presents the code editor to screen readers and other accessibility clients. They count text in
 * UTF-16 units from the document's start, while Scintilla counts UTF-8 bytes, so TextOffsets
 * converts in both directions on the way in and out. It uses Scintilla's per-line index, so a
 * conversion counts characters within one line instead of the whole document. The editor's
 * constructor installs the factory, and its change handler calls announce before the text changes.
 */
#include "controls/editor_accessible.h"

#include "controls/code_editor.h"

#include <algorithm>

namespace controls {

using Sci = QsciScintillaBase;

// Scintilla counts the allocations of an index, so it is requested just when absent; later calls
// reuse it.
void TextOffsets::ensureIndex() const
{
    if (!(m_editor->SendScintilla(Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16))
        m_editor->SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

// The index gives the offset of the line's start, and the units from there to the position are
// added. In "aé", line feed, "b😀c", the second line starts at byte 4 and offset 3; byte 9, after
// the emoji, gives 3 + 3 = 6.
int TextOffsets::offsetOf(long position) const
{
    ensureIndex();
    const long line = m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const long lineStart = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    return static_cast<int>(
        m_editor->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16) +
        m_editor->SendScintilla(Sci::SCI_COUNTCODEUNITS, lineStart, position));
}

// The reverse of offsetOf: in the example there, offset 6 lies on the line starting at offset 3,
// and 3 units on from byte 4 is byte 9. Clamping comes first because Scintilla answers 0 for a
// move past the document's end, which would look like its start.
long TextOffsets::positionOf(int offset) const
{
    ensureIndex();
    offset = std::clamp(offset, 0, characterCount());
    const long line =
        m_editor->SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, offset, Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long lineOffset =
        m_editor->SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, line, Sci::SC_LINECHARACTERINDEX_UTF16);
    return m_editor->SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineOffset);
}

int TextOffsets::characterCount() const { return offsetOf(m_editor->SendScintilla(Sci::SCI_GETLENGTH)); }

namespace {
// A null result lets Qt go on to its other factories.
QAccessibleInterface *editorFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(CodeEditor::staticMetaObject.className()))
        if (auto *editor = qobject_cast<CodeEditor *>(object))
            return new EditorAccessible(editor);
    return nullptr;
}
} // namespace

EditorAccessible::EditorAccessible(CodeEditor *editor)
    : QAccessibleWidget(editor, QAccessible::EditableText), m_offsets(editor)
{}

void EditorAccessible::installFactory()
{
    // The static's initialiser runs once, so creating further editors does not register the
    // factory again.
    static const bool installed = (QAccessible::installFactory(editorFactory), true);
    (void)installed;
}

// Must be called before the change. Removed text is still in the document then and is read at
// once; inserted text is not there yet, so that event is queued until the event loop runs. The
// offset can be taken early in both cases, as text ahead of the position is not affected. With the
// editor as context, a queued call is dropped if the editor is destroyed.
void EditorAccessible::announce(CodeEditor *editor, bool insertion, long position, long length)
{
    // Leaving here also avoids building the line index when no accessibility client is listening.
    if (!QAccessible::isActive())
        return;
    const int offset = TextOffsets(editor).offsetOf(position);
    if (!insertion) {
        QAccessibleTextRemoveEvent removed(
            editor, offset, editor->text(static_cast<int>(position), static_cast<int>(position + length)));
        QAccessible::updateAccessibility(&removed);
        return;
    }
    QMetaObject::invokeMethod(
        editor,
        [editor, offset, position, length] {
            QAccessibleTextInsertEvent inserted(
                editor, offset,
                editor->text(static_cast<int>(position), static_cast<int>(position + length)));
            QAccessible::updateAccessibility(&inserted);
        },
        Qt::QueuedConnection);
}

CodeEditor *EditorAccessible::editor() const { return static_cast<CodeEditor *>(widget()); }

// The pointer is converted to the text interface before it becomes void*, because the caller casts
// it back without any adjustment.
void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !editor()->isReadOnly();
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = m_offsets.offsetOf(editor()->SendScintilla(Sci::SCI_GETSELECTIONSTART));
    *endOffset = m_offsets.offsetOf(editor()->SendScintilla(Sci::SCI_GETSELECTIONEND));
}

// Reports at most one selection, which is why the methods taking an index accept 0 alone.
int EditorAccessible::selectionCount() const
{
    return editor()->SendScintilla(Sci::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection at the caret; the text stays.
    if (selectionIndex == 0)
        editor()->SendScintilla(Sci::SCI_SETEMPTYSELECTION, editor()->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start offset becomes the anchor and the end offset the caret, so a start after the end
    // selects backwards.
    if (selectionIndex == 0)
        editor()->SendScintilla(Sci::SCI_SETSEL, m_offsets.positionOf(startOffset),
                                m_offsets.positionOf(endOffset));
}

int EditorAccessible::cursorPosition() const
{
    return m_offsets.offsetOf(editor()->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

void EditorAccessible::setCursorPosition(int position)
{
    editor()->SendScintilla(Sci::SCI_GOTOPOS, m_offsets.positionOf(position));
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    return editor()->text(static_cast<int>(m_offsets.positionOf(startOffset)),
                          static_cast<int>(m_offsets.positionOf(endOffset)));
}

int EditorAccessible::characterCount() const { return m_offsets.characterCount(); }

QRect EditorAccessible::characterRect(int offset) const
{
    const long position = m_offsets.positionOf(offset);
    const long next = editor()->SendScintilla(Sci::SCI_POSITIONAFTER, position);
    const int x = static_cast<int>(editor()->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(editor()->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, position));
    // At a line's end the next position is on the following line, further left: with x at 120 and
    // next at 4 the width is -116, which the result raises to 1.
    const int width = static_cast<int>(editor()->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
    const long line = editor()->SendScintilla(Sci::SCI_LINEFROMPOSITION, position);
    const int height = static_cast<int>(editor()->SendScintilla(Sci::SCI_TEXTHEIGHT, line));
    const QPoint topLeft = editor()->viewport()->mapToGlobal(QPoint(x, y));
    return QRect(topLeft, QSize(std::max(width, 1), height));
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    const long position = editor()->SendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    // Scintilla answers -1 for a point away from any character, and that is passed on unconverted.
    return position < 0 ? -1 : m_offsets.offsetOf(position);
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // Scintilla takes the range's less important end first: when both ends do not fit in view, the
    // start is the one kept visible.
    editor()->SendScintilla(Sci::SCI_SCROLLRANGE, m_offsets.positionOf(endIndex),
                            m_offsets.positionOf(startIndex));
}

// Reports no formatting, over an empty range at the offset.
QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

} // namespace controls
