// Window messages into the tree: presses to the object hit or to the one
// holding the capture, keys to the focus object and then to the key
// listener, double clicks, right clicks that build a menu, tool tips.
#include <gtest/gtest.h>

#include <vector>

#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Menus.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Roots.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::InputRecord;
using vn::testkit::PanelWindow;
using vn::wnd::MouseEvent;

namespace {

constexpr vn::gdi::COLORREF kGreen = vn::gdi::RGB(40, 160, 40);

struct Panel {
    PanelWindow window{200, 120};
    Box* back = nullptr;   // (0, 0)-(120, 120)
    Box* front = nullptr;  // (100, 20)-(180, 80), above back
    Box* glass = nullptr;  // (110, 30)-(130, 50) inside front, never hit itself

    Panel()
    {
        // The child added first lies on top: back also covers x 100 to 120, yet a press at (110,
        // 25) is expected at front. Swapping this line with the next would turn the overlap round.
        front = Add(window, CRect(100, 20, 180, 80));
        back = Add(window, CRect(0, 0, 120, 120));
        // Given in front's coordinates, so front's origin (100, 20) is added to reach the window
        // rectangle (110, 30)-(130, 50).
        glass = Add(*front, CRect(10, 10, 30, 30));
        glass->SetFlag(VOF_NO_HIT, true);
        window.PaintAll();
    }
    static Box* Add(CVisualOb& parent, CRect r)
    {
        // The box goes to its parent as an owned child; the pointers kept in Panel are only for
        // looking, and nothing here deletes them.
        auto* box = new Box(kGreen);
        parent.AddOwnedChild(box);
        box->SetRect(r);
        return box;
    }
    // The point is in coordinates of the root window. The tests read a box's records straight
    // after this call, so they rely on the message being handled before it returns.
    void Mouse(MouseEvent::Kind kind, int x, int y, vn::wnd::MouseButton button = vn::wnd::MouseButton::Left)
    {
        MouseEvent e;
        e.kind = kind;
        e.button = button;
        e.point = vn::gdi::POINT{x, y};
        vn::wnd::InjectMouse(window.Root(), e);
    }
    void Click(int x, int y)
    {
        Mouse(MouseEvent::Press, x, y);
        Mouse(MouseEvent::Release, x, y);
    }
    // One call is a full keystroke: a key down that carries the text, then a key up with the text
    // cleared. A focused box can therefore record KeyDown, Char and KeyUp from it.
    void Key(int vk, std::u16string_view text = {})
    {
        vn::wnd::KeyEvent k;
        k.virtualKey = vk;
        k.text = text;
        vn::wnd::InjectKey(window.Root(), k);
        k.down = false;
        k.text = {};
        vn::wnd::InjectKey(window.Root(), k);
    }
};

// Copies the records of one kind in the order they came, so a result taken earlier doesn't grow
// when more input arrives.
std::vector<InputRecord> Of(const Box& box, InputRecord::What what)
{
    std::vector<InputRecord> out;
    for (const InputRecord& r : box.input)
        if (r.what == what) out.push_back(r);
    return out;
}

struct RoutingTest : ::testing::Test {
    void SetUp() override
    {
        // Focus, capture and key listener are globals that outlive a test's Panel, so they are
        // reset before and after each test.
        vn::testkit::ResetGuiState();
        GetContextMenuBuilder().Reset();
    }
    void TearDown() override { vn::testkit::ResetGuiState(); }
};

}  // namespace

