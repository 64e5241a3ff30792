#pragma once
// cSubclassListView: draws a list view's column header itself from a skin strip of nine frames
// (left edge, middle, right edge of an item, normal, hot and pressed), with hot tracking and
// captions fitted with "...". It watches the list view and its header through a subclassing
// component of its own (the ssc_/scb_/z members below) built on the message layer of
// platform/window_messages.h.
//
// The component keeps, per watched window, a block with the window's previous procedure and two
// message tables (before and after that procedure), and per callback ordinal a block that
// forwards plain calls such as a timer's. Blocks live at addresses of the component's block
// memory; the registries hold those addresses under "h" followed by the handle or the ordinal.
// Callback methods are addressed by ordinal: 1 the window-message callback, 2 the timer callback.
#include "platform/window_messages.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>

// What the component calls back: methods addressed by ordinal.
class SubclassCallbacks {
public:
    // A window message, before or after the window's previous procedure. Setting handled in a
    // before call keeps the previous procedure and the after call from running; result is then
    // what the window's sender gets.
    struct MessageCall {
        bool before;
        bool &handled;
        platform::LResult &result;
        platform::WindowHandle hwnd;
        platform::Message uMsg;
        platform::WParam wParam;
        platform::LParam lParam;
        qintptr &lParamUser;
    };

    virtual ~SubclassCallbacks() = default;
    virtual bool hasCallback(int ordinal) const = 0;
    virtual void messageCallback(int ordinal, MessageCall &call) = 0;
    // A plain call with its arguments in order; returns the call's result.
    virtual qintptr plainCallback(int ordinal, std::span<const qintptr> args) = 0;

    // Expires when the object goes: a block never calls a gone owner.
    std::weak_ptr<const bool> alive() const { return m_alive; }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

namespace subclass_detail {

// Word 0: 0 no message, -1 every message, 1..32 entries in use; words 1..32 messages, 0 free.
using MessageTable = std::array<qint32, 33>;
constexpr int kMessageEntries = 32;

struct WindowBlock {
    qint32 inUse = 0;
    qint32 releaseFlag = 0; // 1 released by the component, 2 the window was destroyed
    platform::WindowHandle hwnd = 0;
    SubclassCallbacks *owner = nullptr;
    std::weak_ptr<const bool> ownerAlive;
    platform::WindowProc previous;
    int callback = 0; // the owner's method, 0 for none
    MessageTable before{};
    MessageTable after{};
    qintptr userParam = 0;
};

struct CallbackBlock {
    SubclassCallbacks *owner = nullptr;
    std::weak_ptr<const bool> ownerAlive;
    int callback = 0;
    int paramCount = 0;
    int ordinal = 0;
};

// Blocks by address. A freed address is no longer valid; the window procedure of a block frees
// it itself, so the memory outlives the component while a procedure still runs.
struct BlockMemory {
    std::map<qintptr, std::shared_ptr<WindowBlock>> windows;
    std::map<qintptr, std::shared_ptr<CallbackBlock>> callbacks;
    qintptr next = 0x00A00000;

    qintptr allocate()
    {
        const qintptr at = next;
        next += 0x1000;
        return at;
    }
    bool valid(qintptr at) const { return windows.count(at) || callbacks.count(at); }
    void release(qintptr at)
    {
        windows.erase(at);
        callbacks.erase(at);
    }
};

} // namespace subclass_detail

class cSubclassListView : public SubclassCallbacks {
public:
    cSubclassListView();
    ~cSubclassListView() override;
    cSubclassListView(const cSubclassListView &) = delete;
    cSubclassListView &operator=(const cSubclassListView &) = delete;

    // --- the skinned header ---
    void setSkinPicture(const QImage &picture);
    QImage SkinPicture() const { return m_skin; }
    void setIconAlingmentRight(bool New_Value);
    bool IconAlingmentRight() const { return m_iconRight; }
    // Colours are Windows RGB values (red + 256 * green + 65536 * blue).
    void setTextNormalColor(long New_Color);
    long TextNormalColor() const { return m_textNormal; }
    void setTextResalteColor(long New_Color);
    long TextResalteColor() const { return m_textResalte; }
    bool HedersFontBlod() const { return m_fontBold; }
    void setHedersFontBlod(bool New_Value);
    void RefreshColData();
    QString GetListviewColumn(platform::WindowHandle hwnd, qint32 pColumn);
    bool SubClassListView(platform::WindowHandle lhWnd);

