// Class2 printing a rich-text box to PDF, read back with poppler-utils.
#include "pdf_reading.h"
#include "rtf_fixtures.h"

#include "controls/rtf_reader.h"
#include "support/test_support.h"

#include <QTextDocument>

using namespace pdf_testing;

namespace {

// Prints rich text through Class2 to PDF files and checks the page count, word positions, fonts
// and colours read back from them. Most tests fill the fixture's box, print it with 500-twip
// margins and hand the words to find() or expectBands(). Positions are in points from the paper's
// corner, while margins are set in twips, 20 to a point. Further tests push the layout past its
// limits, check the page arithmetic without printing, run with no printer at all, and print the
// fixture files for their formatting.
constexpr double kTolerance = 1.0;  // points
constexpr double kMargin = 25.0;  // 500 twips

// A box holding `lines` numbered paragraphs ("Linea1 ...").
void fillLines(controls::RichTextBox &box, int lines)
{
    // The number is part of the word, so each paragraph can be found and counted by itself. \fs24
    // is in half points, a 12-point font.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 ";
    for (int i = 1; i <= lines; ++i)
        rtf += "Linea" + QByteArray::number(i) + " palabra palabra\\par\n";
    controls::readRtf(rtf + "}", *box.document());
}

class Printing : public PrintToPdf {
protected:
    void SetUp() override
    {
        printer.setMarginTop(500);
        printer.setMarginLeft(500);
        printer.setMarginRight(500);
        printer.setMarginBottom(500);
        printer.setHeader("Cabecera");
        printer.setFooter("Pie");
    }

    // Header centred in the top band, footer centred in the bottom band, "Página n" ending at
    // the right edge of the printable area on the footer's line.
    void expectBands(const std::vector<Word> &all, int page)
    {
        SCOPED_TRACE("page " + std::to_string(page));
        // find() matches whole words, so a page number "1" is not confused with "Linea1" in the
        // text.
        const Word *header = find(all, "Cabecera", page);
        const Word *footer = find(all, "Pie", page);
        const Word *label = find(all, QString::fromUtf8("Página"), page);
        const Word *number = find(all, QString::number(page), page);
        // A failed ASSERT leaves just this helper, and the calling test goes on; it is here to
        // keep the null pointers from being used below.
        ASSERT_TRUE(header && footer && label && number);
        EXPECT_NEAR(header->xMid(), kPaperWidth / 2, kTolerance);
        // The band runs from the printable edge at 15 points to the text at 25, so its middle is
        // at 20; the footer's is at 841.89 - 20 = 821.89.
        EXPECT_NEAR(header->yMid(), (kOffset + kMargin) / 2, kTolerance);
        EXPECT_NEAR(footer->xMid(), kPaperWidth / 2, kTolerance);
        EXPECT_NEAR(footer->yMid(), kPaperHeight - (kOffset + kMargin) / 2, kTolerance);
        EXPECT_NEAR(number->xMax, kPaperWidth - kOffset, kTolerance);
        EXPECT_NEAR(number->yMid(), footer->yMid(), 0.01);
        EXPECT_NEAR(label->yMid(), footer->yMid(), 0.01);
    }