TEST_F(RoutingTest, PressesGoToTheObjectHitInItsOwnCoordinates)
{
    struct Case {
        CPoint at;
        // A pointer to member, because each round builds a new Panel and no Box exists yet when
        // the table is written.
        Box* Panel::*target;
        CPoint local;
    };
    // Local points are the window point less the box's origin: (110, 25) less (100, 20) is (10,
    // 5). The last case is right of front's left edge but below its bottom at 80, so it falls to
    // back.
    for (const Case c : {Case{{5, 5}, &Panel::back, {5, 5}}, Case{{110, 25}, &Panel::front, {10, 5}},
                         Case{{115, 35}, &Panel::front, {15, 15}},  // through the glass to its parent
                         Case{{119, 100}, &Panel::back, {119, 100}}}) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        vn::testkit::ResetGuiState();
        Panel p;
        p.Mouse(MouseEvent::Press, c.at.x, c.at.y);
        Box* target = p.*c.target;
        const auto downs = Of(*target, InputRecord::Down);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].point, c.local);
        for (Box* other : {p.back, p.front, p.glass})
            if (other != target) EXPECT_TRUE(Of(*other, InputRecord::Down).empty());
        p.Mouse(MouseEvent::Release, c.at.x, c.at.y);
        ASSERT_EQ(Of(*target, InputRecord::Up).size(), 1u);
    }
}

TEST_F(RoutingTest, TheCaptureHolderGetsEveryMoveAndTheReleaseWherever)
{
    Panel p;
    // Front takes the capture without a press, so the events below reach it although they happen
    // outside its rectangle.
    p.front->SetCapture();
    EXPECT_EQ(GetCapturedVisual(), p.front);
    // The capture of an object is backed by the capture of its window, which keeps the messages
    // coming to the tree.
    EXPECT_EQ(vn::wnd::GetCapture(), p.window.Root());
    p.Mouse(MouseEvent::Move, 5, 5);  // over back
    p.Mouse(MouseEvent::Release, 10, 110);
    const auto moves = Of(*p.front, InputRecord::Move);
    ASSERT_EQ(moves.size(), 1u);
    // Still in front's own coordinates and not clipped to it: 5 - 100 = -95 and 5 - 20 = -15.
    EXPECT_EQ(moves[0].point, CPoint(-95, -15));
    const auto ups = Of(*p.front, InputRecord::Up);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].point, CPoint(-90, 90));
    EXPECT_TRUE(Of(*p.back, InputRecord::Move).empty());
    // The release ended the capture; the next move goes to the object hit.
    EXPECT_EQ(GetCapturedVisual(), nullptr);
    p.Mouse(MouseEvent::Move, 5, 5);
    EXPECT_EQ(Of(*p.back, InputRecord::Move).size(), 1u);
}

TEST_F(RoutingTest, KeysGoToTheFocusObjectAndWhatItLeavesToTheListener)
{
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "back has the focus" : "no object has the focus");
        // The listener set in the previous round points into a Panel that is gone by now, so the
        // globals are cleared before the next one is built.
        vn::testkit::ResetGuiState();
        Panel p;
        if (focused) p.back->SetFocus();
        KeyListenerVisual = p.front;
        p.Key('Q', u"q");
        // The focus object sees the key and its character; the key, not
        // the character, reaches the listener too.
        EXPECT_EQ(Of(*p.back, InputRecord::KeyDown).size(), focused ? 1u : 0u);
        EXPECT_EQ(Of(*p.back, InputRecord::Char).size(), focused ? 1u : 0u);
        EXPECT_EQ(Of(*p.front, InputRecord::KeyDown).size(), 1u);
        EXPECT_EQ(Of(*p.front, InputRecord::KeyUp).size(), 1u);
        EXPECT_TRUE(Of(*p.front, InputRecord::Char).empty());
    }
}

TEST_F(RoutingTest, APressSoonAfterASinglePressIsADoubleClick)
{
    Panel p;
    // A clock moved by hand makes the intervals between presses exact, whatever the speed of the
    // machine.
    vn::testkit::ScopedGuiClock clock(100000);
    struct Case {
        std::uint32_t at;  // ms after the first press
        bool double_click;
    };
    std::uint32_t last = 0;
    // The limit is 200 ms, counted from the last single press and not from the last press. 190 is
    // double (190 after 0), but 250 is single although only 60 ms after the press at 190. That
    // restarts the count: 449 is 199 ms later and double, 450 is 200 ms later and single.
    for (const Case c :
         {Case{0, false}, Case{150, true}, Case{190, true}, Case{250, false}, Case{449, true}, Case{450, false}}) {
        SCOPED_TRACE(c.at);
        clock.Advance(c.at - last);
        last = c.at;
        // One box collects the records of all rounds, so each round compares with the count before
        // its click.
        const size_t doubles = Of(*p.back, InputRecord::DoubleClick).size();
        p.Click(20, 20);
        EXPECT_EQ(Of(*p.back, InputRecord::DoubleClick).size(), doubles + (c.double_click ? 1u : 0u));
    }
}

