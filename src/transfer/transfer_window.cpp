/*
 * Runs the transfer window: it turns the user's choices into one request, has transfer::run()
 * carry it out and shows the result. The copies run inside the click handler, and their progress
 * callback pumps events so that the bar moves and the stop button answers. The window can
 * therefore be closed, shown again or destroyed while its own handler is on the stack.
 * m_transferring, m_closePending and the shared cancel flag keep those cases apart.
 */
#include "transfer/transfer_window.h"

#include "controls/drive_list.h"
#include "controls/property_bag.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "shell/module1.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_job.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace Module2 {

// Multiplies before dividing, so 50 of 200 gives 5000 / 200 = 25 and 1 of 3 gives 33; the clamp
// holds a count beyond the total at 100.
std::int16_t progressPercent(std::int64_t total, std::int64_t copied)
{
    // An empty file counts as finished, which also keeps a zero total out of the division.
    if (total <= 0)
        return 100;
    // Whole numbers: a floating-point quotient would put 29 of 100 at 28.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(copied * 100 / total, 0, 100));
}

int CopyProgressRoutine(cProg *bar, std::int64_t total, std::int64_t copied)
{
    const std::int16_t percent = progressPercent(total, copied);
    // setValue() repaints and emits a signal even for an unchanged value, hence the comparison.
    if (bar && bar->Value() != percent)
        bar->setValue(percent);
    // Handlers run here may stop the transfer or destroy the window, so bar is not used after this
    // call. A stop travels through the cancel flag, not through the returned 0.
    platform::Clock::processEvents();
    return 0;
}

} // namespace Module2

namespace {

QLabel *heading(const char *text, QWidget *parent, const char *name, int left, int width)
{
    auto *label = placed(new QLabel(text, parent), name, left, 240, width, 255);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(cProg::designFont());
    return label;
}

const QString kTitle = QStringLiteral("Qmark");

} // namespace

transfer_form::transfer_form() : ToolWindow(QString(54, ' ') + "Ventana de Transferencia", 9720, 2505)
{
    setObjectName("transfer_form");
    QWidget *c = client();
    c->setFont(QFont("Arial", 8));

    auto *frame1 = placed(new QGroupBox("Datos", c), "Frame1", 120, 120, 6495, 1095);
    heading("PSP", frame1, "Label1", 240, 1335);
    Drive1 = placed(new controls::DriveList(frame1), "Drive1", 240, 600, 1335, 315);
    heading("FirmWare PSP", frame1, "pp", 1920, 2055);
    Combo1 = placed(new QComboBox(frame1), "Combo1", 1680, 600, 2535, 315);
    heading("Eboot", frame1, "Label3", 4680, 1215);
    Combo2 = placed(new QComboBox(frame1), "Combo2", 4320, 600, 2055, 315);

    auto *frame2 = placed(new QGroupBox("Estado de la transferencia", c), "Frame2", 120, 1320, 6495, 615);
    cProg1 = placed(new cProg(frame2), "cProg1", 120, 240, 6255, 255);
    // Palette and value are spelled out because UserControl_ReadProperties() would fall back to 1
    // and 15 without them.
    cProg1->UserControl_ReadProperties(controls::PropertyBag(
        {{"PaletteColor", 2}, {"Value", 0}, {"Font", cProg::designFont()}}));

    auto *frame3 = placed(new QGroupBox("Nota de interes", c), "Frame3", 6720, 120, 2895, 2295);
    auto *note = placed(new QLabel(
        "Al pulsar transferir se enviara el script lua a la carpeta correspondiente de tu psp "
        "(dependiendo de que firmware tengas). Tambien trasferira el EBOOT escogido dentro de "
        "los dados que hara que tu script se pueda ejecutar sin necesidad de usar el Lua Player "
        "en la PSP. Si tu script necesita archivos adicionales, deberas agregarlos manualmente.",
        frame3), "Label2", 120, 240, 2655, 1935);
    note->setWordWrap(true);
    // Liberation Sans runs a little wider than the fonts the note was laid out for.
    QFont noteFont = note->font();
    noteFont.setPointSizeF(7.5);
    note->setFont(noteFont);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    KewlButtons1 = placed(new QPushButton("&Transferir", c), "KewlButtons1", 1560, 2040, 1575, 375);
    KewlButtons2 = placed(new QPushButton("&Cerrar", c), "KewlButtons2", 3360, 2040, 1575, 375);
    parar = placed(new QPushButton("&Detener", c), "parar", 1560, 2040, 1575, 375);

    connect(Combo1, &QComboBox::currentIndexChanged, this, &transfer_form::Combo1_Click);
    connect(KewlButtons1, &QPushButton::clicked, this, &transfer_form::KewlButtons1_Click);
    connect(KewlButtons2, &QPushButton::clicked, this, &transfer_form::KewlButtons2_Click);
    connect(parar, &QPushButton::clicked, this, &transfer_form::parar_Click);
    Form_Load();
}

void transfer_form::Form_Load()
{
    centreOnHost();
    showStopButton(false);
    // Items go in table order, since readRequest() uses the list's index directly as the index
    // into kFirmwares and kLoaders.
    for (const transfer::Firmware &f : transfer::kFirmwares)
        Combo1->addItem(f.entry);
    for (const transfer::Loader &l : transfer::kLoaders)
        Combo2->addItem(l.entry);
    // Adding the first item to an empty combo box selects it, so the choices are cleared once both
    // lists are full.
    resetChoices();
}

