#pragma once
// What assistive technology sees of the code editor: its text, caret and selection, with
// character offsets found through the document's per-line index, so that no answer and no
// notification costs time in proportion to the document's size.
#include <QAccessibleWidget>

class QsciScintillaBase;

namespace controls {

class CodeEditor;

// Character offsets (UTF-16 units, as Qt counts them) against the editor's byte positions.
// The per-line index is built on first use, so documents that no assistive technology reads
// never pay for it.
class TextOffsets {
public:
    explicit TextOffsets(const QsciScintillaBase *editor) : m_editor(editor) {}
    int offsetOf(long position) const;
    long positionOf(int offset) const;
    int characterCount() const;

private:
    void ensureIndex() const;
    const QsciScintillaBase *m_editor;
};

class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit EditorAccessible(CodeEditor *editor);

    // Installed once: the editor gets this interface instead of the library's own.
    static void installFactory();
    // Tells assistive technology, when one listens, of a change about to be made at position
    // (bytes). An insertion is told once it is in place, when control is back in the event loop.
    static void announce(CodeEditor *editor, bool insertion, long position, long length);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    CodeEditor *editor() const;
    TextOffsets m_offsets;
};

} // namespace controls
