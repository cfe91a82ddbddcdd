// The editor's root view without a display: its background, and what it
// routes into the tree of panel objects under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/GuiState.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "shell/CVarnolaViewVST.h"
#include "tests/shell/RecordingPanelView.h"

using namespace shell_test;
using vn::wnd::HWND;
using vn::wnd::MouseEvent;

namespace {

constexpr int kWidth = 200, kHeight = 120;
constexpr uint32_t kWhite = 0x00FFFFFF;

std::vector<uint32_t> Pixels(HWND root)
{
    std::vector<uint32_t> out;
    const vn::gdi::Surface* s = vn::wnd::RootSurface(root);
    if (!s) return out;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y) & 0x00FFFFFF);
    return out;
}

// An open view with a recording panel view, painted once.
struct OpenView {
    std::shared_ptr<PanelRecord> record = std::make_shared<PanelRecord>();
    CVarnolaViewVST view;
    RecordingPanelView* panel = nullptr;
    explicit OpenView(bool withTree = true)
    {
        view.SetRect(CRect(0, 0, kWidth, kHeight));
        if (withTree) {
            panel = new RecordingPanelView(record);
            view.AddOwnedChild(panel);
        }
        view.Open();
        EXPECT_TRUE(view.IsWindowOpen());
        vn::wnd::RunUntilIdle();
    }
    ~OpenView()
    {
        FocusVisual = nullptr;
        MenuTargetVisual = nullptr;
    }
    HWND Root() const { return view.GetSafeHwnd(); }
    void Mouse(MouseEvent::Kind kind, int x, int y, vn::wnd::MouseButton button = vn::wnd::MouseButton::Left)
    {
        MouseEvent e;
        e.kind = kind;
        e.button = button;
        e.point = vn::gdi::POINT{x, y};
        vn::wnd::InjectMouse(Root(), e);
    }
    void Key(bool down, int vk, std::u16string_view text = {})
    {
        vn::wnd::KeyEvent k;
        k.down = down;
        k.virtualKey = vk;
        k.text = text;
        vn::wnd::InjectKey(Root(), k);
    }
};

}  // namespace

TEST(EditorView, PaintsTheWindowColourBehindTheTree)
{
    for (bool withTree : {false, true}) {
        SCOPED_TRACE(withTree ? "recording tree" : "no tree");
        OpenView v(withTree);
        ASSERT_TRUE(v.view.IsWindowOpen());
        EXPECT_EQ(v.view.GetViewMask(), CVarnolaViewBase::kPanelView);
        const std::vector<uint32_t> pixels = Pixels(v.Root());
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        // A root's pixels start black: all of them were painted.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kWhite), kWidth * kHeight);
    }
}

TEST(EditorView, RepaintingWhatTheTreeInvalidatesEqualsAFullPaint)
{
    OpenView partial;
    const std::vector<vn::gdi::POINT> clicks{{0, 0}, {37, 41}, {kWidth - 3, kHeight - 2}, {100, 60}, {101, 62}};
    for (const vn::gdi::POINT p : clicks) {
        partial.Mouse(MouseEvent::Press, p.x, p.y);
        partial.Mouse(MouseEvent::Release, p.x, p.y);
        partial.Key(true, 'K');
        partial.Key(false, 'K');
        vn::wnd::RunUntilIdle();
    }
    ASSERT_EQ(partial.record->marks.size(), 2 * clicks.size());

    // The same marks painted in one go, into a view that was never dirty
    // in parts.
    OpenView full;
    full.record->marks = partial.record->marks;
    vn::wnd::InvalidateRect(full.Root(), nullptr, true);
    vn::wnd::RunUntilIdle();
    const std::vector<uint32_t> expected = Pixels(full.Root());
    EXPECT_EQ(Pixels(partial.Root()), expected);
    EXPECT_EQ(expected[41 * kWidth + 37], vn::gdi::ColorToPixel(RecordingPanelView::kClickColor));
    EXPECT_EQ(expected[0 * kWidth + RecordingPanelView::kMark], vn::gdi::ColorToPixel(RecordingPanelView::kKeyColor));
}

