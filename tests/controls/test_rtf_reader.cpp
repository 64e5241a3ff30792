// The RTF reader against small documents written for each construct, and against files written
// by real RTF writers.
#include "controls/rich_text_box.h"
#include "controls/rtf_reader.h"
#include "rtf_fixtures.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using rtf_testing::Fixture;
using rtf_testing::kFixtures;

namespace {

// The paragraphs of a document joined by '|'.
QString paragraphs(const QTextDocument &doc)
{
    // A QTextDocument holds at least one block, so an empty document gives "", and an empty
    // paragraph at the end shows as a trailing '|'.
    QStringList out;
    for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next())
        out << b.text();
    return out.join('|');
}

// The format of the first letter of the first match, so a test word must not occur earlier in the
// text, not even inside a longer word. A missing word is reported as a failure and the default
// format comes back, so the test runs on.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &word)
{
    QTextCursor found = doc.find(word);
    EXPECT_FALSE(found.isNull()) << word.toStdString();
    QTextCursor at = found;
    // A cursor reports the format of the character before it. At the start of the match that would
    // be the preceding blank, so the cursor is put one past the start.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// The format of the whole paragraph holding the first match; a failed search is reported and
// yields a default format.
QTextBlockFormat blockOf(const QTextDocument &doc, const QString &text)
{
    QTextCursor found = doc.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    return found.block().blockFormat();
}

// The input is a byte array because some cases hold raw bytes above 0x7F that must reach the
// reader undecoded. The expected text uses the '|' form of paragraphs().
struct TextCase {
    std::string name;
    QByteArray rtf;
    QString paragraphs;
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsTheText)
{
    QTextDocument doc;
    controls::readRtf(GetParam().rtf, doc);
    EXPECT_EQ(paragraphs(doc), GetParam().paragraphs);
}

// \line stays inside its paragraph as U+2028, so it shows up within one block's text and not as a
// '|'.
const QString kLineBreak(QChar(QChar::LineSeparator));

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"escaped_braces_and_backslash", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
        TextCase{"control_word_ends_at_one_blank", "{\\rtf1\\b  two}", " two"},
        TextCase{"hex_in_windows_1252_by_default", "{\\rtf1\\ansi caf\\'e9 \\'80 \\'93x\\'94}",
                 QString::fromUtf8("café € “x”")},
        TextCase{"raw_bytes_in_the_code_page", "{\\rtf1\\ansi se\xf1" "al \x80 \x93x\x94}",
                 QString::fromUtf8("señal € “x”")},
        TextCase{"ansicpg_names_the_code_page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}",
                 QString::fromUtf8("При")},
        TextCase{"font_charset_wins_over_the_document",
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1 \\'e1\\f0 \\'e1}",
                 QString::fromUtf8("αá")},
        TextCase{"multibyte_code_page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", QString::fromUtf8("あ")},
        TextCase{"unicode_skips_one_byte", "{\\rtf1 \\u241?o}", QString::fromUtf8("ño")},
        TextCase{"unicode_skips_uc_bytes_hex_included", "{\\rtf1\\uc2 \\u8364\\'80\\'80x}",
                 QString::fromUtf8("€x")},
        TextCase{"uc0_skips_nothing", "{\\rtf1\\uc0\\u65 B}", "AB"},
        TextCase{"negative_unicode_and_surrogates", "{\\rtf1 \\u-3913?\\u-10179?\\u-8704?}",
                 QString(QChar(0xF0B7)) + QString::fromUtf8("😀")},
        TextCase{"uc_is_scoped_to_its_group", "{\\rtf1{\\uc2 \\u233\\'e9?}\\u233?z}", QString::fromUtf8("ééz")},
        TextCase{"skipped_destinations",
                 "{\\rtf1{\\*\\generator x;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
                 "{\\pict\\pngblip 89504e470d0a}A{\\*\\unknown {zz}}B{\\header H}C}",
                 "ABC"},
        TextCase{"binary_data_with_braces_skipped", "{\\rtf1{\\pict\\bin4 {}}x}C}", "C"},
        TextCase{"field_result_kept_instruction_dropped",
                 "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt enlace}}}", "enlace"},
        TextCase{"paragraphs_lines_and_tabs", "{\\rtf1 a\\tab b\\line c\\par d}",
                 "a\tb" + kLineBreak + "c|d"},
        TextCase{"last_paragraph_mark_starts_no_paragraph", "{\\rtf1 a\\par}", "a"},
        TextCase{"empty_paragraphs_kept", "{\\rtf1 a\\par\\par b\\par}", "a||b"},
        TextCase{"newlines_in_the_source_are_no_text", "{\\rtf1 a\r\nb\\\nc}", "ab|c"},
        TextCase{"symbols", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~}",
                 QString::fromUtf8("—–•‘’“”\u00a0")},
        TextCase{"table_cells_and_rows", "{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c}",
                 "a\tb\t|c"},
        TextCase{"cut_short_keeps_what_came_before", "{\\rtf1 abc{\\b de", "abcde"},
        TextCase{"incomplete_hex_escape_dropped", "{\\rtf1 a\\'4", "a4"},
        TextCase{"backslash_at_the_end", "{\\rtf1 a\\", "a"},
        TextCase{"empty_document", "{\\rtf1}", ""}),
    testing_support::CaseName());

