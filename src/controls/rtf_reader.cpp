#include "controls/rtf_reader.h"

#include "platform/text_encoding.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace controls {
namespace {

enum class Dest { Text, FontTable, ColorTable };

struct CharState {
    bool bold = false, italic = false, underline = false, strike = false;
    int halfPoints = 24;
    int font = -1;  // -1: the document's default font
    int foreground = 0, background = 0;  // colour table indexes, 0 the automatic colour
    int vertical = 0;  // 1 superscript, -1 subscript
    bool operator==(const CharState &) const = default;
};

// Lengths in twips.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
};

struct State {
    Dest dest = Dest::Text;
    CharState chars;
    ParaState para;
    int uc = 1;  // bytes that stand in for each \u character
};

struct Font {
    QString name;
    int codePage = 0;  // 0: the document's
    QFont::StyleHint hint = QFont::AnyStyle;
};

enum class Word {
    Unknown, Skip, FontTable, ColorTable, Ansi, Mac, Pc, Pca, AnsiCpg, Deff, Uc, U, Bin,
    F, FCharset, Cpg, FNil, FRoman, FSwiss, FModern, FScript, FDecor, FTech,
    Red, Green, Blue,
    Plain, B, I, Ul, UlNone, Strike, Fs, Cf, Cb, Super, Sub, NoSuperSub,
    Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa,
    Par, Line, Tab, Page, Cell, Row,
    EmDash, EnDash, EmSpace, EnSpace, Bullet, LQuote, RQuote, LDblQuote, RDblQuote,
};

