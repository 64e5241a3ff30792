#pragma once
// Window messages over Qt events.
//
// A window handle is a stable number for a QWidget, given on first ask and never reused.
// Messages carry the Windows numbers. A widget that has a window procedure set gets an event
// filter: its paint, mouse-button and mouse-move events become WM_* messages that run through
// the procedure, and sendMessage runs a message through it directly. The procedure a widget
// starts with (windowProc() before any setWindowProc) is the widget's own handling: for a
// message raised from a Qt event it lets the widget handle that event, for any other message it
// gives the widget's default answer (list-view and header queries, WM_SETFONT, WM_SETREDRAW...).
//
// Painting follows the Windows rule: beginPaint() inside a WM_PAINT raised from a paint event
// validates that event's region, so the widget's own paint, run later in the same message,
// draws nothing over what the procedure painted.
//
// Everything here runs on the user-interface thread.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace platform {

using WindowHandle = qint32;
using Message = quint32;
using WParam = quintptr;
using LParam = qintptr;
using LResult = qintptr;

enum : Message {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_SETREDRAW = 0x000B,
    WM_PAINT = 0x000F,
    WM_ERASEBKGND = 0x0014,
    WM_DRAWITEM = 0x002B,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_NCHITTEST = 0x0084,
    WM_NCPAINT = 0x0085,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MOVING = 0x0216,
    HDM_GETITEMCOUNT = 0x1200,
    HDM_GETITEMA = 0x1203,
    HDM_HITTEST = 0x1206,
    HDM_GETITEMRECT = 0x1207,
    HDM_GETIMAGELIST = 0x1209,
    LVM_GETHEADER = 0x101F,
};

// Key-state bits of a mouse message's wParam.
enum : WParam { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// WM_NCHITTEST answers.
enum : LResult { HTNOWHERE = 0, HTCLIENT = 1 };

// Header item format bits.
enum : qint32 {
    HDF_LEFT = 0x0000,
    HDF_RIGHT = 0x0001,
    HDF_CENTER = 0x0002,
    HDF_IMAGE = 0x0800,
    HDF_STRING = 0x4000,
};

// Header item mask bits.
enum : quint32 {
    HDI_WIDTH = 0x01,
    HDI_TEXT = 0x02,
    HDI_FORMAT = 0x04,
    HDI_LPARAM = 0x08,
    HDI_BITMAP = 0x10,
    HDI_IMAGE = 0x20,
    HDI_ORDER = 0x80,
};

// Error numbers of lastError().
enum : quint32 { ERROR_INVALID_WINDOW_HANDLE = 1400, ERROR_ACCESS_DENIED = 5 };

inline LParam makeLParam(int low, int high) { return LParam((quint32(quint16(low)) | (quint32(quint16(high)) << 16))); }
inline int lowWordSigned(LParam l) { return qint16(quint16(l & 0xFFFF)); }
inline int highWordSigned(LParam l) { return qint16(quint16((l >> 16) & 0xFFFF)); }

struct Rect {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
};

// HDM_GETITEMA's record; the text arrives in the system's narrow encoding (UTF-8).
struct HeaderItem {
    quint32 mask = 0;
    qint32 cxy = 0;
    char *pszText = nullptr;
    qintptr hbm = 0;
    qint32 cchTextMax = 0;
    qint32 fmt = 0;
    qintptr lParam = 0;
    qint32 iImage = 0;
    qint32 iOrder = 0;
};

// HDM_HITTEST's record: the point in, the item under it out (-1 for none).
struct HeaderHitTest {
    QPoint pt;
    quint32 flags = 0;
    qint32 iItem = -1;
};

// --- handles ---------------------------------------------------------------------------

// The widget's handle, given on first ask; 0 for no widget.
WindowHandle windowHandle(QWidget *widget);
// The live widget a handle names, or null.
QWidget *windowFromHandle(WindowHandle handle);
// True while the handle names a live window (the program's own or a registered foreign one).
bool isWindow(WindowHandle handle);
// The nearest ancestor that has a handle already, else the parent widget's; 0 for a top level.
WindowHandle parentWindow(WindowHandle handle);

qint64 currentProcessId();
// The process that owns the window; 0 for no window.
qint64 windowProcessId(WindowHandle handle);
// A handle naming a window of another process (tests): isWindow() holds for it, nothing can
// be done to it.
WindowHandle registerForeignWindow();

// The error of the last call here that failed.
quint32 lastError();

// --- procedures and messages -----------------------------------------------------------

using WindowProc = std::function<LResult(WindowHandle, Message, WParam, LParam)>;

// The procedure that handles the window's messages now.
WindowProc windowProc(WindowHandle handle);
// Installs a procedure and returns the one it replaces; an empty procedure (and lastError())
// when the handle names no window of this process or the procedure is empty.
WindowProc setWindowProc(WindowHandle handle, WindowProc proc);
// True while a procedure other than the widget's own handles the window's messages.
bool isSubclassed(WindowHandle handle);

LResult callWindowProc(const WindowProc &proc, WindowHandle handle, Message message, WParam wParam,
                       LParam lParam);
// Runs the message through the window's procedure and returns its result; 0 for no window.
LResult sendMessage(WindowHandle handle, Message message, WParam wParam = 0, LParam lParam = 0);

// --- painting --------------------------------------------------------------------------

struct PaintStruct {
    std::unique_ptr<QPainter> painter; // null when there is nothing to paint
    QRect rcPaint;
};

// Inside a WM_PAINT raised from the window's paint event: a painter on the window, the region's
// bounding rectangle, and the region validated. Elsewhere: no painter and an empty rectangle.
// The painter starts with the device's default font (defaultDeviceFont()).
bool beginPaint(WindowHandle handle, PaintStruct &paint);
void endPaint(WindowHandle handle, PaintStruct &paint);
// Asks for the window to be painted again.
void invalidateWindow(WindowHandle handle);

// --- timers, pointer -------------------------------------------------------------------

using TimerProc = std::function<void(WindowHandle, Message, quintptr, quint32)>;
// Calls proc(handle, WM_TIMER, id, milliseconds since start) every `milliseconds` until killed
// or the window goes; a second timer of the same window and id replaces the first.
bool setTimer(WindowHandle handle, quintptr id, int milliseconds, TimerProc proc);
bool killTimer(WindowHandle handle, quintptr id);

QPoint cursorPos();
// The window under a screen point: the deepest widget there, or its nearest ancestor with a
// handle; 0 over no window of the program.
WindowHandle windowFromPoint(QPoint screen);

// --- fonts, header pictures ------------------------------------------------------------

// A font made like CreateFontIndirect from a height and a weight: a positive height is the
// character cell's, a negative one the characters' own, 0 the default; weight 0 is normal.
QFont createFont(int height, int weight);
// The font a fresh drawing surface starts with: the application's font in bold, as the
// system font of a Windows device context.
QFont defaultDeviceFont();

// The pictures of a header's items, as HDM_GETIMAGELIST names them (0 for none).
bool imageListIconSize(qintptr imageList, int *width, int *height);
// Flags: 1 transparent, 2 blended 25 % with the highlight colour.
bool imageListDraw(qintptr imageList, int index, QPainter &painter, int x, int y, int flags);

} // namespace platform
