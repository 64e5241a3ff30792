// Start-up: the splash fade and what opens after it.
#include "shell/document_window.h"
#include "shell/settings_dialog.h"
#include "shell/splash_window.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "support/shell_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Runs the splash through its fade and checks what start-up leaves behind: the main window, the
// first-run window, the open documents and any message box. Tests put config.ini and the command
// line in place first, then call start(), or build the splash themselves when they need to close
// it early. Both ways connect the signals before Form_Load() and show(), then wait for finished()
// before reading any windows. The folder, the message boxes and the clock belong to the fixture,
// so they stay the same when one test starts twice.
class Startup : public testing_support::ShellTest {
protected:
    // Runs the splash to its end; returns the alpha values it applied.
    std::vector<int> start()
    {
        std::vector<int> alphas;
        auto *splash = new Form0;
        // The lambda holds a reference to the local vector, so the splash may apply no further
        // alpha once start() has returned.
        QObject::connect(splash, &Form0::alphaApplied, [&](int a) { alphas.push_back(a); });
        QSignalSpy finished(splash, &Form0::finished);
        splash->Form_Load();
        splash->show();
        // wait() counts only signals that arrive while it runs, so finished() has to come from the
        // event loop and not from inside Form_Load() or show().
        EXPECT_TRUE(finished.wait(5000));
        return alphas;
    }

    // Needs an existing main window, as instance() is dereferenced. Child windows that are not
    // documents are left out, and the rest keep the order of subWindowList(), by default the order
    // of creation.
    QStringList captions()
    {
        QStringList out;
        for (QMdiSubWindow *w : children(*MDIForm1::instance()))
            if (qobject_cast<frmDocumento *>(w))
                out << w->windowTitle();
        return out;
    }

    // Without it the fade would sleep 502 * 10 = 5020 ms, longer than the 5000 ms that start()
    // waits.
    testing_support::FastClock clock;
};

TEST_F(Startup, FadesInAndOutNeverFullyOpaque)
{
    folder.write("config.ini", "[inicio]\r\nejecuciones=1\r\n");
    const std::vector<int> alphas = start();
    std::vector<int> expected;
    for (int a = 0; a <= 250; ++a) expected.push_back(a);
    // 250 is applied twice in a row, once by each half: 251 values up and 251 down make the 502
    // steps counted below.
    for (int a = 250; a >= 0; --a) expected.push_back(a);
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(clock.sleptMs(), 502 * 10);
    ASSERT_NE(MDIForm1::instance(), nullptr);
    EXPECT_EQ(MDIForm1::instance()->windowTitle(), "Quillmark v3.0.0");
}

struct RunCase {
    const char *name;
    QByteArray config;  // empty: no config.ini
    bool firstRun;
    QStringList documents;
};
void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class StartupRuns : public Startup, public ::testing::WithParamInterface<RunCase> {};

TEST_P(StartupRuns, OpensWhatTheSettingsSay)
{
    // An empty file would be a different case from a missing one, so nothing is written for the
    // empty row.
    if (!GetParam().config.isEmpty())
        folder.write("config.ini", GetParam().config);
    start();
    EXPECT_EQ(singleWindow<Form2>(false) != nullptr, GetParam().firstRun);
    EXPECT_EQ(captions(), GetParam().documents);
    EXPECT_EQ(Module1::OpenDocumentCount, GetParam().documents.size());
    if (GetParam().firstRun) {
        // The first run stores the count, so a missing, zero or unreadable value ends up as "1"
        // and the next start is a normal one.
        EXPECT_EQ(Module1::LeerIni(folder.file("config.ini"), "inicio", "ejecuciones", ""), "1");
    }
}

// The "zero" row shows that a first run opens no blank document even with nuevo=si. The other rows
// show that spaces around the value are ignored but capitals are not, and that a count above 1,
// such as 7, is no first run either.
INSTANTIATE_TEST_SUITE_P(Settings, StartupRuns, ::testing::Values(
    RunCase{"noConfig", "", true, {}},
    RunCase{"zero", "[inicio]\r\nejecuciones=0\r\n[general]\r\nnuevo=si\r\n", true, {}},
    RunCase{"notANumber", "[inicio]\r\nejecuciones=abc\r\n", true, {}},
    RunCase{"nuevoSi", "[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=si\r\n", false, {"Nuevo script 1"}},
    RunCase{"nuevoSpacesSi", "[inicio]\r\nejecuciones=7\r\n[general]\r\nnuevo=  si \r\n", false, {"Nuevo script 1"}},
    RunCase{"nuevoCapitals", "[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=SI\r\n", false, {}},
    RunCase{"nuevoNo", "[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=no\r\n", false, {}}),
    testing_support::CaseName());

