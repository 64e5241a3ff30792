/*
 * Builds the coordinates tool in fixed design positions: a picture box with a two-line crosshair
 * on the left, buttons and readouts on the right. An event filter on the picture box turns raw
 * mouse events into calls of Picture1_MouseMove and Picture1_Click. A move writes the position
 * labels and shifts the crosshair, and a click copies what those labels show, so the move must
 * come first. JPEG files and the restored screen picture go through loadPicture, while the PNG
 * button only emits a signal. Control geometry and crosshair ends are in twips, whereas mouse
 * events arrive in pixels.
 */
#include "tools/coordinates_window.h"

#include "controls/common_dialog.h"
#include "controls/line_control.h"
#include "controls/picture_box.h"
#include "platform/message_box.h"
#include "platform/number_text.h"
#include "platform/program_folder.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Design geometry of the picture box in twips: 481 x 273 pixels at 15 twips a pixel.
constexpr int kPictureLeft = 120, kPictureTop = 240, kPictureWidth = 7215, kPictureHeight = 4095;
// The pointer's twips become pixels at a fixed 15, whatever the screen's resolution.
constexpr float kTwipsPerPixel = 15;
const QColor kCrosshair(255, 0, 0);

} // namespace

// The three builders fill in the public widget pointers, so none of those pointers may be used
// before its builder has run. The controls inherit the font set on the client widget.
Form5::Form5()
    : ToolWindow(QString(54, ' ') + "Coordenadas de pantalla", 9705, 4665), m_dialog(new controls::CommonDialog)
{
    setObjectName("Form5");
    QWidget *c = client();
    c->setFont(QFont("Arial", 8));
    buildPicture(c);
    buildButtons(c);
    buildData(c);
    Form_Load();
}

// Defined here, where CommonDialog is a complete type; the header only declares it forward, and
// unique_ptr needs the full type to delete it.
Form5::~Form5() = default;

QImage Form5::builtInPicture()
{
    // A new QImage holds uninitialised pixels, so the fill is what makes it black.
    QImage picture(480, 272, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

void Form5::buildPicture(QWidget *c)
{
    auto *frame1 = placed(new QGroupBox(c), "Frame1", 120, 120, 7455, 4455);
    Picture1 = placed(new controls::PictureBox(frame1), "Picture1", kPictureLeft, kPictureTop, kPictureWidth,
                      kPictureHeight);
    Picture1->setBackColor(0x000000);
    Picture1->setPicture(builtInPicture());
    // Without tracking, Qt sends move events only while a button is held, and the crosshair would
    // not follow a free pointer.
    Picture1->setMouseTracking(true);
    Picture1->setCursor(Qt::CrossCursor);
    Picture1->installEventFilter(this);
    Line2 = new controls::Line(Picture1, kCrosshair);
    Line2->setObjectName("Line2");
    // Spans the picture's full height: 4080 / 15 = 272 pixels. It starts at x = 3000 / 15 = 200
    // until the first move.
    Line2->setEnds(3000, 0, 3000, 4080);
    Line3 = new controls::Line(Picture1, kCrosshair);
    Line3->setObjectName("Line3");
    Line3->setEnds(7200, 720, 0, 720);
}

void Form5::buildButtons(QWidget *c)
{
    auto *frame3 = placed(new QGroupBox("Insertar Imágen", c), "Frame3", 7560, 120, 2055, 1815);
    KewlButtons5 = placed(new QPushButton("Imágenes .JPG", frame3), "KewlButtons5", 120, 360, 1815, 375);
    KewlButtons6 = placed(new QPushButton("Imágenes. PNG", frame3), "KewlButtons6", 120, 840, 1815, 375);
    KewlButtons4 = placed(new QPushButton("Restaurar pantalla", frame3), "KewlButtons4", 120, 1320, 1815, 375);
    connect(KewlButtons5, &QPushButton::clicked, this, &Form5::KewlButtons5_Click);
    connect(KewlButtons6, &QPushButton::clicked, this, &Form5::KewlButtons6_Click);
    connect(KewlButtons4, &QPushButton::clicked, this, &Form5::KewlButtons4_Click);
}

void Form5::buildData(QWidget *c)
{
    auto *frame2 = placed(new QGroupBox("Datos", c), "Frame2", 7560, 2040, 2055, 2535);
    placed(new QLabel("Posicion X:", frame2), "Label1", 120, 240, 1200, 255);
    labelx = placed(new QLabel("x", frame2), "labelx", 1320, 240, 615, 255);
    placed(new QLabel("Posicion Y:", frame2), "Label2", 120, 600, 1200, 255);
    labely = placed(new QLabel("y", frame2), "labely", 1320, 600, 615, 255);
    auto *line1 = new controls::Line(frame2, frame2->palette().color(QPalette::Mid));
    line1->setObjectName("Line1");
    line1->setEnds(120, 960, 1800, 960);
    placed(new QLabel("Posicion Pulsada", frame2), "Label4", 120, 1080, 1695, 255);
    pp = placed(new QLabel("(x,y)", frame2), "pp", 120, 1320, 1695, 255);
    KewlButtons2 = placed(new QPushButton("Cerrar", frame2), "KewlButtons2", 120, 2040, 1815, 375);
    connect(KewlButtons2, &QPushButton::clicked, this, &Form5::KewlButtons2_Click);
}

void Form5::Form_Load()
{
    centreOnHost();
}

// Watches the picture box without consuming its events: after the switch each one still goes on to
// the base class filter, whose result is returned.
bool Form5::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Picture1)
        return ToolWindow::eventFilter(watched, event);
    const double tpp = platform::twipsPerPixelExact();
    const int border = Picture1->borderWidth();
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Takes the border off so that 0,0 is the inside corner, then scales by the screen's real
        // ratio. With a border of 1 and 10 twips a pixel, a pointer at 151 gives 150 * 10 = 1500
        // twips, which the label shows as 1500 / 15 = 100.
        const QPointF at = (mouse->position() - QPointF(border, border)) * tpp;
        Picture1_MouseMove(int(mouse->buttons()), int(mouse->modifiers()), float(at.x()), float(at.y()));
        break;
    }
    case QEvent::MouseButtonPress:
        // Each press overwrites the flag, so pressing another button while the left one is down
        // cancels the pending click.
        m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click needs a left press and a left release inside the box; dragging out before
        // letting go cancels it.
        const bool click = m_pressed && mouse->button() == Qt::LeftButton &&
                           Picture1->rect().contains(mouse->position().toPoint());
        m_pressed = false;
        if (click)
            Picture1_Click();
        break;
    }
    default:
        break;
    }
    return ToolWindow::eventFilter(watched, event);
}

