// The message layer: handles, messages raised from Qt events, the widget's own handling as the
// previous procedure, validated paints, default answers of list views and headers, timers.
#include "platform/window_messages.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A widget that paints itself blue and counts what reaches its own handlers.
class Plain : public QWidget {
public:
    int presses = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::blue);
    }
};

struct Seen {
    Message message;
    WParam wParam;
    LParam lParam;
};

// Installs a procedure that records each message and then runs `then` (by default the
// previous procedure).
struct Recording {
    explicit Recording(WindowHandle h) : handle(h)
    {
        previous = setWindowProc(h, [this](WindowHandle hw, Message m, WParam w, LParam l) -> LResult {
            seen.push_back({m, w, l});
            return then ? then(hw, m, w, l) : callWindowProc(previous, hw, m, w, l);
        });
    }
    ~Recording()
    {
        if (isWindow(handle))
            setWindowProc(handle, previous);
    }
    std::vector<Message> messages() const
    {
        std::vector<Message> out;
        for (const Seen &s : seen)
            out.push_back(s.message);
        return out;
    }
    WindowHandle handle;
    WindowProc previous;
    WindowProc then;
    std::vector<Seen> seen;
};

TEST(WindowHandles, AreStableDistinctAndNeverReused)
{
    auto *a = new QWidget;
    QWidget b;
    const WindowHandle ha = windowHandle(a);
    EXPECT_NE(ha, 0);
    EXPECT_EQ(windowHandle(a), ha);
    EXPECT_NE(windowHandle(&b), ha);
    EXPECT_EQ(windowFromHandle(ha), a);
    EXPECT_TRUE(isWindow(ha));
    EXPECT_EQ(windowProcessId(ha), currentProcessId());
    delete a;
    EXPECT_FALSE(isWindow(ha));
    EXPECT_EQ(windowFromHandle(ha), nullptr);
    EXPECT_EQ(sendMessage(ha, WM_NULL), 0);
    QWidget c;
    EXPECT_NE(windowHandle(&c), ha);
    EXPECT_EQ(windowHandle(nullptr), 0);
}

TEST(WindowHandles, ForeignWindowsExistButBelongElsewhere)
{
    const WindowHandle h = registerForeignWindow();
    EXPECT_TRUE(isWindow(h));
    EXPECT_NE(windowProcessId(h), currentProcessId());
    EXPECT_FALSE(setWindowProc(h, [](WindowHandle, Message, WParam, LParam) -> LResult { return 0; }));
    EXPECT_EQ(lastError(), ERROR_ACCESS_DENIED);
}

TEST(WindowHandles, ParentIsTheNearestAncestorKnownByHandle)
{
    QWidget top;
    auto *middle = new QWidget(&top);
    auto *child = new QWidget(middle);
    const WindowHandle h = windowHandle(child);
    EXPECT_EQ(parentWindow(h), windowHandle(middle)); // none known yet: the parent widget
    QWidget top2;
    auto *mid2 = new QWidget(&top2);
    auto *child2 = new QWidget(mid2);
    const WindowHandle t2 = windowHandle(&top2);
    EXPECT_EQ(parentWindow(windowHandle(child2)), t2);
    EXPECT_EQ(parentWindow(t2), 0);
}

