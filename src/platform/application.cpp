/*
 * Ends the program by asking Qt's event loop to exit with code 0, unless a stored hook runs
 * instead.
 */
#include "platform/application.h"

#include <QCoreApplication>

namespace platform {
namespace {
std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setEndProgramHook(std::function<void()> h) { hook() = std::move(h); }

void endProgram()
{
    if (hook())
        hook()();
    else
        QCoreApplication::exit(0);
}

} // namespace platform
