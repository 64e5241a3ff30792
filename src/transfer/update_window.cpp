/*
 * Lays out a small update dialog and runs a version check against text files in a local folder.
 * Three timers link the parts: one copies the current status into the status bar, one counts
 * seconds while a check runs, and one starts a check and is then stopped by it. The check writes
 * the program's version out, reads both versions back, compares them as text and records a higher
 * one in the ini file; each failure on the way ends it early with a message. Form_Load has to run
 * before a check, since it sets the ini path and the version that the check uses.
 */
#include "transfer/update_window.h"

#include "controls/property_bag.h"
#include "controls/tool_window.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_writer.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/text_encoding.h"
#include "platform/twips.h"
#include "shell/module1.h"
#include "transfer/progress_bar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

// The banner lives in the library's resources, which a static library registers itself.
static void initTransferResources() { Q_INIT_RESOURCE(transfer); }

namespace {

// A timer of the window: an interval of 0 stops it.
void setInterval(QTimer *timer, int ms)
{
    // QTimer takes an interval of 0 as "fire on every pass of the event loop", so 0 has to be
    // turned into a stop here.
    if (ms == 0)
        timer->stop();
    else
        timer->start(ms);
}

QString updatePath(const QString &name) { return platform::programPath("Update/" + name); }

bool readFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // readAll returns whatever it got before an error, so the file's error state decides. On
    // false, bytes may hold part of the file.
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The platform's sequential write of one text value: in double quotes, then CR LF.
bool writeValue(const QString &path, const QString &value)
{
    return platform::writeWholeFile(path, '"' + platform::toNarrow(value) + "\"\r\n").ok;
}

// Leaves value untouched on failure. A file of blanks alone is refused, but one holding just a
// pair of quotes succeeds with an empty value.
bool readFirstValue(const QString &path, QString &value)
{
    QByteArray bytes;
    if (!readFile(path, bytes) || bytes.trimmed().isEmpty())
        return false;
    value = firstInputValue(bytes);
    return true;
}

} // namespace

// Leading blanks and line ends are skipped, so the value may start on a later line. For "3.0.0" in
// quotes the opening quote is at 0 and the closing one at 6, so 6 - 0 - 1 = 5 characters are taken
// from position 1. Without a closing quote the length is -1, which takes the rest of the text,
// line ends included.
QString firstInputValue(const QByteArray &bytes)
{
    platform::TextEncoding encoding;
    const QString text = QString::fromUtf8(platform::toUtf8(bytes, encoding));
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (i < text.size() && text[i] == '"') {
        const qsizetype end = text.indexOf('"', i + 1);
        return text.mid(i + 1, end < 0 ? -1 : end - i - 1);
    }
    // An unquoted value such as " 3.1.0 , x" starts at 1 and stops at the comma at 7; the six
    // characters between them lose their last blank and give "3.1.0".
    qsizetype end = i;
    while (end < text.size() && text[end] != ',' && text[end] != '\r' && text[end] != '\n')
        ++end;
    return text.mid(i, end - i).trimmed();
}

Form7::Form7(QWidget *parent) : QDialog(parent)
{
    setObjectName("Form7");
    // The dialog deletes itself when closed, so it must be created with new and its pointer not
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString(18, ' ') + "Buscando ctualizaciones");
    setFixedSize(platform::twipsToPixels(4695), platform::twipsToPixels(1965));
    setFont(QFont("Arial", 8));

    // Has to come before the pixmap is loaded: until the resources are registered, the ":/" path
    // finds nothing and the label stays empty.
    initTransferResources();
    Image1 = placed(new QLabel(this), "Image1", 120, 120, 4500, 750);
    Image1->setPixmap(QPixmap(":/transfer/update_banner.jpg"));
    Image1->setScaledContents(true);

    ProgressBar1 = placed(new cProg(this), "ProgressBar1", 120, 1080, 4455, 255);
    ProgressBar1->UserControl_ReadProperties(
        controls::PropertyBag({{"PaletteColor", 0}, {"Value", 0}, {"Font", cProg::designFont()}}));

    Label1 = placed(new QLabel(this), "Label1", 120, 1320, 4455, 255);
    QFont labelFont("Arial");
    labelFont.setPointSizeF(9.75);
    Label1->setFont(labelFont);
    // Comes after the font is set, because the label is sized to its text in the current font.
    setStatusLine("Buscando actualizaciones");

    StatusBar1 = placed(new QStatusBar(this), "StatusBar1", 0, 1590, 4695, 375);
    StatusBar1->setSizeGripEnabled(false);
    Panel1 = new QLabel(StatusBar1);
    Panel1->setObjectName("Panel1");
    Panel2 = new QLabel(StatusBar1);
    Panel2->setObjectName("Panel2");
    // Equal stretch factors share the width of the bar between both panels.
    for (QLabel *panel : {Panel1, Panel2}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel, 1);
    }

    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &Form7::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form7::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &Form7::Timer3_Timer);
    // Only the status timer starts here; the other two stay idle until an interval is set.
    setInterval(Timer1, 1);
    Form_Load();
}

