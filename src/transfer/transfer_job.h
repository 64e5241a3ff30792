#pragma once
// The transfer of a script and its loader to the memory stick, without widgets: the firmware
// and loader tables, the check of the script name, finding the stick's folders whatever their
// case, and the writing itself, which reports every file that did not reach the stick.
#include "platform/copy_with_progress.h"

#include <QList>
#include <QString>

#include <system_error>

namespace transfer {

struct Firmware {
    const char *entry;
    const char *gameFolder;
};
inline constexpr Firmware kFirmwares[] = {
    {"Firmware 1.5", "GAME"},
    {"CF 2.71 SE-Todas versiones", "GAME150"},
    {"CF 3.03 OE-Todas versiones", "GAME150"},
    {"CF 3.10 OE-Todas versiones", "GAME150"},
    {"CF 3.30 OE-Todas versiones", "GAME150"},
    {"CF 3.40 OE-Todas versiones", "GAME150"},
    {"CF 3.52 M33-Todas versiones", "GAME150"},
    {"CF 3.71 M33-Todas versiones", "GAME150"},
    {"CF 3.80 M33-Todas versiones", "GAME150"},
    {"CF 3.90 M33-Todas versiones", "GAME150"},
    {"CF 3.93 M33-Todas versiones", "GAME150"},
    {"CF 3.93 GEN-Todas versiones", "GAME150"},
    {"CF 3.95 GEN-Todas versiones", "GAME150"},
    {"CF 4.01 M33-Todas versiones", "GAME150"},
};

struct Loader {
    const char *entry;
    const char *source;  // inside the program folder
    bool drivers;        // also needs the driver files in LPHMDRIVER
};
inline constexpr Loader kLoaders[] = {
    {"Eboot clasico", "data/EBOOT.PBP", false},
    {"Eboot HM6.6", "data/EBOOT2.PBP", false},
    {"Eboot HM8.0", "data/EBOOT3.PBP", true},
    {"Eboot PhoenixGameEngine 0.02", "data/EBOOT4.PBP", false},
};

inline constexpr const char *kDriverFolder = "LPHMDRIVER";
// Copied in this order from the program's data folder.
inline constexpr const char *kDriverFiles[] = {"hook.prx", "load.pbp", "rdriver.prx", "syslib.prx"};

// Why name cannot be the script's folder on the stick (FAT rules); empty when it can.
QString scriptNameProblem(const QString &name);

// The path of the entry called name in folder, an exact match first, else one that differs
// only in case; empty when there is none.
QString findEntryNoCase(const QString &folder, const QString &name);

struct Request {
    QString volumeRoot;      // root folder of the chosen volume
    QString gameFolderName;  // "GAME" or "GAME150"
    QString scriptName;
    QString scriptText;
    QString loaderSource;    // empty when no loader was ever chosen
    bool withDrivers = false;
    QString dataFolder;      // where the driver files are read from
};

struct Outcome {
    struct Missing {
        QString file;    // relative to the game folder: "EBOOT.PBP", "LPHMDRIVER/hook.prx"
        QString reason;
    };
    QString gameFolder;      // the game's folder once replaced; empty when the old one stays
    QList<Missing> missing;  // in transfer order
    bool stopped = false;
    bool complete() const { return missing.isEmpty(); }
};

// Replaces PSP/<game folder>/<script name> on the volume with the script and the loader, and
// only once all of them are on the stick: a failed or stopped transfer leaves the old folder as
// it was. Only that folder and hidden ones beside it are written or deleted; an old game that an
// interrupted transfer left only aside is first put back. The copies report to progress and
// stop on *cancel.
Outcome run(const Request &request, const platform::CopyProgressRoutine &progress, const int *cancel);

// Why a file did not reach the stick, in Spanish; the system's own text only for an error
// without one.
QString failureReason(const std::error_code &error);

// The message that tells the user how a transfer ended.
QString summary(const Outcome &outcome, const QString &scriptName);

} // namespace transfer
