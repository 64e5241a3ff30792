#pragma once
// Imprimir: the print sample form. The user opens a rich-text or text file into a box, types a
// header, a footer and four margins in twips, and prints the box with Class2.
#include "printing/rich_text_printer.h"
#include "controls/tool_window.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
namespace controls {
class CommonDialog;
class RichTextBox;
} // namespace controls

// A margin typed as a decimal number with an optional sign; a fraction rounds to the nearest
// whole number, halves to the even one. Empty when the text is no such number or does not fit
// 32 bits.
std::optional<std::int32_t> marginTwips(const QString &text);

class Imprimir : public ToolWindow {
    Q_OBJECT
public:
    Imprimir();
    ~Imprimir() override;

    controls::RichTextBox *RichTextBox1;
    controls::RichTextBox *txtFile;  // nothing uses it
    QLineEdit *Text1;  // header
    QLineEdit *Text2;  // footer
    QLineEdit *Text3;  // top margin
    QLineEdit *Text4;  // left
    QLineEdit *Text5;  // right
    QLineEdit *Text6;  // bottom
    QPushButton *Command1;
    QPushButton *Command2;

    // The form's printer object, for callers that check what it was handed.
    const Class2 &printer() const { return *m_printer; }

    void Command1_Click();
    void Command2_Click();

private:
    void placeOptions(QWidget *frame);
    std::unique_ptr<Class2> m_printer;
    std::unique_ptr<controls::CommonDialog> m_dialog;
};
