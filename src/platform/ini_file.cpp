#include "platform/ini_file.h"

#include "platform/file_writer.h"
#include "platform/line_split.h"
#include "platform/text_encoding.h"

#include <QFile>
#include <vector>

namespace platform::Ini {
namespace {

using Line = SplitLine<QByteArray>;

std::vector<Line> splitLines(const QByteArray &data)
{
    return platform::splitLines(data, data.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

QByteArray trimBlanks(const QByteArray &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.mid(b, e - b);
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromUtf8(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The section name of a "[name]" line, or a null array when the line is no section header.
QByteArray sectionName(const QByteArray &line)
{
    const QByteArray t = trimBlanks(line);
    if (!t.startsWith('['))
        return {};
    const qsizetype close = t.indexOf(']');
    const QByteArray name = trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
    return name.isNull() ? QByteArray("") : name;
}

bool splitKey(const QByteArray &line, QByteArray &key, QByteArray &value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = trimBlanks(line.left(eq));
    value = trimBlanks(line.mid(eq + 1));
    return true;
}

// Indexes [first, end) of the lines that belong to the first section with this name;
// first is -1 when there is no such section.
std::pair<qsizetype, qsizetype> findSection(const std::vector<Line> &lines, const QString &section)
{
    const qsizetype n = static_cast<qsizetype>(lines.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray name = sectionName(lines[i].text);
        if (name.isNull() || !sameName(name, section))
            continue;
        qsizetype end = i + 1;
        while (end < n && sectionName(lines[end].text).isNull())
            ++end;
        return {i + 1, end};
    }
    return {-1, -1};
}

// The file's text as UTF-8, read by the rule for documents: UTF-8 when valid, else
// Windows-1252.
struct Contents {
    bool readable = false;  // true for a missing file too: there is nothing to lose
    QByteArray utf8;
    TextEncoding encoding = TextEncoding::Utf8;  // of the file; a new file is UTF-8
};

Contents load(const QString &file)
{
    Contents c;
    QFile f(file);
    if (!f.exists()) {
        c.readable = true;
        return c;
    }
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray raw = f.readAll();
    c.readable = f.error() == QFileDevice::NoError;
    c.utf8 = platform::toUtf8(raw, c.encoding);
    return c;
}

} // namespace

ReadResult read(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue, int bufferSize)
{
    auto clip = [bufferSize](QString v) {
        if (bufferSize <= 0)
            return ReadResult{};
        if (v.size() > bufferSize - 1)
            v.truncate(bufferSize - 1);
        return ReadResult{v, static_cast<int>(v.size())};
    };
    QString fallback = defaultValue;
    while (fallback.endsWith(' ') || fallback.endsWith('\t'))
        fallback.chop(1);

    const std::vector<Line> lines = splitLines(load(file).utf8);
    const auto [first, end] = findSection(lines, section);
    if (first < 0)
        return clip(fallback);
    for (qsizetype i = first; i < end; ++i) {
        QByteArray k, v;
        if (!splitKey(lines[i].text, k, v) || !sameName(k, key))
            continue;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return clip(QString::fromUtf8(v));
    }
    return clip(fallback);
}

bool write(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A file that could not be read would lose every other setting if written over.
    const Contents contents = load(file);
    if (!contents.readable)
        return false;
    const QByteArray &old = contents.utf8;
    std::vector<Line> lines = splitLines(old);

    QString v = value;
    while (v.startsWith(' ') || v.startsWith('\t'))
        v.remove(0, 1);
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + v.toUtf8();
    const QByteArray crlf("\r\n");

    auto [first, end] = findSection(lines, section);
    if (first < 0) {
        if (!lines.empty() && lines.back().ending.isEmpty())
            lines.back().ending = crlf;
        lines.push_back({'[' + section.trimmed().toUtf8() + ']', crlf});
        lines.push_back({keyLine, crlf});
    } else {
        qsizetype found = -1;
        for (qsizetype i = first; i < end && found < 0; ++i) {
            QByteArray k, val;
            if (splitKey(lines[i].text, k, val) && sameName(k, key))
                found = i;
        }
        if (found >= 0) {
            lines[found].text = keyLine;
            if (lines[found].ending.isEmpty())
                lines[found].ending = crlf;
        } else {
            qsizetype at = end;
            while (at > first && trimBlanks(lines[at - 1].text).isEmpty())
                --at;
            if (at > 0 && lines[at - 1].ending.isEmpty())
                lines[at - 1].ending = crlf;
            lines.insert(lines.begin() + at, Line{keyLine, crlf});
        }
    }

    QByteArray out = old.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const Line &l : lines)
        out += l.text + l.ending;
    // A value that Windows-1252 cannot hold turns the whole file into UTF-8: no character is
    // lost, the other settings keep their text.
    const std::optional<QByteArray> bytes = fromUtf8(out, contents.encoding);
    return writeWholeFile(file, bytes ? *bytes : out).ok;
}

} // namespace platform::Ini
