/*
 * Runs the presenter against a real X server, with TestHost as the plug-in host and a tree of
 * headless windows as the editor. Input goes from the host's synthetic X events through the server
 * to Pump, and comes out as messages in the TestWindows log. Pixels go the other way, from the
 * root's surface to the presenter's X window, where the host reads them back. Host and presenter
 * have separate connections, so the host's must be synced before a pump can be relied on to see
 * its events. Menus and dialogs block their caller, so timers operate them from inside.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/MessageBox.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Timers.h"
#include "platform/x11/Presenter.h"
#include "tests/platform/wnd/TestWindows.h"
#include "tests/platform/x11/TestDisplay.h"
#include "tests/platform/x11/TestHost.h"  // Xlib last: its macros

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;
using vn::x11::Presenter;
using vn::x11::PresenterOptions;
using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

constexpr int kWidth = 300, kHeight = 200;

// A tree of painted windows with a label, the root at the top left of the
// host's window.
struct Tree {
    TestWindows tw;
    HWND root, pad, other;
    explicit Tree(Handler padHandler = {})
    {
        root =
            tw.Create(nullptr, RECT{0, 0, kWidth, kHeight}, WS_POPUP | WS_VISIBLE, Painter(vn::gdi::RGB(30, 60, 90)));
        pad = tw.Create(root, RECT{20, 20, 150, 120}, WS_CHILD | WS_VISIBLE | WS_BORDER,
                        padHandler ? padHandler : Painter(vn::gdi::RGB(200, 100, 50)), 0, 1);
        // Overlaps the pad from x 120 to 150 and y 60 to 120; the tests click outside that area,
        // where only one of the two can be hit.
        other =
            tw.Create(root, RECT{120, 60, 290, 190}, WS_CHILD | WS_VISIBLE, Painter(vn::gdi::RGB(20, 180, 90)), 0, 2);
        CreateWindowEx(0, WC_STATIC, u"Cutoff 440 Hz", WS_CHILD | WS_VISIBLE, 20, 150, 100, 20, root, 3, nullptr,
                       nullptr);
        RunUntilIdle();
        // Creation and the first paint have filled the log; emptying it lets the tests count only
        // the messages they cause.
        tw.Log().clear();
    }
};

// Needs a display, since it dereferences the name: VN_NEED_DISPLAY has to come first in the test.
// A failed open is reported here but still returns null, so callers must check.
std::unique_ptr<Presenter> OpenOn(const TestHost& host, HWND root, bool sharedMemory = true)
{
    PresenterOptions options;
    options.display = *TestDisplay::Name();
    options.sharedMemory = sharedMemory;
    std::string error;
    auto p = Presenter::Open(host.window, root, &error, options);
    EXPECT_TRUE(p) << error;
    if (p) p->Pump();
    return p;
}

std::vector<std::uint32_t> SurfaceWords(HWND root)
{
    const vn::gdi::Surface* s = RootSurface(root);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y) & 0x00FFFFFF);
    return out;
}

// The first pixel where the window and the headless surface differ.
std::string FirstDifference(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& painted)
{
    // Equal pictures give an empty string, so tests compare with "" and a failure prints the
    // place. With rows of 300, index 650 is (50, 2).
    if (shown.size() != painted.size()) return "sizes differ";
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != painted[i])
            return "at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                   "): " + std::to_string(shown[i]) + " instead of " + std::to_string(painted[i]);
    return "";
}

TEST(Presenter, ShowsTheHeadlessPixelsWithAndWithoutSharedMemory)
{
    VN_NEED_DISPLAY();
    TestHost host(*TestDisplay::Name(), 320, 240);
    ASSERT_TRUE(host.Ok());
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared memory" : "XPutImage");
        Tree t;
        auto p = OpenOn(host, t.root, shared);
        ASSERT_TRUE(p);
        // Shared memory can be demanded only of our own Xvfb, as another display may not offer it.
        // Turned off, it must be unused everywhere.
        if (!shared || TestDisplay::Own()) {
            EXPECT_EQ(p->UsesSharedMemory(), shared);
        }
        // In the second round this also shows that the first presenter took its window away.
        ASSERT_EQ(host.Children(host.window), (std::vector<::Window>{p->Window()}));
        EXPECT_EQ(FirstDifference(host.Read(p->Window(), kWidth, kHeight), SurfaceWords(t.root)), "");
        // A repaint of one window shows after the next pump.
        t.tw.SetHandler(t.other, Painter(vn::gdi::RGB(250, 240, 0)));
        InvalidateRect(t.other, nullptr, true);
        p->Pump();
        // Comparing window and surface alone would pass if neither had been repainted, so one
        // pixel inside the changed window is checked for the new colour: 250, 240, 0 is 0xFAF000.
        EXPECT_EQ(RootSurface(t.root)->Pixel(270, 80), 0x00FAF000u);
        EXPECT_EQ(FirstDifference(host.Read(p->Window(), kWidth, kHeight), SurfaceWords(t.root)), "");
    }
}

// The order of the members matters: the presenter is declared last and so destroyed first, while
// the host's window and the tree still exist. Building one needs a display, so VN_NEED_DISPLAY
// comes before it.
struct Session {
    TestHost host{*TestDisplay::Name(), 320, 240};
    Tree tree;
    std::unique_ptr<Presenter> p;
    Session()
    {
        if (host.Ok()) p = OpenOn(host, tree.root);
    }
    bool Ok() const { return host.Ok() && p; }
    // What the host sent reaches the presenter, which handles it.
    void Deliver()
    {
        // A flush would only send the events; the sync waits until the server has processed them,
        // so they are on their way to the presenter before it pumps.
        XSync(host.d, False);
        p->Pump();
    }
    std::vector<Logged> Of(HWND h, UINT message) const
    {
        std::vector<Logged> out;
        for (const Logged& l : tree.tw.Of(message))
            if (l.hwnd == h) out.push_back(l);
        return out;
    }
};

TEST(Presenter, ButtonsMotionAndTheWheelBecomeMessagesOfTheWindowUnderThePointer)
{
    VN_NEED_DISPLAY();
    Session s;
    ASSERT_TRUE(s.Ok());
    const ::Window w = s.p->Window();
    s.host.Motion(w, 60, 50);
    s.host.Click(w, 60, 50);
    s.host.Click(w, 60, 50, Button3);
    s.host.Click(w, 250, 100);          // the other window
    s.host.Button(w, true, 4, 60, 50);  // the wheel, away from the user
    s.host.Button(w, false, 4, 60, 50);
    s.host.Button(w, true, 5, 60, 50);
    s.Deliver();
    // The pad starts at 20 and its border is 1 wide, so 60,50 in the root is 39,29 in its client
    // area.
    const POINT inPad{60 - 21, 50 - 21};  // the pad's client area starts inside its border
    ASSERT_FALSE(s.Of(s.tree.pad, WM_MOUSEMOVE).empty());
    EXPECT_EQ(LParamToPoint(s.Of(s.tree.pad, WM_MOUSEMOVE).back().lParam), inPad);
    ASSERT_EQ(s.Of(s.tree.pad, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(LParamToPoint(s.Of(s.tree.pad, WM_LBUTTONDOWN)[0].lParam), inPad);
    EXPECT_EQ(s.Of(s.tree.pad, WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(s.Of(s.tree.pad, WM_RBUTTONDOWN).size(), 1u);
    ASSERT_EQ(s.Of(s.tree.other, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(LParamToPoint(s.Of(s.tree.other, WM_LBUTTONDOWN)[0].lParam), (POINT{250 - 120, 100 - 60}));
    auto wheel = s.Of(s.tree.pad, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 2u) << "one message per notch; releases of wheel buttons are nothing";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[1].wParam), -120);
    // The wheel's point is on the screen: where the host's window is.
    int sx = 0, sy = 0;
    ::Window child;
    // Asks the server for the position, because a window manager may have put the host's window
    // somewhere other than where it was created.
    XTranslateCoordinates(s.host.d, w, DefaultRootWindow(s.host.d), 60, 50, &sx, &sy, &child);
    EXPECT_EQ(LParamToPoint(wheel[0].lParam), (POINT{sx, sy}));
}

TEST(Presenter, KeysGoToTheFocusWindowWithTheirCharacters)
{
    VN_NEED_DISPLAY();
    Session s;
    ASSERT_TRUE(s.Ok());
    SetFocus(s.tree.pad);
    // Setting the focus may log messages of its own.
    s.tree.tw.Log().clear();
    const ::Window w = s.p->Window();
    s.host.Tap(w, XK_a);
    s.host.Tap(w, XK_a, ShiftMask);
    s.host.Tap(w, XK_Return);
    s.host.Tap(w, XK_Left);
    s.host.Tap(w, XK_BackSpace);
    s.Deliver();
    std::vector<WPARAM> downs, chars;
    for (const Logged& l : s.Of(s.tree.pad, WM_KEYDOWN)) downs.push_back(l.wParam);
    for (const Logged& l : s.Of(s.tree.pad, WM_CHAR)) chars.push_back(l.wParam);
    // Key-downs carry the virtual key, which is 'A' with or without Shift; the case appears only
    // in the characters. The left arrow makes no character, hence five downs but four characters.
    EXPECT_EQ(downs, (std::vector<WPARAM>{'A', 'A', VK_RETURN, VK_LEFT, VK_BACK}));
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'A', '\r', '\b'}));
    EXPECT_EQ(s.Of(s.tree.pad, WM_KEYUP).size(), 5u);
    // The high bit of the state means down, which makes the value negative.
    EXPECT_GE(GetKeyState(VK_LEFT), 0) << "released";

    // A held key: the display repeats it as a release and a press at the
    // same moment; the window sees repeated presses and one release.
    s.tree.tw.Log().clear();
    s.host.Key(w, true, XK_b, 0, 1000);
    s.host.Key(w, false, XK_b, 0, 1500);
    s.host.Key(w, true, XK_b, 0, 1500);
    s.host.Key(w, false, XK_b, 0, 2000);
    s.Deliver();
    auto repeated = s.Of(s.tree.pad, WM_KEYDOWN);
    ASSERT_EQ(repeated.size(), 2u);
    // Bit 30 of lParam holds the key's previous state.
    EXPECT_EQ(repeated[0].lParam & (LPARAM{1} << 30), 0) << "first press";
    EXPECT_NE(repeated[1].lParam & (LPARAM{1} << 30), 0) << "the repeat says the key was down";
    EXPECT_EQ(s.Of(s.tree.pad, WM_KEYUP).size(), 1u);
}

TEST(Presenter, OpenAndClose100TimesLeavesNoWindows)
{
    VN_NEED_DISPLAY();
    TestHost host(*TestDisplay::Name(), 320, 240);
    ASSERT_TRUE(host.Ok());
    // Counted before the first open, so that a popup window left behind in any round shows in the
    // final count.
    const std::size_t topLevels = host.Children(DefaultRootWindow(host.d)).size();
    Tree t;
    for (int i = 0; i < 100; ++i) {
        auto p = OpenOn(host, t.root, i % 2 == 0);
        ASSERT_TRUE(p);
        // A popup of the tree makes a window of its own, freed with the rest.
        HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"VnTestWindow", u"", WS_POPUP | WS_VISIBLE, 10, 10,
                                  40, 20, t.root, 0, nullptr, nullptr);
        p->Pump();
        ASSERT_NE(p->WindowOf(tip), 0u);
        // In rounds 0, 3, 6 and so on the popup goes while the presenter lives; in the others the
        // presenter closes with the popup still open.
        if (i % 3 == 0) DestroyWindow(tip);  // sometimes before, sometimes after the presenter
        p.reset();
        if (IsWindow(tip)) DestroyWindow(tip);
        ASSERT_TRUE(host.Children(host.window).empty()) << "round " << i;
    }
    EXPECT_EQ(host.Children(DefaultRootWindow(host.d)).size(), topLevels);
}

TEST(Presenter, TheHostDestroyingItsWindowFirstIsNoCrash)
{
    VN_NEED_DISPLAY();
    Tree t;
    auto host = std::make_unique<TestHost>(*TestDisplay::Name(), 320, 240);
    ASSERT_TRUE(host->Ok());
    auto p = OpenOn(*host, t.root);
    ASSERT_TRUE(p);
    // Destroying an X window destroys its children, so the presenter now holds the id of a dead
    // window. Xlib's default error handler ends the process, so merely reaching the end of the
    // test is the result.
    host.reset();  // the host's window and ours go
    InvalidateRect(t.root, nullptr, true);
    p->Pump();
    p.reset();
    SUCCEED();
}

TEST(Presenter, RefusesWhatIsNotThere)
{
    VN_NEED_DISPLAY();
    Tree t;
    std::string error;
    PresenterOptions options;
    options.display = *TestDisplay::Name();
    EXPECT_FALSE(Presenter::Open(0x7FFFFFF, t.root, &error, options));
    EXPECT_NE(error.find("host"), std::string::npos) << error;
    TestHost host(*TestDisplay::Name(), 100, 100);
    EXPECT_FALSE(Presenter::Open(host.window, t.pad, &error, options)) << "a child is not a root";
    // The message has to name the display that could not be opened.
    options.display = ":4711";
    EXPECT_FALSE(Presenter::Open(host.window, t.root, &error, options));
    EXPECT_NE(error.find(":4711"), std::string::npos) << error;
}

// What the timers of the modal tests do, inside the presenter's loop.
struct Remote {
    TestHost* host = nullptr;
    Presenter* presenter = nullptr;
    // Lets the menu's timer act only once; the dialog test resets it for each dialog.
    int step = 0;
    std::vector<std::uint32_t> menuPixels;
    std::vector<std::uint32_t> menuSurface;
    std::string title;
    ::Window transientFor = 0;
};
// The timer procedures are plain function pointers and cannot capture, so they find their test's
// state here. It points to a local variable, so it is set before the timer starts and cleared
// before the test ends.
Remote* g_remote = nullptr;

TEST(Presenter, PopupMenusAreOverrideRedirectWindowsDrivenByTheDisplay)
{
    VN_NEED_DISPLAY();
    constexpr UINT kFirst = 11, kSecond = 12;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, kFirst, u"&Copy");
    AppendMenu(menu, MF_STRING, kSecond, u"&Paste");
    // Stays -1 if the menu never ran, which differs from the 0 of a menu dismissed without a
    // choice.
    int chosen = -1;
    Session s;
    ASSERT_TRUE(s.Ok());
    s.tree.tw.SetHandler(s.tree.pad, [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m != WM_CONTEXTMENU) return false;
        const POINT at = LParamToPoint(l);
        // Does not return until the menu closes; TPM_RETURNCMD makes the chosen item's number the
        // result.
        chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, h, nullptr);
        return true;
    });
    Remote remote;
    remote.host = &s.host;
    remote.presenter = s.p.get();
    g_remote = &remote;
    SetTimer(s.tree.root, 1, 20, [](HWND h, UINT, UINT_PTR id, DWORD) {
        Remote& r = *g_remote;
        const auto popups = r.host->ShownPopups();
        // The menu is not on the screen yet; the timer tries again 20 ms later.
        if (popups.size() != 1) return;
        XWindowAttributes a;
        XGetWindowAttributes(r.host->d, popups[0], &a);
        if (r.step++ == 0) {
            // Read before the click, which closes the menu.
            r.menuPixels = r.host->Read(popups[0], a.width, a.height);
            // Of two items of equal height the second fills the lower half, so three quarters down
            // is its middle: 30 in a menu 40 high.
            r.host->Motion(popups[0], 20, a.height * 3 / 4);
            r.host->Click(popups[0], 20, a.height * 3 / 4);  // the second item
        }
        KillTimer(h, id);
    });
    s.host.Click(s.p->Window(), 60, 50, Button3);
    // The right click opens the menu inside this pump, so the call returns only after the timer
    // has chosen an item.
    s.Deliver();
    g_remote = nullptr;
    EXPECT_EQ(chosen, static_cast<int>(kSecond));
    EXPECT_EQ(remote.step, 1);
    EXPECT_FALSE(remote.menuPixels.empty()) << "the menu showed";
    EXPECT_TRUE(s.host.ShownPopups().empty()) << "and went";
    DestroyMenu(menu);
}

TEST(Presenter, DialogsAreTransientWindowsAnsweringKeysAndTheCloseButton)
{
    VN_NEED_DISPLAY();
    Session s;
    ASSERT_TRUE(s.Ok());
    Remote remote;
    remote.host = &s.host;
    remote.presenter = s.p.get();
    g_remote = &remote;
    // The message box blocks until it is answered, so the timer that will answer it has to be
    // running first.
    auto answerWith = [&](TIMERPROC proc) {
        remote.step = 0;
        SetTimer(s.tree.root, 2, 20, proc);
        return MessageBoxDialog(s.tree.root, u"Keep the changed patch?", u"Patch", vn::win::MB_OKCANCEL);
    };
    const int byKey = answerWith([](HWND h, UINT, UINT_PTR id, DWORD) {
        Remote& r = *g_remote;
        // Xlib defines RootWindow as a macro with arguments; the parentheses around the name keep
        // it from expanding, so the window function is called. The dialog is found through the
        // focus, which it holds while open.
        const HWND dialog = (RootWindow)(GetFocus());
        const ::Window w = r.presenter->WindowOf(dialog);
        // Zero means the dialog has no X window yet, so the timer stays alive and tries again.
        if (!w) return;
        char* name = nullptr;
        if (XFetchName(r.host->d, w, &name) && name) {
            r.title = name;
            XFree(name);
        }
        XGetTransientForHint(r.host->d, w, &r.transientFor);
        r.host->Tap(w, XK_Return);
        KillTimer(h, id);
    });
    EXPECT_EQ(byKey, IDOK);
    EXPECT_EQ(remote.title, "Patch");
    EXPECT_EQ(remote.transientFor, s.host.window) << "transient for the host's top-level window";
    const int byClose = answerWith([](HWND h, UINT, UINT_PTR id, DWORD) {
        Remote& r = *g_remote;
        const ::Window w = r.presenter->WindowOf((RootWindow)(GetFocus()));
        if (!w) return;
        // Sends WM_DELETE_WINDOW, as a window manager does for its close button; the dialog has to
        // take it as Cancel.
        r.host->Close(w);
        KillTimer(h, id);
    });
    g_remote = nullptr;
    EXPECT_EQ(byClose, IDCANCEL);
    // A modal dialog disables its owner while it is open, and the owner has to be usable again
    // afterwards.
    EXPECT_TRUE(IsWindowEnabled(s.tree.root));
}

}  // namespace
