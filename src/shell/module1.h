#pragma once
// The state that several windows share, and the settings file config.ini beside the program.
#include <QPointer>
#include <QString>
#include <cstdint>

class frmDocumento;
namespace controls { class CodeEditor; }

// The text of the current script as published by the document windows. It follows the
// editor that published it last, so an edit need not copy the whole text each time; reading
// gives what that editor holds now, which is what its last change published.
class PublishedText {
public:
    void publish(const controls::CodeEditor *editor);
    void set(const QString &text);
    QString value() const;
    // Called before an editor goes away: its text is kept if it was the source.
    void release(const controls::CodeEditor *editor);

private:
    QPointer<const controls::CodeEditor> m_source;
    QString m_text;
};

namespace Module1 {

inline QString GameFolderName;
inline QString CurrentScriptName;
inline PublishedText CurrentScriptText;
inline QString RunScriptText;
inline QString EbootSourcePath;
inline QPointer<frmDocumento> ExplorerDocument;
inline std::int16_t OpenDocumentCount = 0;

// The value of key in section of the settings file, or defaultValue (never fails).
QString LeerIni(const QString &file, const QString &section, const QString &key,
                const QString &defaultValue);
// Stores value; a failed write is ignored.
void EscribirIni(const QString &file, const QString &section, const QString &key,
                 const QString &value);

// Registers the shell's pictures (banner, icon); every window that shows them calls it.
void initResources();

// Program folder followed by "/config.ini".
QString configPath();

} // namespace Module1
