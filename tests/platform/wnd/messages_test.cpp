/*
 * Tests how input, focus, queued messages, timers and destruction reach windows. Most tests build
 * a Scene, a small window tree whose messages are logged, then inject events at the root and
 * compare the log with the expected windows, order and coordinates. Posted messages and timers are
 * delivered only when a test runs an idle turn, whereas injected input shows up in the log at
 * once. Capture, key state and the test clock are not part of the Scene, so tests that set a clock
 * or modifier put it back at the end.
 */
#include <gtest/gtest.h>

#include "platform/wnd/Input.h"
#include "platform/wnd/Timers.h"
#include "tests/platform/wnd/TestWindows.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;

// Coordinates are relative to the root's client area. The button stays at Left for moves and wheel
// turns as well, where the tests pass none.
MouseEvent Mouse(MouseEvent::Kind kind, int x, int y, MouseButton b = MouseButton::Left)
{
    MouseEvent e;
    e.kind = kind;
    e.point = POINT{x, y};
    e.button = b;
    return e;
}

// A root 200 x 100 at (1000, 500) on the screen with two children and a
// grandchild.
struct Scene {
    TestWindows tw;
    HWND root, left, right, inner;
    Scene()
    {
        root = tw.Create(nullptr, RECT{1000, 500, 1200, 600}, WS_POPUP | WS_VISIBLE);
        // The border is one pixel wide, so the client area of left starts at (11, 11) in the root.
        // With inner at (20, 20) inside it, inner's origin is (31, 31) in the root, the offset
        // used by the tests below.
        left = tw.Create(root, RECT{10, 10, 90, 90}, WS_CHILD | WS_VISIBLE | WS_BORDER, {}, 0, 11);
        right = tw.Create(root, RECT{110, 10, 190, 90}, WS_CHILD | WS_VISIBLE, {}, 0, 12);
        inner = tw.Create(left, RECT{20, 20, 40, 40}, WS_CHILD | WS_VISIBLE, {}, 0, 13);
        RunUntilIdle();
        // Drops what creating and showing the windows logged, so that tests can count from zero.
        tw.Log().clear();
    }
    // Inside Scene this name hides the free function Mouse; the tests stand outside the struct and
    // can use both.
    std::vector<Logged> Mouse() const
    {
        std::vector<Logged> out;
        for (const Logged& l : tw.Log()) {
            // Non-client messages have lower numbers than WM_MOUSEMOVE and are left out, so a
            // press on a border does not count here. WM_CONTEXTMENU lies outside the range too and
            // is asked for by name.
            if ((l.message >= WM_MOUSEMOVE && l.message <= WM_MOUSEHWHEEL) || l.message == WM_CONTEXTMENU)
                out.push_back(l);
        }
        return out;
    }
};

TEST(Mouse, GoesToTheDeepestWindowInItsClientCoordinates)
{
    Scene s;
    InjectMouse(s.root, Mouse(MouseEvent::Press, 35, 40));  // inner: left's client starts at (11, 11)
    InjectMouse(s.root, Mouse(MouseEvent::Release, 150, 50));
    auto m = s.Mouse();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].hwnd, s.inner);
    EXPECT_EQ(m[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    // Subtracts left's position, its border and inner's position in turn: 35 - 31 = 4 and 40 - 31
    // = 9.
    EXPECT_EQ(LParamToPoint(m[0].lParam), (POINT{35 - 10 - 1 - 20, 40 - 10 - 1 - 20}));
    EXPECT_EQ(m[0].wParam, MK_LBUTTON);
    EXPECT_EQ(m[1].hwnd, s.right);
    EXPECT_EQ(LParamToPoint(m[1].lParam), (POINT{40, 40}));
    POINT cursor;
    GetCursorPos(&cursor);
    // The cursor is kept in screen coordinates: the root's (1000, 500) plus the last event's (150,
    // 50).
    EXPECT_EQ(cursor, (POINT{1150, 550}));
}

TEST(Mouse, CaptureTakesEverythingUntilReleased)
{
    Scene s;
    SetCapture(s.inner);
    InjectMouse(s.root, Mouse(MouseEvent::Move, 150, 50));
    InjectMouse(s.root, Mouse(MouseEvent::Release, 5, 5));
    auto m = s.Mouse();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].hwnd, s.inner);
    EXPECT_EQ(LParamToPoint(m[0].lParam), (POINT{150 - 31, 50 - 31}));
    EXPECT_EQ(m[1].hwnd, s.inner);
    // Gives (-26, -26): a captured window also hears of points left of and above it, so the
    // coordinates have to be unpacked as signed values.
    EXPECT_EQ(LParamToPoint(m[1].lParam), (POINT{5 - 31, 5 - 31}));
    SetCapture(s.right);  // the old capture hears of the change
    ASSERT_EQ(s.tw.Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(s.tw.Of(WM_CAPTURECHANGED)[0].hwnd, s.inner);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing notifies the window that held the capture, just as handing it to another window
    // does.
    EXPECT_EQ(s.tw.Of(WM_CAPTURECHANGED).size(), 2u);
}

