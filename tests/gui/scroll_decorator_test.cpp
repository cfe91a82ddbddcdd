// The scroll decorator around a panel view: which bars show for the
// content's extent, their range and page, line, page and thumb steps, the
// wheel stopping a pixel before the limit, and presses reaching the view
// in its own coordinates.
#include <gtest/gtest.h>

#include <vector>

#include "gui/CMyView.h"
#include "gui/ScrollDecorator.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemMetrics.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::PanelWindow;
using vn::wnd::GetSystemMetrics;

namespace {

constexpr int kViewWidth = 500, kViewHeight = 400;

// A panel view that records where presses reach it.
class RecordingView final : public CMyView {
public:
    RecordingView() : CMyView(nullptr) {}
    void OnLButtonDown(unsigned, int x, int y) override { presses.emplace_back(x, y); }
    std::vector<CPoint> presses;
};

// A decorator of 500 x 400 in a window, around a view whose one child
// reaches to (extent_x, extent_y).
struct Scrolled {
    // The decorator, view and face are allocated with plain new and passed to AddOwnedChild below,
    // so this struct deletes nothing. The window is 20 larger each way than the decorator laid out
    // in it.
    PanelWindow window{kViewWidth + 20, kViewHeight + 20};
    ScrollDecorator* scroll = new ScrollDecorator;
    RecordingView* view = new RecordingView;
    Box* face = new Box(vn::gdi::RGB(200, 30, 30));

