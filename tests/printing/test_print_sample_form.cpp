// The print sample form: its layout, opening a file into the box and printing it.
#include "pdf_reading.h"

#include "printing/print_sample_form.h"
#include "support/test_support.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pdf_testing;

namespace {

// Takes the sample form from its opening state to a printed PDF and checks the conversion of
// margin texts. The fixture gives a test a fresh form and swaps the printer source for one that
// counts its calls and writes form.pdf in the fixture's folder, so the count tells whether a print
// was started. File dialogs and message boxes are answered and recorded by two support members,
// and an answer has to be queued before the click that uses it. What was printed is read back as
// words from the PDF. The margin table at the end needs no form.
class SampleForm : public PrintToPdf {
protected:
    void SetUp() override
    {
        // The source is shared by the whole class, not held by one form, and it captures the
        // fixture, so TearDown has to clear it before the fixture goes away.
        Class2::setPrinterSource([this]() -> std::unique_ptr<QPrinter> {
            ++printers;
            return pdfPrinter(dir.filePath("form.pdf"));
        });
        form = new Imprimir;
        form->show();
    }
    void TearDown() override
    {
        // The form goes first, while the source it may print through is still set; an empty source
        // then drops the pointer to this fixture.
        delete form;
        Class2::setPrinterSource({});
    }
    // Finds the label by its object name. The name has to exist, because the pointer is used
    // without a test.
    QString label(const char *name) const { return form->findChild<QLabel *>(name)->text(); }

    testing_support::MessageBoxes boxes;
    testing_support::FileDialogs dialogs;
    Imprimir *form = nullptr;
    int printers = 0;
};

TEST_F(SampleForm, OpensWithItsCaptionsAndInitialTexts)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(" Ejemplo de impresión de un RichTextBox "));
    EXPECT_EQ(form->Command1->text(), " Abrir archivo ");
    EXPECT_EQ(form->Command2->text(), "Imprimir RichTextbox ");
    EXPECT_EQ(form->Text1->text(), "Text1");
    EXPECT_EQ(form->Text2->text(), "Text1");
    for (QLineEdit *margin : {form->Text3, form->Text4, form->Text5, form->Text6})
        EXPECT_EQ(margin->text(), "500");
    EXPECT_EQ(form->findChild<QGroupBox *>("Frame2")->title(), "Opciones");
    EXPECT_EQ(form->findChild<QGroupBox *>("Frame3")->title(), "Margenes en Twips");
    EXPECT_EQ(label("Label1"), "Texto del Encabezado:");
    EXPECT_EQ(label("Label2"), "Texto del Pie");
    EXPECT_EQ((QStringList{label("Label3"), label("Label4"), label("Label5"), label("Label6")}),
              (QStringList{"Superior", "Izquierdo", "Derecho", "Inferior"}));
    // Twips become pixels at 15 to one: 9510 / 15 = 634 and 6660 / 15 = 444.
    EXPECT_EQ(form->client()->size(), QSize(634, 444));  // 9510 x 6660 twips
    EXPECT_EQ(form->Text3->geometry(), QRect(104, 24, 57, 19));  // 1560, 360, 855 x 285 twips
    EXPECT_TRUE(form->RichTextBox1->isVisible());
}

TEST_F(SampleForm, OpenLoadsTheChosenFileAndACancelLoadsNothing)
{
    // An empty answer plays the part of a cancelled dialog.
    dialogs.answer("");
    form->Command1->click();
    EXPECT_EQ(form->RichTextBox1->Text(), "");
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_FALSE(dialogs.seen()[0].save);
    EXPECT_EQ(dialogs.seen()[0].filter, "Archivos RTF|*.RTF|Archivos de texto|*.Txt|Todos los Archivos|*.*");

    // The path starts at the current directory, so the tests have to run where tests/data can be
    // found.
    dialogs.answer(QDir::current().filePath("tests/data/rtf/libreoffice.rtf"));
    form->Command1->click();
    EXPECT_TRUE(form->RichTextBox1->Text().startsWith("Informe centrado"));

    // A later cancel keeps what the box holds now, edits included.
    form->RichTextBox1->append("editado");
    dialogs.answer("");
    form->Command1->click();
    EXPECT_TRUE(form->RichTextBox1->Text().endsWith("editado"));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SampleForm, AFileThatCannotBeReadIsReported)
{
    // The file is never created, so the read fails and the one message has to name it.
    dialogs.answer(dir.filePath("missing.rtf"));
    form->Command1->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("missing.rtf"));
}

