/*
 * Keeps one script in an editor inside a child window, from its default text to the close
 * question. The constructor builds the window and runs Form_Load; later edits reach
 * txtFile_Change, which marks the document modified. Closing a modified document goes through
 * askToSave, saveTo and writeTo before Form_Unload gives back what the window held. The current
 * script's name and text are shared with the program through Module1. The open-document count is
 * lowered here but raised in the main window, so the two must stay paired.
 */
#include "shell/document_window.h"

#include "controls/common_dialog.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/twips.h"
#include "shell/default_script.h"
#include "shell/main_window.h"
#include "shell/module1.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>

namespace {
// Keys that the menus own: the editor must not swallow them.
constexpr const char *kMenuKeys[] = {"Ctrl+N", "Ctrl+A", "Ctrl+S", "Ctrl+Q", "Ctrl+C",
                                     "Ctrl+X", "Ctrl+V", "Ctrl+E", "F1", "F2", "F3", "F4",
                                     "F5", "F6", "F7", "F12"};
} // namespace

// The editor and its area exist before the event filter goes in, because resize events sent while
// the window is being placed can already reach layoutEditor, which uses both. No Qt layout manages
// the editor; layoutEditor alone sizes it.
frmDocumento::frmDocumento(MDIForm1 *main)
    : QMdiSubWindow(nullptr), txtFile(new controls::CodeEditor), m_area(new QWidget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/shell/icon.png"));
    setFont(QFont("Arial"));
    txtFile->setObjectName("txtFile");
    txtFile->setParent(m_area);
    m_area->setMouseTracking(true);
    m_area->installEventFilter(this);
    setWidget(m_area);
    main->mdiArea()->addSubWindow(this);
    Form_Load();
}

// Releases the editor also for windows that end through discard, which skips Form_Unload. The
// editor is still alive here, as Qt deletes child widgets after this body.
frmDocumento::~frmDocumento() { Module1::CurrentScriptText.release(txtFile); }

void frmDocumento::Form_Load()
{
    txtFile->setTextValue(defaultScriptText());
    // Empties the undo history, so that undo cannot take the default text away.
    txtFile->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    if (MDIForm1 *main = MDIForm1::instance())
        main->runCommand("crear_temporal_click");
    Module1::CurrentScriptName = windowTitle();

    const int outer = MDIForm1::instance() ? MDIForm1::instance()->frameGeometry().height() : 0;
    // With no main window outer is 0 and the difference negative; the height then stays at 900
    // twips.
    setGeometry(0, 0, platform::twipsToPixels(8000),
                std::max(platform::twipsToPixels(900), outer - platform::twipsToPixels(900)));

    txtFile->setAutoIndent(true);
    txtFile->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    txtFile->setIndentationGuides(true);
    txtFile->setCaretLineVisible(false);
    txtFile->setTabWidth(4);
    txtFile->setEditorFont("Courier New", 10);
    using E = controls::CodeEditor;
    const std::pair<int, int> colours[] = {{E::clrLeftMargin, -1}, {E::clrComment, -1},
        {E::clrTextBackground, 0xFFFFFF}, {E::clrTextForeground, 0}, {E::clrText, 0},
        {E::clrNumber, 0x0000FF}, {E::clrString, 0x800080}, {E::clrKeyword, -1}, {E::clrWindow, -1}};
    for (const auto &[slot, colour] : colours)
        txtFile->SetElementColor(slot, colour);
    for (const char *key : kMenuKeys)
        txtFile->releaseKey(QKeySequence(QString::fromLatin1(key)));
    setFocusProxy(txtFile);

    // Connected last, so that putting in the default text does not mark the document modified.
    connect(txtFile, &controls::CodeEditor::Change, this, &frmDocumento::txtFile_Change);
}

QString frmDocumento::savePath() const { return FilePath.isEmpty() ? windowTitle() : FilePath; }

void frmDocumento::txtFile_Change()
{
    Module1::CurrentScriptText.publish(txtFile);
    Modified = true;
}

void frmDocumento::layoutEditor()
{
    const int top = platform::twipsToPixels(350);
    // The editor starts 350 twips down and is 850 shorter than the window; a window lower than
    // that gives height 0, not a negative one.
    const int height = std::max(0, this->height() - platform::twipsToPixels(850));
    txtFile->setGeometry(0, top, m_area->width(), height);
}

