// The command-line driver: a file in, a PDF out, with the form's defaults.
#include "pdf_reading.h"

#include "support/test_support.h"

#include <QDir>

using namespace pdf_testing;

namespace {

// Runs the converter as a separate process and judges it by its exit code, its output and the PDF
// it leaves. The driver function starts it, waits and packs the outcome into a Result; the tests
// then read the PDF back as words with positions. Sample documents are found from the current
// directory, so the tests depend on where they are started.
struct Result {
    int exitCode;
    QString out, err;
};

// Waits up to 60 seconds. A timeout is recorded as a failure but does not end the function, which
// still has a Result to return. Standard output is trimmed so that it compares without its line
// end.
Result driver(const QStringList &args)
{
    QProcess p;
    p.start(RTF_TO_PDF, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(RtfToPdf, PrintsWithTheFormsDefaults)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const Result r = driver({QDir::current().filePath("tests/data/rtf/pandoc.rtf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "1");
    EXPECT_EQ(pageCount(pdf), 1);
    const auto all = words(pdf);
    int text1 = 0;
    for (const Word &w : all)
        text1 += w.text == "Text1";
    // Once as the header and once as the footer, the form's initial texts.
    EXPECT_EQ(text1, 2);
    const Word *first = find(all, "Informe");
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->xMin, 25, 1);
}

TEST(RtfToPdf, HeaderFooterAndMarginsFromTheCommandLine)
{
    QTemporaryDir dir;
    testing_support::writeFile(dir.filePath("in.txt"), "texto plano");
    const QString pdf = dir.filePath("out.pdf");
    // The order is top, then left: 1440 twips / 20 = 72 points down and 2880 / 20 = 144 points
    // across, as the positions below confirm.
    const Result r = driver({"--header", "Arriba", "--footer", "Abajo", "--margins", "1440,2880,500,500",
                             dir.filePath("in.txt"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const auto all = words(pdf);
    EXPECT_TRUE(find(all, "Arriba"));
    EXPECT_TRUE(find(all, "Abajo"));
    const Word *text = find(all, "texto");
    ASSERT_TRUE(text);
    EXPECT_NEAR(text->xMin, 144, 1);
    EXPECT_NEAR(text->yMin, 72, 1);
}

TEST(RtfToPdf, RefusesWhatItCannotUse)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    // Four refusals: an input that does not exist, three margins where four are needed, no output
    // path, and an output folder that does not exist.
    EXPECT_NE(driver({dir.filePath("missing.rtf"), pdf}).exitCode, 0);
    EXPECT_NE(driver({"--margins", "1,2,3", QDir::current().filePath("tests/data/rtf/pandoc.rtf"), pdf}).exitCode, 0);
    EXPECT_NE(driver({QDir::current().filePath("tests/data/rtf/pandoc.rtf")}).exitCode, 0);
    EXPECT_NE(driver({QDir::current().filePath("tests/data/rtf/pandoc.rtf"), dir.filePath("no/such/dir/x.pdf")}).exitCode, 0);
    // The first two runs were given this path, so a refusal must not leave a file behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
