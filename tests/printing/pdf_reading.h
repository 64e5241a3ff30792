#pragma once
// Prints rich text through Class2 to a PDF and reads the result back with poppler-utils: the
// pages, the words with their boxes in points from the page's top-left corner, the fonts and
// the picture of a page.
#include "controls/rich_text_box.h"
#include "printing/rich_text_printer.h"

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace pdf_testing {

struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    QString text;
    double xMid() const { return (xMin + xMax) / 2; }
    double yMid() const { return (yMin + yMax) / 2; }
};

// A4, with the printable area 15 points (300 twips) in from every edge, as on a printer whose
// physical offsets are 300 twips.
constexpr double kPaperWidth = 595.276, kPaperHeight = 841.89, kOffset = 15.0;

inline std::unique_ptr<QPrinter> pdfPrinter(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kOffset, kOffset, kOffset, kOffset), QPageLayout::Point));
    return printer;
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run("pdfinfo", {pdf})).captured(1).toInt();
}

inline QString pageSize(const QString &pdf)
{
    static const QRegularExpression size(QStringLiteral("Page size:\\s+(.*)"));
    return size.match(run("pdfinfo", {pdf})).captured(1).trimmed();
}

inline std::vector<Word> words(const QString &pdf)
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*)</word>"));
    std::vector<Word> out;
    int page = 0;
    for (const QString &line : run("pdftotext", {"-bbox", pdf, "-"}).split('\n')) {
        if (line.contains("<page "))
            ++page;
        const auto m = word.match(line);
        if (m.hasMatch())
            out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                           m.captured(4).toDouble(), m.captured(5).replace("&amp;", "&")});
    }
    return out;
}

inline std::vector<Word> wordsOn(const std::vector<Word> &all, int page)
{
    std::vector<Word> out;
    for (const Word &w : all)
        if (w.page == page)
            out.push_back(w);
    return out;
}

// The first word that reads `text`, punctuation after it aside.
inline const Word *find(const std::vector<Word> &all, const QString &text, int page = 0)
{
    static const QRegularExpression trailing(QStringLiteral("[.,;:)\"]+$"));
    for (const Word &w : all)
        if ((w.text == text || QString(w.text).remove(trailing) == text) && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

inline QString fonts(const QString &pdf) { return run("pdffonts", {pdf}); }

inline QImage pagePicture(const QString &pdf, int page, int dpi = 72)
{
    QTemporaryDir dir;
    run("pdftoppm", {"-r", QString::number(dpi), "-png", "-f", QString::number(page), "-l",
                     QString::number(page), "-singlefile", pdf, dir.filePath("p")});
    return QImage(dir.filePath("p.png"));
}

// The PDF a Class2 print of the box writes, in a folder of the test.
class PrintToPdf : public ::testing::Test {
protected:
    QString print(Class2 &printer, controls::RichTextBox &box)
    {
        const QString path = dir.filePath(QString("print%1.pdf").arg(++m_count));
        auto pdf = pdfPrinter(path);
        m_pages = printer.Imprimir(box, *pdf);
        return path;
    }
    int printedPages() const { return m_pages; }

    QTemporaryDir dir;

private:
    int m_count = 0;
    int m_pages = 0;
};

} // namespace pdf_testing
