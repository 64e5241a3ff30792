#pragma once
// The RTF files of tests/data/rtf, written by real word processors and converters, with what
// each holds: a bold, an italic and a coloured word, a centred paragraph (empty where the writer
// has none) and a line with characters outside ASCII.
#include <QColor>
#include <QString>
#include <string>

namespace rtf_testing {

struct Fixture {
    std::string name;
    QString file;  // relative to the project root
    QString bold, italic, colored;
    QColor color;
    QString centred;
    QString accented;
};

inline const Fixture kFixtures[] = {
    {"pandoc", "tests/data/rtf/pandoc.rtf", "negrita", "cursiva", "rojo", QColor(255, 0, 0), "centrado",
     QString::fromUtf8("canción, año, señal — «comillas»")},
    {"enscript", "tests/data/rtf/enscript.rtf", "function", "comentario", "end", QColor(160, 32, 240), "",
     QString::fromUtf8("print(\"señal\")")},
    {"libreoffice", "tests/data/rtf/libreoffice.rtf", "negrita", "cursiva", "rojo", QColor(192, 0, 0),
     "Informe centrado", QString::fromUtf8("canción, año, €uro, “comillas”")},
};

} // namespace rtf_testing
