// The default synth's panel in the plug-in's editor on a real X display (a
// private Xvfb): the window shows the headless paint's golden image, and a
// knob dragged with X input reaches the host's parameter and the readout.
// Skips, saying why, without a display.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/platform/x11/TestDisplay.h"
#include "tests/shell/SynthPanelRig.h"

// Xlib last: its macros.
#include "tests/shell/EditorOnDisplay.h"

using namespace shell_test;
using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

TEST(DefaultSynthPanelOnDisplay, ShowsThePanelAsPaintedAndAKnobTurnsWithXInput)
{
    VN_NEED_DISPLAY();
    vn::testkit::ResetGuiState();
    GetSkinList().Clear();
    RecordingHost vst_host;
    ScopedProject project(SynthProjectBytes());
    ScopedDisplayVariable display{TestDisplay::Name()};
    TestHost host(*TestDisplay::Name(), kSynthWidth + 40, kSynthHeight + 30);
    ASSERT_TRUE(host.Ok());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    const ::Window editor = OpenEditorIn(host, *p);
    ASSERT_NE(editor, 0u);

    ASSERT_NO_FATAL_FAILURE(ExpectShows(host, editor, kSynthWidth, kSynthHeight,
                                        "tests/data/golden/shell/default_synth_panel.png",
                                        {.tolerance = 24, .maxDifferentShare = 0.02}));

    // "Cutoff" turned up with X input: press on the knob, move up, release.
    auto* knob = FaceIn<CMyBmpCtrl3>(EditorOf(*p).GetView(), "Cutoff");
    auto* readout = FaceIn<CMyEdit>(EditorOf(*p).GetView(), "Cutoff");
    ASSERT_TRUE(knob && readout);
    int32_t cutoff = -1;
    for (int32_t i = 0; i < p->e->numParams; ++i)
        if (p->Text(effGetParamName, i) == "Cutoff") cutoff = i;
    ASSERT_GE(cutoff, 0);
    const float before = p->GetParameter(cutoff);
    const std::string text_before = readout->GetWindowText().ToUtf8();
    const CPoint at = knob->GetRectInWindow().CenterPoint();
    host.DragVertically(editor, at.x, at.y, -20);
    p->Dispatch(effEditIdle);
    EXPECT_NEAR(p->GetParameter(cutoff), before + 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(KnobPosition(*knob), p->GetParameter(cutoff));
    EXPECT_NE(readout->GetWindowText().ToUtf8(), text_before);
    p->Dispatch(effEditClose);
    EXPECT_TRUE(host.Children(host.window).empty());
    p.reset();
    GetSkinList().Clear();
}
