#pragma once
// Splits text into lines at CR LF, LF or CR, for bytes and for text alike.
#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {

template <class Text>
struct SplitLine {
    Text text;   // without its line end
    Text ending; // CR LF, LF, CR, or empty for a last line without one
};

// A line end at the very end adds no empty line.
template <class Text>
std::vector<SplitLine<Text>> splitLines(const Text &data, qsizetype start = 0)
{
    std::vector<SplitLine<Text>> lines;
    const qsizetype n = data.size();
    qsizetype i = start;
    while (i < n) {
        const auto c = data[i];
        if (c == '\r' || c == '\n') {
            const qsizetype endLen = (c == '\r' && i + 1 < n && data[i + 1] == '\n') ? 2 : 1;
            lines.push_back({data.mid(start, i - start), data.mid(i, endLen)});
            i += endLen;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.push_back({data.mid(start), {}});
    return lines;
}

} // namespace platform
