// "Panel Group2": its measures, the gap its title leaves in the top line,
// the frame band that takes the mouse, and staying closed without the
// skin's "lines".
#include <gtest/gtest.h>

#include <memory>

#include "document/NotificationCodes.h"
#include "gui/CPanelBoxWnd.h"
#include "gui/SkinList.h"
#include "platform/wnd/ModalServices.h"
#include "testkit/PanelRig.h"
#include "testkit/SkinSample.h"

using vn::testkit::PanelWindow;

namespace {

struct BoxPanel {
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    GuiPinOut<CString> title;
    PanelWindow window{160, 100};
    CPanelBoxWnd* box = new CPanelBoxWnd;
    int line_top = 0;  // the top line's first row

    explicit BoxPanel(const char16_t* text, CSize size = CSize(100, 60))
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        window.SetSkin(skin);
        title.SetValue(CString(text), nullptr);
        window.AddChild(box);
        dynamic_cast<generic_control*>(box->GetPin(CPanelBoxWnd::PN_TEXT))->ConnectTo(&title);
        box->SetRect(CRect(CPoint(0, 0), size));
        box->Open();
        window.PaintAll();
        const int d = skin->GetFontInfo(CString(u"panel_group")).GetCharSize().cy;
        line_top = 1 + 2 * (d / 4);  // half the line's thickness, then a quarter of d twice
    }
    ~BoxPanel() { window.DeleteChild(box); }
    std::uint32_t Line() const { return vn::gdi::ColorToPixel(vn::testkit::SampleLineColour()); }
};

TEST(PanelGroup2, MeasuresBetween16And100By60)
{
    BoxPanel panel(u"");
    struct Case {
        CSize offered, measured;
    };
    for (const Case c : {Case{{300, 200}, {100, 60}}, {{10, 10}, {16, 16}}, {{50, 30}, {50, 30}}})
        EXPECT_EQ(panel.box->Measure(c.offered.cx, c.offered.cy), c.measured) << c.offered.cx;
    EXPECT_EQ(panel.box->GetZOrder(), 1);
}

TEST(PanelGroup2, ATitleLeavesAGapBetweenTwoLineEnds)
{
    // Corners end at x = 9; the first line end covers 9..13; the title starts at 19.
    {
        BoxPanel panel(u"");
        for (const int x : {11, 15, 40, 90}) EXPECT_EQ(panel.window.PixelAt(x, panel.line_top), panel.Line()) << x;
    }
    BoxPanel panel(u"Group");
    EXPECT_EQ(panel.window.PixelAt(11, panel.line_top), panel.Line());
    EXPECT_EQ(panel.window.PixelAt(15, panel.line_top), vn::gdi::ColorToPixel(PanelWindow::kBackground));
    EXPECT_EQ(panel.window.PixelAt(90, panel.line_top), panel.Line()) << "the line goes on after the title";
    // The bottom line has no gap: its rows end one pixel above the box's bottom.
    EXPECT_EQ(panel.window.PixelAt(15, 57), panel.Line());
    EXPECT_EQ(panel.window.PixelAt(15, 58), panel.Line());
}

TEST(PanelGroup2, OnlyTheFrameBandTakesTheMouse)
{
    BoxPanel panel(u"Group");
    struct Case {
        CPoint at;
        bool hit;
    };
    for (const Case c : {Case{{5, 30}, true}, {{1, 30}, true}, {{50, 30}, false}, {{94, 30}, true}, {{101, 30}, false}})
        EXPECT_EQ(panel.box->HitTestLocal(c.at), c.hit) << c.at.x << "," << c.at.y;
    // Renaming the module repaints, the title stays the pin's.
    panel.box->OnNotify(nullptr, NOTIFY_TEXT, const_cast<char16_t*>(u"Renamed"));
    EXPECT_EQ(panel.box->GetTitle(), u"Group");
    panel.title.SetValue(CString(u"Other"), nullptr);
    EXPECT_EQ(panel.box->GetTitle(), u"Other");
}

TEST(PanelGroup2, WithoutLinesInTheSkinItStaysClosedAndTakesNoHit)
{
    SkinInfo bare(CString(u"bare"), 1, nullptr);
    PanelWindow window(60, 60);
    window.SetSkin(&bare);
    auto* box = new CPanelBoxWnd;
    window.AddOwnedChild(box);
    box->SetRect(CRect(0, 0, 50, 50));
    box->Open();
    EXPECT_FALSE(box->IsOpen());
    EXPECT_FALSE(box->HitTestLocal(CPoint(1, 20)));
    window.DeleteChild(box);
}

}  // namespace