TEST_F(Startup, SecondStartAfterFirstRunIsNormal)
{
    start();
    ASSERT_NE(singleWindow<Form2>(false), nullptr);
    // Removes the first main window and resets the counters but keeps the folder, so the second
    // start finds the config.ini that the first one wrote. GoogleTest calls TearDown() once more
    // at the end, for the second window.
    TearDown();
    start();
    EXPECT_EQ(singleWindow<Form2>(false), nullptr);
}

TEST_F(Startup, CommandLineDocumentOpensBeforeTheBlankOne)
{
    folder.write("config.ini", "[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=si\r\n");
    folder.write("scripts/juego.lua", "print(1)\r\n");
    platform::setCommandLine(folder.file("scripts/juego.lua"));
    start();
    // The blank document gets number 2 because the one from the command line already counts.
    EXPECT_EQ(captions(), (QStringList{"juego.lua", "Nuevo script 2"}));
    auto *doc = qobject_cast<frmDocumento *>(children(*MDIForm1::instance()).first());
    EXPECT_EQ(doc->txtFile->Text(), "print(1)\r\n");
    EXPECT_EQ(doc->size(), platform::twipsRect(0, 0, 8000, 10350).size());
    EXPECT_EQ(doc->pos(), QPoint(0, 0));
}

TEST_F(Startup, UnreadableCommandLineFileOpensNothing)
{
    folder.write("config.ini", "[inicio]\r\nejecuciones=1\r\n");
    platform::setCommandLine(folder.file("missing.qmk"));
    start();
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("missing.qmk"));
}

// Alt+F4 on the splash: the close arrives through the events that the fade lets run. The fade
// ends there, start-up goes on, and the window goes away only once start-up is done with it.
TEST_F(Startup, ClosingTheSplashDuringTheFadeEndsTheFadeAndGoesOn)
{
    folder.write("config.ini", "[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=si\r\n");
    QPointer<Form0> splash = new Form0;
    int stepsAfterClose = 0;
    bool closing = false;
    QObject::connect(splash, &Form0::alphaApplied, [&](int alpha) {
        if (closing) {
            ++stepsAfterClose;
        } else if (alpha == 100) {
            closing = true;
            // Queued, so that the close is delivered by event processing and not from inside the
            // alphaApplied signal.
            QMetaObject::invokeMethod(splash, [&] { splash->close(); }, Qt::QueuedConnection);
        }
    });
    QSignalSpy finished(splash.data(), &Form0::finished);
    bool aliveAtFinish = false;
    // Checked while finished() is being emitted; by the time wait() returns, the splash could
    // already be gone.
    QObject::connect(splash, &Form0::finished, [&] { aliveAtFinish = !splash.isNull(); });
    splash->Form_Load();
    splash->show();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(aliveAtFinish);
    EXPECT_LE(stepsAfterClose, 1);  // the step in which the close was delivered, at most
    ASSERT_NE(MDIForm1::instance(), nullptr);
    EXPECT_TRUE(MDIForm1::instance()->isVisible());
    EXPECT_EQ(captions(), QStringList{"Nuevo script 1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
}

TEST_F(Startup, ClosingTheSplashBeforeTheFadeSkipsItAndGoesOn)
{
    folder.write("config.ini", "[inicio]\r\nejecuciones=1\r\n");
    QPointer<Form0> splash = new Form0;
    int steps = 0;
    QObject::connect(splash, &Form0::alphaApplied, [&] { ++steps; });
    QSignalSpy finished(splash.data(), &Form0::finished);
    splash->Form_Load();
    splash->show();
    // No events have been processed since show(), so the fade has not applied its first step yet.
    splash->close();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(steps, 0);
    ASSERT_NE(MDIForm1::instance(), nullptr);
    EXPECT_TRUE(MDIForm1::instance()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 2000));
}

} // namespace