    // The stored position goes in before the first Measure and SetRect, so the layout that decides
    // on the bars already knows it; the case of fitting content with a stored 50 depends on this
    // order. The children are opened last, once everything has its place, and Hwnd() is meant to
    // be used after that.
    Scrolled(int extent_x, int extent_y, CPoint stored = CPoint())
    {
        // A 40 x 30 face whose bottom right corner lies at the extent, so that this one child sets
        // the content's size: for 800 x 600 it covers (760, 570) to (800, 600).
        face->SetRect(CRect(extent_x - 40, extent_y - 30, extent_x, extent_y));
        view->AddOwnedChild(face);
        scroll->AddOwnedChild(view);
        window.AddOwnedChild(scroll);
        scroll->SetScrollPosition(stored.x, stored.y);
        scroll->Measure(kViewWidth, kViewHeight);
        scroll->SetRect(CRect(0, 0, kViewWidth, kViewHeight));
        window.OpenChildren();
    }
    vn::wnd::HWND Hwnd() const { return scroll->GetHwnd(); }
    vn::wnd::SCROLLINFO Bar(int bar) const
    {
        vn::wnd::SCROLLINFO info;
        // The mask has to be filled in before the call, since it tells GetScrollInfo which fields
        // to return.
        info.fMask = vn::wnd::SIF_ALL;
        scroll->GetScrollInfo(bar, &info);
        return info;
    }
};

TEST(ScrollDecorator, BarsShowForOverflowingContentWithAQuarterPage)
{
    const int vb = GetSystemMetrics(vn::wnd::SM_CXVSCROLL);
    const int hb = GetSystemMetrics(vn::wnd::SM_CYHSCROLL);
    Scrolled s(800, 600);
    ASSERT_NE(s.Hwnd(), nullptr);
    EXPECT_TRUE(s.scroll->IsHorizontalBarShown());
    EXPECT_TRUE(s.scroll->IsVerticalBarShown());
    EXPECT_EQ(s.scroll->GetViewRect(), CRect(0, 0, kViewWidth - vb, kViewHeight - hb));
    // The content's width less the width left beside the vertical bar. With a bar 16 wide this is
    // 800 - 484 = 316, giving a page of 79 and a range end of 395.
    const int e = 800 - (kViewWidth - vb);
    const vn::wnd::SCROLLINFO h = s.Bar(vn::wnd::SB_HORZ);
    EXPECT_EQ(h.nMax, e + e / 4);
    EXPECT_EQ(static_cast<int>(h.nPage), e / 4);
}

TEST(ScrollDecorator, FittingContentShowsNoBarsUnlessAPositionWasStored)
{
    struct Case {
        CPoint stored;
        bool horizontal, vertical;
    };
    // A stored 50 keeps its offset and brings up the horizontal bar although 300 x 200 fits; the
    // vertical bar, with nothing stored, stays away.
    const Case cases[] = {{CPoint(0, 0), false, false}, {CPoint(50, 0), true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.x);
        Scrolled s(300, 200, c.stored);
        EXPECT_EQ(s.scroll->IsHorizontalBarShown(), c.horizontal);
        EXPECT_EQ(s.scroll->IsVerticalBarShown(), c.vertical);
        EXPECT_EQ(s.scroll->GetScrollOffset().x, c.stored.x);
        EXPECT_EQ(s.scroll->GetScrollOffset().y, 0);
    }
}

TEST(ScrollDecorator, StepsByLinePageAndThumbAndIgnoresTheOtherCodes)
{
    struct Case {
        unsigned code;
        int thumb;
        int expected;  // vertical position from 100
    };
    // A page is the bar's range end less its scroll limit.
    int page = 0;
    {
        Scrolled probe(900, 2000);
        page = probe.Bar(vn::wnd::SB_VERT).nMax - probe.scroll->GetScrollLimit(vn::wnd::SB_VERT);
    }
    // From position 100 a page up has to pass the top for the expected 0 to show that the position
    // is held there.
    ASSERT_GT(page, 100);
    // Lines step by 10. Tracking moves to the thumb's 37, while the final thumb position, top and
    // bottom leave the 100 as it was.
    const Case cases[] = {
        {vn::wnd::SB_LINEDOWN, 0, 110}, {vn::wnd::SB_LINEUP, 0, 90},      {vn::wnd::SB_PAGEDOWN, 0, 100 + page},
        {vn::wnd::SB_PAGEUP, 0, 0},     {vn::wnd::SB_THUMBTRACK, 37, 37}, {vn::wnd::SB_THUMBPOSITION, 37, 100},
        {vn::wnd::SB_TOP, 0, 100},      {vn::wnd::SB_BOTTOM, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Scrolled s(900, 2000);
        s.scroll->SetScrollPosition(0, 100);
        // The low word carries the scroll code and the high word the thumb position.
        vn::wnd::SendMessage(s.Hwnd(), vn::wnd::WM_VSCROLL, vn::wnd::MAKEWPARAM(c.code, static_cast<unsigned>(c.thumb)),
                             0);
        EXPECT_EQ(s.scroll->GetScrollOffset().y, c.expected);
        EXPECT_EQ(s.scroll->GetScrollOffset().x, 0);
    }
}

TEST(ScrollDecorator, TheWheelScrollsAPixelPerUnitAndStopsBeforeTheLimit)
{
    Scrolled s(900, 2000);
    const int limit = s.scroll->GetScrollLimit(vn::wnd::SB_VERT);
    // Leaves room for single notches of 120 to move in full, so that the stop before the limit
    // shows up in the loop alone.
    ASSERT_GT(limit, 240);
    auto wheel = [&](int delta) {
        // The delta travels as a signed 16-bit value in the high word: -120 becomes 0xFF88.
        // Without the narrowing cast the sign bits would not fit the word.
        vn::wnd::SendMessage(s.Hwnd(), vn::wnd::WM_MOUSEWHEEL,
                             vn::wnd::MAKEWPARAM(0, static_cast<unsigned>(static_cast<std::uint16_t>(delta))), 0);
    };
    wheel(-120);  // towards the user: down
    EXPECT_EQ(s.scroll->GetScrollOffset().y, 120);
    wheel(120);
    EXPECT_EQ(s.scroll->GetScrollOffset().y, 0);
    wheel(120);
    EXPECT_EQ(s.scroll->GetScrollOffset().y, 0);
    // A hundred notches ask for 12000 pixels, far past the end of content 2000 high.
    for (int i = 0; i < 100; ++i) wheel(-120);
    EXPECT_EQ(s.scroll->GetScrollOffset().y, limit - 1);
}

TEST(ScrollDecorator, APressOverAPassiveFaceReachesTheViewInItsCoordinates)
{
    Scrolled s(900, 2000);
    s.scroll->SetScrollPosition(0, 100);
    // In the view's coordinates; scrolled by 100 the face shows at y 30 to 60, so a press at (20,
    // 40) lands on it and is y 140 to the view.
    s.face->SetRect(CRect(10, 130, 60, 160));
    vn::wnd::SendMessage(s.Hwnd(), vn::wnd::WM_LBUTTONDOWN, 0, vn::wnd::MAKELPARAM(20, 40));
    EXPECT_TRUE(s.face->input.empty());
    ASSERT_EQ(s.view->presses.size(), 1u);
    EXPECT_EQ(s.view->presses[0].x, 20);
    EXPECT_EQ(s.view->presses[0].y, 140);
}

}  // namespace
