#pragma once
// Opening a file the way the desktop does: the open command registered for its extension,
// started directly with the file as its one argument, else the desktop's default handler.
#include <QString>

namespace platform {

// Starts whatever opens path and does not wait for it; false when nothing could be started.
bool shellOpen(const QString &path);

} // namespace platform
