// The subclassing part of cSubclassListView: blocks, registries, message tables, reports.
#include "explorer/subclass_list_view.h"

#include "platform/event_log.h"
#include "platform/message_box.h"

#include <new>

using namespace platform;
using subclass_detail::BlockMemory;
using subclass_detail::CallbackBlock;
using subclass_detail::MessageTable;
using subclass_detail::WindowBlock;

namespace {

constexpr quint32 kNotEnoughMemory = 8;
// An entry is its block's address plus 16, and callbackAt subtracts the same 16 to find the block
// again, so both must use this constant.
constexpr qintptr kCallbackEntry = 16; // a callback's entry lies 16 bytes into its block

// Handle 1234 becomes "h1234". zReleaseAllThunks gets the number back by dropping one character,
// so the prefix must stay one character long.
QString key(qintptr id) { return QStringLiteral("h") + QString::number(id); }

bool inTable(const MessageTable &table, Message message)
{
    if (table[0] == -1)
        return true;
    // Zero words are slots that zDelMsg freed. Without the test for 0 they would match WM_NULL,
    // whose number is 0 and which zReleaseThunk sends.
    for (int i = 1; i <= table[0]; ++i)
        if (table[i] != 0 && Message(table[i]) == message)
            return true;
    return false;
}

void call(WindowBlock &b, bool before, bool &handled, LResult &result, WindowHandle h, Message m, WParam w,
          LParam l)
{
    // The token only tells that the owner still exists; holding it does not keep the owner alive,
    // since b.owner is a plain pointer.
    const auto alive = b.ownerAlive.lock();
    if (!alive || !b.callback)
        return; // no owner to call: the message takes its normal course
    // handled, result and userParam go in as references, so what the callback writes lands in
    // blockProc's locals and in the block itself.
    SubclassCallbacks::MessageCall c{before, handled, result, h, m, w, l, b.userParam};
    b.owner->messageCallback(b.callback, c);
}

// The window procedure of a block: before pass, the previous procedure, after pass. A release
// (flag set by the component or by WM_DESTROY) waits for the outermost call to end.
LResult blockProc(const std::shared_ptr<BlockMemory> &memory, qintptr at, const std::shared_ptr<WindowBlock> &b,
                  WindowHandle h, Message m, WParam w, LParam l)
{
    ++b->inUse;
    LResult result = 0;
    bool handled = false;
    if (inTable(b->before, m))
        call(*b, true, handled, result, h, m, w, l);
    // WM_DESTROY is tested before handled, so the previous procedure gets it even if the before
    // callback claimed the message.
    if (m == WM_DESTROY) {
        b->releaseFlag = 2;
    } else if (handled) {
        --b->inUse;
        return result;
    }
    result = callWindowProc(b->previous, h, m, w, l);
    // Only the outermost call may free the block. If a before callback releases its own window,
    // inUse is 1, the WM_NULL sent by zReleaseThunk raises it to 2 and passes by here; the outer
    // call, back at 1, then unhooks once the previous procedure has run. The message that frees
    // the block gets no after pass.
    if (b->inUse == 1 && b->releaseFlag) {
        setWindowProc(h, b->previous);
        memory->release(at);
        --b->inUse;
        return result;
    }
    if (inTable(b->after, m))
        call(*b, false, handled, result, h, m, w, l);
    --b->inUse;
    return result;
}

} // namespace

cSubclassListView::cSubclassListView() : m_memory(std::make_shared<BlockMemory>()) {}

// The alive token belongs to the base class and expires only after this body, so blocks can still
// call this object while it runs. Windows are unhooked first, and the timer is stopped before the
// callback blocks are released.
cSubclassListView::~cSubclassListView()
{
    ssc_UnsubclassAll();
    if (m_timerRunning)
        killTimer(m_header, quintptr(this) + 1);
    m_timerRunning = false;
    zReleaseAllCallbacks();
}

bool cSubclassListView::hasCallback(int ordinal) const { return ordinal == 1 || ordinal == 2; }

