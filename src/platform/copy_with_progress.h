#pragma once
// Copying a file with progress and a cancel flag (CopyFileExA). The copy goes in chunks to a
// temporary name in the target folder, is flushed to the device and then renamed over the
// destination, so a stopped or failed copy leaves no partial file and an existing destination
// stays whole until the new one is complete.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <system_error>

namespace platform {

// Called on the copying (user-interface) thread once before the first chunk, after each
// chunk and every 25 ms while the device flushes the copy, with the file's total size and the
// bytes copied so far. Returning 0 goes on; any other value stops the copy.
using CopyProgressRoutine = std::function<int(std::int64_t total, std::int64_t copied)>;

struct CopyResult {
    enum class Status {
        Done,
        Cancelled,          // the cancel flag or the progress routine stopped it
        SourceFailed,       // the source could not be opened or read
        DestinationFailed,  // the destination could not be written, flushed or renamed
    };
    Status status = Status::Done;
    std::error_code error;  // the system's reason, for the failures

    bool ok() const { return status == Status::Done; }
};

inline constexpr std::int64_t kCopyChunkBytes = 1 << 20;

// Copies source to destination, replacing an existing file; a read-only destination fails.
// cancel may be null; a non-zero *cancel, checked before each chunk, stops the copy (a flag
// already set stops it before anything is written).
CopyResult copyFileWithProgress(const QString &source, const QString &destination,
                                const CopyProgressRoutine &progress, const int *cancel,
                                std::int64_t chunkBytes = kCopyChunkBytes);

} // namespace platform
