#pragma once
// Writing a whole file so that it ends up either holding the new bytes or as it was.
//
// The bytes go to a hidden temporary file beside the target through checked writes, are
// synced to the disk and their size checked; only then does a rename put them in place, so
// a full disk or a failing device leaves the old file whole. A symbolic link is followed: its
// target is replaced and the link kept.
#include <QByteArray>
#include <QString>

namespace platform {

struct WriteResult {
    bool ok = false;
    QString error;       // the system's reason, when !ok
    int errorNumber = 0; // its errno value; 0 for a refusal that is not the system's

    explicit operator bool() const { return ok; }
};

// Whether an existing file that the user may write, in a folder where no file can be made,
// is rewritten in place (with its room reserved first) rather than refused.
enum class InPlace { Never, WhenFolderIsLocked };

// Replaces (or creates) the file at path with bytes; the file's folder must exist.
WriteResult writeWholeFile(const QString &path, const QByteArray &bytes,
                           InPlace inPlace = InPlace::Never);

// The system's text for an errno value.
QString systemReason(int error);

} // namespace platform