void cSubclassListView::messageCallback(int ordinal, MessageCall &c)
{
    if (ordinal == 1)
        zHeaderWndProc(c);
}

qintptr cSubclassListView::plainCallback(int ordinal, std::span<const qintptr> a)
{
    if (ordinal != 2)
        return 0;
    // callbackAt passes no more arguments than the callback was registered with, so absent ones
    // read as 0: with two parameters, idEvent and dwTime are 0.
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0; };
    return zHeaderTimerProc(WindowHandle(arg(0)), Message(arg(1)), quintptr(arg(2)), quint32(arg(3)));
}

// The ordinal itself serves as the method number kept in the block. As 0 means no method, ordinal
// 0 can't be registered.
int cSubclassListView::zCallbackAddress(SubclassCallbacks *owner, int nOrdinal) const
{
    return owner->hasCallback(nOrdinal) ? nOrdinal : 0;
}

void cSubclassListView::zRaiseError(const QString &routine, const QString &text)
{
    const QString where = QStringLiteral("cSubclassListView.") + routine;
    logError(where + QStringLiteral(": ") + text);
    msgBox(text + QLatin1Char('.'), vbOKOnly | vbExclamation, QStringLiteral("Error in ") + where);
}

std::optional<cSubclassListView::Registry> &cSubclassListView::zRegistry(int kind)
{
    // Kinds other than 0 and 1 all end at the callbacks, so a kind from outside has to be checked
    // first, as zMap_VFunction does.
    return kind == kSubclass ? m_subclasses : kind == kUnused ? m_kind1 : m_callbacks;
}

// The pointer is not owning and is good only until the block is released. Null is a normal answer:
// a destroyed window's block frees itself while its registry entry stays, so callers must test for
// it.
WindowBlock *cSubclassListView::zWindowBlock(qintptr at) const
{
    const auto it = m_memory->windows.find(at);
    return it == m_memory->windows.end() ? nullptr : it->second.get();
}

// Steps 1 to 3 of subclassing: the window and the owner's method; the method, or 0 after a report.
int cSubclassListView::zCheckSubclass(WindowHandle hwnd, SubclassCallbacks *owner, int nOrdinal)
{
    const QString routine = QStringLiteral("ssc_Subclass");
    if (!isWindow(hwnd)) {
        zRaiseError(routine, QStringLiteral("Invalid window handle"));
        return 0;
    }
    // A window procedure can only be replaced from within the process that owns the window.
    if (windowProcessId(hwnd) != currentProcessId()) {
        zRaiseError(routine, QStringLiteral("Window handle belongs to another process"));
        return 0;
    }
    const int callback = zCallbackAddress(owner, nOrdinal);
    if (!callback)
        zRaiseError(routine, QStringLiteral("Callback method not found"));
    return callback;
}