TEST(Messages, MouseEventsArriveWithWindowsNumbersAndStillReachTheWidget)
{
    Plain w;
    w.resize(100, 50);
    w.show();
    Recording r(windowHandle(&w));
    QTest::mousePress(&w, Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 9));
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QTest::mousePress(&w, Qt::RightButton, Qt::NoModifier, QPoint(3, 4));
    QTest::mouseMove(&w, QPoint(20, 30));
    const std::vector<Message> expected{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_NCHITTEST, WM_MOUSEMOVE};
    std::vector<Message> got = r.messages();
    got.erase(std::remove(got.begin(), got.end(), WM_PAINT), got.end());
    // A press may come with a move to its point first; keep the sequence from the first press.
    got.erase(got.begin(), std::find(got.begin(), got.end(), WM_LBUTTONDOWN));
    ASSERT_GE(got.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
    const Seen down = *std::find_if(r.seen.begin(), r.seen.end(), [](const Seen &s) { return s.message == WM_LBUTTONDOWN; });
    EXPECT_EQ(down.wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(lowWordSigned(down.lParam), 7);
    EXPECT_EQ(highWordSigned(down.lParam), 9);
    const Seen move = r.seen.back();
    EXPECT_EQ(move.message, WM_MOUSEMOVE);
    EXPECT_EQ(lowWordSigned(move.lParam), 20);
    EXPECT_EQ(highWordSigned(move.lParam), 30);
    EXPECT_EQ(w.presses, 2);
}

TEST(Messages, AProcedureThatSkipsThePreviousOneKeepsTheEventFromTheWidget)
{
    Plain w;
    w.resize(100, 50);
    w.show();
    Recording r(windowHandle(&w));
    r.then = [](WindowHandle, Message, WParam, LParam) -> LResult { return 0; };
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(w.presses, 0);
    EXPECT_FALSE(r.seen.empty());
}

TEST(Messages, RestoringTheWidgetsOwnProcedureStopsWatching)
{
    Plain w;
    w.resize(100, 50);
    w.show();
    const WindowHandle h = windowHandle(&w);
    {
        Recording r(h);
        EXPECT_TRUE(isSubclassed(h));
    }
    EXPECT_FALSE(isSubclassed(h));
    EXPECT_FALSE(w.hasMouseTracking());
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(w.presses, 1);
}

TEST(Painting, APaintBeforeTheWidgetsOwnValidatesTheRegion)
{
    Plain w;
    w.resize(40, 20);
    const WindowHandle h = windowHandle(&w);
    bool paintFirst = true;
    Recording r(h);
    r.then = [&](WindowHandle hw, Message m, WParam wp, LParam lp) -> LResult {
        if (m == WM_PAINT && paintFirst) {
            PaintStruct ps;
            EXPECT_TRUE(beginPaint(hw, ps));
            EXPECT_EQ(ps.rcPaint, w.rect());
            ps.painter->fillRect(ps.rcPaint, Qt::red);
            endPaint(hw, ps);
        }
        return callWindowProc(r.previous, hw, m, wp, lp);
    };
    EXPECT_EQ(w.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(w.paints, 0);
    paintFirst = false;
    EXPECT_EQ(w.grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(w.paints, 1);
}

TEST(Painting, BeginPaintOutsideAPaintEventHasNothingToPaint)
{
    QWidget w;
    PaintStruct ps;
    EXPECT_FALSE(beginPaint(windowHandle(&w), ps));
    EXPECT_EQ(ps.painter, nullptr);
    EXPECT_TRUE(ps.rcPaint.isEmpty());
}

TEST(Messages, DestroyReachesTheProcedureOfADeletedWidgetParentFirst)
{
    auto *parent = new QWidget;
    auto *child = new QWidget(parent);
    const WindowHandle hp = windowHandle(parent), hc = windowHandle(child);
    std::vector<WindowHandle> order;
    auto record = [&order](WindowHandle h, Message m, WParam, LParam) -> LResult {
        if (m == WM_DESTROY) {
            order.push_back(h);
            EXPECT_TRUE(isWindow(h));
        }
        return 0;
    };
    setWindowProc(hp, record);
    setWindowProc(hc, record);
    delete parent;
    EXPECT_EQ(order, (std::vector<WindowHandle>{hp, hc}));
    EXPECT_FALSE(isWindow(hp));
    EXPECT_FALSE(isWindow(hc));
}

class ReportView : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Nombre", "Tamaño", "Tipo"});
        model.setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        model.setHeaderData(2, Qt::Horizontal, int(Qt::AlignHCenter | Qt::AlignVCenter), Qt::TextAlignmentRole);
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        for (int i = 0; i < 3; ++i)
            view.header()->resizeSection(i, 60 + 10 * i);
        view.resize(300, 200);
        view.show();
        header = WindowHandle(sendMessage(windowHandle(&view), LVM_GETHEADER));
    }

    HeaderItem item(int index, char *buffer, int size)
    {
        HeaderItem it;
        it.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_ORDER | HDI_WIDTH;
        it.pszText = buffer;
        it.cchTextMax = size;
        EXPECT_EQ(sendMessage(header, HDM_GETITEMA, WParam(index), LParam(&it)), 1);
        return it;
    }

    QStandardItemModel model;
    QTreeView view;
    WindowHandle header = 0;
};

TEST_F(ReportView, AnswersTheListViewAndHeaderQueries)
{
    EXPECT_EQ(windowFromHandle(header), static_cast<QWidget *>(view.header()));
    EXPECT_EQ(sendMessage(header, HDM_GETITEMCOUNT), 3);
    Rect r;
    ASSERT_EQ(sendMessage(header, HDM_GETITEMRECT, 1, LParam(&r)), 1);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.right, 130);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, view.header()->viewport()->height());
    EXPECT_EQ(sendMessage(header, HDM_GETITEMRECT, 3, LParam(&r)), 0);

    HeaderHitTest hit;
    hit.pt = QPoint(135, 3);
    EXPECT_EQ(sendMessage(header, HDM_HITTEST, 0, LParam(&hit)), 2);
    EXPECT_EQ(hit.iItem, 2);
    hit.pt = QPoint(135, -3);
    EXPECT_EQ(sendMessage(header, HDM_HITTEST, 0, LParam(&hit)), -1);
    EXPECT_EQ(sendMessage(header, HDM_GETIMAGELIST), 0);
}

