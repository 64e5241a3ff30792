// Typing into a script document: no work over the whole document per key, input methods (dead
// keys, compose), the caret kept in view, line ends that follow the file's own.
#include "controls/editor_accessible.h"
#include "shell/document_window.h"
#include "support/shell_fixture.h"

#include <QAccessible>
#include <QFile>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using testing_support::ShellTest;
using Sci = QsciScintillaBase;

// Opens script files in a real main window, edits them by keys, input-method events or direct
// editor calls, and checks the text, the notifications, the scroll position or the saved bytes.
// openScript() writes the bytes as given, opens them as a document and leaves the focus in the
// editor with the caret at the end; most checks build on that caret position. type() sends its
// keys to the main window, so they reach the editor only while it has the focus. savedBytes()
// saves through the editor and reads the file back raw, which keeps line ends comparable byte for
// byte.
class Typing : public ShellTest {
protected:
    frmDocumento *openScript(MDIForm1 &main, const QByteArray &bytes, const QString &name = "script.lua")
    {
        QFile f(folder.file(name));
        // Opened without QIODevice::Text, so "\r", "\n" and "\r\n" reach the disk unchanged.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        frmDocumento *doc = main.openDocumentFile(folder.file(name), name);
        main.activateWindow();
        doc->txtFile->setFocus();
        doc->txtFile->SendScintilla(Sci::SCI_DOCUMENTEND);
        return doc;
    }

    // Works for Latin-1 characters only: toLatin1() gives 0 for others. Composed letters go
    // through compose() instead.
    static void type(MDIForm1 &main, const QString &keys)
    {
        for (QChar ch : keys)
            QTest::keyClick(main.windowHandle(), ch.toLatin1());
    }

    static QByteArray savedBytes(frmDocumento *doc, const QString &path)
    {
        EXPECT_TRUE(doc->txtFile->SaveFile(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    static void compose(QWidget *editor, const QString &deadKey, const QString &result)
    {
        QInputMethodEvent preedit(deadKey, {});
        QApplication::sendEvent(editor, &preedit);
        // This event carries an empty preedit text, which removes the dead key shown by the first
        // event, so only the result stays in the document.
        QInputMethodEvent commit;
        commit.setCommitString(result);
        QApplication::sendEvent(editor, &commit);
    }
};

// The library counts the characters from the document's start for every insertion or deletion
// it notifies, and for every caret update once its own accessible serves the editor. Neither
// may happen per keystroke.
TEST_F(Typing, KeysRaiseNoNotificationThatCountsTheWholeDocument)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = openScript(main, "print(1)\r\n");
    int counted = 0;
    QObject::connect(doc->txtFile, &Sci::SCN_MODIFIED, [&](int, int type) {
        if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT))
            ++counted;
    });
    QSignalSpy changed(doc->txtFile, &QsciScintilla::textChanged);