bool cSubclassListView::ssc_Subclass(WindowHandle lng_hWnd, qintptr lParamUser, int nOrdinal,
                                     SubclassCallbacks *oCallback, bool, bool)
{
    const QString routine = QStringLiteral("ssc_Subclass");
    SubclassCallbacks *owner = oCallback ? oCallback : this;
    const int callback = zCheckSubclass(lng_hWnd, owner, nOrdinal);
    if (!callback)
        return false;
    qintptr at = 0;
    std::shared_ptr<WindowBlock> b;
    // Both allocations come before the registry is touched, so running out of memory leaves
    // nothing to undo. An address from allocate() becomes valid only when a block is stored under
    // it, so the return for a duplicate handle has nothing to free either.
    try {
        b = std::make_shared<WindowBlock>();
        at = m_memory->allocate();
    } catch (const std::bad_alloc &) {
        zRaiseError(routine, QStringLiteral("VirtualAlloc failed, error: ") + QString::number(kNotEnoughMemory));
        return false;
    }
    std::optional<Registry> &registry = zRegistry(kSubclass);
    if (!registry)
        registry.emplace();
    if (registry->keys.contains(key(lng_hWnd))) {
        zRaiseError(routine, QStringLiteral("Window handle is already subclassed"));
        return false;
    }
    // The two lists run in parallel: a key and its block address share one index, so they must be
    // appended and removed together.
    registry->keys.append(key(lng_hWnd));
    registry->blocks.append(at);
    *b = WindowBlock{0, 0, lng_hWnd, owner, owner->alive(), windowProc(lng_hWnd), callback, {}, {}, lParamUser};
    m_memory->windows.emplace(at, b);
    // The block is filled and stored before the hook goes in. It already holds the window's
    // current procedure as previous, so a message arriving at once has somewhere to go.
    WindowProc previous = setWindowProc(lng_hWnd, [memory = m_memory, at, b](WindowHandle h, Message m,
                                                                              WParam w, LParam l) {
        return blockProc(memory, at, b, h, m, w, l);
    });
    // Undoes the steps above: the block is dropped, and the entry just appended is the last one in
    // both lists.
    if (!previous) {
        zRaiseError(routine, QStringLiteral("SetWindowLong failed, error #") + QString::number(lastError()));
        m_memory->release(at);
        registry->keys.removeLast();
        registry->blocks.removeLast();
        return false;
    }
    b->previous = std::move(previous);
    return true;
}

// Looks the id up in the registry of its kind and moves m_current only on success. The address may
// belong to a block that is already gone, so a nonzero result does not promise that zWindowBlock
// finds one.
qintptr cSubclassListView::zMap_VFunction(qintptr vFuncTarget, int vType)
{
    if (vType != kSubclass && vType != kUnused && vType != kCallback) {
        zRaiseError(QStringLiteral("zMap_Vfunction"), QStringLiteral("Invalid thunk type passed"));
        return 0;
    }
    const std::optional<Registry> &registry = zRegistry(vType);
    if (!registry) {
        zRaiseError(QStringLiteral("zMap_VFunction"), QStringLiteral("Thunk hasn't been initialized"));
        return 0;
    }
    const qsizetype i = registry->keys.indexOf(key(vFuncTarget));
    if (i < 0) {
        zRaiseError(QStringLiteral("zMap_VFunction"), QStringLiteral("Thunk type for ID of ") +
                                                          QString::number(vFuncTarget) +
                                                          QStringLiteral(" does not exist"));
        return 0;
    }
    m_current = registry->blocks.at(i);
    return m_current;
}

void cSubclassListView::zChangeTables(WindowHandle hwnd, qint32 uMsg, int when, bool add)
{
    // zMap_VFunction moves m_current; restoring it at the end keeps a table change from altering
    // the current block.
    const qintptr saved = m_current;
    if (zMap_VFunction(hwnd, kSubclass)) {
        if (WindowBlock *b = zWindowBlock(m_current)) {
            // The two bits are tested separately, so MSG_BEFORE_AND_AFTER (3 = 1 | 2) changes both
            // tables.
            if (when & MSG_BEFORE)
                add ? zAddMsg(uMsg, b->before) : zDelMsg(uMsg, b->before);
            if (when & MSG_AFTER)
                add ? zAddMsg(uMsg, b->after) : zDelMsg(uMsg, b->after);
        }
    }
    m_current = saved;
}

void cSubclassListView::ssc_AddMessage(WindowHandle lng_hWnd, qint32 uMsg, int nWhen)
{
    zChangeTables(lng_hWnd, uMsg, nWhen, true);
}

void cSubclassListView::ssc_RemoveMessage(WindowHandle lng_hWnd, qint32 uMsg, int nWhen)
{
    zChangeTables(lng_hWnd, uMsg, nWhen, false);
}

