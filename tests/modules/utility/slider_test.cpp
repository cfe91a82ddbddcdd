// The audio side of panel sliders, knobs and buttons: the start value, the
// glides of each appearance, the stream states it announces and its sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/UPlug.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_slider.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

namespace {

constexpr int kHostBlock = 64;

// A slider feeding the host output and a probe that logs the stream states
// arriving on its input.
struct SliderRig {
    explicit SliderRig(const char16_t* appearance, float start_volts = 0.0f, float rate = 44100.0f)
        : h(rate, kHostBlock)
    {
        out = h.AddVstOut(1);
        slider = h.Add(new ug_slider());
        probe = h.Add(new ug_test_probe());
        h.SetValue(slider, ug_slider::PN_APPEARANCE, appearance);
        h.Connect(slider, ug_slider::PN_SIGNAL_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(slider, ug_slider::PN_SIGNAL_OUT, probe, ug_test_probe::PN_IN);
        h.Start();
        // Patch memory delivers the stored position at time 0 when the graph opens.
        Move(start_volts);
    }

    // Samples of `blocks` host blocks, appended to `signal`.
    void Run(int blocks)
    {
        const AudioChannels silence(0);
        for (int b = 0; b < blocks; ++b) {
            AudioChannels o(1, std::vector<float>(kHostBlock, -9.0f));
            h.ProcessBlock(silence, o, kHostBlock);
            signal.insert(signal.end(), o[0].begin(), o[0].end());
        }
    }

    // A new position from patch memory, `delay` samples after the current time.
    uint32_t Move(float volts, uint32_t delay = 0)
    {
        // A sleeping module's clock stands still; the samples run so far are the engine's time.
        const uint32_t at = static_cast<uint32_t>(signal.size()) + delay;
        slider->QueuePinEvent(at, ug_slider::PN_PATCH_VALUE, DT_FLOAT, &volts, static_cast<int>(sizeof volts));
        return at;
    }

    // The stream states the probe saw (state, clock), in order.
    std::vector<std::pair<int, uint32_t>> States() const
    {
        std::vector<std::pair<int, uint32_t>> s;
        for (const auto& e : probe->log)
            if (e.kind == 's') s.emplace_back(e.b, e.clock);
        return s;
    }

    EngineHarness h;
    ug_vst_out* out = nullptr;
    ug_slider* slider = nullptr;
    ug_test_probe* probe = nullptr;
    std::vector<float> signal;
};

TEST(Slider, StartValueIsHeldFromTheFirstSampleWithoutAGlide)
{
    SliderRig r(u"3", 5.0f);
    r.Run(4);
    for (size_t i = 0; i < r.signal.size(); ++i) ASSERT_EQ(r.signal[i], 0.5f) << i;
    EXPECT_EQ(r.States(), (std::vector<std::pair<int, uint32_t>>{{ST_STATIC, 0u}}));
    EXPECT_TRUE(r.slider->IsIdle());
}

struct GlideCase {
    const char* name;
    const char16_t* appearance;
    float rate;
    int samples;
};

class SliderGlide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(SliderGlide, RisesLinearlyAnnouncesItAndSleepsAfterwards)
{
    const GlideCase& c = GetParam();
    SliderRig r(c.appearance, 0.0f, c.rate);
    r.Run(4);
    ASSERT_TRUE(r.slider->IsIdle());
    r.probe->log.clear();
    const uint32_t start = r.Move(10.0f, 5);
    const int block = r.slider->GetBlockSize();
    const int blocks = (5 + c.samples) / kHostBlock + 1;
    r.Run(blocks);
    EXPECT_FALSE(r.slider->IsIdle());
    r.Run((2 * block) / kHostBlock + 2);
    EXPECT_TRUE(r.slider->IsIdle());

