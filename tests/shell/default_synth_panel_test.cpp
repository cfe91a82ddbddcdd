// The default synth's panel in the editor's root view, headless: the
// program list, seven knobs with their readouts and the output meter on the
// project's own skin. Turning a knob with mouse messages reaches the host
// and the sound; the host's automation and a program chosen in the list
// move the knobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/ui_list_entry3.h"
#include "gui/CMyComboBox3.h"
#include "platform/gdi/Surface.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"
#include "testkit/GoldenImage.h"
#include "tests/shell/SynthPanelRig.h"

using namespace shell_test;

namespace {

const std::filesystem::path kSource = VN_SOURCE_DIR;
const std::filesystem::path kGolden = kSource / "tests/data/golden/shell/default_synth_panel.png";

// Colours of deliverables/skins/synth (make_skin.py there).
constexpr uint32_t kPlate = 0x2E3544;
constexpr uint32_t kMeterGap = 0x0E1014;
constexpr uint32_t kMeterLitGreen = 0x46D25A;

// The readout's text of a value in volts: three decimals below 1, two
// below 100.
std::string Readout(float volts)
{
    char text[32];
    std::snprintf(text, sizeof text, volts < 1.0f ? "%.3f" : "%.2f", static_cast<double>(volts));
    return text;
}

uint32_t PixelAt(const SynthRig& rig, CPoint at)
{
    const vn::gdi::Surface* surface = vn::wnd::RootSurface(rig.view->GetSafeHwnd());
    return surface ? surface->Pixel(at.x, at.y) & 0x00FFFFFFu : 0xFFFFFFFFu;
}

bool Bright(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200;
}

// The point of a knob face's pointer for value v: the strip's 270-degree
// sweep starts at seven o'clock and turns clockwise.
CPoint PointerPoint(const CRect& face, float v)
{
    const double angle = (135.0 + 270.0 * static_cast<double>(v)) * 3.14159265358979 / 180.0;
    const CPoint centre(face.left + face.Width() / 2, face.top + face.Height() / 2);
    return CPoint(centre.x + static_cast<int>(std::lround(8.5 * std::cos(angle))),
                  centre.y + static_cast<int>(std::lround(8.5 * std::sin(angle))));
}

// The double-click clock of the fixture: each press comes a second after
// the one before, so none is a double click.
vn::testkit::ScopedGuiClock* g_clock = nullptr;
constexpr std::uint32_t kPressGapMs = 1000;

void Mouse(const SynthRig& rig, vn::wnd::MouseEvent::Kind kind, CPoint at)
{
    if (kind == vn::wnd::MouseEvent::Press && g_clock) g_clock->Advance(kPressGapMs);
    shell_test::Mouse(rig.view->GetSafeHwnd(), kind, at);
}

// Presses the knob's centre and drags `pixels` down (negative: up).
void DragKnob(SynthRig& rig, CMyBmpCtrl3& knob, int pixels)
{
    const CPoint at = knob.GetRectInWindow().CenterPoint();
    const int step = pixels < 0 ? -4 : 4;
    Mouse(rig, vn::wnd::MouseEvent::Press, at);
    for (int dy = step; std::abs(dy) < std::abs(pixels); dy += step)
        Mouse(rig, vn::wnd::MouseEvent::Move, CPoint(at.x, at.y + dy));
    Mouse(rig, vn::wnd::MouseEvent::Move, CPoint(at.x, at.y + pixels));
    Mouse(rig, vn::wnd::MouseEvent::Release, CPoint(at.x, at.y + pixels));
}

float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float most = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

class DefaultSynthPanel : public ::testing::Test {
protected:
    DefaultSynthPanel() { g_clock = &clock; }
    ~DefaultSynthPanel() override { g_clock = nullptr; }

    vn::testkit::ScopedGuiClock clock{10000};
    RecordingHost host;
    ScopedProject project{SynthProjectBytes()};
};

}  // namespace

