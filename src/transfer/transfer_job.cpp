/*
 * Builds a game folder for a PSP memory stick in a hidden directory and swaps it in for the old
 * one only when every file has been written. run() drives one Run object, which finds the games
 * folder, puts back an old game left aside, clears leftovers, creates the staging folder, writes
 * the files and renames. That order matters, because the clearing deletes folders that the
 * restoring step must see first. The steps share the list of pending files and the outcome, where
 * failures gather with a Spanish reason that summary() turns into the user's message.
 */
#include "transfer/transfer_job.h"

#include "platform/file_writer.h"
#include "platform/text_encoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <filesystem>

namespace transfer {
namespace {

namespace fs = std::filesystem;
using platform::CopyResult;

// Hidden folders beside the games: a transfer being built, an old game on its way out. The
// latter ends in "-<game's name>", so that one kept aside by an interrupted swap can go back.
constexpr const char *kStagingPrefix = ".quillmark-nuevo-";
constexpr const char *kOldPrefix = ".quillmark-anterior-";

fs::path nativePath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Why a file of the program's data folder could not be read.
QString readFailure(const std::error_code &e, const QString &source)
{
    // These texts name the source file, because failureReason() words the same codes as trouble
    // with the memory stick.
    if (e == std::errc::no_such_file_or_directory)
        return QStringLiteral("falta el archivo %1").arg(source);
    QString why;
    if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted)
        why = QStringLiteral("no hay permiso para leerlo");
    else if (e == std::errc::is_a_directory)
        why = QStringLiteral("es una carpeta");
    else if (e == std::errc::io_error)
        why = QStringLiteral("error de lectura del disco");
    else
        why = QString::fromLocal8Bit(e.message().c_str());
    return QStringLiteral("no se pudo leer %1 (%2)").arg(source, why);
}

// The same code means different things on each side of a copy: no_such_file_or_directory reads
// "falta el archivo ..." for the source, but "la memoria se ha retirado o no responde" otherwise.
QString describeCopy(const CopyResult &r, const QString &source)
{
    return r.status == CopyResult::Status::SourceFailed ? readFailure(r.error, source) : failureReason(r.error);
}

// One transfer, used once: m_pending starts full and shrinks as files succeed or fail. The object
// keeps references to the request and the progress routine and the bare cancel pointer, so all
// three must outlive it; run() sees to this by finishing go() within its own call.
class Run {
public:
    Run(const Request &request, const platform::CopyProgressRoutine &progress, const int *cancel)
        : m_request(request), m_progress(progress), m_cancel(cancel)
    {
        // Names are relative to the game folder and follow the order of writing: two entries
        // without drivers, six with them, from script.lua to LPHMDRIVER/syslib.prx.
        m_pending << QStringLiteral("script.lua") << QStringLiteral("EBOOT.PBP");
        if (request.withDrivers)
            for (const char *name : kDriverFiles)
                m_pending << QString(kDriverFolder) + '/' + name;
        m_files = m_pending;
    }

    // The new folder is built under a hidden name beside the old one and takes its place only
    // once every file is in it, so a failed or stopped transfer leaves the old game whole.
    Outcome go()
    {
        const QString game = locateGameParent();
        if (game.isEmpty())
            return m_outcome;
        if (!restoreKeptAside(game))
            return m_outcome;
        // Must follow restoreKeptAside(): an old game still aside after that step has its own name
        // occupied again. In the other order this call would delete a game that could have gone
        // back.
        removeLeftovers(game);
        if (!makeStagingFolder(game))
            return m_outcome;
        // A failure does not end the sequence; the remaining files are still tried, so the user
        // gets the whole list at once.
        writeScript();
        copyLoader();
        if (m_request.withDrivers)
            copyDrivers();
        // The cancel flag itself is not read here, so a stop asked for after the last copy has
        // ended no longer prevents the swap.
        if (m_outcome.complete() && !m_outcome.stopped)
            putInPlace(game);
        // After a successful swap the staging name is gone and this removes nothing; otherwise it
        // drops the files that did arrive. An error is ignored, as removeLeftovers() tries again
        // at the next transfer.
        std::error_code e;
        fs::remove_all(nativePath(m_staging), e);
        return m_outcome;
    }

private:
    void fail(const QString &file, const QString &reason)
    {
        // Does nothing for a file no longer pending, which lets putInPlace() report files already
        // marked as done.
        m_pending.removeOne(file);
        m_outcome.missing.append({file, reason});
    }
    void failRest(const QString &reason)
    {
        // Loops over a copy, because fail() takes each name out of m_pending on the way.
        for (const QString &file : QStringList(m_pending))
            fail(file, reason);
    }
    void done(const QString &file) { m_pending.removeOne(file); }