// One paragraph carries the character formats, each in its own group, so a format that leaked out
// of its group would reach the next word.
TEST(RtfFormat, CharacterAndParagraphFormats)
{
    QTextDocument doc;
    controls::readRtf(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fmodern Liberation Mono;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\pard\\qc\\li720\\ri360\\fi-360\\sb240\\sa120 {\\b bold} {\\i italic} {\\ul under} {\\strike gone} "
        "{\\fs40 big} {\\f1 mono} {\\cf1 red} {\\highlight2 marked} {\\b x\\plain plain} {\\super up}\\par"
        "\\pard after\\qr\\par\\pard\\qj just\\par}",
        doc);
    EXPECT_TRUE(formatOf(doc, "bold").font().bold());
    EXPECT_FALSE(formatOf(doc, "italic").font().bold());
    EXPECT_TRUE(formatOf(doc, "italic").fontItalic());
    EXPECT_TRUE(formatOf(doc, "under").fontUnderline());
    EXPECT_TRUE(formatOf(doc, "gone").fontStrikeOut());
    // \fs counts half points, so 40 gives 20 points.
    EXPECT_EQ(formatOf(doc, "big").fontPointSize(), 20);
    // With no \fs the size is 12 points.
    EXPECT_EQ(formatOf(doc, "bold").fontPointSize(), 12);
    EXPECT_EQ(formatOf(doc, "mono").fontFamilies().toStringList(), QStringList{"Liberation Mono"});
    // No \f is in force here, so the family comes from \deff0, which points at font 0.
    EXPECT_EQ(formatOf(doc, "bold").fontFamilies().toStringList(), QStringList{"Liberation Serif"});
    // The colour table opens with a bare ';', which fills entry 0, so \cf1 is the red and
    // \highlight2 the blue.
    EXPECT_EQ(formatOf(doc, "red").foreground().color(), QColor(255, 0, 0));
    // Text without \cf must carry no colour property at all, not an explicit black, so that it
    // follows the palette of whatever shows it.
    EXPECT_FALSE(formatOf(doc, "bold").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formatOf(doc, "marked").background().color(), QColor(0, 0, 255));
    // \plain drops the bold inside a group that is still open; the 'x' before it was bold.
    EXPECT_FALSE(formatOf(doc, "plain").font().bold());
    EXPECT_EQ(formatOf(doc, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);

    // Block lengths are pixels at 96 dpi, 15 twips each.
    const QTextBlockFormat first = blockOf(doc, "bold");
    // The mask leaves out the vertical bits of the alignment, which are not under test.
    EXPECT_EQ(first.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // \li720 is 720 / 15 = 48 pixels; likewise \ri360 gives 24, \fi-360 gives -24, \sb240 gives 16
    // and \sa120 gives 8.
    EXPECT_EQ(first.leftMargin(), 48);
    EXPECT_EQ(first.rightMargin(), 24);
    EXPECT_EQ(first.textIndent(), -24);
    EXPECT_EQ(first.topMargin(), 16);
    EXPECT_EQ(first.bottomMargin(), 8);
    // \pard resets; the format in force at the paragraph mark is the paragraph's.
    const QTextBlockFormat after = blockOf(doc, "after");
    // \qr comes after the word, yet governs the paragraph because it precedes \par.
    EXPECT_EQ(after.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(after.leftMargin(), 0);
    EXPECT_EQ(blockOf(doc, "just").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
}

TEST(RtfFormat, PageBreakStartsTheNextParagraphOnANewPage)
{
    QTextDocument doc;
    controls::readRtf("{\\rtf1 one\\page two\\par three}", doc);
    // \page ends the paragraph as \par does, besides marking the next one.
    EXPECT_EQ(paragraphs(doc), "one|two|three");
    EXPECT_EQ(blockOf(doc, "two").pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    // The break belongs to one paragraph; carried on, it would put "three" on a page of its own.
    EXPECT_EQ(blockOf(doc, "three").pageBreakPolicy(), QTextFormat::PageBreak_Auto);
}

class RtfFixture : public ::testing::TestWithParam<Fixture> {};

// Goes through LoadFile, so the choice of RTF over plain text is tested along with the reader.
TEST_P(RtfFixture, KeepsTheWritersFormatting)
{
    const Fixture &f = GetParam();
    controls::RichTextBox box;
    ASSERT_TRUE(box.LoadFile(f.file));
    const QTextDocument &doc = *box.document();
    EXPECT_TRUE(box.Text().contains(f.accented)) << box.Text().toStdString();
    // A backslash or brace in the text would mean that control words or groups had leaked into it.
    EXPECT_FALSE(box.Text().contains('\\'));
    EXPECT_FALSE(box.Text().contains('{'));
    EXPECT_TRUE(formatOf(doc, f.bold).font().bold());
    EXPECT_TRUE(formatOf(doc, f.italic).fontItalic());
    EXPECT_EQ(formatOf(doc, f.colored).foreground().color(), f.color);
    // An empty text marks a fixture with no centred paragraph to check.
    if (!f.centred.isEmpty()) {
        EXPECT_EQ(blockOf(doc, f.centred).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, RtfFixture, ::testing::ValuesIn(kFixtures), testing_support::CaseName());

TEST(RtfRobustness, EveryCutOfTheWritersFilesReadsWithoutFault)
{
    // A file cut anywhere (a download broken off, a disk full) still reads: whatever came
    // before the cut, nothing from outside the bytes.
    for (const Fixture &f : kFixtures) {
        const QByteArray bytes = testing_support::readFile(f.file);
        ASSERT_FALSE(bytes.isEmpty()) << f.file.toStdString();
        // Cuts at 0, 3, 6 and so on fall at changing places within control words, hex escapes and
        // groups while keeping the number of reads down.
        for (qsizetype cut = 0; cut < bytes.size(); cut += 3) {
            QTextDocument doc;
            controls::readRtf(bytes.left(cut), doc);
            // An empty document already counts one character, its closing paragraph separator.
            // Beyond that, no byte may yield more than one character, so cut + 1 is the ceiling;
            // at cut 0 it is exactly 1.
            EXPECT_LE(doc.characterCount(), cut + 1);
        }
    }
}

TEST(RichTextBox, LoadsOtherFilesAsPlainTextByTheDocumentRule)
{
    QTemporaryDir dir;
    // The first row opens with a brace and a control word but not with \rtf, so it stays as
    // written. In the last, 0xE9 would need continuation bytes in UTF-8 and a blank follows, so
    // the bytes are read as Windows-1252.
    const struct {
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"{\\b not rtf}", "{\\b not rtf}"},
        {"caf\xc3\xa9", QString::fromUtf8("café")},      // valid UTF-8
        {"caf\xe9 \x80", QString::fromUtf8("café €")},  // not UTF-8: Windows-1252
    };
    // One box serves all the rows, so each load must replace the text of the one before.
    controls::RichTextBox box;
    for (const auto &row : rows) {
        testing_support::writeFile(dir.filePath("t.txt"), row.bytes);
        ASSERT_TRUE(box.LoadFile(dir.filePath("t.txt")));
        EXPECT_EQ(box.Text(), row.text);
    }
    // The byte order mark stands before {\rtf; it must neither hide the signature nor end up in
    // the text.
    testing_support::writeFile(dir.filePath("bom.rtf"), "\xEF\xBB\xBF{\\rtf1 con marca}");
    ASSERT_TRUE(box.LoadFile(dir.filePath("bom.rtf")));
    EXPECT_EQ(box.Text(), "con marca");
}

TEST(RichTextBox, AFileThatCannotBeReadKeepsTheContents)
{
    controls::RichTextBox box;
    box.setText("antes");
    QTemporaryDir dir;
    // Two kinds of failure, a missing file and a folder given as a file; the text is compared
    // after both, so neither may clear the box first.
    EXPECT_FALSE(box.LoadFile(dir.filePath("missing.rtf")));
    EXPECT_FALSE(box.LoadFile(dir.path()));
    EXPECT_EQ(box.Text(), "antes");
}

} // namespace
