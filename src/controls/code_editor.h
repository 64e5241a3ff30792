#pragma once
// The syntax editor of a script document (txtFile): Lua highlighting, the whole text, the
// selection, loading and saving files byte for byte, the editing commands.
#include "platform/file_writer.h"
#include "platform/text_encoding.h"

#include <Qsci/qsciscintilla.h>
#include <QKeySequence>

class QsciLexerLua;

namespace controls {

class CodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    // Colour slots of SetElementColor.
    enum ColorSlot {
        clrWindow = 0,       // background of the text area
        clrText = 1,         // identifiers and plain text
        clrLeftMargin = 2,
        clrString = 16,
        clrNumber = 30,
        clrComment = 28,
        clrKeyword = 29,
        clrTextBackground = 26,
        clrTextForeground = 27,
    };

    explicit CodeEditor(QWidget *parent = nullptr);

    QString Text() const;
    void setTextValue(const QString &text);
    // Replaces the selection, or inserts at the caret when nothing is selected.
    void setSelText(const QString &text);

    // The file's text replaces the editor's text; false when it cannot be read.
    bool LoadFile(const QString &path);
    // Writes the whole text in the document's encoding (the one it was read in, UTF-8 for new
    // text), creating or replacing the file whole; a failure leaves the old file as it was and
    // says why. Nothing is written when the text no longer fits the encoding.
    platform::WriteResult SaveFile(const QString &path);
    // Whether every character of the text has a byte in the document's encoding.
    bool textFitsEncoding() const;

    void ExecuteCmd(int command);  // 137: select all
    void SetElementColor(int slot, int rgb);  // rgb as 0x00BBGGRR, -1 for the default
    void setEditorFont(const QString &family, int pointSize);

    // Frees a key for the menus: the editor's own binding for it is removed.
    void releaseKey(const QKeySequence &key);

    platform::TextEncoding encoding() const { return m_encoding; }
    void setEncoding(platform::TextEncoding encoding) { m_encoding = encoding; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // Raised for every change of the text as it is made (typing, editing commands, undo,
    // Text, LoadFile): a slot that reads the text may not see the change yet. textChanged()
    // follows once control is back in the event loop, one for all changes made until then.
    void Change();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void replaceAllBytes(const QByteArray &utf8);
    QByteArray utf8Bytes() const;
    void onModified(int position, int type, int length);
    void textChangedLater();
    bool caretLineShownIn(int height) const;

    QsciLexerLua *m_lexer;
    platform::TextEncoding m_encoding = platform::TextEncoding::Utf8;
    bool m_textChangedQueued = false;
    int m_textHeight = 0;  // of the text area when last resized
};

} // namespace controls
