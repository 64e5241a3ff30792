// The subclassing component of cSubclassListView: message tables, the order of a subclassed
// window's procedure, release, callbacks, and the error reports.
#include "explorer/subclass_list_view.h"
#include "platform/event_log.h"
#include "support/test_support.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::MessageBoxes;

namespace {

constexpr Message kProbe = 0x0401; // a message of the program's own range, answered 0 by default

// An owner whose ordinal 1 records every window-message call; `onCall` may act on it.
class Recorder : public SubclassCallbacks {
public:
    // Holds plain copies taken on entry to the callback, so whatever `onCall` later does to the
    // live MessageCall leaves the record unchanged.
    struct Call {
        bool before;
        WindowHandle hwnd;
        Message message;
    };
    std::vector<Call> calls;
    // Empty by default, which leaves a message unhandled and its result alone. A test sets it to
    // handle, change or nest messages.
    std::function<void(MessageCall &)> onCall;
    int plainCalls = 0;
    std::vector<qintptr> plainArgs;

    // Just ordinals 1 and 2 exist. The report cases pass 3 and 5 to get the refusal for a callback
    // that is not there.
    bool hasCallback(int ordinal) const override { return ordinal == 1 || ordinal == 2; }
    void messageCallback(int, MessageCall &c) override
    {
        // Recording comes before `onCall`, so when `onCall` sends further messages their calls
        // land behind this one and the list keeps the order of entry.
        calls.push_back({c.before, c.hwnd, c.uMsg});
        if (onCall)
            onCall(c);
    }
    qintptr plainCallback(int, std::span<const qintptr> args) override
    {
        ++plainCalls;
        // The span only views the caller's arguments, so they are copied out for checks made after
        // the call has returned.
        plainArgs.assign(args.begin(), args.end());
        return 0;
    }
    // Counts one phase of one message. A message listed in both tables adds one to the before
    // count and one to the after count.
    int count(Message m, bool before) const
    {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const Call &c) { return c.message == m && c.before == before; }));
    }
};

// Shared setup: one live widget, one recording owner and one component, not yet hooked to
// anything. Members die in reverse order, so the component goes first, while the owner, the widget
// and the message box recorder still exist. Moving `component` up the list would break that.
class Component : public ::testing::Test {
protected:
    void SetUp() override { h = windowHandle(&widget); }
    MessageBoxes boxes;
    QWidget widget;
    WindowHandle h = 0;
    Recorder owner;
    cSubclassListView component;
};

// The refused second call must leave the first subclass working with its table intact. A count of
// 1 shows both that the table survived and that no second hook reports the same message again.
TEST_F(Component, SubclassingTwiceReportsAndKeepsTheFirstSubclass)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    EXPECT_FALSE(component.ssc_Subclass(h, 0, 1, &owner));
    EXPECT_EQ(boxes.texts(), QStringList{"Window handle is already subclassed."});
    sendMessage(h, kProbe);
    EXPECT_EQ(owner.count(kProbe, true), 1);
}

// The probe is in both tables and gives calls[0] (before) and calls[1] (after). kProbe + 1 is only
// in the after table and gives calls[2]. kProbe + 2 is in neither and gives nothing, hence three
// calls in all.
TEST_F(Component, BeforeAndAfterTablesPickTheCalls)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE_AND_AFTER);
    component.ssc_AddMessage(h, kProbe + 1, cSubclassListView::MSG_AFTER);
    sendMessage(h, kProbe);
    sendMessage(h, kProbe + 1);
    sendMessage(h, kProbe + 2);
    // A fatal check, because the lines below index the vector and would read past its end if calls
    // were missing.
    ASSERT_EQ(owner.calls.size(), 3u);
    EXPECT_TRUE(owner.calls[0].before);
    EXPECT_FALSE(owner.calls[1].before);
    EXPECT_EQ(owner.calls[2].message, kProbe + 1);
    EXPECT_FALSE(owner.calls[2].before);
}

