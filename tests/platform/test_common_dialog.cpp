// The open and save dialog as the user meets it (Qt's own dialog, no responder).
#include "controls/common_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the dialog; answer looks at it while it is open and closes it.
void runDialog(controls::CommonDialog &dialog, bool save, const std::function<void(QFileDialog &)> &answer)
{
    // Queued before the dialog opens, because ShowSave and ShowOpen block until it closes; the
    // timer then fires in the dialog's own event loop. Capturing by reference holds for the same
    // reason. `answer` must close the dialog, or this function never returns.
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        answer(*shown);
    });
    if (save)
        dialog.ShowSave();
    else
        dialog.ShowOpen();
}

// The description lacks the pattern, so the dialog shows it with "(*.qmk)" appended. Where the
// description already contains the pattern, as in the next test, it is shown unchanged.
TEST(CommonDialog, SaveAsksNoQuestionOfItsOwnAndCancelKeepsTheName)
{
    controls::CommonDialog dialog;
    dialog.Filter = "Archivos .qmk|*.qmk";
    dialog.FileName = "/tmp/previo.qmk";
    runDialog(dialog, true, [](QFileDialog &shown) {
        EXPECT_TRUE(shown.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(shown.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(shown.nameFilters(), QStringList{"Archivos .qmk (*.qmk)"});
        shown.reject();
    });
    EXPECT_EQ(dialog.FileName, "/tmp/previo.qmk");
}

TEST(CommonDialog, ChosenFileMakesItsFolderCurrent)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("sub"));
    QFile f(dir.filePath("sub/a.lua"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The current folder belongs to the whole process and choosing a file changes it, so it is
    // kept here and put back at the end.
    const QString old = QDir::currentPath();
    controls::CommonDialog dialog;
    dialog.Filter = "Archivos Quillmark (*.qmk)|*.qmk|Archivos LUA (*.lua)|*.lua";
    dialog.DialogTitle = " Abrir archivo ... ";
    runDialog(dialog, false, [&](QFileDialog &shown) {
        EXPECT_EQ(shown.windowTitle(), " Abrir archivo ... ");
        EXPECT_EQ(shown.nameFilters(), (QStringList{"Archivos Quillmark (*.qmk)", "Archivos LUA (*.lua)"}));
        // The first filter admits only .qmk files, so the second is selected before a .lua file is
        // chosen.
        shown.selectNameFilter("Archivos LUA (*.lua)");
        shown.selectFile(dir.filePath("sub/a.lua"));
        // `accept` is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(&shown, "accept");
    });
    EXPECT_EQ(dialog.FileName, dir.filePath("sub/a.lua"));
    EXPECT_EQ(dialog.FileTitle(), "a.lua");
    EXPECT_EQ(QDir::currentPath(), dir.filePath("sub"));
    QDir::setCurrent(old);
}

// A typed name is the file's name as written, double quotes included; a plain name too.
TEST(CommonDialog, SaveTakesATypedNameAsWritten)
{
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // Runs on every way out, and before `dir` is destroyed, so the process has left the temporary
    // folder by the time it is removed.
    auto restore = qScopeGuard([&] { QDir::setCurrent(old); });
    // Quotes inside a name, a name made wholly of quoted parts, which Qt's dialog would otherwise
    // read as a list of two files, and a plain one. The second has no suffix, and none may be
    // added to it.
    for (const QString &typed : {QStringLiteral("mi \"demo\".lua"), QStringLiteral("\"a\" \"b\""),
                                QStringLiteral("llano.lua")}) {
        controls::CommonDialog dialog;
        dialog.Filter = "Archivos .lua|*.lua";
        dialog.InitDir = dir.path();
        runDialog(dialog, true, [&](QFileDialog &shown) {
            auto *edit = shown.findChild<QLineEdit *>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
            // Had Return not closed the dialog, it would stay open and block the test, so it is
            // rejected and the comparison below reports the failure.
            if (shown.isVisible())
                shown.reject();
        });
        EXPECT_EQ(dialog.FileName.toStdString(), dir.filePath(typed).toStdString());
        EXPECT_EQ(dialog.FileTitle().toStdString(), typed.toStdString());
    }
}

// Qt's dialog deletes for good on Delete plus one "Yes"; these dialogs only choose a file.
TEST(CommonDialog, NeitherDialogDeletesOrRenamesAFile)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.lua");
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const bool save : {false, true}) {
        controls::CommonDialog dialog;
        dialog.Filter = "Archivos LUA (*.lua)|*.lua";
        dialog.InitDir = dir.path();
        // Naming the file makes the dialog select it in the list, which the wait below relies on.
        dialog.FileName = victim;
        runDialog(dialog, save, [&](QFileDialog &shown) {
            // The fatal checks below leave only this lambda. Without the guard an early exit would
            // keep the modal dialog open for good.
            const auto closeAtLast = qScopeGuard([&] { shown.reject(); });
            shown.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; }));
            auto *list = shown.findChild<QAbstractItemView *>("listView");
            ASSERT_NE(list, nullptr);
            // The dialog fills its list in the background, so the selection may not exist yet when
            // this code starts.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->selectionModel()->hasSelection(); }));
            list->setCurrentIndex(list->selectionModel()->selectedIndexes().constFirst());
            list->setFocus();
            // Were the file offered for deletion, "Yes" would delete it and the test fail.
            QTimer answerYes;
            // A confirmation would run its own event loop inside the key press, so only a timer
            // can answer it. Normally the active modal widget is the file dialog itself, and the
            // cast gives null.
            QObject::connect(&answerYes, &QTimer::timeout, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            });
            answerYes.start(10);
            QTest::keyClick(list, Qt::Key_Delete);
            QTest::keyClick(list, Qt::Key_F2);
            QTest::qWait(50);  // room for a confirmation that must not come
            EXPECT_TRUE(QFile::exists(victim)) << (save ? "save" : "open");
            // F2 would open an editor as a child of the list's viewport, so finding no line edit
            // there means that no rename has begun.
            EXPECT_EQ(list->viewport()->findChild<QLineEdit *>(), nullptr);  // no name being edited
            for (const char *name : {"qt_delete_action", "qt_rename_action"})
                if (auto *action = shown.findChild<QAction *>(name)) {
                    // An action may exist as long as it cannot work: being hidden, disabled or in
                    // a read-only dialog is enough.
                    EXPECT_FALSE(action->isVisible() && action->isEnabled() && !shown.testOption(QFileDialog::ReadOnly));
                }
            // Keeping files from being deleted or renamed must not cost the save dialog its way of
            // making a folder.
            if (save) {
                auto *newFolder = shown.findChild<QToolButton *>("newFolderButton");
                ASSERT_NE(newFolder, nullptr);
                EXPECT_TRUE(newFolder->isEnabled());
            }
        });
    }
}

} // namespace
