#pragma once
// A main window of the test's own over a temporary program folder, with message boxes and
// dialogs answered by the test.
#include "platform/application.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace testing_support {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        platform::setEndProgramHook([this] { ++programEnds; });
    }
    void TearDown() override
    {
        delete MDIForm1::instance();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setEndProgramHook({});
        resetState();
    }

    // Creates and loads the main window as start-up does.
    MDIForm1 &mainWindow()
    {
        Module1::initResources();
        auto *main = new MDIForm1;
        wire(*main);
        main->show();
        main->Form_Load();
        return *main;
    }

    // Fixtures of the whole program register the commands of the other windows here.
    virtual void wire(MDIForm1 &) {}

    static void trigger(MDIForm1 &main, const char *action) { main.action(action)->trigger(); }

    static QList<QMdiSubWindow *> children(MDIForm1 &main) { return main.mdiArea()->subWindowList(); }

    static void resetState()
    {
        Module1::OpenDocumentCount = 0;
        Module1::CurrentScriptName.clear();
        Module1::CurrentScriptText.set(QString());
        Module1::RunScriptText.clear();
        Module1::ExplorerDocument = nullptr;
    }

    int programEnds = 0;
    ProgramFolder folder;
    MessageBoxes boxes;
    FileDialogs dialogs;
};

} // namespace testing_support
