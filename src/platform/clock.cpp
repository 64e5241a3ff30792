#include "platform/clock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

namespace platform::Clock {
namespace {
std::function<void(int)> &hook()
{
    static std::function<void(int)> h;
    return h;
}
} // namespace

void setSleepHook(std::function<void(int)> h) { hook() = std::move(h); }

void sleep(int ms)
{
    if (hook())
        hook()(ms);
    else if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void processEvents()
{
    // The window system's requests (a window's opacity, painting) wait in the connection's
    // buffer until the event loop is entered again; a loop that yields between steps, as the
    // splash fade does, would show only its last step. Syncing hands them over each time.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::sync();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace platform::Clock
