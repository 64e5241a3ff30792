// Script documents: default text, published name and text, the close question, temp.lua.
#include "shell/document_window.h"
#include "support/shell_fixture.h"

#include <Qsci/qscilexerlua.h>
#include <QDir>

#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

namespace {

using testing_support::ShellTest;

// Follows a script document from its default text through edits to the question asked on closing,
// with each of its answers. A test opens the main window, gets a document from the menu or from a
// file, and then looks at the window, the files on disk and the state shared through Module1: the
// published name and text, the explorer's document and the count of open ones. Answers for boxes
// and dialogs are queued before close(), which uses them up in order. newDocument() returns the
// window that the menu command has just recorded as the latest one.
class Document : public ShellTest {
protected:
    frmDocumento *newDocument(MDIForm1 &main)
    {
        trigger(main, "mnuarchivonuevo");
        return qobject_cast<frmDocumento *>(main.LastNewDocument.data());
    }
};

TEST_F(Document, StartsWithTheDefaultScriptByteForByte)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    // The first line ends in a lone carriage return and the later ones in CR LF. The mix is part
    // of the default text and must survive as it is.
    QByteArray expected = "while true do\rscreen:clear()";
    for (int i = 0; i < 15; ++i)
        expected += "\r\n";
    expected += "screen.waitVblankStart()\r\nscreen.flip()\r\nend";
    EXPECT_EQ(doc->txtFile->Text().toUtf8(), expected);
    // One lone CR, fifteen CR LF and two more after the screen calls make 18 line breaks, so 19
    // lines.
    EXPECT_EQ(doc->txtFile->lines(), 19);
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(doc->txtFile->lexer()->font(QsciLexerLua::Keyword).pointSize(), 10);
    EXPECT_EQ(doc->txtFile->lexer()->font(0).family(), QFont("Courier New").family());
}

TEST_F(Document, HighlightsLuaElementsApart)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    QsciLexer *lexer = doc->txtFile->lexer();
    // Strings, comments, keywords and numbers each stand out from plain text.
    const QColor text = lexer->color(QsciLexerLua::Identifier);
    // The identifier colour stands for plain text, so a style that fell back to it would fail
    // here.
    for (int style : {QsciLexerLua::String, QsciLexerLua::Comment, QsciLexerLua::Keyword, QsciLexerLua::Number})
        EXPECT_NE(lexer->color(style), text) << style;
    EXPECT_EQ(lexer->color(QsciLexerLua::String), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(lexer->color(QsciLexerLua::Number), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(lexer->paper(QsciLexerLua::Default), QColor(Qt::white));
}

TEST_F(Document, PublishesNameOnlyAfterPointerMovesOverTheBand)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    // Creating a document publishes no name yet; that waits for the pointer.
    EXPECT_EQ(Module1::CurrentScriptName, "");
    // The event is sent straight to the inner widget, so the test does not depend on where the
    // real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(doc->widget(), &move);
    // The last four characters of the caption are cut off, the length of an ending such as ".lua":
    // "Nuevo script 1" has 14, which leaves the 10 of "Nuevo scri".
    EXPECT_EQ(Module1::CurrentScriptName, "Nuevo scri");
    EXPECT_EQ(Module1::CurrentScriptText.value(), doc->txtFile->Text());
    doc->setWindowTitle("ab");
    QApplication::sendEvent(doc->widget(), &move);
    // A caption shorter than the four characters to cut gives an empty name.
    EXPECT_EQ(Module1::CurrentScriptName, "");
}

TEST_F(Document, EditPublishesTextAndMarksModified)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    // Setting the text counts as an edit: it marks the document modified and publishes the text at
    // once, without a pointer move.
    doc->txtFile->setTextValue("print(1)");
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(Module1::CurrentScriptText.value(), "print(1)");
    doc->txtFile->setTextValue("print(2)");
    EXPECT_EQ(Module1::CurrentScriptText.value(), "print(2)");
    // The document is modified, so close() will ask and needs an answer waiting.
    boxes.answer(platform::vbNo);
    EXPECT_TRUE(doc->close());
    EXPECT_EQ(boxes.texts(), QStringList{"¿Guardar cambios?"});
    // The published text outlives its window.
    EXPECT_EQ(Module1::CurrentScriptText.value(), "print(2)");
}

TEST_F(Document, UnchangedCloseAsksNothingAndDeletesTempLua)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    // Placed by the test so that its absence after the close proves the deletion.
    folder.write("temp.lua", "x");
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
    EXPECT_TRUE(doc->close());
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("temp.lua")));
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
}