TEST_F(ReportView, HeaderItemsGiveTextFormatAndOrder)
{
    char buffer[32];
    const int formats[] = {HDF_STRING | HDF_LEFT, HDF_STRING | HDF_RIGHT, HDF_STRING | HDF_CENTER};
    for (int i = 0; i < 3; ++i) {
        const HeaderItem it = item(i, buffer, sizeof buffer);
        EXPECT_EQ(it.fmt, formats[i]) << i;
        EXPECT_EQ(it.iOrder, i);
        EXPECT_EQ(it.cxy, 60 + 10 * i);
        EXPECT_EQ(QString::fromUtf8(buffer), model.headerData(i, Qt::Horizontal).toString());
    }
    char none[4];
    EXPECT_EQ(sendMessage(header, HDM_GETITEMA, 5, LParam(&none)), 0);
}

TEST_F(ReportView, HeaderTextIsCutToTheBufferWithoutSplittingACharacter)
{
    char buffer[5];
    item(1, buffer, sizeof buffer); // "Tamaño": "Tama" fits, the two bytes of "ñ" would not
    EXPECT_STREQ(buffer, "Tama");
    char six[7];
    item(1, six, sizeof six);
    EXPECT_EQ(QString::fromUtf8(six), QString::fromUtf8("Tamañ"));
}

TEST_F(ReportView, SectionPicturesMakeAnImageList)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    model.setHeaderData(0, Qt::Horizontal, red, Qt::DecorationRole);
    char buffer[32];
    EXPECT_EQ(item(0, buffer, sizeof buffer).fmt, HDF_STRING | HDF_IMAGE);
    EXPECT_EQ(item(0, buffer, sizeof buffer).iImage, 0);
    const qintptr list = sendMessage(header, HDM_GETIMAGELIST);
    ASSERT_NE(list, 0);
    int cx = 0, cy = 0;
    ASSERT_TRUE(imageListIconSize(list, &cx, &cy));
    EXPECT_GT(cx, 0);
    QImage target(cx + 4, cy + 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    EXPECT_TRUE(imageListDraw(list, 0, p, 2, 2, 1));
    p.end();
    EXPECT_EQ(target.pixelColor(2 + cx / 2, 2 + cy / 2), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ReportView, SetFontAndSetRedrawReachTheWidget)
{
    const QFont font = createFont(18, 0);
    sendMessage(header, WM_SETFONT, WParam(&font), 1);
    EXPECT_EQ(view.header()->font(), font);
    EXPECT_LE(QFontMetrics(font).height(), 18);
    EXPECT_GT(QFontMetrics(font).height(), 12);
    sendMessage(windowHandle(&view), WM_SETREDRAW, 0);
    EXPECT_FALSE(view.updatesEnabled());
    sendMessage(windowHandle(&view), WM_SETREDRAW, 1);
    EXPECT_TRUE(view.updatesEnabled());
}

TEST(Timers, FireWithTheirIdUntilKilledOrTheWindowGoes)
{
    auto *w = new QWidget;
    const WindowHandle h = windowHandle(w);
    std::vector<quintptr> ids;
    ASSERT_TRUE(setTimer(h, 77, 5, [&](WindowHandle hw, Message m, quintptr id, quint32) {
        EXPECT_EQ(hw, h);
        EXPECT_EQ(m, WM_TIMER);
        ids.push_back(id);
    }));
    QTRY_VERIFY(ids.size() >= 2);
    EXPECT_EQ(ids.front(), 77u);
    EXPECT_TRUE(killTimer(h, 77));
    EXPECT_FALSE(killTimer(h, 77));
    ASSERT_TRUE(setTimer(h, 78, 5, [&](WindowHandle, Message, quintptr id, quint32) { ids.push_back(id); }));
    delete w;
    EXPECT_FALSE(killTimer(h, 78)); // went with the window
    EXPECT_FALSE(setTimer(h, 79, 5, [](WindowHandle, Message, quintptr, quint32) {}));
}

} // namespace
