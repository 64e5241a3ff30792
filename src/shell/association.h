#pragma once
// Registering the program's file types: Module1::AsociarExtension for the program's own
// documents and CAssociate for Lua scripts. Both write four keys into the user's key store
// (the class with its type name, the extension naming the class, the class's open command
// and its default icon) and hand the type on to the desktop.
#include <QString>
#include <stdexcept>

// An error raised to the caller with its number, source and description.
class AssociateError : public std::runtime_error {
public:
    AssociateError(int number, const QString &source, const QString &description);
    int number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

namespace Module1 {

// Registers extension (with its dot) under the class "clase": opened by programPath with the
// file, shown with icon and named description. An empty description, program path or
// extension is reported in a message box and nothing is written.
void AsociarExtension(const QString &description, const QString &programPath,
                      const QString &extension, const QString &icon);

} // namespace Module1

// Registers a file type from its five fields; set them, then call Associate.
class CAssociate {
public:
    QString ApplicationTitle() const { return m_applicationTitle; }
    void setApplicationTitle(const QString &value) { m_applicationTitle = value; }
    QString ApplicationClass() const { return m_applicationClass; }
    void setApplicationClass(const QString &value) { m_applicationClass = value; }
    QString Extension() const { return m_extension; }
    void setExtension(const QString &value) { m_extension = value; }
    QString CommandLine() const { return m_commandLine; }
    void setCommandLine(const QString &value) { m_commandLine = value; }
    QString Icon() const { return m_icon; }
    void setIcon(const QString &value) { m_icon = value; }

    // Throws AssociateError 922, 926 or 930 for an empty title, class or command line, before
    // anything is written. The extension is not checked: the caller gives one.
    void Associate();

private:
    QString m_applicationTitle;
    QString m_applicationClass;
    QString m_extension;
    QString m_commandLine;
    QString m_icon;
};

namespace association {

// The program's executable, which opens its documents.
QString programExecutable();
// The PC Lua player that users put into the folder QK beside the program.
QString luaPlayer();

} // namespace association