TEST_F(Document, CancelKeepsTheWindowAndEmptiesExplorerDocument)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    // Set by hand, so that the null pointer found below can only come from the cancelled close.
    Module1::ExplorerDocument = doc;
    doc->txtFile->setTextValue("x");
    boxes.answer(platform::vbCancel);
    EXPECT_FALSE(doc->close());
    EXPECT_EQ(boxes.calls()[0].text, "¿Guardar cambios?");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbYesNoCancel);
    // The box carries the document's caption as its title, not the program's name, which tells the
    // user which script is meant.
    EXPECT_EQ(boxes.calls()[0].title, "Nuevo script 1");
    EXPECT_TRUE(Module1::ExplorerDocument.isNull());
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
}

TEST_F(Document, NoClosesWithoutSaving)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    doc->txtFile->setTextValue("x");
    boxes.answer(platform::vbNo);
    EXPECT_TRUE(doc->close());
    // After No the document closes without asking for a file name.
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(Module1::OpenDocumentCount, 0);
}

TEST_F(Document, YesOnANewScriptSavesThroughTheDialog)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    doc->txtFile->setTextValue("print(\"hola\")");
    boxes.answer(platform::vbYes);
    // Two answers are used in one close: Yes in the message box, then this path in the save
    // dialog.
    dialogs.answer(folder.file("mio.qmk"));
    EXPECT_TRUE(doc->close());
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_TRUE(dialogs.seen()[0].save);
    EXPECT_EQ(dialogs.seen()[0].filter, "Archivos .qmk|*.qmk");
    EXPECT_EQ(folder.read("mio.qmk"), "print(\"hola\")");
}

TEST_F(Document, YesWithTheDialogCancelledKeepsTheText)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    doc->txtFile->setTextValue("keep me");
    boxes.answer(platform::vbYes);
    // Cancelling the file dialog after Yes cancels the close too; otherwise the text would be lost
    // although the user asked to keep it.
    dialogs.answer("");
    EXPECT_FALSE(doc->close());
    EXPECT_EQ(doc->txtFile->Text(), "keep me");
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
}

TEST_F(Document, YesOnAFileDocumentWritesBackToItsOwnFile)
{
    folder.write("work/a.lua", "old");
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = main.openDocumentFile(folder.file("work/a.lua"), "a.lua");
    ASSERT_NE(doc, nullptr);
    QDir::setCurrent(folder.path());  // another folder is current now
    doc->txtFile->setTextValue("new");
    boxes.answer(platform::vbYes);
    EXPECT_TRUE(doc->close());
    EXPECT_EQ(folder.read("work/a.lua"), "new");
    // Saving under the bare caption would have put the file here, in the current folder. The
    // document has to remember its full path.
    EXPECT_FALSE(QFileInfo::exists(folder.file("a.lua")));
}

TEST_F(Document, SaveFailureOnCloseKeepsTheWindow)
{
    folder.write("ro/a.lua", "old");
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = main.openDocumentFile(folder.file("ro/a.lua"), "a.lua");
    // Made after the file is opened, so only the save meets the protection, which lasts as long as
    // this object.
    testing_support::ReadOnly readOnly(folder.file("ro/a.lua"));
    if (!readOnly.active())
        GTEST_SKIP() << "cannot make a file read-only here";
    doc->txtFile->setTextValue("new");
    boxes.answer(platform::vbYes);
    EXPECT_FALSE(doc->close());
    // The first box is the question, the second the failure, which has to name the file.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[1].text.contains("a.lua"));
    EXPECT_EQ(folder.read("ro/a.lua"), "old");
    EXPECT_EQ(doc->txtFile->Text(), "new");
}

TEST_F(Document, MaximisedCaptionNamesTheDocument)
{
    MDIForm1 &main = mainWindow();
    frmDocumento *doc = newDocument(main);
    EXPECT_EQ(main.windowTitle(), "Quillmark v2.0.0");
    doc->showMaximized();
    // The caption follows the change of window state through the event loop, so it is waited for
    // and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.windowTitle() == QString("Quillmark v2.0.0 - Nuevo script 1"); })) << main.windowTitle().toStdString();
    doc->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.windowTitle() == QString("Quillmark v2.0.0"); })) << main.windowTitle().toStdString();
}

TEST_F(Document, CountFollowsOpenAndClose)
{
    MDIForm1 &main = mainWindow();
    newDocument(main);
    frmDocumento *second = newDocument(main);
    EXPECT_EQ(second->windowTitle(), "Nuevo script 2");
    children(main).first()->close();
    EXPECT_EQ(Module1::OpenDocumentCount, 1);
    // The number is the count of open documents plus one. With one left after the close, the new
    // script is 2 again, the same caption as the window still open.
    EXPECT_EQ(newDocument(main)->windowTitle(), "Nuevo script 2");
    EXPECT_EQ(Module1::OpenDocumentCount, 2);
}

} // namespace
