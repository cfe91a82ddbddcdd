// Every registered panel object type (gui/PanelObjectRegistry.h), made in
// a panel with a skin, must: paint the same through any set of dirty
// rectangles as in one full paint; open and close twice and go, leaving no
// window, drawing object or panel state behind; and take presses, drags,
// double and right clicks, the wheel and keys on every point of it (and
// just around it) without harm. The address sanitizer tree runs the same.
// Types added later are checked without new test code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/CUG.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/PaintTile.h"
#include "gui/PanelObjectRegistry.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "testkit/KeyInput.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"

using vn::testkit::PanelWindow;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
// Where the object is placed in the panel.
constexpr CPoint kAt(7, 5);

std::vector<const PanelObjectType*> Types()
{
    std::vector<const PanelObjectType*> out;
    for (const PanelObjectType& type : PanelObjectRegistry::Instance().Types()) out.push_back(&type);
    return out;
}

// A panel with the sample skin, the object made in it (for its module, when
// it has one), measured and placed.
struct Panel {
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    vn::testkit::ProjectBuilder builder;
    PanelWindow window{kWidth, kHeight};
    CUG* module = nullptr;
    CVisualOb* object = nullptr;

    explicit Panel(const PanelObjectType& type)
    {
        window.SetSkin(skins->FindSkin(CString(u"default")));
        if (type.module_type) module = builder.AddModule(builder.Root(), CString(type.module_type));
        object = type.make(window, module);
        if (!object) return;
        const CSize size = object->Measure(kWidth - kAt.x, kHeight - kAt.y);
        object->SetRect(CRect(kAt, CSize(std::min(size.cx, kWidth), std::min(size.cy, kHeight))));
    }
    // The rectangle the input sweeps: the object's, in the window, with a margin.
    CRect Sweep() const
    {
        CRect r = object->GetRectInWindow();
        r.InflateRect(2, 2);
        r &= CRect(0, 0, kWidth, kHeight);
        return r;
    }
};

class PanelConformance : public ::testing::TestWithParam<const PanelObjectType*> {
protected:
    void SetUp() override
    {
        vn::testkit::ResetGuiState();
        GetContextMenuBuilder().Reset();
        vn::wnd::Headless().Reset();
    }
    void TearDown() override
    {
        vn::testkit::ResetGuiState();
        vn::wnd::Headless().Reset();
        vn::wnd::SetModifierState(false, false, false);
    }
};

void Mouse(vn::wnd::HWND root, vn::wnd::MouseEvent::Kind kind, CPoint at,
           vn::wnd::MouseButton button = vn::wnd::MouseButton::Left, int wheel = 0)
{
    vn::wnd::MouseEvent e;
    e.kind = kind;
    e.button = button;
    e.point = at;
    e.wheelDelta = wheel;
    vn::wnd::InjectMouse(root, e);
}

}  // namespace

TEST_P(PanelConformance, PaintsAlikeThroughAnyDirtyRectangles)
{
    Panel panel(*GetParam());
    ASSERT_NE(panel.object, nullptr);
    panel.window.OpenChildren();
    for (const std::uint32_t seed : {11u, 12u, 13u})
        EXPECT_EQ(vn::testkit::PaintsAlikeThroughDirtyRects(panel.window, seed, 12), "") << seed;
}

TEST_P(PanelConformance, OpensAndClosesTwiceAndGoesLeavingNothingBehind)
{
    {
        Panel warm_up(*GetParam());  // what the first use makes for good (fonts, classes)
        warm_up.window.OpenChildren();
        warm_up.window.PaintAll();
    }
    const std::size_t windows = vn::wnd::LiveWindowCount();
    const std::size_t objects = vn::gdi::LiveObjectCount();
    const std::size_t contexts = vn::gdi::LiveContextCount();
    {
        Panel panel(*GetParam());
        ASSERT_NE(panel.object, nullptr);
        for (int round = 0; round < 2; ++round) {
            panel.object->Open();
            EXPECT_TRUE(panel.object->IsOpen());
            panel.window.PaintAll();
            panel.object->Close();
            EXPECT_FALSE(panel.object->IsOpen());
            panel.window.PaintPending();
        }
        // Closed, it shows nothing of itself.
        std::vector<std::uint32_t> pixels = panel.window.Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [](std::uint32_t p) { return p == vn::gdi::ColorToPixel(PanelWindow::kBackground); }));
        panel.object->Open();
        panel.window.PaintAll();
        panel.window.DeleteChild(panel.object);
        panel.window.PaintPending();
        for (CVisualOb* held : {FocusVisual, KeyListenerVisual, CaptureVisual, MenuTargetVisual})
            EXPECT_EQ(held, nullptr);
        // What it covered shows the panel again.
        pixels = panel.window.Pixels();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [](std::uint32_t p) { return p == vn::gdi::ColorToPixel(PanelWindow::kBackground); }));
    }
    EXPECT_EQ(vn::wnd::LiveWindowCount(), windows);
    EXPECT_EQ(vn::gdi::LiveObjectCount(), objects);
    EXPECT_EQ(vn::gdi::LiveContextCount(), contexts);
    EXPECT_EQ(GetSharedTile().instances, 0);
}