void transfer_form::resetChoices()
{
    Combo1->setCurrentIndex(-1);
    Combo2->setCurrentIndex(-1);
    // Called directly as well, because setCurrentIndex(-1) emits nothing when no entry was
    // selected.
    Combo1_Click();
}

void transfer_form::showStopButton(bool stop)
{
    // Both buttons share one place, and which of them shows depends on whether a transfer runs.
    parar->move(KewlButtons1->pos());
    parar->setVisible(stop);
    KewlButtons1->setVisible(!stop);
}

void transfer_form::Combo1_Click() { KewlButtons1->setEnabled(Combo1->currentIndex() >= 0); }

// An empty result means that the user has already been told why, so the caller just returns.
std::optional<transfer::Request> transfer_form::readRequest()
{
    // The drive, game folder and name are read once: during the copies the user may change
    // the lists or the current document.
    if (const int firmware = Combo1->currentIndex(); firmware >= 0)
        Module1::GameFolderName = transfer::kFirmwares[firmware].gameFolder;
    transfer::Request request;
    request.volumeRoot = Drive1->Drive();
    request.gameFolderName = Module1::GameFolderName;
    request.scriptName = Module1::CurrentScriptName;
    request.scriptText = Module1::CurrentScriptText.value();
    const QString &name = request.scriptName;
    if (request.scriptText.isEmpty()) {
        platform::msgBox("Error en la transmision del Script: " + name, platform::vbOKOnly, kTitle, this);
        return std::nullopt;
    }
    if (const QString problem = transfer::scriptNameProblem(name); !problem.isEmpty()) {
        platform::msgBox(QStringLiteral("No se puede transferir el script \"%1\": su nombre %2.\n"
                                        "Guárdalo con otro nombre antes de transferirlo.").arg(name, problem),
                         platform::vbOKOnly | platform::vbExclamation, kTitle, this);
        return std::nullopt;
    }
    // Without a loader chosen, the one of the previous transfer of this run is copied.
    if (const int loader = Combo2->currentIndex(); loader >= 0) {
        Module1::EbootSourcePath = platform::programPath(transfer::kLoaders[loader].source);
        request.withDrivers = transfer::kLoaders[loader].drivers;
    }
    request.loaderSource = Module1::EbootSourcePath;
    request.dataFolder = platform::programPath("data");
    return request;
}

void transfer_form::KewlButtons1_Click()
{
    // The events pumped during the copies could bring a second call while the first is still
    // running.
    if (m_transferring)
        return;
    const std::optional<transfer::Request> request = readRequest();
    if (!request)
        return;

    // The window may go while its copies run (the program is closed): the copies only reach
    // it through guards, and once they are over nothing of it is touched unless it is there.
    const QPointer<transfer_form> self(this);
    const QPointer<cProg> bar(cProg1);
    // This copy of the shared pointer keeps the flag alive for run() even if the window and its
    // m_cancel are gone. The flag is then zeroed, as an earlier stop leaves it at 1.
    const std::shared_ptr<int> cancel = m_cancel;
    *cancel = 0;
    m_transferring = true;
    showStopButton(true);
    const transfer::Outcome outcome = transfer::run(
        *request, [bar](std::int64_t total, std::int64_t copied) {
            // The guard is read at each call and gives null once the bar has been destroyed.
            return Module2::CopyProgressRoutine(bar.data(), total, copied);
        },
        cancel.get());
    const QString message = transfer::summary(outcome, request->scriptName);
    const int style = platform::vbOKOnly | (outcome.complete() ? platform::vbInformation : platform::vbExclamation);
    if (!self) {
        platform::msgBox(message, style, kTitle);
        return;
    }
    showStopButton(false);
    m_transferring = false;
    // Read before the message box, whose own event loop may change the window's state. A window
    // closed meanwhile is hidden, so the box gets no parent, and it is deleted here because
    // closeEvent() switched off deletion on close.
    const bool closed = m_closePending;
    platform::msgBox(message, style, kTitle, closed ? nullptr : this);
    if (closed)
        deleteLater();
}

void transfer_form::KewlButtons2_Click() { close(); }

// Only raises the flag; the buttons change back when run() has returned to KewlButtons1_Click().
void transfer_form::parar_Click() { *m_cancel = 1; }

void transfer_form::closeEvent(QCloseEvent *event)
{
    // The copy under way runs inside this window's handler: closed meanwhile, the window only
    // hides, and goes once the transfer is over. Shown again meanwhile, it starts afresh.
    if (m_transferring) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_closePending = true;
        // The running transfer keeps its own copy of the choices in the request, so clearing the
        // lists does not affect it.
        resetChoices();
    }
    ToolWindow::closeEvent(event);
}

void transfer_form::showEvent(QShowEvent *event)
{
    // Undoes what closeEvent() set up: with m_closePending false again, the click handler leaves
    // the window open after the copies, and a later ordinary close deletes it.
    if (m_closePending) {
        // The sub-window's close hid its client along with it; the running transfer goes on
        // showing its progress in it.
        m_closePending = false;
        setAttribute(Qt::WA_DeleteOnClose, true);
        client()->show();
    }
    ToolWindow::showEvent(event);
}