    Class2 printer;
    controls::RichTextBox box;
};

TEST_F(Printing, AShortTextPrintsOnePageWithHeaderFooterAndPageNumber)
{
    box.setText("Hola mundo");
    const QString pdf = print(printer, box);
    EXPECT_EQ(printedPages(), 1);
    EXPECT_EQ(pageCount(pdf), 1);
    EXPECT_TRUE(pageSize(pdf).contains("A4")) << pageSize(pdf).toStdString();
    const auto all = words(pdf);
    expectBands(all, 1);
    ASSERT_TRUE(find(all, "Hola"));
    EXPECT_TRUE(fonts(pdf).contains("LiberationMono")) << "Courier New 11 stands as Liberation Mono";
    EXPECT_FALSE(printer.holdsTargetContext());
}

TEST_F(Printing, ThreePagesAreNumberedOneTwoThree)
{
    // The text area is 841.89 - 50 = 791.89 points high. Lines of about 13.2 points or less would
    // fit 60 to a page and need two pages, so the expected three depend on the font's line height.
    fillLines(box, 120);
    const QString pdf = print(printer, box);
    ASSERT_EQ(pageCount(pdf), 3);
    EXPECT_EQ(printedPages(), 3);
    const auto all = words(pdf);
    for (int page = 1; page <= 3; ++page)
        expectBands(all, page);
}

TEST_F(Printing, AnEmptyBoxPrintsOnePage)
{
    const QString pdf = print(printer, box);
    EXPECT_EQ(pageCount(pdf), 1);
    expectBands(words(pdf), 1);
}

TEST_F(Printing, EmptyHeaderAndFooterLeaveOnlyThePageNumber)
{
    printer.setHeader("");
    printer.setFooter("");
    const QString pdf = print(printer, box);
    QStringList texts;
    for (const Word &w : words(pdf))
        texts << w.text;
    // The whole word list is compared, so stray text from an empty header or footer would fail
    // here.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Página"), "1"}));
}

TEST_F(Printing, TheTextFillsTheRectangleWithinTheMargins)
{
    // 500-twip margins on a printable area 300 twips in: the rectangle (200, 200, W - 200,
    // H - 200) of that area, that is 25 points in from every edge of the paper.
    fillLines(box, 80);
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText("Derecha");
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Applies to the block the cursor is in, so just the new last paragraph is aligned right and
    // the numbered ones stay at the left margin.
    end.setBlockFormat(right);
    const QString pdf = print(printer, box);
    const auto all = words(pdf);
    const Word *first = find(all, "Linea1");
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->xMin, kMargin, kTolerance);
    EXPECT_NEAR(first->yMin, kMargin, kTolerance);
    const Word *rightmost = find(all, "Derecha");
    ASSERT_TRUE(rightmost);
    EXPECT_NEAR(rightmost->xMax, kPaperWidth - kMargin, kTolerance);
    // The last line of the first page ends above the bottom margin, less than a line away.
    double lowest = 0;
    for (const Word &w : wordsOn(all, 1))
        if (w.text.startsWith("Linea"))
            lowest = std::max(lowest, w.yMax);
    EXPECT_LE(lowest, kPaperHeight - kMargin + kTolerance);
    // With the check above, the lowest line must end between 800.89 and 817.89 points; 16 points
    // allows for one 12-point line.
    EXPECT_GT(lowest, kPaperHeight - kMargin - 16);
}

TEST_F(Printing, EveryLinePrintsExactlyOnceAcrossPageBreaks)
{
    // Margins that make lines end on page boundaries, and others that do not.
    fillLines(box, 1500);
    // In points these are 25, 26.15, 38.85 and 50, which move the page end by fractions of a line
    // as well as by whole lines.
    for (int bottom : {500, 523, 777, 1000}) {
        SCOPED_TRACE(bottom);
        printer.setMarginBottom(bottom);
        const auto all = words(print(printer, box));
        std::map<QString, int> seen;
        for (const Word &w : all)
            if (w.text.startsWith("Linea"))
                ++seen[w.text];
        // The number of distinct words shows that no line was lost at a page break; the counts
        // below show that none was printed twice.
        EXPECT_EQ(seen.size(), 1500u);
        for (const auto &[text, count] : seen)
            EXPECT_EQ(count, 1) << text.toStdString();
    }
}

