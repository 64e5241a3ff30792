/*
 * Records a file type in the user's key store and works out the paths of the programs involved.
 * AsociarExtension and CAssociate::Associate both end in registerFileType but treat missing values
 * differently: the first shows a message and returns, the second throws an AssociateError. Both
 * make their checks before the first write, so a refused call leaves the store as it was.
 */
#include "shell/association.h"

#include "platform/desktop_association.h"
#include "platform/key_store.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace {

#ifdef Q_OS_WIN
const QString kExecutableSuffix = ".exe";
#else
const QString kExecutableSuffix;
#endif

// The four keys of a file type; a key that cannot be written is skipped, as is a desktop
// that cannot be told.
void registerFileType(const QString &className, const QString &typeName,
                      const QString &extension, const QString &program, const QString &icon)
{
    platform::KeyStore &store = platform::KeyStore::user();
    store.setDefaultValue(className, typeName);
    // The extension's key holds only the class name; the command and icon hang under the class.
    // With ".lua" and "clase", the lookup goes from ".lua" to "clase" and on to
    // "clase/shell/open/command", where %1 stands for the file being opened.
    store.setDefaultValue(extension, className);
    store.setDefaultValue(className + "/shell/open/command", program + " %1");
    store.setDefaultValue(className + "/DefaultIcon", icon);
    // Comes last because it is handed the store, which by now has received the new values.
    platform::exportFileTypeToDesktop(extension, store);
}

bool reportedEmpty(const QString &value, const QString &message)
{
    // True means the value was missing and the user has been told, so the caller must stop.
    if (!value.isEmpty())
        return false;
    platform::msgBox(message, platform::vbOKOnly | platform::vbCritical, "Qmark");
    return true;
}

} // namespace

AssociateError::AssociateError(int number, const QString &source, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(source),
      m_description(description)
{
}

namespace Module1 {

void AsociarExtension(const QString &description, const QString &programPath,
                      const QString &extension, const QString &icon)
{
    // The || chain stops at the first empty value, so at most one message appears.
    if (reportedEmpty(description, " No se especificó la descripción del programa")
        || reportedEmpty(programPath, "  No se ha especificado la ruta del programa")
        || reportedEmpty(extension, "  No se ha especificado la extension del programa"))
        return;
    // The class name is fixed, so extensions registered through here share one class, and the
    // latest call sets its description, command and icon.
    registerFileType("clase", description, extension, programPath, icon);
}

} // namespace Module1

void CAssociate::Associate()
{
    const QString source = "Associate Class";
    // The number tells a catching caller which value was missing: 922 title, 926 class, 930
    // command line.
    if (m_applicationTitle.isEmpty())
        throw AssociateError(922, source, "Associate Class - Application title not specified");
    if (m_applicationClass.isEmpty())
        throw AssociateError(926, source, "Associate Class - Application Class name not specified");
    if (m_commandLine.isEmpty())
        throw AssociateError(930, source, "Associate Class - Command line of the program not specified");
    registerFileType(m_applicationClass, m_applicationTitle, m_extension, m_commandLine, m_icon);
}

namespace association {

QString programExecutable()
{
    // The running executable, unless tests point the program at a folder of their own.
    const QString folder = platform::programFolder();
    // This compares text, hence cleanPath, which normalises separators and dots but does not
    // resolve symbolic links. The application object must exist before its folder can be asked
    // for.
    if (folder == QDir::cleanPath(QCoreApplication::applicationDirPath()))
        return QCoreApplication::applicationFilePath();
    return platform::programPath("Qmark" + kExecutableSuffix);
}

QString luaPlayer() { return platform::programPath("QK/luaplayer" + kExecutableSuffix); }

} // namespace association