void cSubclassListView::zAddMsg(qint32 uMsg, MessageTable &table)
{
    if (uMsg == ALL_MESSAGES) {
        table[0] = ALL_MESSAGES;
        return;
    }
    if (table[0] >= subclass_detail::kMessageEntries) {
        zRaiseError(QStringLiteral("zAddMsg"),
                    QStringLiteral("Message table overflow. Either increase the value of Const MSG_ENTRIES or "
                                   "use ALL_MESSAGES instead of specific message values"));
        return;
    }
    // Adding a single message to a table that takes everything narrows it to that message: with
    // word 0 at -1, adding 15 gives word 0 = 1 and word 1 = 15. Older entries no longer count.
    if (table[0] == ALL_MESSAGES)
        table[0] = 0;
    // Word 0 counts the slots in use from the start, freed ones included; deleting a single
    // message does not lower it.
    const int count = table[0];
    for (int i = 1; i <= count; ++i) {
        // A freed slot is filled before the table grows: words 2, 0, 15 become 2, 20, 15 when 20
        // is added.
        if (table[i] == 0) {
            table[i] = uMsg;
            return;
        }
        if (table[i] == uMsg)
            return;
    }
    // The overflow test leaves count at 31 or less, so the new entry goes to word 32 at most, the
    // last of the 33.
    table[count + 1] = uMsg;
    table[0] = count + 1;
}

void cSubclassListView::zDelMsg(qint32 uMsg, MessageTable &table)
{
    if (uMsg == ALL_MESSAGES) {
        table[0] = 0;
        return;
    }
    // With word 0 at -1 this loop does not run, so taking one message out of a table that takes
    // everything ends in the report below.
    for (int i = 1; i <= table[0]; ++i) {
        if (table[i] == uMsg) {
            // Zeroing the word leaves the other entries and the count as they are; inTable skips
            // the gap.
            table[i] = 0;
            return;
        }
    }
    zRaiseError(QStringLiteral("zDelMsg"), QStringLiteral("Message &H") +
                                               QString::number(quint32(uMsg), 16).toUpper() +
                                               QStringLiteral(" not found in table"));
}

qintptr cSubclassListView::scb_SetCallbackAddr(int nParams, int nOrdinal, SubclassCallbacks *oCallback, bool)
{
    const QString routine = QStringLiteral("scb_SetCallbackAddr");
    SubclassCallbacks *owner = oCallback ? oCallback : this;
    std::optional<Registry> &registry = zRegistry(kCallback);
    if (registry) {
        // A registered ordinal gets its old entry back before nParams and oCallback are looked at.
        // To change either, release the callback first.
        const qsizetype i = registry->keys.indexOf(key(nOrdinal));
        if (i >= 0)
            return registry->blocks.at(i) + kCallbackEntry;
    }
    if (nParams < 0) {
        zRaiseError(routine, QStringLiteral("Invalid Parameter count"));
        return 0;
    }
    const int callback = zCallbackAddress(owner, nOrdinal);
    if (!callback) {
        zRaiseError(routine, QStringLiteral("Callback address not found."));
        return 0;
    }
    auto b = std::make_shared<CallbackBlock>(CallbackBlock{owner, owner->alive(), callback, nParams, nOrdinal});
    // Window and callback blocks draw from the same address sequence, so no address is in both
    // maps. A block at 0x00A00000 has its entry at 0x00A00010.
    const qintptr at = m_memory->allocate();
    m_memory->callbacks.emplace(at, b);
    if (!registry)
        registry.emplace();
    registry->keys.append(key(nOrdinal));
    registry->blocks.append(at);
    return at + kCallbackEntry;
}

TimerProc cSubclassListView::callbackAt(qintptr entry) const
{
    // The block is looked up at each call, not when the callable is made, so a timer firing after
    // the release finds nothing and does nothing.
    return [memory = m_memory, at = entry - kCallbackEntry](WindowHandle h, Message m, quintptr id, quint32 time) {
        const auto it = memory->callbacks.find(at);
        if (it == memory->callbacks.end())
            return;
        // This copy keeps the block in existence if the callback releases its own ordinal while it
        // runs.
        const std::shared_ptr<CallbackBlock> b = it->second;
        const auto alive = b->ownerAlive.lock();
        if (!alive)
            return;
        const std::array<qintptr, 4> args{h, qintptr(m), qintptr(id), qintptr(time)};
        // At most four arguments exist: a count of 2 passes h and m, a count of 7 passes all four.
        // scb_SetCallbackAddr refuses negative counts, which would turn huge in the cast.
        b->owner->plainCallback(b->callback, std::span(args).first(std::min<size_t>(size_t(b->paramCount), 4)));
    };
}