TEST_F(Printing, MarginsReadBackAndStayForTheNextPrint)
{
    printer.setMarginBottom(3000);
    EXPECT_EQ(printer.MarginBottom(), 3000);
    EXPECT_EQ(printer.MarginTop(), 500);
    fillLines(box, 60);
    const auto once = words(print(printer, box));
    EXPECT_EQ(printer.MarginBottom(), 3000);
    // The second print must give as many words as the first and still keep the large bottom
    // margin, so printing may not use up or alter the settings.
    const auto twice = words(print(printer, box));
    ASSERT_EQ(once.size(), twice.size());
    double lowest = 0;
    for (const Word &w : wordsOn(twice, 1))
        if (w.text.startsWith("Linea"))
            lowest = std::max(lowest, w.yMax);
    // 3000 twips are 150 points, so the last line of page 1 ends between 675.89 and 692.89 points.
    EXPECT_LE(lowest, kPaperHeight - 150 + kTolerance);
    EXPECT_GT(lowest, kPaperHeight - 150 - 16);
}

TEST_F(Printing, MarginsThatLeaveNoRoomPrintOnePageOfBands)
{
    fillLines(box, 10);
    // 10000 twips are 500 points; top and bottom together take 1000 of the paper's 841.89, so no
    // height is left for text.
    printer.setMarginTop(10000);
    printer.setMarginBottom(10000);
    const QString pdf = print(printer, box);
    EXPECT_EQ(pageCount(pdf), 1);
    EXPECT_FALSE(find(words(pdf), "Linea1"));
    // The page number shows that the bands were still printed on the page without text.
    EXPECT_TRUE(find(words(pdf), "1"));
}

TEST_F(Printing, ATextPastTheLayoutsRangeStillPrintsAndEnds)
{
    // A paragraph of 17000 lines in a 1500-point font is taller than the layout can count
    // (2^25 pixels); the print ends with what comes before it.
    QByteArray rtf = "{\\rtf1 Antes\\par\\fs3000 ";
    // \line breaks the line without ending the paragraph, so all 17000 lines belong to one block
    // that cannot be split into smaller paragraphs.
    for (int i = 0; i < 17000; ++i)
        rtf += "x\\line ";
    controls::readRtf(rtf + "}", *box.document());
    const QString pdf = print(printer, box);
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(find(words(pdf), "Antes", 1));
    // One block for "Antes" and one for the huge paragraph: cutting the print short must not cut
    // the box's own document.
    EXPECT_EQ(box.document()->blockCount(), 2) << "the box keeps all its text";
}

TEST_F(Printing, PageBreaksPastTheLayoutsRangeEndThePrint)
{
    // 1800 pages of 200 inches lay out taller than 2^25 pixels: the print stops at the last page
    // within reach instead of paginating for ever.
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 1; i <= 1800; ++i)
        rtf += "P" + QByteArray::number(i) + "\\page ";
    controls::readRtf(rtf + "}", *box.document());
    const QString path = dir.filePath("tall.pdf");
    // print() makes its own A4 printer, so this test builds one itself to set the tall page before
    // printing.
    auto pdf = pdfPrinter(path);
    pdf->setPageSize(QPageSize(QSizeF(8 * 72, 200 * 72), QPageSize::Point));
    const int pages = printer.Imprimir(box, *pdf);
    // At 96 pixels per inch, for example, a 200-inch page is 19200 pixels high and 2^25 would be
    // reached after about 1750 pages, between the two bounds.
    EXPECT_GT(pages, 1500) << pages;
    EXPECT_LT(pages, 1800);
    EXPECT_EQ(pageCount(path), pages);
}

