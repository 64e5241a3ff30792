// Qt's own dialogs speak Spanish once the program's translations are loaded.
#include "platform/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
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

} // namespace
