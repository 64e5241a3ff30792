/*
 * Lays out the settings dialog and ties its buttons to their actions. The constructor places the
 * controls in twips, connects the buttons and then fills the check box and path from the settings
 * file through Form_Load(). Accepting writes both values back and closes, while cancelling just
 * closes. The two association buttons act at once, so cancelling afterwards does not undo them.
 */
#include "shell/settings_dialog.h"

#include "platform/program_folder.h"
#include "platform/twips.h"
#include "shell/association.h"
#include "shell/module1.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

QFrame *frameAt(QWidget *parent, int l, int t, int w, int h)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(platform::twipsRect(l, t, w, h));
    return f;
}

// y is the middle of the line: the frame is 30 twips high and starts 15 above it, so y 1920 covers
// 1905 to 1935.
void lineAt(QWidget *parent, int x1, int x2, int y)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(platform::twipsRect(x1, y - 15, x2 - x1, 30));
}

// Liberation Sans runs wider than the font the label was laid out for: the label grows to the
// left, so that its whole text, colon included, ends just before the box that follows.
void fitBefore(QLabel *label, const QWidget *next)
{
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    const int right = next->x() - 2;
    if (label->x() + label->width() <= right && label->width() >= needed)
        return;
    // The right edge lands on right and the width never shrinks. With next at x 256 and 220 pixels
    // needed by a narrower label, right is 254 and the label starts at 34; max(0, ...) stops it
    // leaving the parent on the left.
    const int width = std::max(needed, label->width());
    label->setGeometry(std::max(0, right - width), label->y(), width, label->height());
}

} // namespace

Form2::Form2() : ToolWindow(QString(33, ' ') + "Configuración", 5415, 4350)
{
    setObjectName("Form2");
    QWidget *c = client();
    const QFont arial("Arial", 8);
    c->setFont(arial);

    // Coordinates inside a frame count from that frame's corner, not from the client's.
    QFrame *frame1 = frameAt(c, 120, 120, 5175, 1695);
    auto *label1 = placed(new QLabel("Si quieres asociar la extensión .QMK con Quillmark, clickea en el "
                                     "botón asociar. Asociar .LUA permite poder ver tu script desde el "
                                     "propio Quillmark. Estas asociaciones no son obligatoria pero si "
                                     "recomendada.", frame1), "Label1", 120, 240, 4935, 855);
    label1->setWordWrap(true);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1->setFont(arial);
    Command1 = placed(new QPushButton("Asociar *.qmk", frame1), "Command1", 2040, 1200, 1455, 375);
    KewlButtons4 = placed(new QPushButton("Asociar *.lua", frame1), "KewlButtons4", 3600, 1200, 1455, 375);
    lineAt(c, 120, 5280, 1920);

    QFrame *frame2 = frameAt(c, 120, 2040, 5175, 615);
    Check1 = placed(new QCheckBox("Cargar archivo en blanco nada mas abrir el programa", frame2),
                    "Check1", 240, 240, 4815, 255);
    Check1->setFont(arial);
    lineAt(c, 120, 5280, 2760);

    QFrame *frame3 = frameAt(c, 120, 2880, 5175, 735);
    auto *label2 = placed(new QLabel("Path alternativo del explorador de archivos:", frame3), "Label2", 720, 240,
                          3135, 255);
    Text1 = placed(new QLineEdit(frame3), "Text1", 3840, 240, 375, 285);
    // Text1 must already be placed, since its x sets where the label ends.
    fitBefore(label2, Text1);
    lineAt(c, 120, 5280, 3720);

    Command2 = placed(new QPushButton("Aceptar", c), "Command2", 2280, 3840, 1455, 375);
    KewlButtons3 = placed(new QPushButton("Cancelar", c), "KewlButtons3", 3840, 3840, 1455, 375);

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(KewlButtons4, &QPushButton::clicked, this, &Form2::KewlButtons4_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(KewlButtons3, &QPushButton::clicked, this, &Form2::KewlButtons3_Click);
    // Runs last because it writes to Check1 and Text1, which must exist by then.
    Form_Load();
}

void Form2::Form_Load()
{
    const QString file = Module1::configPath();
    const QString nuevo = Module1::LeerIni(file, "general", "nuevo", "");
    const QString path = Module1::LeerIni(file, "explorador", "path", "");
    // Any other value, including the empty default of a missing key, leaves the box as built:
    // unchecked. The match is exact, so "Si" does not tick it.
    if (nuevo == "no")
        Check1->setChecked(false);
    else if (nuevo == "si")
        Check1->setChecked(true);
    Text1->setText(path);
}

void Form2::Command2_Click()
{
    const QString file = Module1::configPath();
    // Form_Load() compares with these same words, so both places must change together; the splash
    // window also tests "nuevo" for "si".
    Module1::EscribirIni(file, "general", "nuevo", Check1->isChecked() ? "si" : "no");
    Module1::EscribirIni(file, "explorador", "path", Text1->text());
    close();
}

void Form2::KewlButtons3_Click() { close(); }

void Form2::Command1_Click()
{
    Module1::AsociarExtension("Quillmark", association::programExecutable(), ".qmk",
                              platform::programPath("qmarkaplication.ico"));
}

void Form2::KewlButtons4_Click()
{
    // Every field is filled, so Associate raises none of its errors here.
    CAssociate associate;
    associate.setApplicationTitle("Script LUA para PSP");
    associate.setApplicationClass("Script .LUA");
    associate.setExtension(".lua");
    // Unlike .qmk, which gets programExecutable(), .lua gets luaPlayer() as its command.
    associate.setCommandLine(association::luaPlayer());
    associate.setIcon(platform::programPath("lua.ico"));
    associate.Associate();
}
