/*
 * Builds the window in which a file is opened into a box and printed with a header, a footer and
 * four margins, and turns typed margins into whole twips. The constructor leaves the option
 * widgets to placeOptions, which also creates both buttons, so captions and connections must
 * follow that call. One button fills the box from a file; the other checks all four margins before
 * it changes the printer object, then hands over texts and margins and prints the box.
 */
#include "printing/print_sample_form.h"

#include "controls/common_dialog.h"
#include "controls/rich_text_box.h"
#include "platform/message_box.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

std::optional<std::int32_t> marginTwips(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    // Rounding comes before the range test, so 2147483647.4 becomes 2147483647 and is kept. A
    // digit string too long for a double turns into infinity and fails the test, which keeps the
    // cast below defined.
    const double value = std::nearbyint(t.toDouble());
    if (!(value >= INT32_MIN && value <= INT32_MAX))
        return std::nullopt;
    return std::int32_t(value);
}

namespace {

QLabel *label(const char *text, QWidget *parent, const char *name, int left, int top)
{
    // The 1000 by 285 size is provisional: adjustSize fits the label to its text.
    auto *l = placed(new QLabel(QString::fromUtf8(text), parent), name, left, top, 1000, 285);
    l->adjustSize();
    return l;
}

QLineEdit *textBox(QWidget *parent, const char *name, int left, int top, int width, const char *text)
{
    return placed(new QLineEdit(text, parent), name, left, top, width, 285);
}

} // namespace

Imprimir::Imprimir()
    : ToolWindow(QString(), 9510, 6660), m_printer(std::make_unique<Class2>()),
      m_dialog(std::make_unique<controls::CommonDialog>())
{
    setObjectName("Imprimir");
    QWidget *c = client();
    // Must precede the labels, which adjustSize measures in the font they inherit from here.
    c->setFont(QFont("Arial", 8));

    auto *frame1 = placed(new QGroupBox(c), "Frame1", 0, 0, 9255, 3495);
    RichTextBox1 = placed(new controls::RichTextBox(frame1), "RichTextBox1", 120, 120, 9015, 3255);
    // The second box has no part in the form's work and no place of its own: it stays hidden.
    txtFile = placed(new controls::RichTextBox(frame1), "txtFile", 120, 120, 9015, 3255);
    // Created after RichTextBox1 with the same rectangle, this box would cover it if shown.
    txtFile->hide();

    auto *frame2 = placed(new QGroupBox("Opciones", c), "Frame2", 0, 3720, 9135, 2655);
    placeOptions(frame2);

    Command1->setText(" Abrir archivo ");
    Command2->setText("Imprimir RichTextbox ");
    setWindowTitle(QString::fromUtf8(" Ejemplo de impresión de un RichTextBox "));
    connect(Command1, &QPushButton::clicked, this, &Imprimir::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Imprimir::Command2_Click);
}

// Defined here because the header only forward-declares CommonDialog, and unique_ptr needs the
// complete type to delete it.
Imprimir::~Imprimir() = default;

// The Qt parents own these widgets; the form's pointers only refer to them and must not be deleted
// separately.
void Imprimir::placeOptions(QWidget *frame)
{
    label("Texto del Encabezado:", frame, "Label1", 120, 600);
    Text1 = textBox(frame, "Text1", 1920, 600, 4335, "Text1");
    label("Texto del Pie", frame, "Label2", 120, 960);
    Text2 = textBox(frame, "Text2", 1920, 960, 4335, "Text1");

    auto *frame3 = placed(new QGroupBox("Margenes en Twips", frame), "Frame3", 6360, 360, 2535, 2055);
    label("Superior", frame3, "Label3", 600, 360);
    Text3 = textBox(frame3, "Text3", 1560, 360, 855, "500");
    label("Izquierdo", frame3, "Label4", 600, 720);
    Text4 = textBox(frame3, "Text4", 1560, 720, 855, "500");
    label("Derecho", frame3, "Label5", 600, 1080);
    Text5 = textBox(frame3, "Text5", 1560, 1080, 855, "500");
    label("Inferior", frame3, "Label6", 600, 1440);
    Text6 = textBox(frame3, "Text6", 1560, 1440, 855, "500");

    Command1 = placed(new QPushButton(frame), "Command1", 1920, 1560, 2055, 375);
    Command2 = placed(new QPushButton(frame), "Command2", 4080, 1560, 2055, 375);
}

void Imprimir::Command1_Click()
{
    m_dialog->Filter = "Archivos RTF|*.RTF|Archivos de texto|*.Txt|Todos los Archivos|*.*";
    // A cancelled dialog loads nothing, also after an earlier choice: reloading that file
    // would throw away what was typed into the box since.
    if (!m_dialog->ShowOpen(this) || m_dialog->FileName.isEmpty())
        return;
    if (!RichTextBox1->LoadFile(m_dialog->FileName))
        platform::msgBox("No se pudo leer el archivo:\n" + m_dialog->FileName, platform::vbExclamation,
                         "Qmark", this);
}

void Imprimir::Command2_Click()
{
    // The order top, left, right, bottom fixes the meaning of the margins indices used by the
    // setters below.
    const std::pair<QLineEdit *, const char *> fields[] = {
        {Text3, "Superior"}, {Text4, "Izquierdo"}, {Text5, "Derecho"}, {Text6, "Inferior"}};
    std::int32_t margins[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::int32_t> m = marginTwips(fields[i].first->text());
        if (!m) {
            // The first bad field ends the click: with "500" and then "abc", the message names
            // Izquierdo, Text4 gets the focus and m_printer keeps its earlier values.
            platform::msgBox(QString("El margen %1 debe ser un número de twips.").arg(fields[i].second),
                             platform::vbExclamation, "Qmark", this);
            fields[i].first->setFocus();
            return;
        }
        margins[i] = *m;
    }
    m_printer->setHeader(Text1->text());
    m_printer->setFooter(Text2->text());
    m_printer->setMarginTop(margins[0]);
    m_printer->setMarginLeft(margins[1]);
    m_printer->setMarginRight(margins[2]);
    m_printer->setMarginBottom(margins[3]);
    // This overload picks the printer and reports failures itself, so there is no result to check.
    m_printer->Imprimir(*RichTextBox1);
}
