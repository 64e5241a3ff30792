// The open and save dialog as the user meets it (Qt's own dialog, no responder).
#include "controls/common_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs the dialog; answer looks at it while it is open and closes it.
void runDialog(controls::CommonDialog &dialog, bool save, const std::function<void(QFileDialog &)> &answer)
{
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
    const QString old = QDir::currentPath();
    controls::CommonDialog dialog;
    dialog.Filter = "Archivos Quillmark (*.qmk)|*.qmk|Archivos LUA (*.lua)|*.lua";
    dialog.DialogTitle = " Abrir archivo ... ";
    runDialog(dialog, false, [&](QFileDialog &shown) {
        EXPECT_EQ(shown.windowTitle(), " Abrir archivo ... ");
        EXPECT_EQ(shown.nameFilters(), (QStringList{"Archivos Quillmark (*.qmk)", "Archivos LUA (*.lua)"}));
        shown.selectNameFilter("Archivos LUA (*.lua)");
        shown.selectFile(dir.filePath("sub/a.lua"));
        QMetaObject::invokeMethod(&shown, "accept");
    });
    EXPECT_EQ(dialog.FileName, dir.filePath("sub/a.lua"));
    EXPECT_EQ(dialog.FileTitle(), "a.lua");
    EXPECT_EQ(QDir::currentPath(), dir.filePath("sub"));
    QDir::setCurrent(old);
}

} // namespace