TEST(PageLayout, TheTextRectangleIsRelativeToThePrintableArea)
{
    Class2 printer;
    printer.setMarginTop(500);
    printer.setMarginLeft(500);
    printer.setMarginRight(500);
    printer.setMarginBottom(500);
    // Letter paper, 12240 x 15840 twips, printable from 300 twips in.
    const Class2::Page page = printer.layoutPage(12240, 300, 300, 11640, 15240);
    EXPECT_EQ(page.leftOffset, 300);
    EXPECT_EQ(page.topOffset, 300);
    // The margin counts from the paper's edge but the result from the printable area, so 500 - 300
    // = 200.
    EXPECT_EQ(page.left, 200);
    EXPECT_EQ(page.top, 200);
    EXPECT_EQ(page.right, 11640 - 200);
    EXPECT_EQ(page.bottom, 15240 - 200);
    // Both margins come off the full paper width: 11240 twips, the same as right - left, 11440 -
    // 200.
    EXPECT_EQ(page.lineWidth, 12240 - 1000);
    // Offsets round halves to the even neighbour.
    EXPECT_EQ(printer.layoutPage(12240, 300.5, 301.5, 11639, 15237).leftOffset, 300);
    EXPECT_EQ(printer.layoutPage(12240, 300.5, 301.5, 11639, 15237).topOffset, 302);
}

TEST(NoPrinter, SaysSoAndPrintsNothing)
{
    testing_support::MessageBoxes boxes;
    Class2::setPrinterSource([] { return std::unique_ptr<QPrinter>(); });
    Class2 printer;
    controls::RichTextBox box;
    box.setText("x");
    printer.Imprimir(box);
    // The source is static and outlives this test, so it is put back before the ASSERT below,
    // which could leave the test early.
    Class2::setPrinterSource({});
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "No hay ninguna impresora instalada.");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbExclamation);
    EXPECT_FALSE(printer.holdsTargetContext());
}

class FixturePrint : public PrintToPdf, public ::testing::WithParamInterface<rtf_testing::Fixture> {};

TEST_P(FixturePrint, BoldItalicColourAndCentringReachThePdf)
{
    const auto &f = GetParam();
    controls::RichTextBox box;
    ASSERT_TRUE(box.LoadFile(f.file));
    Class2 printer;
    printer.setMarginLeft(500);
    printer.setMarginRight(500);
    printer.setMarginTop(500);
    printer.setMarginBottom(500);
    const QString pdf = print(printer, box);
    const QString used = fonts(pdf);
    EXPECT_TRUE(used.contains("Bold")) << used.toStdString();
    EXPECT_TRUE(used.contains("Italic") || used.contains("Oblique")) << used.toStdString();
    const auto all = words(pdf);
    // pdftotext returns single words, so a coloured phrase is looked up by its first one.
    const QString firstColored = f.colored.section(' ', 0, 0);
    const Word *colored = find(all, firstColored);
    ASSERT_TRUE(colored) << firstColored.toStdString();
    // Some pixel of the coloured word is close to its colour.
    const QImage page = pagePicture(pdf, colored->page, 144);
    bool found = false;
    for (int y = int(colored->yMin * 2); y <= int(colored->yMax * 2) && !found; ++y)
        for (int x = int(colored->xMin * 2); x <= int(colored->xMax * 2) && !found; ++x) {
            const QColor c = page.pixelColor(x, y);
            // One pixel within 40 of the colour in all three channels is enough, since smoothed
            // glyph edges mix with the paper. Finding it ends both loops.
            found = std::abs(c.red() - f.color.red()) < 40 && std::abs(c.green() - f.color.green()) < 40
                    && std::abs(c.blue() - f.color.blue()) < 40;
        }
    EXPECT_TRUE(found) << "no pixel of " << f.color.name().toStdString();
    if (!f.centred.isEmpty()) {
        const QStringList parts = f.centred.split(' ');
        const Word *left = find(all, parts.first());
        const Word *right = find(all, parts.last());
        ASSERT_TRUE(left && right);
        // The phrase's middle is taken from the left edge of its first word to the right edge of
        // its last, which requires that both stand on the same line.
        EXPECT_NEAR((left->xMin + right->xMax) / 2, kPaperWidth / 2, kTolerance) << "centred";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FixturePrint, ::testing::ValuesIn(rtf_testing::kFixtures),
                         testing_support::CaseName());

} // namespace