// A callback block is erased at once, while a window block must first be unhooked by its own
// procedure. Either way the registry entry goes, so the id can be registered again.
void cSubclassListView::zReleaseThunk(qintptr id, int vType)
{
    const qintptr at = zMap_VFunction(id, vType);
    if (!at)
        return;
    if (vType == kSubclass) {
        // Null if the window's destruction has already freed the block; then only the registry
        // entry is left to remove.
        if (WindowBlock *b = zWindowBlock(at)) {
            b->releaseFlag = 1;
            // Empty tables stop the callbacks right away, even when the block has to wait for a
            // running call to end.
            b->before[0] = 0;
            b->after[0] = 0;
            sendMessage(b->hwnd, WM_NULL); // the block's procedure unhooks itself and frees the block
        }
    } else {
        m_memory->release(at);
    }
    Registry &registry = *zRegistry(vType);
    const qsizetype i = registry.keys.indexOf(key(id));
    registry.keys.removeAt(i);
    registry.blocks.removeAt(i);
}

void cSubclassListView::zReleaseAllThunks(int vType)
{
    std::optional<Registry> &registry = zRegistry(vType);
    if (!registry)
        return;
    // Runs backwards because each pass removes entry i, which would shift the entries after it.
    for (qsizetype i = registry->keys.size() - 1; i >= 0; --i) {
        const qintptr at = registry->blocks.at(i);
        // A block already freed by its window's WM_DESTROY needs no release message; its entry is
        // simply dropped.
        if (m_memory->valid(at)) {
            const qintptr id = registry->keys.at(i).mid(1).toLongLong();
            zReleaseThunk(id, vType);
        } else {
            registry->keys.removeAt(i);
            registry->blocks.removeAt(i);
        }
    }
}

void cSubclassListView::ssc_UnsubclassWindow(WindowHandle lng_hWnd) { zReleaseThunk(lng_hWnd, kSubclass); }

void cSubclassListView::ssc_UnsubclassAll() { zReleaseAllThunks(kSubclass); }

void cSubclassListView::zReleaseCallback(int nOrdinal) { zReleaseThunk(nOrdinal, kCallback); }

void cSubclassListView::zReleaseAllCallbacks() { zReleaseAllThunks(kCallback); }

// Calls the stored previous procedure directly, so neither message table is consulted and no
// callback runs for this message. The result is 0 if the window has no entry or its block is gone.
LResult cSubclassListView::ssc_CallOriginalProc(WindowHandle lng_hWnd, Message uMsg, WParam wParam, LParam lParam)
{
    const qintptr saved = m_current;
    LResult result = 0;
    if (zMap_VFunction(lng_hWnd, kSubclass))
        if (WindowBlock *b = zWindowBlock(m_current))
            result = callWindowProc(b->previous, lng_hWnd, uMsg, wParam, lParam);
    m_current = saved;
    return result;
}

// Leaves m_current on this window's block, unlike ssc_CallOriginalProc, which restores it. A
// result of 0 can be a stored 0 or a failed lookup.
qintptr cSubclassListView::ssc_GetUserParam(WindowHandle lng_hWnd)
{
    if (!zMap_VFunction(lng_hWnd, kSubclass))
        return 0;
    const WindowBlock *b = zWindowBlock(m_current);
    return b ? b->userParam : 0;
}

// Messages in progress see the new value at once, since their lParamUser refers to this same
// field.
void cSubclassListView::ssc_SetUserParam(WindowHandle lng_hWnd, qintptr newValue)
{
    if (zMap_VFunction(lng_hWnd, kSubclass))
        if (WindowBlock *b = zWindowBlock(m_current))
            b->userParam = newValue;
}
