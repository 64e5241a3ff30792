#include "platform/clock.h"

#include <QCoreApplication>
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

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

} // namespace platform::Clock
