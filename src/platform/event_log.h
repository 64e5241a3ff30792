#pragma once
// The application event log, which is syslog here.
#include <QString>
#include <functional>

namespace platform {

// Writes an entry of type error.
void logError(const QString &entry);

// Tests catch the entries instead of writing them; an empty sink restores syslog.
void setEventLogSink(std::function<void(const QString &)> sink);

} // namespace platform
