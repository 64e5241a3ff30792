#include "controls/rich_text_box.h"

#include "controls/rtf_reader.h"
#include "platform/text_encoding.h"

#include <QFile>
#include <QTextDocument>

namespace controls {

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

bool RichTextBox::LoadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    loadBytes(bytes);
    return true;
}

void RichTextBox::loadBytes(const QByteArray &bytes)
{
    // A fresh document takes the text, so the box lays it out once instead of at every
    // paragraph.
    auto *doc = new QTextDocument(this);
    doc->setDefaultFont(font());
    if (isRtf(bytes)) {
        readRtf(bytes, *doc);
    } else {
        platform::TextEncoding encoding;
        doc->setPlainText(QString::fromUtf8(platform::toUtf8(bytes, encoding)));
    }
    setDocument(doc);  // deletes the previous document, a child of the box as well
}

} // namespace controls