const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = {
        // Destinations whose text is not part of the document.
        {"stylesheet", Word::Skip}, {"info", Word::Skip}, {"pict", Word::Skip},
        {"object", Word::Skip}, {"header", Word::Skip}, {"headerl", Word::Skip},
        {"headerr", Word::Skip}, {"headerf", Word::Skip}, {"footer", Word::Skip},
        {"footerl", Word::Skip}, {"footerr", Word::Skip}, {"footerf", Word::Skip},
        {"footnote", Word::Skip}, {"fldinst", Word::Skip}, {"listtable", Word::Skip},
        {"listoverridetable", Word::Skip}, {"revtbl", Word::Skip}, {"rsidtbl", Word::Skip},
        {"xmlnstbl", Word::Skip}, {"generator", Word::Skip}, {"themedata", Word::Skip},
        {"colorschememapping", Word::Skip}, {"latentstyles", Word::Skip},
        {"datastore", Word::Skip}, {"pn", Word::Skip}, {"shp", Word::Skip},
        {"shppict", Word::Skip}, {"nonshppict", Word::Skip}, {"filetbl", Word::Skip},
        {"pgdsctbl", Word::Skip}, {"template", Word::Skip}, {"userprops", Word::Skip},
        {"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable},
        {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
        {"ansicpg", Word::AnsiCpg}, {"deff", Word::Deff}, {"uc", Word::Uc}, {"u", Word::U},
        {"bin", Word::Bin},
        {"f", Word::F}, {"fcharset", Word::FCharset}, {"cpg", Word::Cpg}, {"fnil", Word::FNil},
        {"froman", Word::FRoman}, {"fswiss", Word::FSwiss}, {"fmodern", Word::FModern},
        {"fscript", Word::FScript}, {"fdecor", Word::FDecor}, {"ftech", Word::FTech},
        {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
        {"plain", Word::Plain}, {"b", Word::B}, {"i", Word::I}, {"ul", Word::Ul},
        {"uld", Word::Ul}, {"uldb", Word::Ul}, {"ulw", Word::Ul}, {"ulth", Word::Ul},
        {"uldash", Word::Ul}, {"ulwave", Word::Ul}, {"ulnone", Word::UlNone},
        {"strike", Word::Strike}, {"striked", Word::Strike}, {"fs", Word::Fs}, {"cf", Word::Cf},
        {"cb", Word::Cb}, {"highlight", Word::Cb}, {"super", Word::Super}, {"sub", Word::Sub},
        {"nosupersub", Word::NoSuperSub},
        {"pard", Word::Pard}, {"ql", Word::Ql}, {"qc", Word::Qc}, {"qr", Word::Qr},
        {"qj", Word::Qj}, {"li", Word::Li}, {"ri", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb},
        {"sa", Word::Sa},
        {"par", Word::Par}, {"sect", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab},
        {"page", Word::Page}, {"cell", Word::Cell}, {"nestcell", Word::Cell}, {"row", Word::Row},
        {"nestrow", Word::Row},
        {"emdash", Word::EmDash}, {"endash", Word::EnDash}, {"emspace", Word::EmSpace},
        {"enspace", Word::EnSpace}, {"bullet", Word::Bullet}, {"lquote", Word::LQuote},
        {"rquote", Word::RQuote}, {"ldblquote", Word::LDblQuote}, {"rdblquote", Word::RDblQuote},
    };
    return table;
}

int codePageOfCharset(int charset)
{
    static const std::map<int, int> table = {
        {77, 10000}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
    };
    auto it = table.find(charset);
    return it == table.end() ? 0 : it->second;
}

QByteArray decoderName(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 65001: return "UTF-8";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// Bytes of 0x80 and above are characters of the code page, whether char is signed or not.
bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool isPlain(char c) { return c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n' && isAscii(c); }

class Reader {
public:
    Reader(const QByteArray &rtf, QTextDocument &document)
        : m_p(rtf.constData()), m_end(rtf.constData() + rtf.size()), m_cursor(&document)
    {
        m_stack.emplace_back();
    }

    void run()
    {
        m_cursor.beginEditBlock();
        while (m_p < m_end) {
            const char c = *m_p++;
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                controlSequence();
            else if (c != '\r' && c != '\n')
                textRun(c);
        }
        finish();
        m_cursor.endEditBlock();
    }

private:
    State &state() { return m_stack.back(); }

    void openGroup()
    {
        m_skip = 0;
        m_stack.push_back(state());
    }

    void closeGroup()
    {
        m_skip = 0;
        if (state().dest == Dest::FontTable)
            commitFont();
        if (m_stack.size() > 1)
            m_stack.pop_back();
    }

    // Consumes the rest of the current group, its closing brace included.
    void skipGroup()
    {
        int depth = 1;
        while (m_p < m_end && depth > 0) {
            const char c = *m_p++;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                --depth;
            } else if (c == '\\' && m_p < m_end) {
                if (!isLetter(*m_p)) {
                    ++m_p;
                    continue;
                }
                const char *start = m_p;
                while (m_p < m_end && isLetter(*m_p))
                    ++m_p;
                const std::string_view word(start, m_p - start);
                const long long param = readParameter();
                if (word == "bin" && param > 0)
                    m_p += std::min<long long>(param, m_end - m_p);
            }
        }
        m_skip = 0;
        if (depth == 0 && m_stack.size() > 1)
            m_stack.pop_back();
    }

    // The optional numeric parameter after a control word and its delimiting blank.
    long long readParameter(bool *present = nullptr)
    {
        bool negative = false, digits = false;
        long long value = 0;
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && std::isdigit(static_cast<unsigned char>(m_p[1]))) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
            if (value < 100000000000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
            digits = true;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        if (present)
            *present = digits;
        return negative ? -value : value;
    }

    void controlSequence()
    {
        if (m_p >= m_end)
            return;
        if (!isLetter(*m_p)) {
            controlSymbol(*m_p++);
            return;
        }
        const char *start = m_p;
        while (m_p < m_end && isLetter(*m_p) && m_p - start < 32)
            ++m_p;
        const std::string_view name(start, m_p - start);
        bool hasParam = false;
        const long long param = readParameter(&hasParam);
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        auto it = words().find(name);
        if (it != words().end())
            word(it->second, hasParam ? param : -1, hasParam);
    }

    void controlSymbol(char c)
    {
        if (c == '\'') {
            int value = -1;
            if (m_end - m_p >= 2 && isHex(m_p[0]) && isHex(m_p[1])) {
                value = hexValue(m_p[0]) * 16 + hexValue(m_p[1]);
                m_p += 2;
            }
            if (m_skip > 0)
                --m_skip;
            else if (value >= 0)
                byte(static_cast<unsigned char>(value));
            return;
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (c) {
        case '*': skipGroup(); break;
        case '\\': case '{': case '}': character(QChar(c)); break;
        case '~': character(QChar(0x00A0)); break;
        case '-': character(QChar(0x00AD)); break;
        case '_': character(QChar(0x2011)); break;
        case '\r': case '\n': word(Word::Par, -1, false); break;
        default: break;
        }
    }

    void word(Word w, long long param, bool hasParam)
    {
        State &s = state();
        const int n = static_cast<int>(std::clamp<long long>(param, -2000000000LL, 2000000000LL));
        const bool on = !hasParam || param != 0;
        switch (w) {
        case Word::Unknown: break;
        case Word::Skip: skipGroup(); break;
        case Word::FontTable: s.dest = Dest::FontTable; m_fontNumber = -1; break;
        case Word::ColorTable: s.dest = Dest::ColorTable; m_colors.clear(); m_color = {}; break;
        case Word::Ansi: m_codePage = 1252; break;
        case Word::Mac: m_codePage = 10000; break;
        case Word::Pc: m_codePage = 437; break;
        case Word::Pca: m_codePage = 850; break;
        case Word::AnsiCpg: if (n > 0) m_codePage = n; break;
        case Word::Deff: m_defaultFont = n; break;
        case Word::Uc: s.uc = std::max(0, n); break;
        case Word::U: unicode(n); break;
        case Word::Bin: if (n > 0) m_p += std::min<long long>(n, m_end - m_p); break;
        case Word::F: font(n); break;
        case Word::FCharset: m_pendingFont.codePage = codePageOfCharset(n); break;
        case Word::Cpg: m_pendingFont.codePage = n; break;
        case Word::FNil: case Word::FDecor: case Word::FTech: m_pendingFont.hint = QFont::AnyStyle; break;
        case Word::FRoman: m_pendingFont.hint = QFont::Serif; break;
        case Word::FSwiss: m_pendingFont.hint = QFont::SansSerif; break;
        case Word::FModern: m_pendingFont.hint = QFont::Monospace; break;
        case Word::FScript: m_pendingFont.hint = QFont::Cursive; break;
        case Word::Red: m_color.setRed(std::clamp(n, 0, 255)); m_colorSet = true; break;
        case Word::Green: m_color.setGreen(std::clamp(n, 0, 255)); m_colorSet = true; break;
        case Word::Blue: m_color.setBlue(std::clamp(n, 0, 255)); m_colorSet = true; break;
        default: formatWord(w, n, on); break;
        }
    }

    void formatWord(Word w, int n, bool on)
    {
        CharState &c = state().chars;
        ParaState &p = state().para;
        switch (w) {
        case Word::Plain: c = CharState(); break;
        case Word::B: c.bold = on; break;
        case Word::I: c.italic = on; break;
        case Word::Ul: c.underline = on; break;
        case Word::UlNone: c.underline = false; break;
        case Word::Strike: c.strike = on; break;
        case Word::Fs: c.halfPoints = n > 0 ? n : 24; break;
        case Word::Cf: c.foreground = n; break;
        case Word::Cb: c.background = n; break;
        case Word::Super: c.vertical = 1; break;
        case Word::Sub: c.vertical = -1; break;
        case Word::NoSuperSub: c.vertical = 0; break;
        case Word::Pard: p = ParaState(); break;
        case Word::Ql: p.align = Qt::AlignLeft; break;
        case Word::Qc: p.align = Qt::AlignHCenter; break;
        case Word::Qr: p.align = Qt::AlignRight; break;
        case Word::Qj: p.align = Qt::AlignJustify; break;
        case Word::Li: p.left = n; break;
        case Word::Ri: p.right = n; break;
        case Word::Fi: p.first = n; break;
        case Word::Sb: p.before = n; break;
        case Word::Sa: p.after = n; break;
        default: contentWord(w); break;
        }
    }

    void contentWord(Word w)
    {
        switch (w) {
        case Word::Par: endParagraph(); break;
        case Word::Line: character(QChar(QChar::LineSeparator)); break;
        case Word::Tab: character(QChar('\t')); break;
        case Word::Page: endParagraph(); m_breakBefore = true; break;
        case Word::Cell: if (m_blockHasText || !m_text.isEmpty() || !m_bytes.isEmpty()) character(QChar('\t')); break;
        case Word::Row: if (m_blockHasText || !m_text.isEmpty() || !m_bytes.isEmpty()) endParagraph(); break;
        case Word::EmDash: character(QChar(0x2014)); break;
        case Word::EnDash: character(QChar(0x2013)); break;
        case Word::EmSpace: character(QChar(0x2003)); break;
        case Word::EnSpace: character(QChar(0x2002)); break;
        case Word::Bullet: character(QChar(0x2022)); break;
        case Word::LQuote: character(QChar(0x2018)); break;
        case Word::RQuote: character(QChar(0x2019)); break;
        case Word::LDblQuote: character(QChar(0x201C)); break;
        case Word::RDblQuote: character(QChar(0x201D)); break;
        default: break;
        }
    }

    void unicode(int n)
    {
        if (n < 0)
            n += 65536;
        if (n >= 0 && n <= 0xFFFF && state().dest == Dest::Text)
            character(QChar(char16_t(n)));
        m_skip = state().uc;
    }

    void font(int n)
    {
        if (state().dest == Dest::FontTable) {
            commitFont();
            m_fontNumber = n;
        } else {
            state().chars.font = n;
        }
    }

    void commitFont()
    {
        if (m_fontNumber >= 0 && !m_fontName.isEmpty()) {
            QByteArray name = m_fontName.trimmed();
            if (name.endsWith(';'))
                name.chop(1);
            m_pendingFont.name = decode(name, m_pendingFont.codePage ? m_pendingFont.codePage : m_codePage).trimmed();
            m_fonts.insert(m_fontNumber, m_pendingFont);
            m_fontNumber = -1;
        }
        m_fontName.clear();
        m_pendingFont = Font();
    }

    // A run of literal text starting with c.
    void textRun(char c)
    {
        const char *start = m_p - 1;
        if (isAscii(c)) {
            while (m_p < m_end && isPlain(*m_p))
                ++m_p;
        }
        std::string_view run(start, m_p - start);
        if (m_skip > 0) {
            const auto dropped = std::min<std::size_t>(m_skip, run.size());
            m_skip -= static_cast<int>(dropped);
            run.remove_prefix(dropped);
        }
        if (run.empty())
            return;
        switch (state().dest) {
        case Dest::Text:
            if (!isAscii(c))
                byte(static_cast<unsigned char>(c));
            else
                text(QLatin1StringView(run.data(), qsizetype(run.size())));
            break;
        case Dest::FontTable:
            m_fontName.append(run.data(), qsizetype(run.size()));
            if (run.find(';') != std::string_view::npos)
                commitFont();
            break;
        case Dest::ColorTable:
            for (char ch : run) {
                if (ch == ';') {
                    m_colors.push_back(m_colorSet ? m_color : QColor());
                    m_color = QColor(0, 0, 0);
                    m_colorSet = false;
                }
            }
            break;
        }
    }

    // A byte in the current font's code page.
    void byte(unsigned char b)
    {
        if (state().dest == Dest::FontTable) {
            m_fontName.append(char(b));
            return;
        }
        if (state().dest != Dest::Text)
            return;
        const int cp = currentCodePage();
        if (!m_bytes.isEmpty() && (cp != m_bytesCodePage || !(state().chars == m_runChars)))
            flushBytes();
        if (m_bytes.isEmpty()) {
            flushTextIfFormatChanged();
            m_bytesCodePage = cp;
            m_runChars = state().chars;
        }
        m_bytes.append(char(b));
    }

    int currentCodePage() const
    {
        const int number = m_stack.back().chars.font >= 0 ? m_stack.back().chars.font : m_defaultFont;
        auto it = m_fonts.constFind(number);
        return it != m_fonts.cend() && it->codePage ? it->codePage : m_codePage;
    }

    QString decode(const QByteArray &bytes, int codePage)
    {
        if (codePage != 1252 && codePage != 0) {
            auto &decoder = m_decoders[codePage];
            if (!decoder)
                decoder = std::make_unique<QStringDecoder>(decoderName(codePage).constData());
            if (decoder->isValid())
                return decoder->decode(bytes);
        }
        QString out(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            out[i] = QChar(platform::cp1252ToUnicode(static_cast<std::uint8_t>(bytes[i])));
        return out;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        const QString decoded = decode(m_bytes, m_bytesCodePage);
        m_bytes.clear();
        m_text += decoded;  // m_runChars is the bytes' format
    }

    void flushTextIfFormatChanged()
    {
        if (!m_text.isEmpty() && !(m_runChars == state().chars))
            flushText();
    }

    void text(QLatin1StringView s)
    {
        flushBytes();
        flushTextIfFormatChanged();
        if (m_text.isEmpty())
            m_runChars = state().chars;
        m_text += s;
    }

    void character(QChar ch)
    {
        if (state().dest != Dest::Text)
            return;
        flushBytes();
        flushTextIfFormatChanged();
        if (m_text.isEmpty())
            m_runChars = state().chars;
        m_text += ch;
    }

    void flushText()
    {
        flushBytes();
        if (m_text.isEmpty())
            return;
        m_cursor.insertText(m_text, charFormat(m_runChars));
        m_text.clear();
        m_blockHasText = true;
        m_lastPara = state().para;
    }

    const QTextCharFormat &charFormat(const CharState &c)
    {
        if (m_formatValid && c == m_formatChars)
            return m_format;
        QTextCharFormat f;
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        f.setFontPointSize(c.halfPoints / 2.0);
        auto font = m_fonts.constFind(c.font >= 0 ? c.font : m_defaultFont);
        if (font != m_fonts.cend() && !font->name.isEmpty()) {
            f.setFontFamilies(QStringList{font->name});
            f.setFontStyleHint(font->hint);
        }
        if (c.foreground > 0 && c.foreground < int(m_colors.size()) && m_colors[c.foreground].isValid())
            f.setForeground(m_colors[c.foreground]);
        if (c.background > 0 && c.background < int(m_colors.size()) && m_colors[c.background].isValid())
            f.setBackground(m_colors[c.background]);
        if (c.vertical)
            f.setVerticalAlignment(c.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript);
        m_format = f;
        m_formatChars = c;
        m_formatValid = true;
        return m_format;
    }

    QTextBlockFormat blockFormat(const ParaState &p)
    {
        // Block lengths are pixels at 96 dpi: 15 twips each.
        QTextBlockFormat f;
        f.setAlignment(p.align);
        f.setLeftMargin(p.left / 15.0);
        f.setRightMargin(p.right / 15.0);
        f.setTextIndent(p.first / 15.0);
        f.setTopMargin(p.before / 15.0);
        f.setBottomMargin(p.after / 15.0);
        if (m_breakBefore)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    void endParagraph()
    {
        if (state().dest != Dest::Text)
            return;
        flushText();
        m_cursor.setBlockFormat(blockFormat(state().para));
        m_breakBefore = false;
        m_cursor.insertBlock(QTextBlockFormat(), charFormat(state().chars));
        m_blockHasText = false;
        m_endedWithParagraph = true;
    }

    void finish()
    {
        flushText();
        if (m_blockHasText) {
            m_cursor.setBlockFormat(blockFormat(m_lastPara));
        } else if (m_endedWithParagraph) {
            // The last paragraph mark ends the text; it starts no empty paragraph.
            m_cursor.deletePreviousChar();
        }
    }

    const char *m_p;
    const char *m_end;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    int m_skip = 0;  // bytes still to drop after a \u character
    int m_codePage = 1252;
    int m_defaultFont = -1;

    QHash<int, Font> m_fonts;
    int m_fontNumber = -1;
    QByteArray m_fontName;
    Font m_pendingFont;

    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorSet = false;

    QString m_text;  // pending text, all in m_runChars
    QByteArray m_bytes;  // pending code-page bytes, in m_bytesCodePage
    int m_bytesCodePage = 1252;
    CharState m_runChars;
    ParaState m_lastPara;
    bool m_blockHasText = false;
    bool m_endedWithParagraph = false;
    bool m_breakBefore = false;

    QTextCharFormat m_format;
    CharState m_formatChars;
    bool m_formatValid = false;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace

bool isRtf(const QByteArray &bytes)
{
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    return bytes.mid(start, 5) == "{\\rtf";
}

void readRtf(const QByteArray &rtf, QTextDocument &document)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    Reader(rtf.startsWith("\xEF\xBB\xBF") ? rtf.mid(3) : rtf, document).run();
    document.setUndoRedoEnabled(undo);
}

} // namespace controls
