#include "platform/event_log.h"

#include <QCoreApplication>
#include <syslog.h>

namespace platform {
namespace {

std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}

} // namespace

void setEventLogSink(std::function<void(const QString &)> s) { sink() = std::move(s); }

void logError(const QString &entry)
{
    if (sink()) {
        sink()(entry);
        return;
    }
    // openlog keeps the pointer: the name must outlive every later syslog call.
    static const QByteArray name = QCoreApplication::applicationName().toUtf8();
    static const bool opened = (openlog(name.isEmpty() ? nullptr : name.constData(), LOG_PID, LOG_USER), true);
    Q_UNUSED(opened);
    syslog(LOG_ERR, "%s", entry.toUtf8().constData());
}

} // namespace platform
