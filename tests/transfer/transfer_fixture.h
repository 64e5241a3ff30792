#pragma once
// A main window, a program folder with loaders in data/ and a temporary folder standing for
// the memory stick, listed as the only volume.
#include "controls/drive_list.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/module1.h"
#include "app/wiring.h"
#include "support/shell_fixture.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_window.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace transfer_testing {

// Distinct contents, so a test sees which loader went where.
inline QByteArray content(const QString &name, int size)
{
    QByteArray b = name.toUtf8();
    while (b.size() < size)
        b += char('a' + b.size() % 26);
    return b.left(size);
}

inline const char *const kDataFiles[] = {"EBOOT.PBP", "EBOOT2.PBP", "EBOOT3.PBP", "EBOOT4.PBP",
                                         "hook.prx",  "load.pbp",   "rdriver.prx", "syslib.prx"};

class StickFixture : public testing_support::ShellTest {
protected:
    void wire(MDIForm1 &m) override { app::wireCommands(m); }
    void SetUp() override
    {
        ShellTest::SetUp();
        controls::DriveList::setVolumeSource([this] {
            return QList<controls::Volume>{{"PSPSTICK", stick.path()}};
        });
        int size = 3000;
        for (const char *name : kDataFiles)
            folder.write(QString("data/") + name, content(name, size += 111));
        QDir(stick.path()).mkpath("PSP/GAME150");
        QDir(stick.path()).mkpath("PSP/GAME");
        main = &mainWindow();
        Module1::GameFolderName.clear();
        Module1::EbootSourcePath.clear();
        Module1::CurrentScriptName = "demo";
        Module1::CurrentScriptText.set("print(\"hola\")");
    }
    void TearDown() override
    {
        controls::DriveList::setVolumeSource({});
        ShellTest::TearDown();
    }

    transfer_form *form()
    {
        if (!singleWindow<transfer_form>(false))
            main->runCommand("transfer_Click");
        return singleWindow<transfer_form>(false);
    }

    // Chooses firmware and loader (-1 leaves a list without a choice) and presses "&Transferir".
    void transfer(int firmware, int loader)
    {
        transfer_form *f = form();
        f->Combo1->setCurrentIndex(firmware);
        f->Combo2->setCurrentIndex(loader);
        ASSERT_TRUE(f->Drive1->setDrive(stick.path()));
        ASSERT_TRUE(f->KewlButtons1->isEnabled());
        f->KewlButtons1->click();
    }

    QString onStick(const QString &relative) const { return stick.filePath(relative); }
    QByteArray data(const QString &name) const { return folder.read("data/" + name); }

    // Every file and folder on the stick, relative to its root, sorted.
    QStringList stickContents() const
    {
        QStringList out;
        QDirIterator it(stick.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(stick.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    QTemporaryDir stick;
    MDIForm1 *main = nullptr;
};

} // namespace transfer_testing