TEST_F(RoutingTest, ASinglePressActivatesTheObjectWithTheFocus)
{
    Panel p;
    vn::testkit::ScopedGuiClock clock(100000);
    p.back->SetFlag(VOF_FOCUSABLE, true);
    p.Click(5, 5);
    // Moves well past the double-click time, so that the second click counts as a single press
    // too.
    clock.Advance(1000);
    EXPECT_EQ(FocusVisual, p.back);
    // An object that cannot take the focus leaves the request to its
    // ancestors; the window at the root takes it.
    p.Click(150, 60);
    // The point lies in front, which was never given VOF_FOCUSABLE, so the request climbs from
    // front to the window.
    EXPECT_EQ(FocusVisual, &p.window);
    EXPECT_EQ(Of(*p.back, InputRecord::KillFocus).size(), 1u);
}

TEST_F(RoutingTest, ARightClickBuildsTheMenuOfTheObjectOrOfItsParent)
{
    Panel p;
    // Puts the window away from the screen's origin, so that screen and window coordinates can't
    // be mixed up unnoticed.
    vn::wnd::SetRootScreenPosition(p.window.Root(), vn::gdi::POINT{40, 30});
    struct Adder final : Box {
        using Box::Box;
        void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override
        {
            seen = CPoint(x, y);
            // 77 is the object's own id. The menu shows the builder's number, kFirstAutoCommand
            // for the first automatic entry, and the choice has to be turned back into 77.
            builder->AddAutoItem(this, 77, u"Item", 10, kMenuEntry);
            Box::AddContextMenuItems(builder, x, y);
        }
        // A point no click here has, so it shows when the object was not asked.
        CPoint seen{-1, -1};
    };
    auto* parent = new Adder(kGreen);
    p.window.AddOwnedChild(parent);
    parent->SetRect(CRect(0, 0, 60, 60));
    // Added last, it would lie under back, which covers the same corner, and the click would never
    // reach it.
    parent->BringToFront();
    Box* child = Panel::Add(*parent, CRect(10, 10, 40, 40));
    // Two separate routes from one press: the focus stays with the child, while the menu is left
    // to the parent.
    child->SetFlag(VOF_MENU_TO_PARENT | VOF_FOCUSABLE, true);
    p.window.OpenChildren();

    vn::wnd::HeadlessModalServices& modal = vn::wnd::Headless();
    modal.Reset();
    vn::gdi::POINT shown{};
    std::vector<vn::wnd::MenuItemView> items;
    // Plays the user: keeps what was shown and answers with the first entry. It holds references
    // to locals of this test, so it must not run after the test ends.
    modal.menuScript = [&](vn::wnd::HMENU menu, vn::wnd::UINT, vn::gdi::POINT screen, vn::wnd::HWND) {
        shown = screen;
        items = vn::wnd::MenuItems(menu);
        return static_cast<vn::wnd::UINT>(ContextMenuBuilder::kFirstAutoCommand);
    };
    p.Mouse(MouseEvent::Press, 25, 25, vn::wnd::MouseButton::Right);
    p.Mouse(MouseEvent::Release, 25, 25, vn::wnd::MouseButton::Right);
    modal.Reset();
    // The child was activated, its parent built the menu at the click.
    EXPECT_EQ(FocusVisual, child);
    // In the parent's coordinates; in the child's the same click would be (15, 15).
    EXPECT_EQ(parent->seen, CPoint(25, 25));
    EXPECT_EQ(MenuTargetVisual, parent);
    // The window's place on the screen plus the click: 40 + 25 = 65, and 30 + 25 = 55 below.
    EXPECT_EQ(shown.x, 65);
    EXPECT_EQ(shown.y, 55);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, static_cast<vn::wnd::UINT_PTR>(ContextMenuBuilder::kFirstAutoCommand));
    // The chosen entry reaches its object with its own id and the click.
    p.window.PaintPending();
    // The choice is read after PaintPending, not straight after the menu returns. Until then
    // MenuTargetVisual names the object that waits for it; afterwards it is null.
    const auto commands = Of(*parent, InputRecord::Command);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, 77);
    EXPECT_EQ(commands[0].point, CPoint(25, 25));
    EXPECT_EQ(MenuTargetVisual, nullptr);
}