TEST(EditorView, MouseAndMenusReachTheTreeAtClientPoints)
{
    OpenView v;
    v.record->calls.clear();
    v.Mouse(MouseEvent::Move, 12, 14);
    v.Mouse(MouseEvent::Press, 30, 40);
    v.Mouse(MouseEvent::Move, 33, 44);
    v.Mouse(MouseEvent::Release, 35, 45);
    const auto downs = v.record->Of(PanelCall::LButtonDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].point, CPoint(30, 40));
    EXPECT_NE(downs[0].id & vn::wnd::MK_LBUTTON, 0u);
    const auto ups = v.record->Of(PanelCall::LButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].point, CPoint(35, 45));
    const auto moves = v.record->Of(PanelCall::MouseMove);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves.front().point, CPoint(12, 14));

    // A right click builds the menu of the object hit, with the point in
    // its own and in screen terms; the menu shows at the screen point.
    vn::wnd::HeadlessModalServices& modal = vn::wnd::Headless();
    modal.Reset();
    std::vector<vn::gdi::POINT> shown_at;
    modal.menuScript = [&](vn::wnd::HMENU, vn::wnd::UINT, vn::gdi::POINT screen, HWND) {
        shown_at.push_back(screen);
        return 0u;
    };
    v.record->menu_item = true;
    vn::wnd::SetRootScreenPosition(v.Root(), vn::gdi::POINT{300, 200});
    v.Mouse(MouseEvent::Press, 50, 60, vn::wnd::MouseButton::Right);
    v.Mouse(MouseEvent::Release, 50, 60, vn::wnd::MouseButton::Right);
    modal.Reset();
    const auto menus = v.record->Of(PanelCall::Menu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].point, CPoint(50, 60));
    EXPECT_EQ(menus[0].screen, CPoint(350, 260));
    ASSERT_EQ(shown_at.size(), 1u);
    EXPECT_EQ(CPoint(shown_at[0]), CPoint(350, 260));

    // Commands of the panel ranges reach the object the menu was opened on
    // with the menu's click; the builder's own ids reach the item's object
    // with the item's id (the object's one item is the first).
    struct Case {
        unsigned id;
        int received;  // -1: nothing
    };
    const int kAuto = RecordingPanelView::kAutoItemId;
    for (const Case c : {Case{34908, -1}, Case{34909, 34909}, Case{34912, 34912}, Case{34913, -1}, Case{34924, 34924},
                         Case{34926, -1}, Case{34927, 34927}, Case{35055, 35055}, Case{35056, -1}, Case{41300, -1},
                         Case{41301, kAuto}, Case{41302, -1}, Case{42300, -1}, Case{42301, -1}}) {
        SCOPED_TRACE(c.id);
        v.record->calls.clear();
        MenuTargetVisual = v.panel;
        vn::wnd::SendMessage(v.Root(), vn::wnd::WM_COMMAND, c.id, 0);
        const auto commands = v.record->Of(PanelCall::Command);
        ASSERT_EQ(commands.size(), c.received >= 0 ? 1u : 0u);
        if (c.received >= 0) {
            EXPECT_EQ(commands[0].id, static_cast<unsigned>(c.received));
            EXPECT_EQ(commands[0].point, CPoint(50, 60));
            EXPECT_EQ(MenuTargetVisual, nullptr) << "a command clears the menu's object";
        }
    }
}