void Form5::Picture1_MouseMove(int, int, float X, float Y)
{
    labelx->setText(platform::numberText(X / kTwipsPerPixel));
    labely->setText(platform::numberText(Y / kTwipsPerPixel));
    const int x = int(std::lround(X)), y = int(std::lround(Y));
    // Only x changes here and only y on the next line, so each line keeps its length across the
    // picture.
    Line2->setEnds(x, Line2->Y1(), x, Line2->Y2());
    Line3->setEnds(Line3->X1(), y, Line3->X2(), y);
}

// Reads the labels, not the mouse, so it reports the last move: 100 and 50 give "(100,50)". Before
// any move the labels still hold their initial letters.
void Form5::Picture1_Click() { pp->setText("(" + labelx->text() + "," + labely->text() + ")"); }

void Form5::loadPicture(const QString &path)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    // A failed read yields a null image, so returning here, before setPicture, is what keeps the
    // old picture.
    if (picture.isNull()) {
        platform::msgBox("No se pudo cargar la imagen:\n" + path, platform::vbExclamation, "Qmark", this);
        return;
    }
    Picture1->setPicture(picture.convertToFormat(QImage::Format_RGB32));
}

// The box keeps its size and place; a cancelled dialog leaves the picture as it is.
void Form5::KewlButtons5_Click()
{
    m_dialog->Filter = "Archivos .jpg|*.jpg";
    if (m_dialog->ShowOpen(this))
        loadPicture(m_dialog->FileName);
}

// Opens nothing itself; without a connected receiver the button has no effect.
void Form5::KewlButtons6_Click() { emit pngBrowserRequested(); }

void Form5::KewlButtons4_Click()
{
    // Size and place are reset before the load, so they are restored even if the file cannot be
    // read. Width and height are passed in twips, but move takes pixels, hence the conversion.
    Picture1->setWidth(kPictureWidth);
    Picture1->setHeight(kPictureHeight);
    Picture1->move(platform::twipsToPixels(kPictureLeft), platform::twipsToPixels(kPictureTop));
    loadPicture(platform::programPath("pspantalla/pantalla.jpg"));
}

void Form5::KewlButtons2_Click() { close(); }
