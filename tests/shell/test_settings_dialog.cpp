// The settings dialog Form2: what it shows from config.ini, what "Aceptar" stores and that
// "Cancelar" stores nothing; its texts shown whole.
#include "shell/settings_dialog.h"

#include "support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// gtest finds this by argument-dependent lookup, so it has to stand in the global namespace with
// QString, outside the anonymous one. It makes failed comparisons print readable text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Object names for findChild; in the rows this button stores the settings and the next one
// discards them.
constexpr const char *kAceptar = "Command2";
constexpr const char *kCancelar = "KewlButtons3";

// One run of the dialog. Null and empty differ: a null type leaves the path alone, "" clears it;
// null in both ini and iniAfter means that no file may exist afterwards.
struct Row {
    std::string name;
    const char *ini;      // config.ini before; null: no file
    bool showsTicked;     // the box as the dialog opens
    const char *showsPath;
    bool tick;            // the user toggles the box
    const char *type;     // the user replaces the path with this; null: leaves it
    const char *button;
    const char *iniAfter; // null: byte for byte as before
};

class SettingsDialog : public ::testing::TestWithParam<Row> {
protected:
    // gtest builds a new fixture for each row, so no row sees the config.ini of another.
    testing_support::ProgramFolder folder;
    testing_support::MessageBoxes boxes;
};

TEST_P(SettingsDialog, LoadsTheKeysAndStoresThemOnlyWithAceptar)
{
    const Row &row = GetParam();
    if (row.ini)
        folder.write("config.ini", row.ini);
    // The dialog deletes itself after a button, hence the heap and a QPointer, which turns null on
    // deletion.
    QPointer<Form2> dialog = new Form2;
    dialog->showTool();
    EXPECT_EQ(dialog->Check1->isChecked(), row.showsTicked);
    EXPECT_EQ(dialog->Text1->text(), row.showsPath);

    // Clicks near the left edge at mid height, because a check box ignores clicks beyond its mark
    // and text.
    if (row.tick)
        QTest::mouseClick(dialog->Check1, Qt::LeftButton, {}, QPoint(5, dialog->Check1->height() / 2));
    if (row.type) {
        dialog->Text1->selectAll();
        // Delete is needed for the empty case, since keyClicks with "" sends nothing.
        QTest::keyClick(dialog->Text1, Qt::Key_Delete);
        QTest::keyClicks(dialog->Text1, row.type);
    }
    // Unequal acts as exclusive or: opened clear and toggled gives ticked, opened ticked and
    // untouched stays ticked. It proves that the click landed before the button is pressed.
    ASSERT_EQ(dialog->Check1->isChecked(), row.showsTicked != row.tick);
    QTest::mouseClick(dialog->findChild<QPushButton *>(row.button), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    // Falls back from iniAfter to ini; if both are null, the file must be absent.
    const char *want = row.iniAfter ? row.iniAfter : row.ini;
    if (want)
        EXPECT_EQ(folder.read("config.ini"), QByteArray(want));
    else
        EXPECT_FALSE(QFile::exists(folder.file("config.ini")));
    EXPECT_TRUE(boxes.calls().empty());
}

// Already in the form Aceptar writes, so storing unchanged values gives the same bytes.
const char *const kSiWithPath = "[general]\r\nnuevo=si\r\n[explorador]\r\npath=/media/pspstick\r\n";
// Irregular blanks and capitals, to show that only the line of a stored key is rewritten: "  nuevo
// = no  " becomes "nuevo=si", while the remark, "[ General ]" and the update section stay.
const char *const kLaidOutByHand = "; mis ajustes\r\n[ General ]\r\n  nuevo = no  \r\n\r\n[explorador]\r\npath=\r\n[update]\r\nver=3\r\n";

// The value is matched by case: "SI" opens clear, so Aceptar turns it into "no". A missing section
// is added at the end, even for an empty path.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsDialog,
    ::testing::Values(
        Row{"SiOpensTickedAndAceptarWritesTheSameAgain", kSiWithPath, true, "/media/pspstick", false, nullptr,
            kAceptar, nullptr},
        Row{"SiInCapitalsOpensClearAndAceptarStoresNo", "[general]\r\nnuevo=SI\r\n", false, "", false, nullptr,
            kAceptar, "[general]\r\nnuevo=no\r\n[explorador]\r\npath=\r\n"},
        Row{"NoOpensClearAndTickingStoresSi", kLaidOutByHand, false, "", true, nullptr, kAceptar,
            "; mis ajustes\r\n[ General ]\r\nnuevo=si\r\n\r\n[explorador]\r\npath=\r\n[update]\r\nver=3\r\n"},
        Row{"EmptiedPathIsStoredEmpty", kSiWithPath, true, "/media/pspstick", false, "", kAceptar,
            "[general]\r\nnuevo=si\r\n[explorador]\r\npath=\r\n"},
        Row{"NoFileOpensClearAndAceptarCreatesBothKeys", nullptr, false, "", false, "/mnt/psp", kAceptar,
            "[general]\r\nnuevo=no\r\n[explorador]\r\npath=/mnt/psp\r\n"},
        Row{"CancelarAfterChangesLeavesTheFileAlone", kLaidOutByHand, false, "", true, "/otra", kCancelar, nullptr},
        Row{"CancelarWithoutAFileCreatesNone", nullptr, false, "", true, "/otra", kCancelar, nullptr}),
    testing_support::CaseName());

TEST(SettingsDialogLayout, PathLabelShowsWholeBeforeItsBox)
{
    testing_support::ProgramFolder folder;
    // Never shown, so the sizes checked must already be set by the constructor.
    Form2 dialog;
    const auto *label = dialog.findChild<QLabel *>("Label2");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Path alternativo del explorador de archivos:");
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    // right() is the last pixel inside: a label at 10 and 100 wide ends at 109, so the box may
    // start at 110.
    EXPECT_LE(label->geometry().right(), dialog.Text1->geometry().left() - 1);
    EXPECT_GE(label->x(), 0);
}

} // namespace