TEST_F(DefaultSynthPanel, ShowsTheProgramListSevenKnobsWithReadoutsAndTheMeterOnItsOwnSkin)
{
    SynthRig rig(true);
    ASSERT_TRUE(rig.p && rig.view);
    ASSERT_EQ(rig.p->e->numParams, 7);
    // Program 0, "Saw Lead", in volts: what each knob and readout shows.
    const float saw_lead[] = {7, 3, 0, 5, 7, 4, 3};
    for (size_t k = 0; k < kKnobTitles.size(); ++k) {
        SCOPED_TRACE(kKnobTitles[k]);
        auto* knob = FaceIn<CMyBmpCtrl3>(*rig.view, kKnobTitles[k]);
        auto* readout = FaceIn<CMyEdit>(*rig.view, kKnobTitles[k]);
        ASSERT_TRUE(knob && readout);
        const CRect face = knob->GetRectInWindow();
        EXPECT_EQ(face.Size(), CSize(40, 40));
        const float v = saw_lead[k] / 10.0f;
        EXPECT_FLOAT_EQ(KnobPosition(*knob), v);
        EXPECT_EQ(readout->GetWindowText().ToUtf8(), Readout(saw_lead[k]));
        // The strip's frame for the value: its pointer, and no pointer half
        // a turn on.
        EXPECT_TRUE(Bright(PixelAt(rig, PointerPoint(face, v)))) << std::hex << PixelAt(rig, PointerPoint(face, v));
        EXPECT_FALSE(Bright(PixelAt(rig, PointerPoint(face, v < 0.5f ? v + 0.5f : v - 0.5f))));
    }
    // The skin's background: a plate behind the filter knobs, left of
    // the first; the meter unlit in silence, its gaps dark.
    EXPECT_EQ(PixelAt(rig, CPoint(16, 140)), kPlate);
    auto* meter = FaceIn<CMyBmpCtrl3>(*rig.view, "Meter");
    ASSERT_NE(meter, nullptr);
    const CRect bar = meter->GetRectInWindow();
    EXPECT_EQ(bar.Size(), CSize(10, 96));
    EXPECT_EQ(PixelAt(rig, CPoint(bar.left + 5, bar.bottom - 6)), kMeterGap);
    EXPECT_NE(PixelAt(rig, CPoint(bar.left + 5, bar.bottom - 1)), kMeterLitGreen);

    // The program list shows program 0's name in the skin's orange.
    auto* entry = FaceIn<ui_list_entry3>(*rig.view, "Program");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Choice().GetValue(), 0);
    const CRect field = entry->GetRectInWindow();
    int orange = 0;
    for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x) {
            const uint32_t px = PixelAt(rig, CPoint(x, y));
            orange += ((px >> 16) & 0xFF) > 180 && (px & 0xFF) < 100 ? 1 : 0;
        }
    EXPECT_GT(orange, 20) << "the program's name";

    const vn::gdi::Surface* surface = vn::wnd::RootSurface(rig.view->GetSafeHwnd());
    ASSERT_NE(surface, nullptr);
    const auto check = vn::testkit::CheckGolden(vn::testkit::ImageOfSurface(*surface), kGolden,
                                                {.tolerance = 24, .maxDifferentShare = 0.02});
    EXPECT_TRUE(check.ok) << check.message;
}

TEST_F(DefaultSynthPanel, TheMeterLightsWhileANotePlays)
{
    SynthRig rig(true);
    ASSERT_TRUE(rig.p && rig.view);
    auto* meter = FaceIn<CMyBmpCtrl3>(*rig.view, "Meter");
    ASSERT_NE(meter, nullptr);
    const CRect bar = meter->GetRectInWindow();
    rig.Note(0x90, 57);
    for (int i = 0; i < 20; ++i) rig.Block();
    EXPECT_EQ(PixelAt(rig, CPoint(bar.left + 5, bar.bottom - 1)), kMeterLitGreen);
    rig.Note(0x80, 57);
    for (int i = 0; i < 200; ++i) rig.Block();
    EXPECT_NE(PixelAt(rig, CPoint(bar.left + 5, bar.bottom - 1)), kMeterLitGreen);
}

