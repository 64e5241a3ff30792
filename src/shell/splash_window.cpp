/*
 * Runs the start-up sequence behind a fading splash. Form_Load() reads the settings and starts the
 * timer; its first tick runs the whole fade in a blocking loop, opens the main window, emits
 * finished() and closes. The loop lets events through, so m_fading, m_fadeCut and m_done keep a
 * second tick or an early close from breaking the sequence.
 */
#include "shell/splash_window.h"

#include "platform/clock.h"
#include "platform/twips.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "shell/settings_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

Form0::Form0() : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint), Timer1(new QTimer(this))
{
    using platform::twipsRect;
    setObjectName("Form0");
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont("Arial", 8));
    setFixedSize(twipsRect(0, 0, 5295, 1695).size());
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    auto *banner = new QLabel(this);
    banner->setObjectName("Image1");
    banner->setGeometry(twipsRect(720, 0, 4500, 750));
    // Scaled to banner->size(), so the geometry must be set first.
    banner->setPixmap(QPixmap(":/shell/banner.png").scaled(banner->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *icon = new QLabel(this);
    icon->setObjectName("Image2");
    icon->setGeometry(twipsRect(120, 120, 480, 480));
    icon->setPixmap(QPixmap(":/shell/icon.png").scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *notice = new QLabel("Quillmark v3.0.0. Editor de scripts LUA para PSP. Software libre.", this);
    notice->setGeometry(twipsRect(120, 900, 5055, 600));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);

    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Form0::Timer1_Timer);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void Form0::MakeWindowTransparent(QWidget *window, unsigned char alphaAmount)
{
    window->setWindowOpacity(alphaAmount / 255.0);
}

void Form0::Form_Load()
{
    m_configPath = Module1::configPath();
    m_ejecuciones = Module1::LeerIni(m_configPath, "inicio", "ejecuciones", "");
    m_nuevo = Module1::LeerIni(m_configPath, "general", "nuevo", "");
    MakeWindowTransparent(this, 0);
    // Replaces the constructor's 500, so the fade starts after about 10 ms.
    Timer1->setInterval(10);
    Timer1->start();
}

void Form0::fade()
{
    auto step = [this](int alpha) {
        platform::Clock::sleep(10);
        MakeWindowTransparent(this, static_cast<unsigned char>(alpha));
        emit alphaApplied(alpha);
        platform::Clock::processEvents();
    };
    // m_fadeCut is tested before each step, so a close skips the rest of both loops. Uncut, they
    // run 251 steps each, and the peak of 250 gives an opacity of about 0.98, not 1.
    for (int alpha = 0; alpha <= 250 && !m_fadeCut; ++alpha)
        step(alpha);
    for (int alpha = 250; alpha >= 0 && !m_fadeCut; --alpha)
        step(alpha);
}

void Form0::Timer1_Timer()
{
    // The fade processes events, which must not start it a second time.
    if (m_fading)
        return;
    // Never reset, so the sequence runs once per window.
    m_fading = true;
    fade();
    Timer1->stop();
    openWindows();
    // Must be set before close(), or closeEvent() would refuse it; finished() goes out first
    // because closing deletes the window.
    m_done = true;
    emit finished();
    close();
}

void Form0::closeEvent(QCloseEvent *event)
{
    // Closed by the user (Alt+F4) before start-up is done, for instance while the fade runs
    // and lets events through: the window would be deleted under the fade. The fade ends
    // instead, start-up goes on, and the window closes itself when it is done.
    if (!m_done) {
        m_fadeCut = true;
        hide();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void Form0::openWindows()
{
    auto *main = MDIForm1::instance() ? MDIForm1::instance() : new MDIForm1;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    main->Form_Load();

    // A missing or non-numeric count counts as a first run.
    bool numeric = false;
    // "1" means a later run; "", "abc" and "0" mean a first run. The stored number is not raised
    // at each start: it only goes to "1".
    const double runs = m_ejecuciones.trimmed().toDouble(&numeric);
    if (numeric && runs != 0) {
        if (m_nuevo == "si") {
            StartupDocument = main->newDocument();
            main->showExplorer();
        }
    } else {
        // showTool() does not wait, so the count is stored while the dialog is still open, whether
        // it is then accepted or not.
        singleWindow<Form2>()->showTool(true);
        Module1::EscribirIni(m_configPath, "inicio", "ejecuciones", "1");
    }
}
