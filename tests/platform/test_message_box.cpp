// The message box as the user meets it (no responder): Escape and the close box per style.
#include "platform/message_box.h"
#include "support/test_support.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Row {
    const char *name;
    int style;
    bool escapeAnswers;  // Escape closes the box with `answer`; else the box stays open
    int answer;
};

class MessageBoxKeys : public ::testing::TestWithParam<Row> {};

// Presses Escape in the box once it is up, then tries its close box; stayedOpen tells whether
// the box outlived both, and such a box is then answered by its last button.
void escapeThenLastButton(bool &stayedOpen)
{
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        stayedOpen = box->isVisible();
        if (stayedOpen) {
            box->close();  // the close box too leaves a box without Cancel open
            QApplication::processEvents();
            stayedOpen = box->isVisible();
            if (stayedOpen)
                box->buttons().constLast()->click();
        }
    });
}

TEST_P(MessageBoxKeys, EscapeAnswersCancelOrTheOnlyButtonAndNothingInYesNo)
{
    const Row &row = GetParam();
    // Yes/No lists "No" last: a box that stayed open answers No through its button.
    bool stayedOpen = false;
    escapeThenLastButton(stayedOpen);
    const int got = platform::msgBox("¿Salir del programa?", row.style, "Quillmark");
    EXPECT_EQ(stayedOpen, !row.escapeAnswers);
    EXPECT_EQ(got, row.answer);
}

INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxKeys,
                         ::testing::Values(Row{"OkOnly", platform::vbOKOnly, true, platform::vbOK},
                                           Row{"OkCancel", platform::vbOKCancel, true, platform::vbCancel},
                                           Row{"YesNoCancel", platform::vbYesNoCancel | platform::vbQuestion,
                                               true, platform::vbCancel},
                                           Row{"YesNo", platform::vbYesNo | platform::vbQuestion, false,
                                               platform::vbNo}),
                         testing_support::CaseName());

} // namespace
