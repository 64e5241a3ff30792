#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

MessageBoxResponder &responder()
{
    static MessageBoxResponder r;
    return r;
}

QMessageBox::Icon iconFor(int style)
{
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

void setMessageBoxResponder(MessageBoxResponder r) { responder() = std::move(r); }

int msgBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    if (responder())
        return responder()({text, style, caption});

    QMessageBox box(iconFor(style), caption, text, QMessageBox::NoButton, parent);
    struct Choice { const char *label; int answer; };
    std::vector<Choice> choices;
    switch (style & 0x7) {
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
        if (c.answer == vbCancel || choices.size() == 1)
            box.setEscapeButton(b);
    }
    box.setDefaultButton(static_cast<QPushButton *>(buttons.front().first));
    box.exec();
    for (const auto &[button, answer] : buttons)
        if (box.clickedButton() == button)
            return answer;
    // Closed without a button (only possible where Escape has no button): the last one.
    return buttons.back().second;
}

} // namespace platform