    // --- the subclassing component ---
    enum When { MSG_BEFORE = 1, MSG_AFTER = 2, MSG_BEFORE_AND_AFTER = 3 };
    static constexpr qint32 ALL_MESSAGES = -1;

    bool ssc_Subclass(platform::WindowHandle lng_hWnd, qintptr lParamUser = 0, int nOrdinal = 1,
                      SubclassCallbacks *oCallback = nullptr, bool bIdeSafety = true, bool bUnicode = false);
    void ssc_AddMessage(platform::WindowHandle lng_hWnd, qint32 uMsg, int nWhen = MSG_AFTER);
    void ssc_RemoveMessage(platform::WindowHandle lng_hWnd, qint32 uMsg, int nWhen = MSG_AFTER);
    void ssc_UnsubclassWindow(platform::WindowHandle lng_hWnd);
    void ssc_UnsubclassAll();
    platform::LResult ssc_CallOriginalProc(platform::WindowHandle lng_hWnd, platform::Message uMsg,
                                           platform::WParam wParam, platform::LParam lParam);
    qintptr ssc_GetUserParam(platform::WindowHandle lng_hWnd);
    void ssc_SetUserParam(platform::WindowHandle lng_hWnd, qintptr newValue);
    // The entry of a plain callback of nParams arguments that reaches the owner's method of the
    // ordinal; the same entry for the same ordinal. 0 after a report.
    qintptr scb_SetCallbackAddr(int nParams, int nOrdinal = 1, SubclassCallbacks *oCallback = nullptr,
                                bool bIdeSafety = true);
    // The callable behind an entry of scb_SetCallbackAddr, e.g. for a timer.
    platform::TimerProc callbackAt(qintptr entry) const;
    void zReleaseCallback(int nOrdinal);
    void zReleaseAllCallbacks();
    // The block of a window (kind 0) or a callback ordinal (kind 2), made the current block;
    // 0 after a report.
    qintptr zMap_VFunction(qintptr vFuncTarget, int vType);

    bool hasCallback(int ordinal) const override;
    void messageCallback(int ordinal, MessageCall &call) override;
    qintptr plainCallback(int ordinal, std::span<const qintptr> args) override;

private:
    struct Registry {
        QStringList keys;
        QList<qintptr> blocks;
    };
    enum Kind { kSubclass = 0, kUnused = 1, kCallback = 2 };

    void zSetHeaderFont();
    void zPaintHeader(platform::WindowHandle hWnd, qint16 hotItem);
    QString zFitText(const QFont &font, const QString &text, int room) const;

    std::optional<Registry> &zRegistry(int kind);
    subclass_detail::WindowBlock *zWindowBlock(qintptr at) const;
    void zAddMsg(qint32 uMsg, subclass_detail::MessageTable &table);
    void zDelMsg(qint32 uMsg, subclass_detail::MessageTable &table);
    int zCallbackAddress(SubclassCallbacks *owner, int nOrdinal) const;
    int zCheckSubclass(platform::WindowHandle hwnd, SubclassCallbacks *owner, int nOrdinal);
    void zReleaseThunk(qintptr id, int vType);
    void zReleaseAllThunks(int vType);
    void zRaiseError(const QString &routine, const QString &text);
    void zChangeTables(platform::WindowHandle hwnd, qint32 uMsg, int when, bool add);

    qintptr zHeaderTimerProc(platform::WindowHandle hwnd, platform::Message uMsg, quintptr idEvent,
                             quint32 dwTime);
    void zHeaderWndProc(MessageCall &call);

    // component state
    std::shared_ptr<subclass_detail::BlockMemory> m_memory;
    qintptr m_current = 0;
    std::optional<Registry> m_subclasses;
    std::optional<Registry> m_kind1;
    std::optional<Registry> m_callbacks;

    // header state
    platform::WindowHandle m_listView = 0;
    platform::WindowHandle m_header = 0;
    bool m_dragging = false;
    bool m_pressed = false;
    qint32 m_hotItem = 0;
    bool m_timerRunning = false;
    bool m_iconRight = false;
    long m_textNormal = 0;
    long m_textResalte = 0;
    bool m_fontBold = false;
    QImage m_skin;
    int m_skinHeight = 0;
    int m_skinWidth = 0;
    int m_frameWidth = 0;
    platform::HeaderItem m_column;
    std::array<char, 32> m_columnText{};
    std::unique_ptr<QFont> m_headerFont;
};
