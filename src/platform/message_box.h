#pragma once
// Message boxes with the Windows style bits and answer codes, Spanish buttons.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};

enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

struct MessageBoxCall {
    QString text;
    int style = 0;
    QString title;
};

// A responder answers boxes instead of the user (tests); it returns an answer code.
using MessageBoxResponder = std::function<int(const MessageBoxCall &)>;
void setMessageBoxResponder(MessageBoxResponder responder);

// Shows a modal box and returns the answer. Escape answers Cancel where there is a Cancel
// button, else the only button's answer; in a Yes/No box it does nothing.
int msgBox(const QString &text, int style = vbOKOnly, const QString &title = {},
           QWidget *parent = nullptr);

} // namespace platform
