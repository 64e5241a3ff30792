#pragma once
// frmDocumento: a script document, one Lua script in an editor inside the main window.
#include "controls/code_editor.h"

#include <QMdiSubWindow>
#include <optional>

class MDIForm1;

class frmDocumento : public QMdiSubWindow {
    Q_OBJECT
public:
    // Creates the window inside the main window and loads it (default text, temp.lua,
    // placement, editor settings); the creator then sets the caption and shows it.
    explicit frmDocumento(MDIForm1 *main);
    ~frmDocumento() override;

    bool Modified = false;
    controls::CodeEditor *txtFile;
    // Absolute path of the file the document was read from or saved to; empty for a new
    // script. Saving writes here rather than to the caption in the current directory.
    QString FilePath;

    // Where "Guardar" and the close question write this document: its file, else a file
    // named by the caption in the current directory.
    QString savePath() const;

    // Writes the text to path in the document's encoding or, when the text no longer fits it
    // and the user agrees, in UTF-8 from then on. Nothing when the user declines (nullopt).
    std::optional<platform::WriteResult> writeTo(const QString &path);
    // writeTo, then the document belongs to path; a failure is told to the user. False when
    // nothing was saved: the old file is whole and the document stays modified.
    bool saveTo(const QString &path);

    // Removes a window that was created but never counted as open (its file did not load).
    void discard();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void txtFile_Change();
    void layoutEditor();
    void updateMainCaption();
    void publishName();
    bool askToSave();  // false when the close is cancelled
    void Form_Unload();

    QWidget *m_area;
    bool m_unloaded = false;
};
