/*
 * Lays out a fixed-size, frameless dialog with pictures, a description and one button that closes
 * it, then centres it on the primary screen. Positions are given in twips and converted by
 * twipsRect, and the dialog owns its child widgets through Qt's parent links.
 */
#include "shell/about_box.h"

#include "platform/twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
QLabel *picture(QWidget *parent, const char *name, const QString &resource, const QRect &r)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(r);
    // KeepAspectRatio fits the whole picture inside r, so it can be smaller than the label in one
    // direction: a square image in a wide rectangle takes its size from the height.
    label->setPixmap(QPixmap(resource).scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}
} // namespace

Form3::Form3(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    using platform::twipsRect;
    setObjectName("Form3");
    setWindowTitle("Acerca de Quillmark");
    setFont(QFont("Arial", 8));
    setFixedSize(twipsRect(0, 0, 6240, 5385).size());
    setAutoFillBackground(true);

    picture(this, "Image1", ":/shell/banner.png", twipsRect(1320, 0, 4500, 750));
    picture(this, "Image2", ":/shell/icon.png", twipsRect(360, 120, 480, 480));
    // Each rule is 30 twips high and starts 15 above y, which centres it on y: 840 gives 825 to
    // 855. Both lie between the banner's bottom at 750 and the text's top at 1080.
    for (int y : {840, 960}) {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(twipsRect(0, y - 15, 6240, 30));
    }
    auto *text = new QLabel(
        "Quillmark nace como consecuencia a la falta de entornos de desarrollo del lenguaje de "
        "script LUA para la videoconsola Sony PSP. Integra gran parte del lenguaje LUA pero no "
        "todo. Permite funciones tales como generar el archivo .lua para poder colocar este "
        "directamente en la PSP y provar lo programado.", this);
    text->setObjectName("lblcontenido");
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(twipsRect(120, 1080, 6015, 2115));
    auto *label2 = new QLabel("Info del Coder y BetaTester del proyecto:", this);
    label2->setObjectName("Label2");
    label2->setGeometry(twipsRect(120, 3360, 5055, 255));
    auto *label3 = new QLabel("Equipo de Quillmark · quillmark@example.org", this);
    label3->setObjectName("Label3");
    label3->setGeometry(twipsRect(120, 3600, 5055, 255));
    picture(this, "Image3", ":/shell/icon.png", twipsRect(120, 4080, 1215, 1185));

    auto *ok = new QPushButton("Aceptar", this);
    ok->setObjectName("cmdOK");
    ok->setGeometry(twipsRect(4800, 4920, 1260, 345));
    // Lets Enter press the button; Escape closes the dialog too, through QDialog's own reject.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Without a screen the position is left alone. The subtraction uses the dialog's own centre,
    // so the fixed size must already be set.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