TEST(Mouse, DisabledWindowsSwallowAndBordersAreNotClient)
{
    Scene s;
    EnableWindow(s.left, false);
    // Inner itself is enabled, but a disabled ancestor is enough to stop the press, and it is not
    // passed to the root instead.
    InjectMouse(s.root, Mouse(MouseEvent::Press, 35, 40));  // inner lies in the disabled left
    InjectMouse(s.root, Mouse(MouseEvent::Press, 10, 40));  // left's border
    EXPECT_TRUE(s.Mouse().empty());
    EnableWindow(s.left, true);
    // Makes the count of non-client presses below cover only the one made after enabling.
    s.tw.Log().clear();
    // x = 10 is the first column of left, which is its border: the window is hit, but outside its
    // client area.
    InjectMouse(s.root, Mouse(MouseEvent::Press, 10, 40));
    EXPECT_TRUE(s.Mouse().empty());
    EXPECT_EQ(s.tw.Of(WM_NCLBUTTONDOWN).size(), 1u);
}

TEST(Mouse, RightReleaseBecomesAContextMenuThatClimbsAndTheWheelClimbsToo)
{
    Scene s;
    InjectMouse(s.root, Mouse(MouseEvent::Press, 35, 40, MouseButton::Right));
    InjectMouse(s.root, Mouse(MouseEvent::Release, 35, 40, MouseButton::Right));
    auto menus = s.tw.Of(WM_CONTEXTMENU);
    // inner, then its parent and the root: the default handling passes it up.
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].hwnd, s.inner);
    EXPECT_EQ(menus[1].hwnd, s.left);
    EXPECT_EQ(menus[2].hwnd, s.root);
    // wParam keeps naming the window that was clicked while the message climbs, so an ancestor can
    // tell where it began.
    EXPECT_EQ(reinterpret_cast<HWND>(menus[2].wParam), s.inner);
    // Context menu positions are in screen coordinates: (1000 + 35, 500 + 40).
    EXPECT_EQ(LParamToPoint(menus[0].lParam), (POINT{1035, 540}));

    s.tw.SetHandler(s.left, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_MOUSEWHEEL) return false;
        r = 1;
        // Returning true ends the handling with the result in r, so the default procedure that
        // would pass the wheel to the parent is not run.
        return true;  // handled here: the root never sees it
    });
    MouseEvent wheel = Mouse(MouseEvent::Wheel, 35, 40);
    wheel.wheelDelta = -120;
    InjectMouse(s.root, wheel);
    auto wheels = s.tw.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].hwnd, s.inner);
    EXPECT_EQ(wheels[1].hwnd, s.left);
    // The delta sits in the high word of wParam and is signed; read as unsigned, -120 would come
    // out as a large positive number.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -120);
}

TEST(Mouse, DoubleClicksOnlyForClassesThatAskForThem)
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"VnDoubleClicks";
    // Static because the window procedure is a plain function pointer, so its lambda can't
    // capture. It is cleared by hand since it would keep its contents if the test ran twice in one
    // process.
    static std::vector<UINT> seen;
    seen.clear();
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The down, up and double-click messages of the left button have consecutive numbers, so
        // one range covers the three.
        if (m >= WM_LBUTTONDOWN && m <= WM_LBUTTONDBLCLK) seen.push_back(m);
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    std::uint64_t now = 1000;
    SetClockForTesting([&] { return now; });
    HWND root =
        CreateWindowEx(0, u"VnDoubleClicks", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, nullptr, nullptr);
    // The second press comes 150 ms after the first and is a double click. The third is just as
    // close but starts afresh, because the double click used up the pair. The fourth is 700 ms
    // later, too late to pair.
    for (std::uint64_t at : {0, 150, 300, 1000}) {
        now = 1000 + at;
        InjectMouse(root, Mouse(MouseEvent::Press, 5, 5));
        InjectMouse(root, Mouse(MouseEvent::Release, 5, 5));
    }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                       WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    DestroyWindow(root);
    // The clock function refers to the local variable now, so it must be removed before the test
    // returns.
    SetClockForTesting({});
}