    ASSERT_EQ(r.signal[start - 1], 0.0f);
    for (int i = 0; i < c.samples - 1; ++i) {
        const float expected = static_cast<float>(i + 1) / static_cast<float>(c.samples);
        ASSERT_NEAR(r.signal[start + i], expected, 1e-4f) << "sample " << i;
        ASSERT_LT(r.signal[start + i], 1.0f) << "sample " << i;
    }
    for (size_t i = start + c.samples - 1; i < r.signal.size(); ++i) ASSERT_EQ(r.signal[i], 1.0f) << i;
    EXPECT_EQ(r.States(), (std::vector<std::pair<int, uint32_t>>{
                              {ST_RUN, start}, {ST_STATIC, start + static_cast<uint32_t>(c.samples) - 1}}));
}

INSTANTIATE_TEST_SUITE_P(
    Appearances, SliderGlide,
    ::testing::Values(GlideCase{"Knob", u"3", 44100.0f, 1378}, GlideCase{"VertSlider", u"1", 44100.0f, 1378},
                      GlideCase{"SmallKnob", u"7", 44100.0f, 1378}, GlideCase{"None", u"-1", 44100.0f, 1378},
                      GlideCase{"Button", u"4", 44100.0f, 4}, GlideCase{"ButtonToggle", u"5", 44100.0f, 4},
                      GlideCase{"PlainButton", u"6", 44100.0f, 4}, GlideCase{"SmallButton", u"8", 44100.0f, 4},
                      GlideCase{"SmallButtonToggle", u"9", 44100.0f, 1378},
                      GlideCase{"KnobAt48k", u"3", 48000.0f, 1500},
                      GlideCase{"KnobAtFractionalRate", u"3", 22050.7f, 689}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Slider, OnlyThePatchValueMovesTheOutput)
{
    SliderRig r(u"3", 2.0f);
    r.Run(4);
    r.probe->log.clear();
    // Settings the panel reads arrive as pin values too; they change nothing.
    const float hi = 7.0f;
    const uint32_t now = static_cast<uint32_t>(r.signal.size());
    r.slider->QueuePinEvent(now, ug_slider::PN_HI_VALUE, DT_FLOAT, &hi, 4);
    const int32_t button = ug_slider::AP_BUTTON;
    r.slider->QueuePinEvent(now, ug_slider::PN_APPEARANCE, DT_ENUM, &button, 4);
    r.Run(3);
    EXPECT_TRUE(r.States().empty());
    EXPECT_EQ(r.signal.back(), 0.2f);
    // The same position again: nothing to announce.
    r.Move(2.0f);
    r.Run(3);
    EXPECT_TRUE(r.States().empty());
    EXPECT_EQ(r.signal.back(), 0.2f);
    // The appearance now in force is a button: a 4-sample glide.
    const uint32_t at = r.Move(-10.0f);
    r.Run(2);
    EXPECT_EQ(r.signal[at + 3], -1.0f);
    EXPECT_GT(r.signal[at + 2], -1.0f);
}

TEST(Slider, RegisteredWithItsPins)
{
    utility_test::ExpectRegistration({u"Slider", 0x180, 405, 32828, "ug_slider"});
    EXPECT_TRUE(ug_slider().flags & UGF_NEVER_SUSPEND);

    PinList pins;
    ug_slider().ListPins(pins);
    const utility_test::PinShape expected[] = {
        {u"Signal Out", DR_OUT, DT_FSAMPLE, u"", IO_AUTO_CONFIGURE_PARAMETER},
        {u"Lo Value", DR_IN, DT_FLOAT, u"0", IO_PRIVATE},
        {u"Hi Value", DR_IN, DT_FLOAT, u"10", IO_PRIVATE},
        {u"Appearance", DR_IN, DT_ENUM, u"1", IO_MINIMISED},
        {u"Show Readout", DR_IN, DT_BOOL, u"1", IO_MINIMISED},
        {u"Show Title On Panel", DR_IN, DT_BOOL, u"1", IO_MINIMISED},
        {u"patchValue", DR_IN, DT_FLOAT, u"0", IO_PATCH_STORE | IO_PRIVATE},
        {u"patchValue", DR_OUT, DT_FLOAT, u"", IO_PATCH_STORE | IO_PRIVATE | IO_UI_COMMUNICATION},
        {u"Hint", DR_OUT, DT_TEXT, u"", IO_MINIMISED | IO_UI_COMMUNICATION},
    };
    utility_test::ExpectPins(pins, 6, expected);
    EXPECT_EQ(std::u16string_view(pins[9].enum_list),
              u"None=-1,Plain Slider, Vert Slider, Horiz Slider, Knob, Button, Button (toggle),Plain Button, "
              u"Small Knob, Small Button, Small Button (Toggle)");
    EXPECT_EQ(std::u16string_view(pins[0].name), u"Channel");
}

}  // namespace