void Form7::Form_Load()
{
    m_configPath = Module1::configPath();
    Module1::ProgramVersion = QStringLiteral(QM_VERSION);
    m_status = "Idle";
    Module1::ElapsedSeconds = 0;
    // The status timer is already running and may fire during this call, so the status text is set
    // before it.
    platform::Clock::processEvents();
}

// Other methods only assign m_status; the panel picks the new text up at the next tick.
void Form7::Timer1_Timer() { Panel1->setText("Status: " + m_status); }

void Form7::Timer2_Timer()
{
    // The count stops at the top of its 16-bit range instead of wrapping.
    if (Module1::ElapsedSeconds < INT16_MAX)
        ++Module1::ElapsedSeconds;
    // The number as the platform's Str writes it: a blank before a number without sign.
    const int n = Module1::ElapsedSeconds;
    // A count of 5 shows as "Tiempo: 5 segundos".
    Panel2->setText("Tiempo:" + QString(n < 0 ? "" : " ") + QString::number(n) + " segundos");
}

void Form7::Timer3_Timer() { actualizacion(); }

// The label is resized to each text, so a message longer than the placed width is not cut at the
// old edge.
void Form7::setStatusLine(const QString &text)
{
    Label1->setText(text);
    Label1->adjustSize();
}

// Stops the seconds but leaves the bar and the last count on show, so they tell how far the check
// got. Returning void lets the check leave with a single return statement.
void Form7::stopCheck(const QString &why)
{
    setStatusLine(why);
    setInterval(Timer2, 0);
}

void Form7::actualizacion()
{
    // A QTimer repeats by default; stopping it first keeps one start from running the check again
    // and again.
    setInterval(Timer3, 0);
    Module1::ElapsedSeconds = 0;
    setInterval(Timer2, 1000);
    ProgressBar1->setValue(10);
    m_status = "Comprobando actualizaciones";

    if (!QDir(platform::programPath("Update")).exists())
        return stopCheck("No se encontró la carpeta Update.");
    if (!writeValue(updatePath("miversion.txt"), Module1::ProgramVersion))
        return stopCheck("No se pudo escribir miversion.txt en la carpeta Update.");
    ProgressBar1->setValue(15);
    QString available;
    if (!readFirstValue(updatePath("version.txt"), available))
        return stopCheck("No se pudo leer version.txt en la carpeta Update.");
    ProgressBar1->setValue(30);
    // The program's version is compared as it comes back from the file, so both sides have gone
    // through the same decoding and quote removal. If the read fails, ProgramVersion keeps its old
    // value.
    if (!readFirstValue(updatePath("miversion.txt"), Module1::ProgramVersion))
        return stopCheck("No se pudo leer miversion.txt en la carpeta Update.");
    ProgressBar1->setValue(60);
    m_status = "Comprobacion realizada";

    // Compared as text, by character code: "10.0.0" sorts before "3.0.0".
    if (QString::compare(available, Module1::ProgramVersion, Qt::CaseSensitive) > 0) {
        setStatusLine("Nueva actualizacion disponible: " + available);
        m_status = "Descargando actualizacion";
        Module1::EscribirIni(m_configPath, "update", "ver", available);
    } else {
        setStatusLine("No hay nueva actualizacion disponible.");
    }
    ProgressBar1->setValue(100);
    setInterval(Timer2, 0);
}

namespace transfer {

void actualizacion_online_Click(QWidget *owner)
{
    platform::msgBox("Actualizacion OnLine aun no disponible", platform::vbInformation, "Quillmark v3.0.0",
                     owner);
    Form7 *window = singleWindow<Form7>();
    // The form of setParent without flags would reset them and turn the dialog into a child
    // embedded in its owner, so its own flags are passed along. Without an owner the present
    // parent stays.
    if (owner && window->parentWidget() != owner)
        window->setParent(owner, window->windowFlags());
    window->exec();  // closing the window deletes it
}

} // namespace transfer