TEST(Focus, MovesWithKillThenSetAndKeysFollowIt)
{
    Scene s;
    SetFocus(s.left);
    SetFocus(s.right);
    std::vector<Logged> f;
    for (const Logged& l : s.tw.Log())
        if (l.message == WM_SETFOCUS || l.message == WM_KILLFOCUS) f.push_back(l);
    // Three and not four: no window of the scene had the focus at first, so the first SetFocus has
    // no one to send WM_KILLFOCUS to.
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].hwnd, s.left);
    EXPECT_EQ(f[0].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(f[1].hwnd, s.left);
    EXPECT_EQ(f[1].message, static_cast<UINT>(WM_KILLFOCUS));
    // Each message names the other party: the loser learns who gets the focus, the winner who had
    // it.
    EXPECT_EQ(reinterpret_cast<HWND>(f[1].wParam), s.right);
    EXPECT_EQ(f[2].hwnd, s.right);
    EXPECT_EQ(reinterpret_cast<HWND>(f[2].wParam), s.left);
    // Focusing a child makes its top-level window the active one.
    EXPECT_EQ(GetActiveWindow(), s.root);

    s.tw.Log().clear();
    KeyEvent a;
    a.virtualKey = 'A';
    a.scanCode = 30;
    a.text = u"a";
    InjectKey(s.root, a);
    InjectKey(s.root, a);  // held: a repeat
    // A negative value means the high bit is set, that is, the key is down.
    EXPECT_LT(GetKeyState('A'), 0);
    a.down = false;
    InjectKey(s.root, a);
    EXPECT_GE(GetKeyState('A'), 0);
    auto& log = s.tw.Log();
    // Two pairs of WM_KEYDOWN and WM_CHAR, then one WM_KEYUP. The release makes no character,
    // although the event still carries its text.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(log[0].hwnd, s.right);
    // Bits 16 to 23 of lParam hold the scan code, bit 30 whether the key was already down, and bit
    // 31 whether it is being released.
    EXPECT_EQ((log[0].lParam >> 16) & 0xFF, 30);
    EXPECT_EQ((log[0].lParam >> 30) & 1, 0);
    EXPECT_EQ(log[1].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(log[1].wParam, static_cast<WPARAM>(u'a'));
    EXPECT_EQ((log[2].lParam >> 30) & 1, 1);  // the previous-state bit of a repeat
    EXPECT_EQ(log[4].message, static_cast<UINT>(WM_KEYUP));
    // The value is cut to 32 unsigned bits first, so the shift can't bring in copies of a sign
    // bit.
    EXPECT_EQ((static_cast<std::uint32_t>(log[4].lParam) >> 31) & 1u, 1u);

    // Without a focus window the root gets the keys.
    SetFocus(nullptr);
    // Removes the WM_KILLFOCUS that SetFocus has just caused, so that front() is the key message.
    // log is a reference, so this empties the real log.
    log.clear();
    a.down = true;
    InjectKey(s.root, a);
    EXPECT_EQ(log.front().hwnd, s.root);
    // The display taking the keyboard away takes the focus; giving it back
    // restores it.
    SetFocus(s.inner);
    InjectFocus(s.root, false);
    EXPECT_EQ(GetFocus(), nullptr);
    InjectFocus(s.root, true);
    EXPECT_EQ(GetFocus(), s.inner);
}

TEST(Focus, ShiftStateComesFromTheKeyEvents)
{
    Scene s;
    KeyEvent shift;
    shift.virtualKey = VK_LSHIFT;
    InjectKey(s.root, shift);
    // Only the left key was pressed, but the general VK_SHIFT has to follow it.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
    shift.down = false;
    InjectKey(s.root, shift);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetModifierState(false, true, false);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // Leaves no modifier held down for the tests that come later.
    SetModifierState(false, false, false);
}

TEST(Queue, PostedMessagesArriveInOrderInTheIdleTurn)
{
    Scene s;
    std::vector<WPARAM> order;
    s.tw.SetHandler(s.right, [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m != WM_APP) return false;
        order.push_back(w);
        // A turn handles what was queued when it began. Otherwise a handler that posts to itself
        // could keep the turn from ending, and 99 would show up right after 3.
        if (w == 2) PostMessage(h, WM_APP, 99);  // waits for the next turn
        return true;
    });
    PostMessage(s.right, WM_APP, 1);
    PostMessage(s.right, WM_APP, 2);
    PostMessage(s.right, WM_APP, 3);
    EXPECT_TRUE(order.empty());
    RunIdleTurn();
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3}));
    RunIdleTurn();
    EXPECT_EQ(order.back(), 99u);
    // Messages to a window that is gone are dropped.
    PostMessage(s.inner, WM_APP, 5);
    DestroyWindow(s.inner);
    EXPECT_FALSE(PostMessage(s.inner, WM_APP, 6));
    RunIdleTurn();
    // The four are 1, 2, 3 and 99.
    EXPECT_EQ(order.size(), 4u);
}