TEST_F(RoutingTest, ToolTipsShowOnlyForObjectsThatAskForThem)
{
    Panel p;
    p.front->SetFlag(VOF_TOOLTIP, true);
    struct Tipped final : Box {
        using Box::Box;
        CString GetToolTipText() override { return CString(u"front tip"); }
    };
    auto* tipped = new Tipped(kGreen);
    p.front->AddOwnedChild(tipped);
    tipped->SetRect(CRect(40, 30, 60, 50));
    tipped->SetFlag(VOF_TOOLTIP, true);
    p.window.OpenChildren();

    vn::wnd::TOOLINFO info;
    EXPECT_EQ(p.window.ToolHitTest(CPoint(5, 5), &info), -1) << "back shows no tip";
    // The id of the tool is the object's address, so each object counts as a tool of its own.
    EXPECT_EQ(p.window.ToolHitTest(CPoint(145, 55), &info), reinterpret_cast<std::intptr_t>(tipped));
    EXPECT_EQ(info.hwnd, p.window.Root());
    // The tip's rectangle is in window coordinates: (40, 30)-(60, 50) moved by front's origin
    // (100, 20).
    EXPECT_EQ(CRect(info.rect), CRect(140, 50, 160, 70));
    EXPECT_EQ(info.uFlags & 0x80008000u, 0x80008000u);
    // The hit test gives no text; the control asks for it later with the notification sent by hand
    // below.
    EXPECT_EQ(info.lpszText, vn::wnd::LPSTR_TEXTCALLBACK);

    p.window.EnableToolTips(true);
    p.Mouse(MouseEvent::Move, 145, 55);
    const vn::wnd::HWND tips = CWnd::ToolTipWindow();
    ASSERT_NE(tips, nullptr);
    // 400 is only a mark: a width that differs after the request shows that the handler set it.
    vn::wnd::SendMessage(tips, vn::wnd::TTM_SETMAXTIPWIDTH, 0, 400);
    vn::wnd::NMTTDISPINFO request;
    request.hdr.hwndFrom = tips;
    request.hdr.code = vn::wnd::TTN_NEEDTEXTW;
    // The request carries no position, so the handler finds the object under the cursor. The
    // cursor must stand there before the call.
    vn::wnd::SetCursorPos(145, 55);
    ASSERT_TRUE(p.window.OnToolTipNeedText(&request));
    EXPECT_EQ(std::u16string(request.lpszText), u"front tip");
    EXPECT_EQ(vn::wnd::SendMessage(tips, vn::wnd::TTM_GETMAXTIPWIDTH), 128);
    // Set once per tool-tip control.
    vn::wnd::SendMessage(tips, vn::wnd::TTM_SETMAXTIPWIDTH, 0, 400);
    ASSERT_TRUE(p.window.OnToolTipNeedText(&request));
    EXPECT_EQ(vn::wnd::SendMessage(tips, vn::wnd::TTM_GETMAXTIPWIDTH), 400);
    // Over an object without a tip: an empty text, handled.
    vn::wnd::SetCursorPos(5, 5);
    ASSERT_TRUE(p.window.OnToolTipNeedText(&request));
    // The text pointer leads to the request's own buffer, so the empty answer needs no storage
    // elsewhere.
    EXPECT_EQ(request.lpszText, request.szText);
    EXPECT_EQ(request.szText[0], 0);
    // Outside the window: left to others.
    vn::wnd::SetCursorPos(500, 500);
    EXPECT_FALSE(p.window.OnToolTipNeedText(&request));
}