// Each knob turned down by a drag: the host reads the new value and shows
// its text, the readout shows it, and the very next block sounds different
// from a twin instance left alone. Each knob is turned where its change is
// heard at once: "Warm Pad" has a slow attack and a long decay and release;
// "Saw Lead" reaches its sustain level within a second.
TEST_F(DefaultSynthPanel, TurningEachKnobReachesTheHostTheReadoutAndTheNextBlock)
{
    constexpr int kSawLead = 0, kWarmPad = 2;
    constexpr int kKey = 57;
    constexpr int kDrag = 30;  // pixels down
    struct Case {
        const char* title;
        int program;
        int turn_block;      // the drag comes after this many blocks of the note
        int note_off_block;  // -1: held
    };
    const Case cases[] = {
        {"Cutoff", kWarmPad, 8, -1},  {"Resonance", kWarmPad, 8, -1}, {"Level", kWarmPad, 8, -1},
        {"Attack", kWarmPad, 8, -1},  {"Decay", kWarmPad, 70, -1},    {"Sustain", kSawLead, 60, -1},
        {"Release", kWarmPad, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SynthRig rig(true);
        SynthRig twin(false);
        ASSERT_TRUE(rig.p && rig.view && twin.p);
        const int32_t index = rig.ParameterIndex(c.title);
        ASSERT_GE(index, 0);
        auto* knob = FaceIn<CMyBmpCtrl3>(*rig.view, c.title);
        auto* readout = FaceIn<CMyEdit>(*rig.view, c.title);
        ASSERT_TRUE(knob && readout);
        for (SynthRig* r : {&rig, &twin}) {
            r->p->Dispatch(effSetProgram, 0, c.program);
            r->Block();
            r->Note(0x90, kKey);
        }
        for (int b = 0; b < c.turn_block; ++b) {
            if (b == c.note_off_block) {
                rig.Note(0x80, kKey);
                twin.Note(0x80, kKey);
            }
            const std::vector<float> played = rig.Block();
            ASSERT_EQ(MaxDifference(played, twin.Block()), 0.0f) << "block " << b;
        }
        const float before = rig.p->GetParameter(index);
        const std::string shown_before = rig.p->Text(effGetParamDisplay, index);

        DragKnob(rig, *knob, kDrag);
        const float after = rig.p->GetParameter(index);
        // A face turns by 0.01 a pixel of vertical drag.
        EXPECT_NEAR(after, std::max(0.0f, before - 0.01f * kDrag), 1e-4f);
        EXPECT_FLOAT_EQ(KnobPosition(*knob), after);
        EXPECT_NE(rig.p->Text(effGetParamDisplay, index), shown_before);
        vn::wnd::RunUntilIdle();
        EXPECT_EQ(readout->GetWindowText().ToUtf8(), Readout(10.0f * after));

        const std::vector<float> played = rig.Block();
        EXPECT_GT(MaxDifference(played, twin.Block()), 1e-4f);
    }
}

TEST_F(DefaultSynthPanel, HostAutomationMovesItsKnobAndReadout)
{
    SynthRig rig(true);
    ASSERT_TRUE(rig.p && rig.view);
    for (const char* title : kKnobTitles) {
        SCOPED_TRACE(title);
        const int32_t index = rig.ParameterIndex(title);
        ASSERT_GE(index, 0);
        auto* knob = FaceIn<CMyBmpCtrl3>(*rig.view, title);
        auto* readout = FaceIn<CMyEdit>(*rig.view, title);
        ASSERT_TRUE(knob && readout);
        for (const float v : {0.25f, 0.0f, 1.0f}) {
            rig.p->SetParameter(index, v);
            rig.Block();
            EXPECT_FLOAT_EQ(KnobPosition(*knob), v);
            EXPECT_EQ(readout->GetWindowText().ToUtf8(), Readout(10.0f * v));
            EXPECT_TRUE(Bright(PixelAt(rig, PointerPoint(knob->GetRectInWindow(), v))));
        }
    }
}

// A press on the program list drops its names; a click on "Warm Pad"
// selects that program for the host, and every knob and readout shows its
// values.
TEST_F(DefaultSynthPanel, ChoosingAProgramInTheListMovesEveryKnob)
{
    SynthRig rig(true);
    ASSERT_TRUE(rig.p && rig.view);
    control_frame_grab* list = FrameOf(*rig.view, "Program");
    ASSERT_TRUE(list && list->GetInner());
    const CPoint at = list->GetInner()->GetRectInWindow().CenterPoint();
    Mouse(rig, vn::wnd::MouseEvent::Press, at);
    Mouse(rig, vn::wnd::MouseEvent::Release, at);
    auto* names = FindIn<CMyComboBox3>(list);
    ASSERT_NE(names, nullptr);
    ASSERT_GE(names->SendMessage(vn::wnd::CB_GETCOUNT), 8);
    ASSERT_EQ(names->SendMessage(vn::wnd::CB_GETDROPPEDSTATE), 1);
    // The list drops below the field; its rows start one pixel down.
    constexpr int kWarmPad = 2;
    vn::gdi::RECT field;
    names->GetWindowRect(&field);
    const int row = static_cast<int>(names->SendMessage(vn::wnd::CB_GETITEMHEIGHT));
    vn::gdi::POINT pick{(field.left + field.right) / 2, field.bottom + 1 + kWarmPad * row + row / 2};
    vn::wnd::ScreenToClient(rig.view->GetSafeHwnd(), &pick);
    Mouse(rig, vn::wnd::MouseEvent::Press, CPoint(pick.x, pick.y));
    Mouse(rig, vn::wnd::MouseEvent::Release, CPoint(pick.x, pick.y));
    rig.Block();

    EXPECT_EQ(rig.p->Dispatch(effGetProgram), kWarmPad);
    auto* entry = FaceIn<ui_list_entry3>(*rig.view, "Program");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Choice().GetValue(), kWarmPad);
    const float warm_pad[] = {5, 2, 7, 8, 8, 8, 3};
    for (size_t k = 0; k < kKnobTitles.size(); ++k) {
        SCOPED_TRACE(kKnobTitles[k]);
        auto* knob = FaceIn<CMyBmpCtrl3>(*rig.view, kKnobTitles[k]);
        auto* readout = FaceIn<CMyEdit>(*rig.view, kKnobTitles[k]);
        ASSERT_TRUE(knob && readout);
        EXPECT_FLOAT_EQ(KnobPosition(*knob), warm_pad[k] / 10.0f);
        EXPECT_FLOAT_EQ(rig.p->GetParameter(rig.ParameterIndex(kKnobTitles[k])), warm_pad[k] / 10.0f);
        EXPECT_EQ(readout->GetWindowText().ToUtf8(), Readout(warm_pad[k]));
    }

    // The host choosing another program moves the list with the knobs.
    constexpr int kOrgan = 7;
    rig.p->Dispatch(effSetProgram, 0, kOrgan);
    rig.Block();
    EXPECT_EQ(entry->Choice().GetValue(), kOrgan);
    auto* level = FaceIn<CMyBmpCtrl3>(*rig.view, "Level");
    ASSERT_NE(level, nullptr);
    EXPECT_FLOAT_EQ(KnobPosition(*level), 0.25f);
}
