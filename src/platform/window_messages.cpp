/*
 * Gives widgets numeric handles and replaceable procedures, and turns their paint and mouse events
 * into messages. Setting a procedure puts the shared Filter on the widget; the filter hands each
 * such event to dispatch, which records it on a stack and calls the procedure. If the procedure
 * passes the message on, ownHandling finds that record and sends the event back to the widget,
 * with Layer::passing telling the filter to let it through. beginPaint reads the same record to
 * learn where to paint. All state sits in one Layer, without locks.
 */
#include "platform/window_messages.h"
#include "platform/window_defaults.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace platform {
namespace {

// One message on its way through a procedure. A message raised from a Qt event carries the
// event and the object it was sent to, so that the widget's own handling can deliver it.
struct Dispatch {
    WindowHandle handle;
    Message message;
    // Null, like event, when there is no Qt event to deliver, as for sendMessage, WM_NCHITTEST and
    // WM_DESTROY.
    QObject *target;
    QEvent *event;
    // Set by beginPaint; ownHandling then does not deliver the paint event to the widget.
    bool validated;
};

struct Window {
    QPointer<QWidget> widget;
    WindowProc proc; // empty: the widget's own handling
    // Set by forget: the procedure can still run for WM_DESTROY, but windowFromHandle already
    // gives null.
    bool dying = false;
    bool watched = false;
    // Mouse tracking as it was before watch turned it on, so that unwatch can put it back.
    bool hadTracking = false;
    bool viewportHadTracking = false;
    // Set only while a scroll area is watched. The filter also uses it to tell frame paints from
    // content paints.
    QPointer<QWidget> viewport;
};

class Filter : public QObject {
public:
    bool eventFilter(QObject *object, QEvent *event) override;
};

struct Layer {
    QHash<QWidget *, WindowHandle> handles;
    QHash<WindowHandle, Window> windows;
    QHash<WindowHandle, qint64> foreign;
    // Watched objects (the widget and, for a scroll area, its viewport) and whose they are.
    QHash<QObject *, WindowHandle> watched;
    QHash<QPair<WindowHandle, quintptr>, QTimer *> timers;
    std::vector<Dispatch> dispatches;
    QEvent *passing = nullptr; // an event on its way to the widget's own handling
    // Own and foreign windows draw from this one counter in steps of 4 (65536, 65540, 65544), so
    // their numbers cannot clash.
    WindowHandle next = 0x10000;
    quint32 error = 0;
    Filter *filter = new Filter;
    QElapsedTimer clock;
};

Layer &layer()
{
    // Never deleted, so widgets destroyed while the program exits can still reach it from their
    // destroyed signal.
    static Layer *l = [] {
        auto *created = new Layer;
        created->clock.start();
        return created;
    }();
    return *l;
}

Window *window(WindowHandle handle)
{
    // The pointer is good only until the windows table changes. Any procedure may create or
    // destroy windows, so look the handle up again after a dispatch.
    auto it = layer().windows.find(handle);
    return it == layer().windows.end() ? nullptr : &it.value();
}

LResult fail(quint32 error)
{
    layer().error = error;
    return 0;
}

LResult dispatch(WindowHandle handle, Message message, WParam wParam, LParam lParam, QObject *target,
                 QEvent *event)
{
    Window *w = window(handle);
    if (!w)
        return 0;
    // A copy, because the procedure may replace itself through setWindowProc while it runs, which
    // would destroy the callable in the table.
    const WindowProc proc = w->proc ? w->proc : windowProc(handle);
    Layer &l = layer();
    l.dispatches.push_back({handle, message, target, event, false});
    struct Pop {
        // Pops on every way out, exceptions included, so the top record is again that of the
        // enclosing message.
        ~Pop() { layer().dispatches.pop_back(); }
    } pop;
    return proc(handle, message, wParam, lParam);
}

// The widget's own handling: the event it came from, or the widget's default answer.
LResult ownHandling(WindowHandle handle, Message message, WParam wParam, LParam lParam)
{
    Layer &l = layer();
    if (!l.dispatches.empty()) {
        Dispatch &d = l.dispatches.back();
        // Only the innermost message counts, and only if passed on with the same handle and
        // number. A message sent from inside a WM_PAINT has its own record without an event, so it
        // gets the default answer and does not trigger the outer paint.
        if (d.event && d.handle == handle && d.message == message) {
            if (!d.validated) {
                QEvent *const outer = l.passing;
                l.passing = d.event;
                // The event may raise further messages that grow the stack and move its records,
                // so d must not be used after this call. The earlier value of passing is restored
                // because deliveries can nest.
                QCoreApplication::sendEvent(d.target, d.event);
                l.passing = outer;
            }
            return 0;
        }
    }
    QWidget *widget = windowFromHandle(handle);
    return widget ? defaultAnswer(widget, message, wParam, lParam) : 0;
}

bool isOwnHandling(const WindowProc &proc)
{
    using Fn = LResult (*)(WindowHandle, Message, WParam, LParam);
    // target() matches only a function object holding this very function pointer; a lambda that
    // merely calls ownHandling counts as a foreign procedure.
    const Fn *fn = proc.target<Fn>();
    return !proc || (fn && *fn == &ownHandling);
}

WParam keyState(const QMouseEvent *e)
{
    // On a release Qt's buttons() no longer includes the button let go, so its bit is clear. A
    // left press with Shift gives 0x1 | 0x4 = 5.
    WParam state = 0;
    if (e->buttons() & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        state |= MK_RBUTTON;
    if (e->buttons() & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

// The button message of a press, release or double-click; 0 for other buttons.
Message buttonMessage(QEvent::Type type, Qt::MouseButton button)
{
    const bool left = button == Qt::LeftButton;
    if (!left && button != Qt::RightButton)
        return 0;
    switch (type) {
    case QEvent::MouseButtonPress: return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    case QEvent::MouseButtonRelease: return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    case QEvent::MouseButtonDblClick: return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    default: return 0;
    }
}

bool raiseMouse(WindowHandle handle, QObject *object, QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    const LParam client = makeLParam(at.x(), at.y());
    Message message = WM_MOUSEMOVE;
    if (e->type() == QEvent::MouseMove) {
        // Windows asks where the pointer is before every move.
        const QPoint screen = e->globalPosition().toPoint();
        // Sent without an event, so the widget's own handling answers it from defaultAnswer. The
        // answer is not used, and the move follows whatever it is.
        dispatch(handle, WM_NCHITTEST, 0, makeLParam(screen.x(), screen.y()), nullptr, nullptr);
    } else {
        message = buttonMessage(e->type(), e->button());
        if (!message)
            return false;
    }
    if (!window(handle))
        return true; // the pointer's way through the procedure took the window with it
    dispatch(handle, message, keyState(e), client, object, e);
    // The widget may have left the event ignored, and Qt would then offer it to the parent widget
    // as well.
    e->accept();
    return true;
}

bool Filter::eventFilter(QObject *object, QEvent *event)
{
    Layer &l = layer();
    // This event was already through the procedure and is being delivered by ownHandling; raising
    // it again would loop without end.
    if (event == l.passing)
        return false;
    const auto it = l.watched.constFind(object);
    if (it == l.watched.cend())
        return false;
    const WindowHandle handle = it.value();
    switch (event->type()) {
    case QEvent::Paint: {
        const Window *w = window(handle);
        // A scroll area paints its frame on itself and its contents on the viewport. Paints of the
        // area itself become WM_NCPAINT, those of the viewport WM_PAINT.
        const bool frame = w && w->viewport && object == w->widget.data();
        dispatch(handle, frame ? WM_NCPAINT : WM_PAINT, 0, 0, object, event);
        // True stops Qt's own delivery: the widget paints only if the procedure passes the message
        // on.
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return raiseMouse(handle, object, static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

void watch(WindowHandle handle, Window &w)
{
    Layer &l = layer();
    w.watched = true;
    w.hadTracking = w.widget->hasMouseTracking();
    w.widget->setMouseTracking(true); // Windows sends every move, not only with a button down
    w.widget->installEventFilter(l.filter);
    l.watched.insert(w.widget, handle);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w.widget.data())) {
        w.viewport = area->viewport();
        w.viewportHadTracking = w.viewport->hasMouseTracking();
        w.viewport->setMouseTracking(true);
        w.viewport->installEventFilter(l.filter);
        l.watched.insert(w.viewport, handle);
        // A scroll area can be given another viewport while it lives. Removing the old one on
        // destruction keeps a stale address out of the table, where a later object could match it.
        // The address serves only as a key.
        QObject::connect(w.viewport, &QObject::destroyed, l.filter,
                         [obj = static_cast<QObject *>(w.viewport)] { layer().watched.remove(obj); });
    }
}

void unwatch(Window &w)
{
    Layer &l = layer();
    w.watched = false;
    if (w.widget) {
        w.widget->removeEventFilter(l.filter);
        w.widget->setMouseTracking(w.hadTracking);
        l.watched.remove(w.widget);
    }
    if (w.viewport) {
        w.viewport->removeEventFilter(l.filter);
        w.viewport->setMouseTracking(w.viewportHadTracking);
        l.watched.remove(w.viewport);
    }
    w.viewport = nullptr;
}

void forget(WindowHandle handle)
{
    Layer &l = layer();
    Window *w = window(handle);
    if (!w)
        return;
    // Runs from the destroyed signal, when the widget can no longer be used. The entry stays in
    // the table until the end so that WM_DESTROY can still reach the procedure.
    w->dying = true;
    l.watched.remove(w->viewport);
    if (!isOwnHandling(w->proc))
        dispatch(handle, WM_DESTROY, 0, 0, nullptr, nullptr);
    for (auto it = l.timers.begin(); it != l.timers.end();) {
        if (it.key().first == handle) {
            // deleteLater, because this may be running inside that timer's own callback.
            it.value()->deleteLater();
            it = l.timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = l.watched.begin(); it != l.watched.end();)
        it = it.value() == handle ? l.watched.erase(it) : std::next(it);
    // Searched by handle, since the weak pointer to the widget is already cleared and cannot
    // supply the key.
    for (auto it = l.handles.begin(); it != l.handles.end();)
        it = it.value() == handle ? l.handles.erase(it) : std::next(it);
    l.windows.remove(handle);
}

} // namespace

WindowHandle windowHandle(QWidget *widget)
{
    if (!widget)
        return 0;
    Layer &l = layer();
    const auto it = l.handles.constFind(widget);
    if (it != l.handles.cend())
        return it.value();
    const WindowHandle handle = l.next;
    l.next += 4;
    l.handles.insert(widget, handle);
    Window w;
    w.widget = widget;
    l.windows.insert(handle, w);
    // Ties the entry to the widget's life. The filter is the context object, and it lives as long
    // as the layer does.
    QObject::connect(widget, &QObject::destroyed, l.filter, [handle] { forget(handle); });
    return handle;
}

QWidget *windowFromHandle(WindowHandle handle)
{
    const Window *w = window(handle);
    return w && !w->dying ? w->widget.data() : nullptr;
}

bool isWindow(WindowHandle handle) { return window(handle) || layer().foreign.contains(handle); }

WindowHandle parentWindow(WindowHandle handle)
{
    QWidget *widget = windowFromHandle(handle);
    if (!widget || widget->isWindow())
        return 0;
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (layer().handles.contains(p))
            return layer().handles.value(p);
        if (p->isWindow())
            break;
    }
    // No ancestor up to the top level has a handle yet, so asking gives the direct parent one.
    return windowHandle(widget->parentWidget());
}

qint64 currentProcessId() { return QCoreApplication::applicationPid(); }

qint64 windowProcessId(WindowHandle handle)
{
    if (layer().foreign.contains(handle))
        return layer().foreign.value(handle);
    return window(handle) ? currentProcessId() : 0;
}

WindowHandle registerForeignWindow()
{
    Layer &l = layer();
    const WindowHandle handle = l.next;
    l.next += 4;
    // Any process number other than this program's would serve; it makes windowProcessId differ
    // from currentProcessId.
    l.foreign.insert(handle, currentProcessId() + 1);
    return handle;
}

quint32 lastError() { return layer().error; }

WindowProc windowProc(WindowHandle handle)
{
    const Window *w = window(handle);
    if (!w)
        return {};
    return w->proc ? w->proc : WindowProc(&ownHandling);
}

WindowProc setWindowProc(WindowHandle handle, WindowProc proc)
{
    Window *w = window(handle);
    if (!w || !proc) {
        fail(layer().foreign.contains(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return {};
    }
    WindowProc previous = windowProc(handle);
    const bool own = isOwnHandling(proc);
    // The widget's own handling is stored as empty. Setting back the procedure that the first call
    // returned therefore ends the subclassing and takes the filter off.
    w->proc = own ? WindowProc() : std::move(proc);
    if (!w->dying && w->widget) {
        if (!own && !w->watched)
            watch(handle, *w);
        else if (own && w->watched)
            unwatch(*w);
    }
    return previous;
}

bool isSubclassed(WindowHandle handle)
{
    const Window *w = window(handle);
    return w && !isOwnHandling(w->proc);
}

LResult callWindowProc(const WindowProc &proc, WindowHandle handle, Message message, WParam wParam,
                       LParam lParam)
{
    // Pushes no record, unlike sendMessage. A procedure that forwards its message this way leaves
    // its own record on top, where ownHandling and beginPaint look for the event.
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

LResult sendMessage(WindowHandle handle, Message message, WParam wParam, LParam lParam)
{
    if (!window(handle))
        return fail(ERROR_INVALID_WINDOW_HANDLE);
    return dispatch(handle, message, wParam, lParam, nullptr, nullptr);
}

bool beginPaint(WindowHandle handle, PaintStruct &paint)
{
    paint.painter.reset();
    paint.rcPaint = QRect();
    Layer &l = layer();
    if (l.dispatches.empty())
        return false;
    Dispatch &d = l.dispatches.back();
    // Qt allows painting on a widget only during its paint event, so a WM_PAINT from sendMessage
    // gets no painter.
    if (d.handle != handle || d.message != WM_PAINT || !d.event || d.event->type() != QEvent::Paint)
        return false;
    // The object the event was sent to, which for a scroll area is the viewport and not the widget
    // behind the handle.
    auto *target = static_cast<QWidget *>(d.target);
    paint.painter = std::make_unique<QPainter>(target);
    paint.painter->setFont(defaultDeviceFont());
    paint.rcPaint = static_cast<QPaintEvent *>(d.event)->rect();
    d.validated = true;
    return true;
}

void endPaint(WindowHandle, PaintStruct &paint)
{
    if (paint.painter)
        paint.painter->end();
    paint.painter.reset();
}

void invalidateWindow(WindowHandle handle)
{
    Window *w = window(handle);
    if (!w || w->dying || !w->widget)
        return;
    w->widget->update();
    // Updating a scroll area does not repaint its viewport, where the contents are drawn.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w->widget.data()))
        area->viewport()->update();
}

bool setTimer(WindowHandle handle, quintptr id, int milliseconds, TimerProc proc)
{
    Layer &l = layer();
    if (!windowFromHandle(handle) || !proc)
        return fail(ERROR_INVALID_WINDOW_HANDLE);
    // Without this a second timer with the same id would replace the table entry while the first
    // went on ticking, out of killTimer's reach.
    killTimer(handle, id);
    auto *timer = new QTimer(l.filter);
    // At least 1 ms, as an interval of 0 would fire on every pass of the event loop.
    timer->setInterval(std::max(milliseconds, 1));
    QObject::connect(timer, &QTimer::timeout, l.filter, [handle, id, proc] {
        proc(handle, WM_TIMER, id, quint32(layer().clock.elapsed()));
    });
    l.timers.insert({handle, id}, timer);
    timer->start();
    return true;
}

bool killTimer(WindowHandle handle, quintptr id)
{
    QTimer *timer = layer().timers.take({handle, id});
    if (!timer)
        return false;
    timer->stop();
    // A timer's callback may kill its own timer, so the object must outlive the current call.
    timer->deleteLater();
    return true;
}

QPoint cursorPos() { return QCursor::pos(); }

WindowHandle windowFromPoint(QPoint screen)
{
    QWidget *deepest = QApplication::widgetAt(screen);
    for (QWidget *w = deepest; w; w = w->parentWidget()) {
        if (layer().handles.contains(w))
            return layer().handles.value(w);
    }
    // Nothing on the way up has a handle, so the deepest widget gets one; with no widget there the
    // result is 0.
    return windowHandle(deepest);
}

} // namespace platform