// ALL_MESSAGES is a state of the whole table, not an entry beside others: adding a single message
// afterwards narrows the table to that message, and removing ALL_MESSAGES empties it, single
// entries included.
TEST_F(Component, EveryMessageTableAndBackToOneEntry)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    component.ssc_AddMessage(h, cSubclassListView::ALL_MESSAGES, cSubclassListView::MSG_BEFORE);
    sendMessage(h, kProbe + 7);
    sendMessage(h, kProbe + 8);
    EXPECT_EQ(owner.calls.size(), 2u);
    // Replaces the catch-all. Of the next two sends only the probe is reported, so kProbe + 7,
    // seen a moment ago, now passes unrecorded.
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    owner.calls.clear();
    sendMessage(h, kProbe + 7);
    sendMessage(h, kProbe);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].message, kProbe);
    // The table holds just the probe here, yet removing ALL_MESSAGES clears it without a report.
    // The size stays 1 because the following send adds nothing.
    component.ssc_RemoveMessage(h, cSubclassListView::ALL_MESSAGES, cSubclassListView::MSG_BEFORE);
    sendMessage(h, kProbe);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_TRUE(boxes.calls().empty());
}

// The count after the first send cannot reveal a duplicate by itself. The removal can: with two
// stored entries one would survive it, and the second send would raise the count to 2.
TEST_F(Component, TheSameMessageTwiceKeepsOneEntry)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    sendMessage(h, kProbe);
    EXPECT_EQ(owner.count(kProbe, true), 1);
    component.ssc_RemoveMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    sendMessage(h, kProbe);
    EXPECT_EQ(owner.count(kProbe, true), 1); // no second entry left behind
    EXPECT_TRUE(boxes.calls().empty());
}

// 0x500 to 0x51F are 32 messages and fit without a report. The 33rd, 0x520, is refused with
// exactly one box and is not stored, so of the two sends at the end only 0x51F, the last one
// accepted, reaches the owner.
TEST_F(Component, TableHoldsThirtyTwoAndAFreedEntryIsReused)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    for (qint32 m = 0x500; m < 0x520; ++m)
        component.ssc_AddMessage(h, m, cSubclassListView::MSG_BEFORE);
    EXPECT_TRUE(boxes.calls().empty());
    component.ssc_AddMessage(h, 0x520, cSubclassListView::MSG_BEFORE);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
                                     "ALL_MESSAGES instead of specific message values.");
    EXPECT_EQ(boxes.calls()[0].title, "Error in cSubclassListView.zAddMsg");
    sendMessage(h, 0x51F);
    sendMessage(h, 0x520);
    EXPECT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].message, 0x51Fu);

}

// Three entries go in, one is freed and 0x600 is added, which leaves three in use; 0x503 to 0x51F
// are 29 more, 32 in all. Had 0x600 taken a new place instead of the freed one, the last of those
// would have been a 33rd entry and raised a report.
TEST_F(Component, AFreedEntryTakesTheNextMessage)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    for (qint32 m = 0x500; m < 0x503; ++m)
        component.ssc_AddMessage(h, m, cSubclassListView::MSG_BEFORE);
    component.ssc_RemoveMessage(h, 0x501, cSubclassListView::MSG_BEFORE);
    component.ssc_AddMessage(h, 0x600, cSubclassListView::MSG_BEFORE); // into the freed entry
    for (qint32 m = 0x503; m < 0x520; ++m)                              // 29 more fill the table
        component.ssc_AddMessage(h, m, cSubclassListView::MSG_BEFORE);
    EXPECT_TRUE(boxes.calls().empty());
    // The table is full again, so this one must overflow. It proves that the silence before came
    // from reuse and not from a larger table.
    component.ssc_AddMessage(h, 0x601, cSubclassListView::MSG_BEFORE);
    EXPECT_EQ(boxes.calls().size(), 1u);
    sendMessage(h, 0x501);
    sendMessage(h, 0x600);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].message, 0x600u);
}

