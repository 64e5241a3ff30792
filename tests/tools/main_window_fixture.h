#pragma once
// The shell fixture with its main window shown and active, and the commands the tool tests use.
#include "shell/document_window.h"
#include "app/wiring.h"
#include "support/shell_fixture.h"

#include <QTest>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class MainWindowTest : public testing_support::ShellTest {
protected:
    void wire(MDIForm1 &m) override { app::wireCommands(m); }
    void SetUp() override
    {
        ShellTest::SetUp();
        main = &mainWindow();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    frmDocumento *nuevo()
    {
        trigger("mnuarchivonuevo");
        return main->LastNewDocument.data();
    }
    void trigger(const char *name) { main->action(name)->trigger(); }
    // Closes a window and lets its deferred deletion run, as the event loop would.
    static void closeWindow(QWidget *w)
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MDIForm1 *main = nullptr;
};
