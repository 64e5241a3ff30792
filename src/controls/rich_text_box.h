#pragma once
// RichTextBox: a box of formatted text. Its load-file operation reads RTF documents and, for
// any other file, plain text by the editor's rule (UTF-8 when valid, else Windows-1252).
#include <QTextEdit>

namespace controls {

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // Replaces the contents with the file's; false, with the contents kept, when it cannot be
    // read.
    bool LoadFile(const QString &path);
    // Replaces the contents with RTF or plain text given as bytes.
    void loadBytes(const QByteArray &bytes);

    QString Text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
};

} // namespace controls
