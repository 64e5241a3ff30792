/*
 * Turns a Windows style value into a modal Qt message box, and the clicked button back into an
 * answer code. An installed responder gets the call first, and then no widget is created.
 * Otherwise the low three bits of the style pick the buttons, bits 4 to 6 pick the icon, and other
 * bits are ignored.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

MessageBoxResponder &responder()
{
    // Starts as an empty function, which tests false in msgBox and so lets the real box appear.
    static MessageBoxResponder r;
    return r;
}

QMessageBox::Icon iconFor(int style)
{
    // The mask keeps the icon bits apart from the button bits: 52 (vbYesNo + vbExclamation) gives
    // 48 here and 4 under the 0x7 mask in msgBox.
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A Yes/No box has no cancel answer: Escape and the close box leave it open, as on Windows.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString &title, const QString &text, QWidget *parent, bool closable)
        : QMessageBox(icon, title, text, NoButton, parent), m_closable(closable)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Qt takes a lone reject-role button as the escape button, so without this Escape would
        // answer No in a Yes/No box.
        if (!m_closable && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (m_closable)
            QMessageBox::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool m_closable;
};

} // namespace

void setMessageBoxResponder(MessageBoxResponder r) { responder() = std::move(r); }

int msgBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    if (responder())
        return responder()({text, style, caption});

    const int buttonStyle = style & 0x7;
    Box box(iconFor(style), caption, text, parent, buttonStyle != vbYesNo);
    struct Choice { const char *label; int answer; };
    std::vector<Choice> choices;
    switch (buttonStyle) {
    case vbOKCancel: choices = {{"Aceptar", vbOK}, {"Cancelar", vbCancel}}; break;
    case vbYesNoCancel: choices = {{"Sí", vbYes}, {"No", vbNo}, {"Cancelar", vbCancel}}; break;
    case vbYesNo: choices = {{"Sí", vbYes}, {"No", vbNo}}; break;
    default: choices = {{"Aceptar", vbOK}}; break;
    }
    std::vector<std::pair<QAbstractButton *, int>> buttons;
    for (const Choice &c : choices) {
        auto role = c.answer == vbCancel || c.answer == vbNo ? QMessageBox::RejectRole
                                                             : QMessageBox::AcceptRole;
        QPushButton *b = box.addButton(QString::fromUtf8(c.label), role);
        buttons.emplace_back(b, c.answer);
        // Yes/No/Cancel has two reject-role buttons, so Qt could not choose by role; Cancel is
        // named outright.
        if (c.answer == vbCancel || choices.size() == 1)
            box.setEscapeButton(b);
    }
    // The default case above supplies one button for unlisted styles, so front() and back() are
    // valid for every style.
    box.setDefaultButton(static_cast<QPushButton *>(buttons.front().first));
    box.exec();
    for (const auto &[button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button (the window went with its owner): the last one.
    return buttons.back().second;
}

} // namespace platform