TEST_P(PanelConformance, TakesTheMouseAndKeysOnEveryPoint)
{
    Panel panel(*GetParam());
    ASSERT_NE(panel.object, nullptr);
    panel.window.OpenChildren();
    panel.window.PaintAll();
    // The stock brushes of the system colours are made together on first
    // use, by the first native widget that an object opens on a press.
    (void)vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOW);
    const std::size_t objects = vn::gdi::LiveObjectCount();
    const vn::wnd::HWND root = panel.window.Root();
    // Menus are dismissed; every other modal request is cancelled.
    vn::wnd::Headless().menuScript = [](vn::wnd::HMENU, vn::wnd::UINT, vn::gdi::POINT, vn::wnd::HWND) { return 0u; };
    const CRect sweep = panel.Sweep();
    const int step = std::max(1, std::max(sweep.Width(), sweep.Height()) / 24);
    using Kind = vn::wnd::MouseEvent::Kind;
    for (int y = sweep.top; y < sweep.bottom; y += step) {
        for (int x = sweep.left; x < sweep.right; x += step) {
            const CPoint at(x, y);
            Mouse(root, Kind::Move, at);
            Mouse(root, Kind::Press, at);
            Mouse(root, Kind::Move, at + CSize(3, -2));
            Mouse(root, Kind::Release, at + CSize(3, -2));
            Mouse(root, Kind::Press, at);  // the second press of a double click
            Mouse(root, Kind::Release, at);
            Mouse(root, Kind::Press, at, vn::wnd::MouseButton::Right);
            Mouse(root, Kind::Release, at, vn::wnd::MouseButton::Right);
            Mouse(root, Kind::Wheel, at, vn::wnd::MouseButton::Left, 120);
            Mouse(root, Kind::Leave, at);
        }
        vn::wnd::RunUntilIdle();
    }
    // Keys to it while it holds the focus, and while it does not.
    for (const bool focused : {true, false}) {
        if (focused)
            panel.object->SetFocus();
        else
            vn::testkit::ResetGuiState();
        for (const int vk : {vn::wnd::VK_TAB, vn::wnd::VK_RETURN, vn::wnd::VK_ESCAPE, vn::wnd::VK_LEFT,
                             vn::wnd::VK_RIGHT, vn::wnd::VK_UP, vn::wnd::VK_DOWN, vn::wnd::VK_HOME, vn::wnd::VK_END,
                             vn::wnd::VK_DELETE, vn::wnd::VK_BACK, vn::wnd::VK_SPACE})
            vn::testkit::SendKey(root, vk, vk == vn::wnd::VK_SPACE ? u" " : u"");
        vn::testkit::SendKey(root, 'A', u"a");
        vn::testkit::SendKey(root, '7', u"7");
        vn::wnd::SetModifierState(true, false, false);
        vn::testkit::SendKey(root, vn::wnd::VK_TAB);
        vn::wnd::SetModifierState(false, false, false);
        vn::wnd::RunUntilIdle();
    }
    panel.window.PaintAll();
    EXPECT_EQ(vn::wnd::GetCapture(), nullptr) << "no capture outlives the mouse";
    vn::testkit::ResetGuiState();
    // Whatever the input made, it made once, not per event.
    EXPECT_LE(vn::gdi::LiveObjectCount(), objects + 8);
}

INSTANTIATE_TEST_SUITE_P(EveryPanelObject, PanelConformance, ::testing::ValuesIn(Types()),
                         [](const testing::TestParamInfo<const PanelObjectType*>& info) {
                             std::string name = info.param->name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