    type(main, "local x");
    QTest::keyClick(main.windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(main.windowHandle(), Qt::Key_Return);
    // Takes back the Enter alone. "local x" less the Backspace is "local ", and that is the last
    // line expected below.
    doc->txtFile->undo();
    // Gives a textChanged that is sent from the event loop time to arrive. The check asks for at
    // least one signal, not one for each edit.
    QApplication::processEvents();

    EXPECT_EQ(counted, 0);
    // Shows that the program's own accessible object answers for the editor, and not the
    // library's.
    EXPECT_NE(dynamic_cast<controls::EditorAccessible *>(QAccessible::queryAccessibleInterface(doc->txtFile)),
              nullptr);
    // The edits themselves still land and are seen.
    EXPECT_EQ(doc->txtFile->Text(), "print(1)\r\nlocal ");
    EXPECT_TRUE(doc->Modified);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(Typing, EachEditMarksTheDocumentModifiedAtOnce)
{
    MDIForm1 &main = mainWindow();
    using Edit = std::function<void(controls::CodeEditor *)>;
    const std::pair<const char *, Edit> edits[] = {
        {"insert", [](controls::CodeEditor *e) { e->insertAt("x", 0, 0); }},
        {"delete", [](controls::CodeEditor *e) { e->SendScintilla(Sci::SCI_DELETERANGE, 0, 1); }},
        {"undo", [](controls::CodeEditor *e) { e->undo(); }},
        {"Text", [](controls::CodeEditor *e) { e->setTextValue("y"); }},
    };
    // Each edit gets a file and a document of its own, so that no earlier edit can have set the
    // flag.
    for (const auto &[name, edit] : edits) {
        frmDocumento *doc = openScript(main, "abc\r\n", QString("%1.lua").arg(name));
        doc->txtFile->insertAt("z", 0, 0); // something to undo
        // The insertion above has set the flag, so it is cleared to let only the edit under test
        // raise it.
        doc->Modified = false;
        edit(doc->txtFile);
        // No events are processed between the edit and this check: the flag has to be set within
        // the call itself.
        EXPECT_TRUE(doc->Modified) << name;
    }
}

TEST_F(Typing, DeadKeysAndComposeGiveSpanishLetters)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = openScript(main, "x = \"");
    // Qt offers input-method events only to widgets with this attribute. compose() sends its
    // events directly and would work without it, so it is checked apart.
    EXPECT_TRUE(doc->txtFile->testAttribute(Qt::WA_InputMethodEnabled));
    compose(doc->txtFile, QString::fromUtf8("´"), QString::fromUtf8("á"));
    compose(doc->txtFile, "~", QString::fromUtf8("ñ"));
    EXPECT_EQ(doc->txtFile->Text(), QString::fromUtf8("x = \"áñ"));
    EXPECT_TRUE(doc->Modified);

    // What an input method reads back: the caret's line, the caret in characters.
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImSurroundingText).toString(),
              QString::fromUtf8("x = \"áñ"));
    // x, space, =, space, quote, á and ñ are 7 characters, though 9 bytes in UTF-8.
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImCursorPosition).toInt(), 7);
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImTextBeforeCursor).toString(),
              QString::fromUtf8("x = \"áñ"));
}

TEST_F(Typing, InputMethodsReadTheCaretLineOnly)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = openScript(main, QByteArray("a = 1\r\n").repeated(50) + "b = \"ñ\"\r\nc = 2\r\n");
    doc->txtFile->setCursorPosition(50, 6); // after the ñ
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImSurroundingText).toString(),
              QString::fromUtf8("b = \"ñ\""));
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);
    EXPECT_EQ(doc->txtFile->inputMethodQuery(Qt::ImTextAfterCursor).toString(), "\"");
}

TEST_F(Typing, AccessibleTextCountsCharactersNotBytes)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = openScript(main, "-- año\r\nx = \"ñ\"\r\n");
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(doc->txtFile);
    ASSERT_NE(acc, nullptr);
    QAccessibleTextInterface *text = acc->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all = doc->txtFile->Text();
    EXPECT_EQ(text->characterCount(), all.size());
    EXPECT_EQ(text->cursorPosition(), all.size());
    // The first line has 6 characters and its "\r\n" two more, so the second starts at 8 and its 7
    // characters end at 15. In bytes everything after the first "ñ" would lie one further on.
    EXPECT_EQ(text->text(8, 15), QString::fromUtf8("x = \"ñ\""));
    text->setCursorPosition(6);
    EXPECT_EQ(text->cursorPosition(), 6);
    EXPECT_EQ(doc->txtFile->SendScintilla(Sci::SCI_GETCURRENTPOS), 7); // "ñ" is two bytes
    // Characters 3 to 6 of the first line, after the "-- "; the leading 0 is the index of the
    // selection.
    text->setSelection(0, 3, 6);
    EXPECT_EQ(doc->txtFile->selectedText(), QString::fromUtf8("año"));
}

