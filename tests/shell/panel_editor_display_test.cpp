// The panel of a played project in the plug-in's editor on a real X display
// (a private Xvfb): the editor's window shows what the headless paint
// shows, the same golden image, and a drag on the strip with X input
// reaches the host's parameter. Skips, saying why, without a display.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/CMyBmpCtrl3.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "parameters/GuiPatchAutomator.h"
#include "parameters/GuiPinTypes.h"
#include "platform/x11/Presenter.h"
#include "tests/platform/x11/TestDisplay.h"
#include "tests/shell/StripProject.h"

// Xlib last: its macros.
#include "tests/shell/EditorOnDisplay.h"

using namespace shell_test;
using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

TEST(PanelEditorOnDisplay, ShowsThePanelAsPaintedAndADragReachesTheHost)
{
    VN_NEED_DISPLAY();
    RecordingHost vst_host;
    StripDocument doc;
    ScopedProject project(doc.Store());
    ScopedDisplayVariable display{TestDisplay::Name()};
    TestHost host(*TestDisplay::Name(), kStripEditorWidth + 40, kStripEditorHeight + 30);
    ASSERT_TRUE(host.Ok());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    const ::Window editor = OpenEditorIn(host, *p);
    ASSERT_NE(editor, 0u);

    ASSERT_NO_FATAL_FAILURE(ExpectShows(host, editor, kStripEditorWidth, kStripEditorHeight,
                                        "tests/data/golden/gui/panel_editor.png",
                                        {.tolerance = 48, .maxDifferentShare = 0.02}));

    // The strip, bound as a control binds it, dragged with X input.
    auto* strip = FindIn<CMyBmpCtrl3>(&EditorOf(*p).GetView());
    ASSERT_NE(strip, nullptr);
    const std::vector<PatchParameter_base*> exported = strip->GetUG()->GetPatchManager()->ExportedParameters();
    ASSERT_EQ(exported.size(), 1u);
    PatchParameter_base* parameter = exported[0];
    auto* position = dynamic_cast<GuiPinIn<float>*>(strip->GetPin(CMyBmpCtrl3::PN_ANIMATION_POSITION));
    ASSERT_NE(position, nullptr);
    ASSERT_TRUE(FindPatchAutomator(strip)->BindParameterField(parameter->GetHandle(), FT_NORMALIZED, position, false));
    const CPoint at = strip->GetRectInWindow().CenterPoint();
    host.DragVertically(editor, at.x, at.y, 40);
    p->Dispatch(effEditIdle);
    EXPECT_LT(position->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetParameter(0), position->GetValue());
    p->Dispatch(effEditClose);
    EXPECT_TRUE(host.Children(host.window).empty());
}