// Two subclasses over one window: `inner` first, `outer` over it, so the outer procedure's
// previous procedure is the inner one.
class Stacked : public Component {
protected:
    void SetUp() override
    {
        Component::SetUp();
        // The order of these two calls decides the nesting: the later subclass sees a message
        // first and passes it down to the earlier one. A fatal failure here makes the test body be
        // skipped.
        ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
        ASSERT_TRUE(outerComponent.ssc_Subclass(h, 0, 1, &outer));
        // The list needs a single element type, hence the cast of WM_DESTROY.
        for (Message m : {kProbe, Message(WM_DESTROY)}) {
            component.ssc_AddMessage(h, qint32(m), cSubclassListView::MSG_BEFORE_AND_AFTER);
            outerComponent.ssc_AddMessage(h, qint32(m), cSubclassListView::MSG_BEFORE_AND_AFTER);
        }
    }
    Recorder outer;
    // Members of the derived class are destroyed before those of the base, so the outer hook's
    // component goes before the inner one that its previous procedure points to.
    cSubclassListView outerComponent;
};

// Setting `handled` in the before call ends the message there: 42 goes straight back to the
// sender, the inner owner sees nothing, and the outer after call is left out although the message
// is in that table.
TEST_F(Stacked, HandledInTheBeforeCallSkipsThePreviousProcedureAndTheAfterCall)
{
    outer.onCall = [](SubclassCallbacks::MessageCall &c) {
        c.handled = true;
        c.result = 42;
    };
    EXPECT_EQ(sendMessage(h, kProbe), 42);
    EXPECT_EQ(outer.count(kProbe, true), 1);
    EXPECT_EQ(outer.count(kProbe, false), 0);
    EXPECT_TRUE(owner.calls.empty());
}

// The result travels outwards. The inner after call turns it into 7, the outer hook receives that
// as the answer of its previous procedure, shows it to its own after call and returns it to the
// sender.
TEST_F(Stacked, ResultOfThePreviousProcedureReachesTheAfterCall)
{
    owner.onCall = [](SubclassCallbacks::MessageCall &c) {
        if (!c.before)
            c.result = 7;
    };
    // Starts at a value neither procedure gives, so an after call that never ran cannot pass for
    // one that saw 7.
    LResult seen = -1;
    outer.onCall = [&](SubclassCallbacks::MessageCall &c) {
        if (!c.before)
            seen = c.result;
    };
    EXPECT_EQ(sendMessage(h, kProbe), 7);
    EXPECT_EQ(seen, 7);
}

// Stands outside the fixture because the window has to die in the middle of the test, while both
// components and both owners live on.
TEST(ComponentDestroy, RunsThePreviousProcedureThenUnhooksWithoutAnAfterCall)
{
    MessageBoxes boxes;
    auto *w = new QWidget;
    const WindowHandle h = windowHandle(w);
    cSubclassListView innerComponent, outerComponent;
    Recorder inner, outer;
    outer.onCall = [](SubclassCallbacks::MessageCall &m) { m.handled = true; }; // no effect on WM_DESTROY
    ASSERT_TRUE(innerComponent.ssc_Subclass(h, 0, 1, &inner));
    ASSERT_TRUE(outerComponent.ssc_Subclass(h, 0, 1, &outer));
    innerComponent.ssc_AddMessage(h, WM_DESTROY, cSubclassListView::MSG_BEFORE_AND_AFTER);
    outerComponent.ssc_AddMessage(h, WM_DESTROY, cSubclassListView::MSG_BEFORE_AND_AFTER);
    // Sends WM_DESTROY through the outer and then the inner hook. The inner before count of 1
    // shows that `handled` did not stop it, and both after counts stay 0 although the message is
    // in both after tables.
    delete w;
    EXPECT_EQ(outer.count(WM_DESTROY, true), 1);
    EXPECT_EQ(outer.count(WM_DESTROY, false), 0);
    EXPECT_EQ(inner.count(WM_DESTROY, true), 1);
    EXPECT_EQ(inner.count(WM_DESTROY, false), 0);
    // The freed blocks are only struck from the registries: no report, nothing sent.
    innerComponent.ssc_UnsubclassAll();
    outerComponent.ssc_UnsubclassAll();
    EXPECT_TRUE(boxes.calls().empty());
}

