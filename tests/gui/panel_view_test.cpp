// The panel view's own objects: laying out children at open, the window
// colour where no background image is, the grab frame's margins, the
// module title's caption colours and a rebuilt module keeping its place in
// the stacking order.
#include <gtest/gtest.h>

#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/NotificationCodes.h"
#include "gui/CMyView.h"
#include "gui/CUGWndTitle.h"
#include "gui/ContainerPanelBuilder.h"
#include "gui/VisualIterators.h"
#include "gui/control_frame_grab.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SystemColors.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::Box;
using vn::testkit::PanelWindow;

namespace {

// Goes through the visual's own iterator, so it sees the children in the order that visual reports
// them. The returned vector is a snapshot of borrowed pointers: it frees nothing and goes stale
// once a child is replaced.
std::vector<CVisualOb*> Children(CVisualOb* visual)
{
    std::vector<CVisualOb*> out;
    auto it = visual->NewChildIterator();
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

TEST(PanelView, OpeningGivesEachChildItsMeasuredSizeWhereItMayNotKeepItsOwn)
{
    struct Case {
        const char* what;
        CRect rect;
        bool sizable;
        CRect expected;
    };
    // The natural size is 40 by 20, so from the corner (10, 10) the measured rectangle ends at
    // (50, 30). Only the sizable child that is already wider keeps its right edge of 90. The fixed
    // one shrinks from 90 to 50, and the sizable one that ends at 30 still grows to 50, so the
    // measure acts as a minimum for sizable children.
    const Case cases[] = {
        {"empty", CRect(10, 10, 10, 10), false, CRect(10, 10, 50, 30)},
        {"sizable and wider", CRect(10, 10, 90, 30), true, CRect(10, 10, 90, 30)},
        {"fixed and wider", CRect(10, 10, 90, 30), false, CRect(10, 10, 50, 30)},
        {"sizable and narrower", CRect(10, 10, 30, 30), true, CRect(10, 10, 50, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelWindow window(200, 100);
        auto* view = new CMyView(nullptr);
        auto* child = new Box(vn::gdi::RGB(9, 9, 9));
        child->SetNaturalSize(CSize(40, 20));
        // Both axes get the same flag value, and it is set before opening because that is when the
        // layout reads it.
        child->SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, c.sizable);
        child->SetRect(c.rect);
        view->AddOwnedChild(child);
        window.AddOwnedChild(view);
        view->SetRect(CRect(0, 0, 200, 100));
        window.OpenChildren();
        EXPECT_EQ(child->GetRect(), c.expected);
    }
}

TEST(PanelView, WithoutABackgroundImageItShowsTheWindowColourOverItsOwnRectangleOnly)
{
    PanelWindow window(120, 80);
    auto* view = new CMyView(nullptr);
    window.AddOwnedChild(view);
    view->SetRect(CRect(20, 10, 100, 70));
    window.OpenChildren();
    window.PaintAll();
    const std::uint32_t window_colour = vn::gdi::ColorToPixel(vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOW));
    const std::uint32_t outside = vn::gdi::ColorToPixel(PanelWindow::kBackground);
    // If both colours were the same, the pixel checks below could pass without telling the view
    // from its surroundings.
    ASSERT_NE(window_colour, outside);
    // Right and bottom edges are exclusive: the view covers x 20 to 99 and y 10 to 69. The two
    // inside checks are its first and last pixels, and the three outside ones lie one step past
    // the left, right and bottom edges.
    EXPECT_EQ(window.PixelAt(20, 10), window_colour);
    EXPECT_EQ(window.PixelAt(99, 69), window_colour);
    EXPECT_EQ(window.PixelAt(19, 10), outside);
    EXPECT_EQ(window.PixelAt(100, 69), outside);
    EXPECT_EQ(window.PixelAt(50, 70), outside);
}

TEST(PanelView, AGrabFrameAddsItsMarginOnEverySide)
{
    control_frame_grab frame(nullptr, CRect(30, 40, 70, 60));
    // The constructor takes the control's rectangle and grows it by 8 on each side: 30 - 8 = 22,
    // 40 - 8 = 32, 70 + 8 = 78 and 60 + 8 = 68.
    EXPECT_EQ(frame.GetRect(), CRect(22, 32, 78, 68));
    auto* control = new Box(vn::gdi::RGB(9, 9, 9));
    control->SetNaturalSize(CSize(40, 20));
    frame.AddOwnedChild(control);
    // The measure is the child's natural size plus both margins, 40 + 16 by 20 + 16, and not the
    // 500 by 500 offered.
    EXPECT_EQ(frame.Measure(500, 500), CSize(56, 36));
    // Setting the frame's rectangle also places the child, in the frame's own coordinates and
    // inset by the same 8 pixels.
    frame.SetRect(CRect(0, 0, 56, 36));
    EXPECT_EQ(control->GetRect(), CRect(8, 8, 48, 28));
    // A press on the margin is never the frame's.
    EXPECT_FALSE(frame.HitTestLocal(CPoint(2, 2)));
}

struct WithProject : ::testing::Test {
    void SetUp() override
    {
        // The builder member is constructed with the fixture, so these registrations run after it
        // exists but before a test body adds its first module.
        vn::testkit::RegisterTestModuleTypes();
        InstallContainerPanelBuilder();
    }
    vn::testkit::ProjectBuilder b;
};

// A root of the structure view.
class StructureRoot final : public CPaintObject {
public:
    ~StructureRoot() override
    {
        // The children have to go here and not in a base destructor: by then children_ is
        // destroyed and the call to NewChildIterator no longer reaches this class's override.
        DeleteOwnedChildren();
        OrphanChildren();
    }
    int GetViewMask() override { return 256; }
    std::unique_ptr<VisualIterator> NewChildIterator() override
    {
        return std::make_unique<it_visual_ob_list>(children_);
    }

private:
    std::list<CVisualOb*> children_;
};

using ModuleTitle = WithProject;

TEST_F(ModuleTitle, InAStructureViewItTakesTheCaptionColoursOfTheSelection)
{
    CUG* module = b.AddModule(b.Root(), CString(u"Slider"), CString(u"Volume"));
    ASSERT_NE(module, nullptr);
    StructureRoot root;
    // The root owns the title. Being a local, the root is destroyed at the end of the test body,
    // before the fixture's builder.
    auto* title = new CUGWndTitle(module);
    root.AddOwnedChild(title);
    // The title itself is not touched between the checks. Its colour has to follow the module's
    // selection in both directions.
    module->SetSelected(true, false);
    EXPECT_EQ(title->GetTextColor(), vn::gdi::GetSysColor(vn::gdi::COLOR_CAPTIONTEXT));
    module->SetSelected(false, false);
    EXPECT_EQ(title->GetTextColor(), vn::gdi::GetSysColor(vn::gdi::COLOR_INACTIVECAPTIONTEXT));

    // The state bits choose the icon: the disabled icon first.
    EXPECT_EQ(title->ShownIcon(), 0);
    // The state travels as the address of a byte, so the variable must live through both
    // notifications.
    std::uint8_t on = 1;
    title->OnNotify(module, CUGWndTitle::kNotifySecondState, &on);
    EXPECT_EQ(title->ShownIcon(), 141);
    // The second state is still on from the call before, so both bits are set here. Getting 139
    // and not 141 is what proves that the first state wins.
    title->OnNotify(module, CUGWndTitle::kNotifyFirstState, &on);
    EXPECT_EQ(title->ShownIcon(), 139);
}

using PanelRebuild = WithProject;

TEST_F(PanelRebuild, ARebuiltModuleKeepsItsStackingPlace)
{
    CUG* first = b.AddModule(b.Root(), CString(u"Slider"), CString(u"A"));
    CUG* middle = b.AddModule(b.Root(), CString(u"Slider"), CString(u"B"));
    CUG* last = b.AddModule(b.Root(), CString(u"Slider"), CString(u"C"));
    ASSERT_TRUE(first && middle && last);
    PanelWindow window(300, 200);
    window.SetFlag(VOF_NO_SCROLL_DECORATOR, true);
    // The lookups below rely on the nesting this builds: the window's first child is a decorator
    // and the decorator's first child is the view. If a level is absent, at(0) throws and the test
    // fails instead of reading past the end.
    b.Root()->CreatePanelView(&window);
    CVisualOb* decorator = Children(&window).at(0);
    CVisualOb* view = Children(decorator).at(0);
    // Compares owning modules and not the visual objects, because a rebuild may replace a module's
    // visual while its module stays. The children are read afresh on each call.
    auto owners = [&] {
        std::vector<CUG*> out;
        for (CVisualOb* child : Children(view)) out.push_back(child->GetUG());
        return out;
    };
    const std::vector<CUG*> before = owners();
    ASSERT_EQ(before.size(), 3u);
    // The middle module is the one rebuilt, since a visual put back at either end would then show:
    // A, B, C would turn into A, C, B or B, A, C.
    b.Root()->Notify(NOTIFY_CHILD_CHANGED, before[1]);
    EXPECT_EQ(owners(), before);
    window.DeleteOwnedChildren();
}

}  // namespace
