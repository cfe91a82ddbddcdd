// A played project's panel in the editor's root view, headless: the patch's
// group with the slider's frame and title and an "Image2" strip over the
// skin's knob, the strip bound through the automation decorator to the
// slider's patch parameter. Dragging the strip with mouse messages changes
// the parameter the host reads and the sound at the next blocks; the host
// moving the parameter and a program change move the strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "gui/CMyBmpCtrl3.h"
#include "gui/CUGWndTitle.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/VisualIterators.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/PatchParameter_base.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Roots.h"
#include "registry/IPlug.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"
#include "testkit/GoldenImage.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/shell/PlayedPanelRig.h"
#include "tests/shell/PluginRig.h"
#include "tests/shell/StripProject.h"

using namespace shell_test;
using vn::testkit::PinNamed;

namespace {

constexpr int32_t kBlock = kPanelBlock;
const std::filesystem::path kSource = VN_SOURCE_DIR;

}  // namespace

TEST(PanelEditor, AStripBoundToAPatchParameterDrivesTheSoundAndFollowsTheHost)
{
    RecordingHost host;
    StripDocument doc;
    ScopedProject project(doc.Store());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numParams, 1);
    p->Start(44100.0f, kBlock);

    CVarnolaViewVST view;
    view.SetRect(CRect(0, 0, kStripEditorWidth, kStripEditorHeight));
    p->Object().GetTopContainer()->CreatePanelView(view);
    view.Open();
    ASSERT_TRUE(view.IsWindowOpen());
    vn::wnd::RunUntilIdle();

    // The patch's group, its modules' frames and the slider's title.
    // The patch's panel in its decorator, the modules' frames and the
    // slider's title.
    ASSERT_NE(FindIn<PatchAutomationDecorator_ui>(&view), nullptr);
    auto* title = FindIn<CUGWndTitle>(&view);
    ASSERT_NE(title, nullptr);
    auto* strip = FindIn<CMyBmpCtrl3>(&view);
    ASSERT_NE(strip, nullptr);

    // The strip binds its position to the slider's parameter as a control does.
    GuiPatchAutomator* automator = FindPatchAutomator(strip);
    ASSERT_NE(automator, nullptr);
    CPatchManager* patches = strip->GetUG()->GetPatchManager();
    ASSERT_NE(patches, nullptr);
    const std::vector<PatchParameter_base*> exported = patches->ExportedParameters();
    ASSERT_EQ(exported.size(), 1u);
    PatchParameter_base* parameter = exported[0];
    auto* position = dynamic_cast<GuiPinIn<float>*>(strip->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION));
    ASSERT_NE(position, nullptr);
    ASSERT_TRUE(automator->BindParameterField(parameter->GetHandle(), FT_NORMALIZED, position, false));
    EXPECT_FLOAT_EQ(position->GetValue(), 0.5f);

    // What shows: the window colour around the faces, the knob's frame of
    // the value (0.5 of four frames: frame 2) in the strip, the title's
    // text in the slider's frame; then the whole as a golden image.
    vn::wnd::RunUntilIdle();
    const vn::gdi::Surface* surface = vn::wnd::RootSurface(view.GetSafeHwnd());
    ASSERT_NE(surface, nullptr);
    auto pixel = [&](CPoint at) { return surface->Pixel(at.x, at.y) & 0x00FFFFFFu; };
    const std::uint32_t window_colour = vn::gdi::ColorToPixel(vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOW));
    const CRect face = strip->GetRectInWindow();
    EXPECT_EQ(face.Width(), 12);
    EXPECT_EQ(pixel(face.CenterPoint()), vn::gdi::ColorToPixel(vn::testkit::SampleKnobColour(2)));
    EXPECT_EQ(pixel(CPoint(5, 5)), window_colour);
    EXPECT_EQ(pixel(CPoint(kStripEditorWidth - 5, kStripEditorHeight - 5)), window_colour);
    const CRect caption = title->GetRectInWindow();
    int inked = 0;
    for (int y = caption.top; y < caption.bottom; ++y)
        for (int x = caption.left; x < caption.right; ++x) inked += pixel(CPoint(x, y)) != window_colour ? 1 : 0;
    EXPECT_GT(inked, 10) << "the title's text";
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*surface),
                                                kSource / "tests/data/golden/gui/panel_editor.png",
                                                {.tolerance = 48, .maxDifferentShare = 0.02});
    EXPECT_TRUE(check.ok) << check.message;

    // The host moves the parameter: the strip follows.
    p->SetParameter(0, 0.8f);
    LastOutput(*p, 2);
    EXPECT_FLOAT_EQ(position->GetValue(), 0.8f);

    // A drag down the strip turns it down: the host reads the new value and
    // the sound follows.
    const CRect r = strip->GetRectInWindow();
    const CPoint at = r.CenterPoint();
    Mouse(view.GetSafeHwnd(), vn::wnd::MouseEvent::Press, at);
    for (int dy = 4; dy <= 40; dy += 4) Mouse(view.GetSafeHwnd(), vn::wnd::MouseEvent::Move, CPoint(at.x, at.y + dy));
    Mouse(view.GetSafeHwnd(), vn::wnd::MouseEvent::Release, CPoint(at.x, at.y + 40));
    const float dragged = position->GetValue();
    EXPECT_LT(dragged, 0.8f);
    EXPECT_FLOAT_EQ(p->GetParameter(0), dragged);
    const float settled = LastOutput(*p, (kSettleFrames + kBlock) / kBlock + 4);
    EXPECT_NEAR(settled, dragged, 1e-4f);

    // Another program: the strip shows that program's value.
    p->Dispatch(effSetProgram, 0, 1);
    LastOutput(*p, 2);
    EXPECT_FLOAT_EQ(position->GetValue(), p->GetParameter(0));

    view.Close();
    view.ForgetGuiPins();
    view.DeleteOwnedChildren();
}
