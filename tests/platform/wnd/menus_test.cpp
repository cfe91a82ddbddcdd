/*
 * Tests popup menus through the plain handle functions, through tracking answered by a script,
 * through tracking with real popup windows, and through the CMenu wrapper. Sample builds the menu
 * that most of the tests share, and Owner supplies a logged top-level window to receive the
 * messages. For real popups, Tracking registers a ScriptedLoop for that window; TrackPopupMenu
 * then blocks in RunLoopUntil, which plays the test's steps as user input until the menu closes.
 * The headless script and the screen size outlive a single test, so they have to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/wnd/CMenu.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/SystemMetrics.h"
#include "tests/platform/wnd/Gestures.h"
#include "tests/platform/wnd/TestWindows.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;

// Ids have to be unique across the whole tree, not just within one menu, because a lookup by
// command on the parent also searches the sub-menu.
constexpr UINT kCopy = 101, kPaste = 102, kDelete = 103, kSine = 201, kSaw = 202, kLocked = 104;

// Copy, Paste (greyed), a separator, Delete, Locked (checked) and a
// "Wave" sub-menu with Sine and Saw.
HMENU Sample()
{
    HMENU menu = CreatePopupMenu();
    HMENU wave = CreatePopupMenu();
    AppendMenu(wave, MF_STRING, kSine, u"&Sine");
    AppendMenu(wave, MF_STRING, kSaw, u"S&aw");
    // Positions follow the order of these calls: Copy 0, Paste 1, separator 2, Delete 3, Locked 4,
    // Wave 5. Adding or moving an item changes the numbers the tests rely on.
    AppendMenu(menu, MF_STRING, kCopy, u"&Copy");
    AppendMenu(menu, MF_STRING | MF_GRAYED, kPaste, u"&Paste");
    AppendMenu(menu, MF_SEPARATOR, 0, u"");
    AppendMenu(menu, MF_STRING, kDelete, u"&Delete");
    AppendMenu(menu, MF_STRING | MF_CHECKED, kLocked, u"&Locked");
    // With MF_POPUP the id argument carries the sub-menu's handle. The parent owns it from here
    // on, so callers destroy only the returned menu.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(wave), u"&Wave");
    return menu;
}

TEST(Menu, ItemsStatesAndOwnershipOfSubMenus)
{
    HMENU menu = Sample();
    ASSERT_TRUE(IsMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    EXPECT_EQ(GetMenuItemID(menu, 0), kCopy);
    EXPECT_EQ(GetMenuItemID(menu, 5), static_cast<UINT>(-1)) << "a sub-menu has no id";
    HMENU wave = GetSubMenu(menu, 5);
    ASSERT_TRUE(IsMenu(wave));
    EXPECT_EQ(GetMenuString(wave, kSaw, MF_BYCOMMAND), u"S&aw");
    EXPECT_EQ(GetMenuState(menu, kPaste, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The return value is the state before the call, so unchecking a checked item reports
    // MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(menu, kLocked, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, kSine, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED) << "by command searches sub-menus";
    EXPECT_EQ(GetMenuState(wave, kSine, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // An unknown id gives -1 rather than 0, since 0 is MF_UNCHECKED and would look like a real
    // previous state.
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_BYCOMMAND), static_cast<DWORD>(-1));
    EnableMenuItem(menu, 1, MF_BYPOSITION | MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, kPaste, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ModifyMenu(menu, kDelete, MF_BYCOMMAND | MF_STRING, kDelete, u"&Remove");
    EXPECT_EQ(GetMenuString(menu, 3, MF_BYPOSITION), u"&Remove");
    // Inserting at the front moves every item up by one, so Wave goes from position 5 to 6, the
    // index removed below.
    InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, 100, u"&Undo");
    EXPECT_EQ(GetMenuItemID(menu, 0), 100u);

    // RemoveMenu hands the sub-menu back; DeleteMenu and DestroyMenu destroy it.
    ASSERT_TRUE(RemoveMenu(menu, 6, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(wave));
    // Put back so that DestroyMenu has a sub-menu to take down with its parent.
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(wave), u"&Wave");
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(wave));
    // A destroyed menu's handle is refused everywhere.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenu(menu, MF_STRING, 1, u"x"));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
}

// A visible top-level window with an empty message log and fresh headless state. The destructor
// resets that state again, because a menuScript may hold references to locals of the test that set
// it.
struct Owner {
    TestWindows tw;
    HWND root;
    Owner()
    {
        root = tw.Create(nullptr, RECT{100, 100, 500, 400}, WS_POPUP | WS_VISIBLE);
        RunUntilIdle();
        // Comes after the idle run, so nothing from creating and showing the window is counted by
        // a test.
        Headless().Reset();
        tw.Log().clear();
    }
    ~Owner() { Headless().Reset(); }
    std::vector<WPARAM> Commands() const
    {
        std::vector<WPARAM> out;
        for (const Logged& l : tw.Of(WM_COMMAND)) out.push_back(l.wParam);
        return out;
    }
};

TEST(Menu, HeadlessScriptChoosesAndTheCommandIsPostedUnlessReturned)
{
    Owner o;
    HMENU menu = Sample();
    POINT seenAt{};
    Headless().menuScript = [&](HMENU m, UINT, POINT at, HWND owner) -> UINT {
        EXPECT_EQ(m, menu);
        EXPECT_EQ(owner, o.root);
        seenAt = at;
        return kDelete;
    };
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 160, 0, o.root, nullptr), static_cast<int>(kDelete));
    EXPECT_EQ(seenAt, (POINT{150, 160}));
    // Gives a wrongly posted WM_COMMAND the chance to arrive before the log is checked.
    RunUntilIdle();
    EXPECT_TRUE(o.Commands().empty());
    // TPM_LEFTALIGN is zero, so what matters here is that TPM_RETURNCMD is absent: the choice now
    // goes to the owner's queue.
    EXPECT_NE(TrackPopupMenu(menu, TPM_LEFTALIGN, 150, 160, 0, o.root, nullptr), 0);
    EXPECT_TRUE(o.Commands().empty()) << "posted, not sent";
    RunUntilIdle();
    EXPECT_EQ(o.Commands(), (std::vector<WPARAM>{kDelete}));
    Headless().menuScript = {};
    // Without a script nothing is chosen and the result is 0, yet the call still counts as
    // tracked, which makes three.
    EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 160, 0, o.root, nullptr), 0);
    EXPECT_EQ(Headless().menusTracked, 3);
    DestroyMenu(menu);
}

// Modal services that run a list of user actions as their loop, with our
// own menu windows.
class ScriptedLoop final : public InteractiveModalServices, public RootListener {
public:
    // Each step runs once, in order, with the queue emptied after it. A step may close the menu,
    // and the steps after it are then skipped.
    std::vector<std::function<void()>> steps;
    // Set when the steps ran out with the menu still open. Tests expect false, which shows that
    // the input itself ended the tracking.
    bool leftOpen = false;
    std::vector<HWND> popups;  // every menu popup made, in order

    ScriptedLoop() { AddRootListener(this); }
    ~ScriptedLoop() override { RemoveRootListener(this); }
    SystemCommandResult RunSystemCommand(const SystemCommandRequest&) override { return {}; }
    FileDialogResult ShowFileDialog(const FileDialogRequest&) override { return {}; }

    // The menu popups shown now, top level first.
    std::vector<HWND> Shown() const
    {
        // The list keeps handles of destroyed popups, so IsWindow has to be asked first. A
        // sub-menu is created after its parent, hence creation order is also nesting order.
        std::vector<HWND> out;
        for (HWND h : popups)
            if (IsWindow(h) && IsWindowVisible(h)) out.push_back(h);
        return out;
    }

    void OnRootCreated(HWND root) override
    {
        // #32768 is the system's class name for menu windows; the check keeps other top-level
        // windows out of the list.
        if (GetClassName(root) == u"#32768") popups.push_back(root);
    }
    void OnRootChanged(HWND) override {}
    void OnRootDestroyed(HWND) override {}

protected:
    void RunLoopUntil(const std::function<bool()>& done) override
    {
        // Lets the first popup appear before a step looks for it.
        RunUntilIdle();
        for (auto& step : steps) {
            if (done()) return;
            step();
            RunUntilIdle();
        }
        leftOpen = !done();
    }
};

// The point of item i of n (all of one height) in a popup's client area.
POINT ItemPoint(HWND popup, int i, int n)
{
    // Splits the height into 2n parts and takes the odd one in the middle of item i. For item 1 of
    // 2 in a client area 40 high this is 40 * 3 / 4 = 30. Frames are ignored, which shifts the
    // point only slightly from the true centre.
    RECT c;
    GetClientRect(popup, &c);
    return POINT{c.right / 2, static_cast<int>(c.bottom) * (2 * i + 1) / (2 * n)};
}

// Ties the scripted loop to the owner window, so tracking for that owner shows real popups. Member
// order matters: the loop is destroyed before the window, and the destructor body unregisters it
// while it still exists.
struct Tracking {
    Owner o;
    ScriptedLoop loop;
    HMENU menu = Sample();
    Tracking() { RegisterModalServices(o.root, &loop); }
    ~Tracking()
    {
        UnregisterModalServices(o.root);
        DestroyMenu(menu);
    }
    int Track(UINT flags = TPM_RETURNCMD) { return TrackPopupMenu(menu, flags, 200, 150, 0, o.root, nullptr); }
    HWND Top() const { return loop.Shown().empty() ? nullptr : loop.Shown().front(); }
};

TEST(MenuTracking, PointerChoosesAnItemAndThePopupsGo)
{
    Tracking t;
    RECT placed{};
    t.loop.steps = {
        [&] {
            ASSERT_EQ(t.loop.Shown().size(), 1u);
            // Read while the popup is open, because its handle is dead once Track returns.
            GetWindowRect(t.Top(), &placed);
            MoveTo(t.Top(), POINT{20, 8});
        },
        [&] {
            Click(t.Top(), POINT{20, 8});
        },  // Copy, the first item
    };
    EXPECT_EQ(t.Track(), static_cast<int>(kCopy));
    EXPECT_FALSE(t.loop.leftOpen);
    // There is room on the screen, so the popup's corner lies exactly at the point given to Track.
    EXPECT_EQ((POINT{placed.left, placed.top}), (POINT{200, 150}));
    EXPECT_TRUE(t.loop.Shown().empty());
    for (HWND p : t.loop.popups) EXPECT_FALSE(IsWindow(p));
    // The owner heard which items the pointer went over.
    EXPECT_FALSE(t.o.tw.Of(WM_MENUSELECT).empty());
}

TEST(MenuTracking, SubMenuOpensOnHoverAndItsItemIsChosen)
{
    Tracking t;
    RECT top{};
    t.loop.steps = {
        [&] {
            GetWindowRect(t.Top(), &top);
            RECT c;
            GetClientRect(t.Top(), &c);
            MoveTo(t.Top(), POINT{20, c.bottom - 8});  // "Wave", the last item
        },
        [&] {
            ASSERT_EQ(t.loop.Shown().size(), 2u) << "the sub-menu opened";
            HWND sub = t.loop.Shown()[1];
            RECT r;
            GetWindowRect(sub, &r);
            // Allows the sub-menu to overlap its parent by up to 8 pixels.
            EXPECT_GE(r.left, top.right - 8) << "beside its parent";
            const POINT saw = ItemPoint(sub, 1, 2);
            MoveTo(sub, saw);
            Press(sub, saw);
            Release(sub, saw);
        },
    };
    EXPECT_EQ(t.Track(), static_cast<int>(kSaw));
    EXPECT_FALSE(t.loop.leftOpen);
    // The owner may fill each menu before it shows.
    const auto inits = t.o.tw.Of(WM_INITMENUPOPUP);
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].wParam, reinterpret_cast<WPARAM>(t.menu));
    EXPECT_EQ(inits[1].wParam, reinterpret_cast<WPARAM>(GetSubMenu(t.menu, 5)));
    // lParam holds the position of the opening item in its parent, and Wave is item 5.
    EXPECT_EQ(inits[1].lParam, 5);
}

TEST(MenuTracking, GreyedItemsAndPressesOutside)
{
    Tracking t;
    t.loop.steps = {
        [&] {
            // Five rows of one height and a separator: the row height
            // follows from the popup's height and its frames.
            RECT c;
            GetClientRect(t.Top(), &c);
            constexpr int kFrames = 2 * 3, kSeparator = 9;
            // With a client height of 115 the row is (115 - 6 - 9) / 5 = 20. The click then lands
            // at 3 + 20 + 10 = 33, the middle of the second row, which spans 23 to 43.
            const int row = (c.bottom - kFrames - kSeparator) / 5;
            Click(t.Top(), POINT{20, 3 + row + row / 2});  // Paste, greyed
        },
        [&] { EXPECT_EQ(t.loop.Shown().size(), 1u) << "a greyed item is not chosen"; },
        [&] {
            // Client (5, 5) of the owner is (105, 105) on the screen, outside a popup that starts
            // at (200, 150).
            Click(t.o.root, POINT{5, 5});
        },
    };
    EXPECT_EQ(t.Track(), 0);
    EXPECT_FALSE(t.loop.leftOpen);
    RunUntilIdle();
    EXPECT_TRUE(t.o.Commands().empty());
    EXPECT_TRUE(t.o.tw.Of(WM_LBUTTONDOWN).empty()) << "the press that closed the menu goes nowhere else";
}

TEST(MenuTracking, KeysMoveOpenChooseAndCancel)
{
    Tracking t;
    // Keys are sent to the owner's root, not to a popup, and still steer the menu while it is
    // tracked. The steps depend on each other, as each starts from the hot item the previous one
    // left.
    t.loop.steps = {
        [&] { Key(t.o.root, VK_DOWN); },   // Copy
        [&] { Key(t.o.root, VK_UP); },     // wraps round to Wave
        [&] { Key(t.o.root, VK_RIGHT); },  // opens Wave with Sine hot
        [&] { EXPECT_EQ(t.loop.Shown().size(), 2u); },
        [&] { Key(t.o.root, VK_DOWN); },    // Saw
        [&] { Key(t.o.root, VK_ESCAPE); },  // closes the sub-menu only
        [&] { EXPECT_EQ(t.loop.Shown().size(), 1u); },
        [&] { Key(t.o.root, VK_RETURN, u"\r"); },  // Wave is still hot: opens it, nothing hot
        [&] { Key(t.o.root, VK_DOWN); },           // Sine
        [&] { Key(t.o.root, VK_DOWN); },           // Saw
        [&] { Key(t.o.root, VK_RETURN, u"\r"); },
    };
    EXPECT_EQ(t.Track(), static_cast<int>(kSaw));
    EXPECT_FALSE(t.loop.leftOpen);

    // The same menu is tracked again with new steps; replacing them is fine here because the loop
    // has returned.
    t.loop.steps = {[&] { Key(t.o.root, 'D', u"d"); }};  // the mnemonic of Delete
    EXPECT_EQ(t.Track(), static_cast<int>(kDelete));
    t.loop.steps = {[&] { Key(t.o.root, VK_ESCAPE); }};
    EXPECT_EQ(t.Track(), 0);
    // Without TPM_RETURNCMD the choice arrives as a posted command.
    t.loop.steps = {[&] { Key(t.o.root, 'C', u"c"); }};
    EXPECT_NE(t.Track(0), 0);
    RunUntilIdle();
    EXPECT_EQ(t.o.Commands(), (std::vector<WPARAM>{kCopy}));
}

TEST(MenuTracking, StaysOnTheScreenAndEndsWhenTheOwnerGoes)
{
    Tracking t;
    // The popup is asked for at (630, 470), only 10 pixels from both edges of this screen, so it
    // must be moved to fit.
    SetScreenSize(640, 480);
    RECT placed{};
    t.loop.steps = {[&] {
        GetWindowRect(t.Top(), &placed);
        DestroyWindow(t.o.root);
    }};
    HMENU menu = t.menu;
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 630, 470, 0, t.o.root, nullptr), 0);
    EXPECT_LE(placed.right, 640);
    EXPECT_LE(placed.bottom, 480);
    // Guards the two checks above: had the step not run, placed would still be all zeros and they
    // would pass.
    EXPECT_GT(placed.right - placed.left, 0);
    for (HWND p : t.loop.popups) EXPECT_FALSE(IsWindow(p));
    // The size is not tied to this fixture, so later tests need it back.
    SetScreenSize(1920, 1080);
}

TEST(CMenu, WrapsAMenuAndDestroysWhatItOwns)
{
    Owner o;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, kCopy, u"&Copy");
    CMenu sub;
    sub.CreatePopupMenu();
    sub.AppendMenu(MF_STRING, kSine, u"&Sine");
    // Detach gives the handle up, so that the destructor of sub does not destroy a menu its parent
    // now owns.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"&Wave");
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    // Kept aside because Detach below empties the wrapper, and the handle is needed for the last
    // check.
    HMENU handle = menu.m_hMenu;
    Headless().menuScript = [](HMENU, UINT, POINT, HWND) -> UINT { return kSine; };
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, CWnd::FromHandle(o.root)), static_cast<int>(kSine));
    {
        CMenu scoped;
        scoped.Attach(menu.Detach());
    }
    EXPECT_FALSE(IsMenu(handle)) << "the object destroys the menu it holds";
}

}  // namespace