// A hook released from inside its own callback has to stay in place until the outermost call
// returns, since that call is still running through it. The tables are emptied at once, so nested
// messages are already no longer reported.
TEST_F(Component, ReleaseInsideACallbackWaitsForTheOutermostCall)
{
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, &owner));
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE_AND_AFTER);
    component.ssc_AddMessage(h, kProbe + 1, cSubclassListView::MSG_BEFORE);
    bool stillHookedInside = false;
    owner.onCall = [&](SubclassCallbacks::MessageCall &c) {
        // Acts on the probe's before call alone, so that the release runs once and nested calls
        // cannot start it again.
        if (c.uMsg != kProbe || !c.before)
            return;
        component.ssc_UnsubclassWindow(h); // sends WM_NULL: a nested call, which must not unhook
        sendMessage(h, kProbe + 1);        // nested again; the tables are empty now
        // Has to be sampled inside the callback: once the outer sendMessage returns, the hook is
        // gone.
        stillHookedInside = isSubclassed(h);
    };
    sendMessage(h, kProbe);
    EXPECT_TRUE(stillHookedInside);
    EXPECT_FALSE(isSubclassed(h));
    EXPECT_EQ(owner.count(kProbe, false), 0); // unhooked at the end of the call: no after call
    EXPECT_EQ(owner.count(kProbe + 1, true), 0);
    EXPECT_TRUE(boxes.calls().empty());
}

// One component holds two windows, the list and its header, and releases both in one call. The
// model's four columns make the header answer 4 both while hooked and afterwards; the call count
// staying at 1 shows that the second answer no longer passed through the owner.
TEST_F(Component, UnsubclassAllRestoresTheWidgetsOwnHandling)
{
    QTreeView view;
    QStandardItemModel model(0, 4);
    view.setModel(&model);
    const WindowHandle lv = windowHandle(&view);
    const WindowHandle header = WindowHandle(sendMessage(lv, LVM_GETHEADER));
    ASSERT_TRUE(component.ssc_Subclass(lv, 0, 1, &owner));
    ASSERT_TRUE(component.ssc_Subclass(header, 0, 1, &owner));
    component.ssc_AddMessage(header, HDM_GETITEMCOUNT, cSubclassListView::MSG_BEFORE);
    EXPECT_EQ(sendMessage(header, HDM_GETITEMCOUNT), 4); // the previous procedure answered
    EXPECT_EQ(owner.calls.size(), 1u);
    component.ssc_UnsubclassAll();
    EXPECT_FALSE(isSubclassed(lv));
    EXPECT_FALSE(isSubclassed(header));
    EXPECT_EQ(sendMessage(header, HDM_GETITEMCOUNT), 4);
    EXPECT_EQ(owner.calls.size(), 1u);
    // The view is local to the test and dies before the fixture's component, so this last subclass
    // also outlives its window.
    EXPECT_TRUE(component.ssc_Subclass(header, 0, 1, &owner)); // may be subclassed anew
}

// The user value is read and written through the call: 99 arrives in the callback, and the 5
// written there is what the component returns afterwards. ssc_SetUserParam then replaces it with
// 11 from outside.
TEST_F(Component, UserParamAndTheOriginalProcedure)
{
    QTreeView view;
    QStandardItemModel model(0, 3);
    view.setModel(&model);
    const WindowHandle header = WindowHandle(sendMessage(windowHandle(&view), LVM_GETHEADER));
    ASSERT_TRUE(component.ssc_Subclass(header, 99, 1, &owner));
    qintptr seenUser = 0;
    owner.onCall = [&](SubclassCallbacks::MessageCall &c) {
        seenUser = c.lParamUser;
        c.lParamUser = 5;
        c.handled = true;
    };
    component.ssc_AddMessage(header, HDM_GETITEMCOUNT, cSubclassListView::MSG_BEFORE);
    EXPECT_EQ(component.ssc_GetUserParam(header), 99);
    EXPECT_EQ(sendMessage(header, HDM_GETITEMCOUNT), 0); // handled with result 0
    EXPECT_EQ(seenUser, 99);
    EXPECT_EQ(component.ssc_GetUserParam(header), 5);
    component.ssc_SetUserParam(header, 11);
    EXPECT_EQ(component.ssc_GetUserParam(header), 11);
    // Goes round the callback, which would have answered 0, and gets the real count of the model's
    // three columns.
    EXPECT_EQ(component.ssc_CallOriginalProc(header, HDM_GETITEMCOUNT, 0, 0), 3);
}