void frmDocumento::updateMainCaption()
{
    MDIForm1 *main = MDIForm1::instance();
    if (!main)
        return;
    if (isMaximized())
        main->setWindowTitle("Quillmark v2.0.0 - " + windowTitle());
    else
        main->setWindowTitle("Quillmark v2.0.0");
}

void frmDocumento::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (!isMinimized())
        layoutEditor();
    updateMainCaption();
}

void frmDocumento::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // A caption set before the window is first shown leaves the main title alone.
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::WindowTitleChange)
        if (isVisible())
            updateMainCaption();
}

bool frmDocumento::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::MouseMove)
        publishName();
    if (watched == m_area && event->type() == QEvent::Resize)
        layoutEditor();
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmDocumento::publishName()
{
    const QString caption = windowTitle();
    // Drops the last four characters: "demo.qmk" has 8 and becomes "demo". The lower bound matters
    // because left() with a negative count returns the whole string.
    Module1::CurrentScriptName = caption.left(std::max<qsizetype>(0, caption.size() - 4));
    Module1::CurrentScriptText.publish(txtFile);
}

bool frmDocumento::askToSave()
{
    const int answer = platform::msgBox("¿Guardar cambios?", platform::vbYesNoCancel, windowTitle(), this);
    if (answer == platform::vbCancel)
        return false;
    if (answer != platform::vbYes)
        return true;
    QString path;
    // A new document is recognised by the caption that newDocument gives it, so the two texts must
    // match.
    if (windowTitle().contains("Nuevo script ")) {
        controls::CommonDialog CommonDialog1;
        CommonDialog1.Filter = "Archivos .qmk|*.qmk";
        if (!CommonDialog1.ShowSave(this))
            return false;  // no file chosen: keep the window rather than lose the text
        path = CommonDialog1.FileName;
    } else {
        path = savePath();
    }
    // Closing now would lose the text: a failed save keeps the window.
    return saveTo(path);
}

std::optional<platform::WriteResult> frmDocumento::writeTo(const QString &path)
{
    const platform::TextEncoding encoding = txtFile->encoding();
    if (!txtFile->textFitsEncoding()) {
        if (platform::msgBox("El texto contiene caracteres que no caben en Windows-1252. "
                             "¿Guardar el archivo en UTF-8?",
                             platform::vbYesNo | platform::vbQuestion, "Qmark", this)
            != platform::vbYes)
            return std::nullopt;
        txtFile->setEncoding(platform::TextEncoding::Utf8);
    }
    const platform::WriteResult result = txtFile->SaveFile(path);
    if (!result)
        txtFile->setEncoding(encoding);  // asked again at the next save
    return result;
}

bool frmDocumento::saveTo(const QString &path)
{
    const std::optional<platform::WriteResult> result = writeTo(path);
    // The user declined UTF-8 and needs no message; a failed write is reported below.
    if (!result)
        return false;
    // Made absolute, so that a later change of the current directory does not redirect the next
    // save.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!*result) {
        platform::msgBox("No se pudo guardar el archivo:\n" + file + "\n" + result->error,
                         platform::vbExclamation, "Qmark", this);
        return false;
    }
    FilePath = file;
    return true;
}

void frmDocumento::closeEvent(QCloseEvent *event)
{
    const bool close = !Modified || askToSave();
    Module1::ExplorerDocument = nullptr;
    if (!close) {
        event->ignore();
        return;
    }
    Form_Unload();
    QMdiSubWindow::closeEvent(event);
}

void frmDocumento::Form_Unload()
{
    // Runs once per window, so a repeated close cannot lower the count twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    Module1::CurrentScriptText.release(txtFile);
    const QString temp = platform::programPath("temp.lua");
    if (platform::Fso::fileExists(temp))
        platform::Fso::deleteFile(temp);
    --Module1::OpenDocumentCount;
}

void frmDocumento::discard()
{
    // This window was never counted, so Form_Unload must not subtract it. deleteLater keeps the
    // object valid until control is back in the event loop.
    m_unloaded = true;
    if (mdiArea())
        mdiArea()->removeSubWindow(this);
    deleteLater();
}