    // PSP/<GAME|GAME150> as it is spelled on the stick; empty (everything failed) when missing.
    QString locateGameParent()
    {
        const QString root = m_request.volumeRoot;
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            failRest(QStringLiteral("la unidad %1 no está disponible").arg(root));
            return {};
        }
        // Checked before a path is built from the name: the folder it selects is replaced whole,
        // so a separator or ".." must not lead elsewhere.
        if (const QString problem = scriptNameProblem(m_request.scriptName); !problem.isEmpty()) {
            failRest(QStringLiteral("el nombre del script %1").arg(problem));
            return {};
        }
        const QString psp = findEntryNoCase(root, QStringLiteral("PSP"));
        const QString game = psp.isEmpty() ? QString() : findEntryNoCase(psp, m_request.gameFolderName);
        if (game.isEmpty() || !QFileInfo(game).isDir()) {
            failRest(QStringLiteral("no hay carpeta %1 en %2")
                         .arg("PSP/" + m_request.gameFolderName,
                              root));
            return {};
        }
        return game;
    }

    // A swap cut short between its two renames leaves an old game only aside: it goes back
    // under its own name while that name is free. False (everything failed) when it cannot.
    bool restoreKeptAside(const QString &game)
    {
        const QDir parent(game);
        // The number holds no dash, so the first dash after it starts the game's name, even one
        // with dashes: ".quillmark-anterior-1a2b-mi-juego" gives "mi-juego". hiddenName() and
        // putInPlace() write this form, so the three must change together.
        static const QRegularExpression aside(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(kOldPrefix) + "[0-9a-f]+-(.+)"));
        for (const QString &entry : parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
            const QRegularExpressionMatch match = aside.match(entry);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            // The file system's own rule of case decides whether the name is taken.
            const QFileInfo taken(parent.filePath(name));
            // Whatever holds the name is kept, and the aside folder stays for removeLeftovers() to
            // delete.
            if (taken.exists() || taken.isSymLink())
                continue;
            std::error_code e;
            fs::rename(nativePath(parent.filePath(entry)), nativePath(parent.filePath(name)), e);
            if (e) {
                // Giving up here keeps the aside folder, because go() then returns before the
                // cleaning.
                failRest(QStringLiteral("no se pudo recuperar la carpeta anterior de %1: %2").arg(name, failureReason(e)));
                return false;
            }
        }
        return true;
    }

    // What an interrupted transfer left: hidden folders beside the games (an old game only
    // once its folder is back), partial files in this script's folder.
    void removeLeftovers(const QString &game)
    {
        std::error_code e;
        const QDir parent(game);
        for (const QString &entry : parent.entryList({kStagingPrefix + QString('*'), kOldPrefix + QString('*')},
                                                     QDir::AllEntries | QDir::Hidden | QDir::System))
            fs::remove_all(nativePath(parent.filePath(entry)), e);
        // Partial files are looked for only in a real folder; a link is left alone so that nothing
        // behind it is deleted.
        const QString existing = findEntryNoCase(game, m_request.scriptName);
        if (existing.isEmpty() || QFileInfo(existing).isSymLink())
            return;
        // The leading dot is required besides the ending: ".EBOOT.PBP.part-1f" and
        // ".script.lua.ab12.tmp" match, while "notes.tmp" does not and stays.
        static const QRegularExpression partial(QStringLiteral("^\\..+\\.(part-[0-9a-f]+|[0-9a-z]+\\.tmp)$"));
        QDirIterator it(existing, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (partial.match(it.fileName()).hasMatch())
                fs::remove(nativePath(it.filePath()), e);
        }
    }

    bool makeStagingFolder(const QString &game)
    {
        std::error_code e;
        const QString existing = findEntryNoCase(game, m_request.scriptName);
        // putInPlace() would move a plain file aside and then delete it, so a file bearing the
        // script's name ends the transfer here. Links pass, as that step removes the link itself.
        if (!existing.isEmpty() && !QFileInfo(existing).isSymLink() && !QFileInfo(existing).isDir()) {
            failRest(QStringLiteral("no se pudo crear la carpeta: ")
                     + failureReason(std::make_error_code(std::errc::file_exists)));
            return false;
        }
        m_staging = hiddenName(game, kStagingPrefix);
        // create_directory() answers false without an error when the directory already exists.
        // That counts as a failure, so the build does not start in a folder this run did not make.
        if (!fs::create_directory(nativePath(m_staging), e) && !e)
            e = std::make_error_code(std::errc::file_exists);
        if (e) {
            m_staging.clear();
            failRest(QStringLiteral("no se pudo crear la carpeta: ") + failureReason(e));
            return false;
        }
        return true;
    }

    // The old folder goes aside, the new one in; the old one is removed last. A link standing
    // in the old one's place is removed, never followed.
    void putInPlace(const QString &game)
    {
        std::error_code e;
        const QString folder = QDir(game).filePath(m_request.scriptName);
        const QString existing = findEntryNoCase(game, m_request.scriptName);
        QString aside;
        if (!existing.isEmpty() && fs::is_symlink(fs::symlink_status(nativePath(existing), e))) {
            fs::remove(nativePath(existing), e);
        } else if (!existing.isEmpty()) {
            // The hidden name ends in the old folder's own name, which restoreKeptAside() needs if
            // the program dies between this rename and the next.
            aside = hiddenName(game, kOldPrefix, '-' + QFileInfo(existing).fileName());
            fs::rename(nativePath(existing), nativePath(aside), e);
        }
        if (!e)
            fs::rename(nativePath(m_staging), nativePath(folder), e);
        if (e) {
            std::error_code ignored;
            // If the new folder could not go in, the old one gets its name back. If the old one
            // never left, this rename fails too, and its error is dropped so that e still holds
            // the first one.
            if (!aside.isEmpty())
                fs::rename(nativePath(aside), nativePath(existing), ignored);
            // Each file was marked as done by now and m_pending is empty, so the full list serves
            // to report them.
            for (const QString &file : m_files)
                fail(file, QStringLiteral("no se pudo sustituir la carpeta anterior: ") + failureReason(e));
            return;
        }
        m_outcome.gameFolder = folder;
        if (!aside.isEmpty())
            fs::remove_all(nativePath(aside), e);  // what stays is removed at the next transfer
    }

    // Draws numbers until the name is free, a dangling link counting as taken. They are written in
    // hexadecimal: 255 with kStagingPrefix gives ".quillmark-nuevo-ff".
    static QString hiddenName(const QString &game, const char *prefix, const QString &suffix = {})
    {
        const QDir parent(game);
        QString name;
        do
            name = parent.filePath(prefix + QString::number(QRandomGenerator::global()->generate(), 16) + suffix);
        while (QFileInfo(name).exists() || QFileInfo(name).isSymLink());
        return name;
    }

    void writeScript()
    {
        // The line break is added to the file only, not to the request's text. On failure
        // errorNumber goes into the generic category, so that failureReason() can match it against
        // std::errc.
        const QString file = QStringLiteral("script.lua");
        const platform::WriteResult r = platform::writeWholeFile(
            QDir(m_staging).filePath(file), platform::toNarrow(m_request.scriptText) + "\r\n");
        if (r)
            done(file);
        else
            fail(file, failureReason(std::error_code(r.errorNumber, std::generic_category())));
    }

    void copy(const QString &source, const QString &file)
    {
        const CopyResult r = platform::copyFileWithProgress(
            source, QDir(m_staging).filePath(file), m_progress, m_cancel);
        if (r.status == CopyResult::Status::Cancelled)
            m_outcome.stopped = true;
        if (r.ok())
            done(file);
        else
            fail(file, describeCopy(r, source));
    }

    void copyLoader()
    {
        if (m_request.loaderSource.isEmpty())
            fail(QStringLiteral("EBOOT.PBP"), QStringLiteral("no se ha elegido ningún Eboot"));
        else
            copy(m_request.loaderSource, QStringLiteral("EBOOT.PBP"));
    }

    // The driver folder is made even after a stop; only the copies are abandoned.
    void copyDrivers()
    {
        std::error_code e;
        fs::create_directory(nativePath(QDir(m_staging).filePath(kDriverFolder)), e);
        if (e) {
            // The script and the loader have been settled by now, one way or the other, so the
            // files still pending are exactly the drivers.
            failRest(QStringLiteral("no se pudo crear la carpeta %1: %2").arg(kDriverFolder, failureReason(e)));
            return;
        }
        for (const char *name : kDriverFiles)
            copy(QDir(m_request.dataFolder).filePath(name), QString(kDriverFolder) + '/' + name);
    }

    const Request &m_request;
    const platform::CopyProgressRoutine &m_progress;
    const int *m_cancel;
    QStringList m_files;    // every file of this transfer, relative to the game folder
    QStringList m_pending;  // those not yet in place
    QString m_staging;      // the hidden folder the new files go to
    Outcome m_outcome;
};

} // namespace