TEST(EditorView, AMenuOpenedInsideAMenuIsIgnored)
{
    OpenView v;
    int inner = 0;
    v.record->on_menu = [&] {
        ++inner;
        vn::wnd::SendMessage(v.Root(), vn::wnd::WM_CONTEXTMENU, 0, vn::wnd::MAKELPARAM(5, 5));
    };
    vn::wnd::SendMessage(v.Root(), vn::wnd::WM_CONTEXTMENU, 0, vn::wnd::MAKELPARAM(20, 30));
    EXPECT_EQ(inner, 1);
    ASSERT_EQ(v.record->Of(PanelCall::Menu).size(), 1u);
    // Once it is over, the next one shows.
    v.record->on_menu = nullptr;
    vn::wnd::SendMessage(v.Root(), vn::wnd::WM_CONTEXTMENU, 0, vn::wnd::MAKELPARAM(20, 30));
    EXPECT_EQ(v.record->Of(PanelCall::Menu).size(), 2u);
}

TEST(EditorView, KeysGoToTheFocusObjectElseToTheViewWhichDropsCharacters)
{
    for (bool focusObject : {false, true}) {
        SCOPED_TRACE(focusObject ? "an object has the focus" : "no object has the focus");
        OpenView v;
        if (focusObject) v.panel->SetFocus();
        v.record->calls.clear();
        v.Key(true, 'A', u"a");
        v.Key(false, 'A');
        const auto focused = v.record->Of(PanelCall::FocusKey);
        // The view's own keys reach the object listening for keys.
        const auto own = v.record->Of(PanelCall::ListenerKey);
        const auto& got = focusObject ? focused : own;
        EXPECT_TRUE((focusObject ? own : focused).empty());
        // Down, the character (only with a focus object), up.
        ASSERT_EQ(got.size(), focusObject ? 3u : 2u);
        EXPECT_EQ(got.front().key.kind, PanelKey::Down);
        EXPECT_EQ(got.front().key.code, static_cast<unsigned>('A'));
        EXPECT_EQ(got.back().key.kind, PanelKey::Up);
        if (focusObject) {
            EXPECT_EQ(got[1].key.kind, PanelKey::Char);
            EXPECT_EQ(got[1].key.code, static_cast<unsigned>('a'));
        }
    }
}

TEST(EditorView, LosingTheKeyboardEndsADrag)
{
    OpenView v;
    vn::wnd::SetFocus(v.Root());
    v.panel->SetCapture();
    ASSERT_EQ(CaptureVisual, v.panel);
    v.record->calls.clear();
    // The display takes the keyboard away: the holder of the mouse hears
    // a release at its origin.
    vn::wnd::InjectFocus(v.Root(), false);
    const auto ups = v.record->Of(PanelCall::LButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].point, CPoint(0, 0));
    v.panel->ReleaseCapture();
}

TEST(EditorView, ClosingClosesTheTreeThenTheWindowAndDeletesTheTreeOnRequest)
{
    const size_t windows = vn::wnd::LiveWindowCount();
    {
        OpenView v;
        v.Mouse(MouseEvent::Move, 10, 10);  // tool tips make a window of their own
        const HWND root = v.Root();
        v.view.Close();
        EXPECT_FALSE(v.view.IsWindowOpen());
        EXPECT_FALSE(v.view.IsOpen());
        EXPECT_FALSE(vn::wnd::IsWindow(root));
        ASSERT_FALSE(v.record->calls.empty());
        EXPECT_EQ(v.record->calls.back().what, PanelCall::Close);
        EXPECT_FALSE(v.record->deleted);
        EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
        v.view.Close();  // twice: nothing
        EXPECT_EQ(v.record->Of(PanelCall::Close).size(), 1u);
        v.view.DeleteOwnedChildren();
        EXPECT_TRUE(v.record->deleted);
        EXPECT_EQ(v.view.GetPanelView(), nullptr);
    }
    {
        // The window destroyed from elsewhere: the tree still closes first.
        OpenView v;
        vn::wnd::DestroyWindow(v.Root());
        EXPECT_FALSE(v.view.IsWindowOpen());
        EXPECT_FALSE(v.panel->IsOpen());
        EXPECT_EQ(v.record->Of(PanelCall::Close).size(), 1u);
        v.view.Close();
        EXPECT_EQ(v.record->Of(PanelCall::Close).size(), 1u);
    }
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
}
