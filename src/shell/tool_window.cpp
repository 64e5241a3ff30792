/*
 * Builds a child window of fixed client size, deleted when closed, and places it in the main
 * window's MDI area when there is one. Without a main window it stays unparented and showTool()
 * skips the activation.
 */
#include "shell/tool_window.h"

#include "platform/twips.h"
#include "shell/main_window.h"
#include "shell/module1.h"

#include <QMdiArea>

ToolWindow::ToolWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips)
    : QMdiSubWindow(nullptr), m_client(new QWidget)
{
    Module1::initResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/shell/icon.png"));
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    m_client->setFixedSize(platform::twipsToPixels(clientWidthTwips),
                           platform::twipsToPixels(clientHeightTwips));
    setWidget(m_client);
    if (MDIForm1 *main = MDIForm1::instance())
        main->mdiArea()->addSubWindow(this);
    // Comes after setWidget() so that the fixed size covers both client and window frame.
    adjustSize();
    setFixedSize(size());
}

void ToolWindow::showTool(bool bringToFront)
{
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    show();
    if (bringToFront) {
        raise();
        if (MDIForm1 *main = MDIForm1::instance())
            main->mdiArea()->setActiveSubWindow(this);
    }
}
