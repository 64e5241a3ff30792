#pragma once
// A shown main window over a program folder of the test's own, with message boxes and file
// dialogs answered by the test.
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "support/test_support.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module1::OpenDocumentCount = 0;
        Module1::RunScriptText.clear();
        main = std::make_unique<MDIForm1>();
        main->Form_Load();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void TearDown() override { main.reset(); }

    frmDocumento *nuevo()
    {
        main->action("mnuarchivonuevo")->trigger();
        return main->LastNewDocument.data();
    }
    void trigger(const char *name) { main->action(name)->trigger(); }
    // Closes a window and lets its deferred deletion run, as the event loop would.
    static void closeWindow(QWidget *w)
    {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    testing_support::ProgramFolder folder;
    testing_support::MessageBoxes boxes;
    testing_support::FileDialogs dialogs;
    std::unique_ptr<MDIForm1> main;
};
