#pragma once
// A tool window inside the main window: fixed size, a close box, no minimise or maximise box;
// closing it destroys it, so the next opening starts from its initial state.
#include "platform/twips.h"

#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;

class ToolWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    // The client area is given in twips. The window joins the host's MDI area.
    ToolWindow(const QString &caption, int clientWidthTwips, int clientHeightTwips);

    // The MDI area of the main window, registered once by the main window itself.
    static void setHostArea(QMdiArea *area);
    static QMdiArea *hostArea();

    // The widget the controls are placed on, in pixel coordinates.
    QWidget *client() const { return m_client; }
    // Shows the window; bringToFront also raises and activates it.
    void showTool(bool bringToFront = true);
    // Centres the window on the main window's outer size; a larger window stays at 0.
    void centreOnHost();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *m_client;
};

// Gives a control of a window its name and its place, left, top, width and height in twips.
template <class W>
W *placed(W *widget, const QString &name, int left, int top, int width, int height)
{
    widget->setObjectName(name);
    widget->setGeometry(platform::twipsRect(left, top, width, height));
    return widget;
}

// The one instance of a window class, created on first use (create = true).
template <class T>
T *singleWindow(bool create = true)
{
    static QPointer<T> instance;
    if (!instance && create)
        instance = new T();
    return instance.data();
}