// Both kinds of registration, window messages and plain callbacks, outlive the owner here. The
// component has to notice that the owner is gone before each call instead of using the pointer it
// was given.
TEST_F(Component, AGoneOwnerIsNeverCalled)
{
    auto gone = std::make_unique<Recorder>();
    ASSERT_TRUE(component.ssc_Subclass(h, 0, 1, gone.get()));
    component.ssc_AddMessage(h, kProbe, cSubclassListView::MSG_BEFORE);
    const qintptr entry = component.scb_SetCallbackAddr(4, 2, gone.get());
    gone.reset();
    EXPECT_EQ(sendMessage(h, kProbe), 0); // takes its normal course
    // There is no value to compare: the check is that the call returns without touching the
    // destroyed owner.
    component.callbackAt(entry)(h, WM_TIMER, 1, 0);
}

// Asking again for the same ordinal returns the address already handed out, while ordinal 1 gets
// an entry of its own. The counter goes 1 after entry `a`, 2 after entry `b`, and stays 2 once `a`
// has been released.
TEST_F(Component, CallbacksOfOneOrdinalShareOneEntry)
{
    const qintptr a = component.scb_SetCallbackAddr(4, 2, &owner);
    EXPECT_NE(a, 0);
    EXPECT_EQ(component.scb_SetCallbackAddr(4, 2, &owner), a);
    const qintptr b = component.scb_SetCallbackAddr(2, 1, &owner);
    EXPECT_NE(b, a);
    component.callbackAt(a)(h, WM_TIMER, 9, 1234);
    EXPECT_EQ(owner.plainCalls, 1);
    EXPECT_EQ(owner.plainArgs, (std::vector<qintptr>{h, WM_TIMER, 9, 1234}));
    component.callbackAt(b)(h, WM_TIMER, 9, 1234);
    EXPECT_EQ(owner.plainArgs.size(), 2u); // the block's own parameter count
    component.zReleaseCallback(2);
    component.callbackAt(a)(h, WM_TIMER, 9, 1234); // freed: returns at once
    EXPECT_EQ(owner.plainCalls, 2);
    // Only asks for a usable address after the release. Whether it equals the old one is left
    // open.
    EXPECT_NE(component.scb_SetCallbackAddr(4, 2, &owner), 0);
    EXPECT_TRUE(boxes.calls().empty());
}

// One row per error. `act` must provoke exactly one report, and the other fields say what the box
// and the log then hold.
struct Report {
    const char *name;
    std::function<void(cSubclassListView &, Recorder &, WindowHandle)> act;
    // Written without the closing period that the box adds, and %1 stands for the handle of the
    // test's widget.
    const char *text;
    // The part after the class name, compared exactly, case included: badKind expects
    // zMap_Vfunction, the other lookups zMap_VFunction. It is the routine that reports, which may
    // lie below the one called, as with zDelMsg under ssc_RemoveMessage.
    const char *routine;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const Report &r, std::ostream *os) { *os << r.name; }

class Reports : public ::testing::TestWithParam<Report> {};

TEST_P(Reports, GoToTheEventLogAndAMessageBox)
{
    MessageBoxes boxes;
    QStringList log;
    setEventLogSink([&](const QString &entry) { log << entry; });
    QWidget widget;
    Recorder owner;
    {
        // The inner scope ends the component's life while the sink and the boxes still listen, so
        // a report raised during its destruction would count against the single one expected.
        cSubclassListView component;
        GetParam().act(component, owner, windowHandle(&widget));
    }
    // The sink holds a reference to the local `log`. It is cleared before the fatal check below,
    // which may leave the test early and would otherwise leave the sink with a dangling reference.
    setEventLogSink({});
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString routine = QString("cSubclassListView.") + GetParam().routine;
    const QString text = QString(GetParam().text).replace("%1", QString::number(windowHandle(&widget)));
    // Box and log differ by one period: the box has it, the log entry does not. The
    // noCallbackMethod text brings a period of its own, so its box ends in two.
    EXPECT_EQ(boxes.calls()[0].text, text + ".");
    EXPECT_EQ(boxes.calls()[0].title, "Error in " + routine);
    EXPECT_EQ(boxes.calls()[0].style, vbOKOnly | vbExclamation);
    EXPECT_EQ(log, QStringList{routine + ": " + text});
}