TEST(Timers, FireInTheIdleTurnOncePerLateTurn)
{
    Scene s;
    std::uint64_t now = 5000;
    SetClockForTesting([&] { return now; });
    // From 5000 the timers fall due at 5025 and 5100, so at 5030 only the first has fired.
    SetTimer(s.left, 7, 25, nullptr);
    SetTimer(s.right, 8, 100, nullptr);
    RunIdleTurn();
    EXPECT_TRUE(s.tw.Of(WM_TIMER).empty());
    now += 30;
    RunIdleTurn();
    ASSERT_EQ(s.tw.Of(WM_TIMER).size(), 1u);
    EXPECT_EQ(s.tw.Of(WM_TIMER)[0].hwnd, s.left);
    EXPECT_EQ(s.tw.Of(WM_TIMER)[0].wParam, 7u);
    // At 5530 the 25 ms timer has missed many periods but still sends a single message, so the
    // total goes from 1 to 3 and not by one per period.
    now += 500;  // very late: one each
    RunIdleTurn();
    EXPECT_EQ(s.tw.Of(WM_TIMER).size(), 3u);
    KillTimer(s.left, 7);
    DestroyWindow(s.right);  // its timer goes with it
    now += 500;
    RunIdleTurn();
    EXPECT_EQ(s.tw.Of(WM_TIMER).size(), 3u);
    SetClockForTesting({});
}

TEST(Destroy, AWindowDestroyedInsideItsOwnHandlerIsSafe)
{
    Scene s;
    bool after = false;
    s.tw.SetHandler(s.inner, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_LBUTTONDOWN) return false;
        // Runs in the middle of inner's own mouse handling, so the call must return through a
        // window that no longer exists.
        DestroyWindow(GetParent(h));  // the parent, and so the window itself
        after = IsWindow(h);
        // Still inside the dying window's own call: messages to it go nowhere.
        EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH), 0);
        return true;
    });
    // Inner takes both focus and capture, so the checks below can show that destruction clears
    // them.
    SetFocus(s.inner);
    SetCapture(s.inner);
    InjectMouse(s.root, Mouse(MouseEvent::Press, 35, 40));
    EXPECT_FALSE(after);
    EXPECT_FALSE(IsWindow(s.left));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // The dying windows heard of it: WM_DESTROY parent first, WM_NCDESTROY children first.
    std::vector<HWND> destroy, ncdestroy;
    for (const Logged& l : s.tw.Log()) {
        if (l.message == WM_DESTROY) destroy.push_back(l.hwnd);
        if (l.message == WM_NCDESTROY) ncdestroy.push_back(l.hwnd);
    }
    EXPECT_EQ(destroy, (std::vector<HWND>{s.left, s.inner}));
    EXPECT_EQ(ncdestroy, (std::vector<HWND>{s.inner, s.left}));
    // The rest goes on working.
    InjectMouse(s.root, Mouse(MouseEvent::Press, 150, 50));
    // Also shows that the capture is really gone, as it would have drawn this press away from
    // right.
    EXPECT_EQ(s.Mouse().back().hwnd, s.right);
    RunUntilIdle();
}

TEST(Destroy, CreationCanBeRefusedAndDeadHandlesAreRefused)
{
    TestWindows tw;
    // Returning -1 from WM_CREATE cancels the creation, and the caller gets null instead of a
    // handle.
    HWND refused = tw.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_CREATE) return false;
        r = -1;
        return true;
    });
    EXPECT_EQ(refused, nullptr);
    // Measured after the refused window and compared as a difference, so windows left alive
    // elsewhere don't matter.
    const std::size_t before = LiveWindowCount();
    HWND h = tw.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP);
    EXPECT_EQ(LiveWindowCount(), before + 1);
    DestroyWindow(h);
    EXPECT_EQ(LiveWindowCount(), before);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 5, 5, 0));
    // A made-up value that was not returned by a create call has to be turned down like a dead
    // handle, not followed as a pointer.
    EXPECT_EQ(GetParent(reinterpret_cast<HWND>(std::uintptr_t{0x123456789})), nullptr);
    // A child needs a parent.
    EXPECT_EQ(tw.Create(nullptr, RECT{0, 0, 5, 5}, WS_CHILD), nullptr);
}

}  // namespace