TEST_F(Typing, CaretLineStaysInViewWhenTheScrollBarAppears)
{
    MDIForm1 &main = mainWindow();
    // Enough lines that the caret, at the end of the text, sits at the bottom edge, where a
    // horizontal bar takes its space.
    frmDocumento *doc = openScript(main, QByteArray("x = 1\r\n").repeated(200));
    doc->showMaximized();
    QApplication::processEvents();
    controls::CodeEditor *e = doc->txtFile;
    // The test needs a start without the bar, or the loop below would not type a single key.
    ASSERT_FALSE(e->horizontalScrollBar()->isVisible());
    // In pixels: the caret's whole line lies inside the part of the editor that shows text.
    auto caretLineInView = [e] {
        const long caret = e->SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long top = e->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, caret);
        const long height =
            e->SendScintilla(Sci::SCI_TEXTHEIGHT, e->SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
        return top >= 0 && top + height <= e->viewport()->height();
    };
    ASSERT_TRUE(caretLineInView());

    // The line grows until the bar appears: the key that brings it must not hide the line.
    for (int i = 0; i < 400 && !e->horizontalScrollBar()->isVisible(); ++i) {
        type(main, "y");
        QApplication::processEvents();
    }
    ASSERT_TRUE(e->horizontalScrollBar()->isVisible());
    // Waits, because the editor may scroll the line back only after further events.
    EXPECT_TRUE(QTest::qWaitFor(caretLineInView, 2000));

    doc->showNormal();
    // Halving the height takes away the bottom part, where the caret line was, so the editor has
    // to scroll again.
    doc->resize(doc->width(), doc->height() / 2);
    EXPECT_TRUE(QTest::qWaitFor(caretLineInView, 2000));
}

struct LineEndCase {
    std::string name;
    QByteArray file;     // what the document is read from
    QByteArray expected; // after Enter and "z" at its end
};

class LineEnds : public Typing, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEnds, EnterFollowsTheFilesMostFrequentLineEnd)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = openScript(main, GetParam().file);
    QTest::keyClick(main.windowHandle(), Qt::Key_Return);
    type(main, "z");
    // Saved under another name, and the whole file is compared: the line ends that were already
    // there must come through unconverted, also in files that mix them.
    EXPECT_EQ(savedBytes(doc, folder.file("out.lua")), GetParam().expected);
}

// A "\r\n" counts as one line end, not as a "\r" and a "\n". So "mostly_lf" has two LF against one
// CRLF and Enter adds LF, while "tie_keeps_crlf" has one of each and Enter adds CRLF, as it does
// in a text with no line end at all.
INSTANTIATE_TEST_SUITE_P(Typing, LineEnds,
                         ::testing::Values(LineEndCase{"lf", "a\nb", "a\nb\nz"},
                                           LineEndCase{"cr", "a\rb", "a\rb\rz"},
                                           LineEndCase{"crlf", "a\r\nb", "a\r\nb\r\nz"},
                                           LineEndCase{"mostly_lf", "a\r\nb\nc\nd", "a\r\nb\nc\nd\nz"},
                                           LineEndCase{"mostly_cr", "a\rb\rc\nd", "a\rb\rc\nd\rz"},
                                           LineEndCase{"tie_keeps_crlf", "a\nb\r\nc", "a\nb\r\nc\r\nz"},
                                           LineEndCase{"none_keeps_crlf", "a", "a\r\nz"}),
                         testing_support::CaseName());

TEST_F(Typing, NewDocumentsKeepCrLfAfterAnLfFileWasOpened)
{
    MDIForm1 &main = mainWindow();
    // Opened only for its LF line ends, which must not carry over to documents made later.
    openScript(main, "a\nb\n");
    trigger(main, "mnuarchivonuevo");
    auto *doc = qobject_cast<frmDocumento *>(main.LastNewDocument.data());
    doc->txtFile->setFocus();
    // The text has no line end to follow, so Enter has to use the default, CRLF. The caret is then
    // moved to the end, since the key acts where the caret is.
    doc->txtFile->setTextValue("a");
    doc->txtFile->SendScintilla(Sci::SCI_DOCUMENTEND);
    QTest::keyClick(main.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(savedBytes(doc, folder.file("new.qmk")), "a\r\n");
}

} // namespace
