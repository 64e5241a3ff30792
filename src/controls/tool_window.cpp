#include "controls/tool_window.h"

#include <QEvent>
#include <QMdiArea>

namespace {
QPointer<QMdiArea> g_hostArea;
} // namespace

void ToolWindow::setHostArea(QMdiArea *area) { g_hostArea = area; }

QMdiArea *ToolWindow::hostArea() { return g_hostArea.data(); }

ToolWindow::ToolWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips)
    : QMdiSubWindow(nullptr), m_client(new QWidget)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(":/shell/icon.png"));
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    m_client->setFixedSize(platform::twipsToPixels(clientWidthTwips),
                           platform::twipsToPixels(clientHeightTwips));
    setWidget(m_client);
    if (QMdiArea *area = hostArea())
        area->addSubWindow(this);
    adjustSize();
    setFixedSize(size());
}

void ToolWindow::showTool(bool bringToFront)
{
    QMdiArea *area = hostArea();
    QMdiSubWindow *wasActive = area ? area->activeSubWindow() : nullptr;
    if (isMinimized())
        showNormal();
    show();
    if (bringToFront) {
        raise();
        if (area)
            area->setActiveSubWindow(this);
    } else if (wasActive && wasActive != this && area->activeSubWindow() == this) {
        // The area activates a window at its first showing; the user's window keeps the keys.
        area->setActiveSubWindow(wasActive);
    }
}

void ToolWindow::centreOnHost()
{
    const QMdiArea *area = hostArea();
    const QWidget *main = area ? area->window() : nullptr;
    if (!main)
        return;
    const QSize own = frameGeometry().size();
    move(std::max(0, (main->width() - own.width()) / 2), std::max(0, (main->height() - own.height()) / 2));
}

void ToolWindow::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // The area maximises the window it activates while a maximised one was active; a window
    // of fixed size would lose its title bar and could no longer be moved. Undone once the
    // area has finished.
    if (event->type() == QEvent::WindowStateChange && isMaximized())
        QMetaObject::invokeMethod(this, [this] {
            if (isMaximized())
                showNormal();
        }, Qt::QueuedConnection);
}