TEST_F(SampleForm, PrintWithTheInitialValues)
{
    form->RichTextBox1->setText("Contenido");
    form->Command2->click();
    ASSERT_EQ(printers, 1);
    EXPECT_EQ(form->printer().MarginTop(), 500);
    EXPECT_EQ(form->printer().MarginLeft(), 500);
    EXPECT_EQ(form->printer().MarginRight(), 500);
    EXPECT_EQ(form->printer().MarginBottom(), 500);
    const auto all = words(dir.filePath("form.pdf"));
    int text1 = 0;
    // Header and footer both start as "Text1", so an untouched form prints that word twice.
    for (const Word &w : all)
        text1 += w.text == "Text1";
    EXPECT_EQ(text1, 2) << "header and footer";
    const Word *content = find(all, "Contenido");
    ASSERT_TRUE(content);
    // 500 twips are 25 points, at 20 twips to the point, so the first word starts 25 points from
    // the left and the top of the page.
    EXPECT_NEAR(content->xMin, 25, 1);
    EXPECT_NEAR(content->yMin, 25, 1);
}

TEST_F(SampleForm, MarginTextsAreConvertedBeforeThePrint)
{
    // Surrounding spaces and a plus sign are accepted, and a half goes to the even neighbour:
    // 1000.5 gives 1000, 1441.5 gives 1442.
    form->Text3->setText(" 1000.5 ");
    form->Text4->setText("+1441.5");
    form->Text1->setText("Arriba");
    form->Command2->click();
    ASSERT_EQ(printers, 1);
    EXPECT_EQ(form->printer().MarginTop(), 1000);
    EXPECT_EQ(form->printer().MarginLeft(), 1442);
    EXPECT_EQ(form->printer().Header(), "Arriba");
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SampleForm, AMarginThatIsNoNumberIsNamedAndNothingPrints)
{
    form->Text5->setText("abc");
    form->Text1->setText("Nuevo");
    form->Command2->click();
    EXPECT_EQ(printers, 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("Derecho")) << boxes.calls()[0].text.toStdString();
    // A header still empty shows that the margins are converted before anything is handed to the
    // print object; "Nuevo" never got there.
    EXPECT_EQ(form->printer().Header(), "") << "the object keeps what it had";
    // An empty margin is refused like "abc" and does not count as zero, so a second message
    // follows.
    form->Text5->setText("");
    form->Command2->click();
    EXPECT_EQ(printers, 0);
    EXPECT_EQ(boxes.calls().size(), 2u);
}

TEST(MarginTwips, DecimalWithSignHalvesToEven)
{
    // An empty optional marks a text that is refused: exponents, a decimal comma, trailing letters
    // and blanks. Halves go to the even number, so 2.5 gives 2 and 3.5 gives 4. 2147483647 is the
    // last value that fits; one more gives no value instead of wrapping round.
    const struct {
        const char *text;
        std::optional<std::int32_t> value;
    } rows[] = {
        {"500", 500},   {" +12 ", 12},   {"-7", -7},          {"2.5", 2},     {"3.5", 4},
        {"-2.5", -2},   {".5", 0},       {"7.", 7},           {"", {}},       {"  ", {}},
        {"abc", {}},    {"1e3", {}},     {"12abc", {}},       {"1,5", {}},    {"2147483647", 2147483647},
        {"2147483648", {}}, {"-2147483648", INT32_MIN}, {"99999999999", {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(marginTwips(row.text), row.value) << row.text;
}

} // namespace