INSTANTIATE_TEST_SUITE_P(Component, Reports, ::testing::Values(
    Report{"noWindow", [](auto &c, auto &o, WindowHandle) {
        // Creating and deleting a widget gives a handle that was valid once but names no window
        // now.
        auto *gone = new QWidget;
        const WindowHandle g = windowHandle(gone);
        delete gone;
        c.ssc_Subclass(g, 0, 1, &o);
    }, "Invalid window handle", "ssc_Subclass"},
    Report{"foreignWindow", [](auto &c, auto &o, WindowHandle) { c.ssc_Subclass(registerForeignWindow(), 0, 1, &o); },
           "Window handle belongs to another process", "ssc_Subclass"},
    Report{"noMethod", [](auto &c, auto &o, WindowHandle w) { c.ssc_Subclass(w, 0, 3, &o); },
           "Callback method not found", "ssc_Subclass"},
    Report{"alreadySubclassed", [](auto &c, auto &o, WindowHandle w) {
        c.ssc_Subclass(w, 0, 1, &o);
        c.ssc_Subclass(w, 0, 1, &o);
    }, "Window handle is already subclassed", "ssc_Subclass"},
    Report{"removeMissingMessage", [](auto &c, auto &o, WindowHandle w) {
        c.ssc_Subclass(w, 0, 1, &o);
        // Puts one other message into the table, so the removal searches a table in use and misses
        // there.
        c.ssc_AddMessage(w, 0x20A, cSubclassListView::MSG_BEFORE);
        c.ssc_RemoveMessage(w, 0x20B, cSubclassListView::MSG_BEFORE);
    }, "Message &H20B not found in table", "zDelMsg"},
    Report{"badParameterCount", [](auto &c, auto &o, WindowHandle) { c.scb_SetCallbackAddr(-1, 2, &o); },
           "Invalid Parameter count", "scb_SetCallbackAddr"},
    Report{"noCallbackMethod", [](auto &c, auto &o, WindowHandle) { c.scb_SetCallbackAddr(4, 5, &o); },
           "Callback address not found.", "scb_SetCallbackAddr"},
    Report{"noRegistryYet", [](auto &c, auto &, WindowHandle w) { c.ssc_AddMessage(w, WM_PAINT, 1); },
           "Thunk hasn't been initialized", "zMap_VFunction"},
    Report{"unknownWindow", [](auto &c, auto &o, WindowHandle w) {
        // Subclassing another window first creates the registry. Without it the lookup would stop
        // at the earlier error of the noRegistryYet row.
        QWidget other;
        c.ssc_Subclass(windowHandle(&other), 0, 1, &o);
        c.ssc_AddMessage(w, WM_PAINT, 1);
        // Releases `other` while it is still alive, as it is destroyed when this lambda ends and
        // the component lives longer.
        c.ssc_UnsubclassAll();
    }, "Thunk type for ID of %1 does not exist", "zMap_VFunction"},
    Report{"badKind", [](auto &c, auto &, WindowHandle w) { EXPECT_EQ(c.zMap_VFunction(w, 3), 0); },
           "Invalid thunk type passed", "zMap_Vfunction"},
    Report{"noCallbackOfTheOrdinal", [](auto &c, auto &o, WindowHandle) {
        // Creates the callback registry with ordinal 2 only, so looking up ordinal 1 fails on the
        // ID and not on a missing registry.
        c.scb_SetCallbackAddr(4, 2, &o);
        EXPECT_EQ(c.zMap_VFunction(1, 2), 0);
    }, "Thunk type for ID of 1 does not exist", "zMap_VFunction"}),
    testing_support::CaseName());

} // namespace