QString failureReason(const std::error_code &e)
{
    struct Reason {
        std::errc code;
        const char *text;
    };
    static const Reason reasons[] = {
        {std::errc::no_space_on_device, "no cabe en la memoria"},
        {std::errc::file_too_large, "no cabe en la memoria"},  // a FAT file stops at 4 GiB
        {std::errc::read_only_file_system, "la memoria está protegida contra escritura"},
        {std::errc::permission_denied, "no hay permiso para escribir en la memoria"},
        {std::errc::operation_not_permitted, "no hay permiso para escribir en la memoria"},
        {std::errc::operation_canceled, "transferencia detenida"},
        {std::errc::no_such_file_or_directory, "la memoria se ha retirado o no responde"},
        {std::errc::no_such_device, "la memoria se ha retirado o no responde"},
        {std::errc::no_such_device_or_address, "la memoria se ha retirado o no responde"},
        {std::errc::not_connected, "la memoria se ha desconectado"},
        {std::errc::io_error, "error de lectura o escritura en la memoria"},
        {std::errc::file_exists, "ya hay un archivo con ese nombre"},
        {std::errc::filename_too_long, "el nombre es demasiado largo"},
        {std::errc::is_a_directory, "hay una carpeta con ese nombre"},
        {std::errc::not_a_directory, "una parte de la ruta no es una carpeta"},
        {std::errc::device_or_resource_busy, "la memoria está ocupada"},
        {std::errc::too_many_files_open, "hay demasiados archivos abiertos"},
        {std::errc::not_enough_memory, "no hay memoria suficiente en el equipo"},
    };
    // Comparing with std::errc goes by meaning, so an error from the generic or the system
    // category finds the same row.
    for (const Reason &r : reasons)
        if (e == r.code)
            return QString::fromUtf8(r.text);
    // An error nobody foresaw keeps the system's own words.
    return QStringLiteral("error de escritura (%1)").arg(QString::fromLocal8Bit(e.message().c_str()));
}

