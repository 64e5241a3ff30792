#pragma once
// The text every new script document starts with. The break after the first line is a lone
// carriage return; the others are CR LF; nothing follows "end".
#include <QString>

inline QString defaultScriptText()
{
    QString text = QStringLiteral("while true do\rscreen:clear()");
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("\r\n");
    text += QStringLiteral("screen.waitVblankStart()\r\nscreen.flip()\r\nend");
    return text;
}
