#pragma once
// The answers a widget gives, through the message layer, to messages that have no Qt event:
// list-view and header queries, fonts, redraw. Used by window_messages.cpp.
#include "platform/window_messages.h"

class QWidget;

namespace platform {

LResult defaultAnswer(QWidget *widget, Message message, WParam wParam, LParam lParam);

} // namespace platform