QString scriptNameProblem(const QString &name)
{
    // The answers are predicates without a subject: callers put "el nombre del script" or "su
    // nombre" before them.
    if (name.isEmpty())
        return QStringLiteral("está vacío");
    if (name == "." || name == "..")
        return QStringLiteral("no puede ser \".\" ni \"..\"");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("contiene caracteres de control");
        if (QStringLiteral("\"*/:<>?\\|").contains(c))
            return QStringLiteral("contiene el carácter no permitido %1").arg(c);
    }
    if (name.endsWith('.') || name.endsWith(' '))
        return QStringLiteral("no puede terminar en punto ni en espacio");
    // Counts UTF-16 units, as QString does: 255 pass and 256 are refused.
    if (name.size() > 255)
        return QStringLiteral("tiene más de 255 caracteres");
    return {};
}

QString findEntryNoCase(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QDir dir(folder);
    const QFileInfo exact(dir.filePath(name));
    // exists() follows links and is false for a dangling one, which still occupies the name; the
    // second test catches it.
    if (exact.exists() || exact.isSymLink())
        return exact.filePath();
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

Outcome run(const Request &request, const platform::CopyProgressRoutine &progress, const int *cancel)
{
    return Run(request, progress, cancel).go();
}

QString summary(const Outcome &outcome, const QString &scriptName)
{
    if (outcome.complete())
        return QStringLiteral("Transferencia completada: %1").arg(scriptName);
    // A stop decides the first line only; the files it left behind are listed below like failed
    // ones.
    QString text = outcome.stopped
        ? QStringLiteral("Transferencia detenida.")
        : QStringLiteral("La transferencia de %1 no se completó.").arg(scriptName);
    text += QStringLiteral("\nNo llegaron a la memoria:");
    for (const Outcome::Missing &m : outcome.missing)
        text += QStringLiteral("\n    %1: %2").arg(m.file, m.reason);
    // The files that did arrive were built aside and dropped with the rest.
    return text + QStringLiteral("\nLa carpeta del juego no ha cambiado.");
}

} // namespace transfer
