#pragma once
// A reader for the RTF that word processors write for ordinary documents: groups, the font and
// colour tables, character formats (bold, italic, underline, strike-through, size, font,
// colours), paragraphs with their alignment, indents and spacing, line breaks and tabs,
// characters in the document's code page or as Unicode escapes. Pictures, objects, headers,
// footers and every destination marked as ignorable are skipped.
#include <QByteArray>

class QTextDocument;

namespace controls {

// Whether the bytes start as an RTF document does ("{\rtf", after a UTF-8 byte-order mark).
bool isRtf(const QByteArray &bytes);

// Replaces the document's contents with the RTF text. Never fails: whatever cannot be
// understood is left out, and a document cut short keeps what came before the cut.
void readRtf(const QByteArray &rtf, QTextDocument &document);

} // namespace controls
