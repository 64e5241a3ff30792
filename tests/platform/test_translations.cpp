// Qt's own dialogs speak Spanish once the program's translations are loaded.
#include "platform/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList texts(const QWidget &w)
{
    QStringList out;
    for (const QPushButton *b : w.findChildren<QPushButton *>())
        out << b->text();
    for (const QLabel *l : w.findChildren<QLabel *>())
        out << l->text();
    return out;
}

TEST(Translations, QtsOwnSaveDialogReadsInSpanish)
{
    ASSERT_TRUE(platform::loadSpanishTranslations());
    QFileDialog dialog(nullptr, QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList seen = texts(dialog);
    EXPECT_TRUE(seen.contains("Cancelar")) << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains("&Guardar")) << seen.join('|').toStdString();
    EXPECT_FALSE(seen.contains("Cancel"));
    EXPECT_FALSE(seen.contains("Look in:"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Imprimir");
}

TEST(Translations, TheFileDialogsTypeColumnNamesFoldersInSpanish)
{
    // Qt's Spanish catalogue lacks these: the dialog's "Tipo" column read "Folder".
    ASSERT_TRUE(platform::loadSpanishTranslations());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFileIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(dir.path())).toStdString(), "Carpeta");
    EXPECT_EQ(icons.type(QFileInfo("/")).toStdString(), "Unidad");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print").toStdString(), "Imprimir");
}

} // namespace
