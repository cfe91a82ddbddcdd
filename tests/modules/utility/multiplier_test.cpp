/*
 * Runs a multiplier module in the headless engine and compares each output sample with a product
 * computed here. A table row decides for each input whether it is wired to a host channel or holds
 * a fixed value. The test body wires the graph, starts it, plays the samples and then asks whether
 * the module went idle. One helper supplies both the samples fed in and the streaming operands of
 * the expected product, so the two sides agree by construction. A last test checks that two
 * registered type names create this class and that its pins have the expected texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/UPlug.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_multiplier.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"

namespace {

// How an input of the multiplier is fed: a host channel (streaming) or a
// fixed pin value in volts.
struct Feed {
    bool streaming;
    // Read only when `streaming` is false, by the wiring as well as by Operand.
    const char16_t* volts;
};

struct MultiplierCase {
    const char* name;
    Feed in1, in2;
    bool sleeps;  // the output is constant, so the module goes to sleep
};

float HostSample(int channel, int i)
{
    // Channel 0 climbs from 0.1 to 0.59 and channel 1 falls from 0.1 to -0.047 before both restart
    // every 50 samples, so the product changes sign within a run.
    return (channel == 0 ? 0.01f : -0.003f) * static_cast<float>(i % 50) + 0.1f;
}

float Operand(const Feed& f, int channel, int i)
{
    if (f.streaming) return HostSample(channel, i);
    std::string narrow;
    for (const char16_t* p = f.volts; *p; ++p) narrow.push_back(static_cast<char>(*p));
    // Pin texts are volts while samples are a tenth of that: "5" becomes 0.5, and 5 V by 2 V gives
    // 0.5 * 0.2 = 0.1, or 1 V.
    return std::stof(narrow) * 0.1f;
}

class MultiplierTable : public ::testing::TestWithParam<MultiplierCase> {};

TEST_P(MultiplierTable, ProductOfItsInputs)
{
    const MultiplierCase& c = GetParam();
    EngineHarness h(44100.0f, 64);
    auto* in = h.AddVstIn(2);
    auto* out = h.AddVstOut(1);
    auto* m = h.Add(new ug_multiplier());
    if (c.in1.streaming)
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, m, ug_math_base::PN_IN1);
    else
        h.SetValue(m, ug_math_base::PN_IN1, c.in1.volts);
    if (c.in2.streaming)
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, m, ug_math_base::PN_IN2);
    else
        h.SetValue(m, ug_math_base::PN_IN2, c.in2.volts);
    h.Connect(m, ug_math_base::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Start();

    const int total = 64 * 6;
    AudioChannels inputs(2, std::vector<float>(total));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i) inputs[ch][i] = HostSample(ch, i);
    const AudioChannels result = h.Run(inputs, 1, {64, 17, 100});
    for (int i = 0; i < total; ++i)
        ASSERT_FLOAT_EQ(result[0][i], Operand(c.in1, 0, i) * Operand(c.in2, 1, i)) << c.name << " at " << i;
    // A static zero on one input makes the output constant, so the module must sleep even while
    // the other input streams.
    EXPECT_EQ(m->IsIdle(), c.sleeps) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Routines, MultiplierTable,
                         ::testing::Values(MultiplierCase{"both streaming", {true, u""}, {true, u""}, false},
                                           MultiplierCase{"second static", {true, u""}, {false, u"5"}, false},
                                           MultiplierCase{"first static", {false, u"5"}, {true, u""}, false},
                                           MultiplierCase{
                                               "both static: 5 V by 2 V is 1 V", {false, u"5"}, {false, u"2"}, true},
                                           MultiplierCase{"static zero second input", {true, u""}, {false, u"0"}, true},
                                           MultiplierCase{"static zero first input", {false, u"0"}, {true, u""}, true}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // gtest takes only letters, digits and underscores in a parameter
                             // name, so "first static" becomes "first_static".
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Multiplier, RegisteredAsRingModulatorAndLevelAdj)
{
    for (const char16_t* id : {u"Ring Modulator", u"Level Adj"}) {
        Module_Info* type = LookupModuleInfo(CString(id));
        ASSERT_NE(type, nullptr);
        ug_base* dsp = type->CreateDspObject();
        ASSERT_NE(dsp, nullptr);
        EXPECT_STREQ(dsp->GetClassName(), "ug_multiplier");
        // The created object is owned by the caller; the null check above leaves before this
        // point.
        delete dsp;
        PinList pins;
        ug_multiplier().ListPins(pins);
        // The size is asserted because the pins are indexed below.
        ASSERT_EQ(pins.size(), 3u);
        EXPECT_EQ(std::u16string_view(pins[0].name), u"Input 1");
        EXPECT_EQ(std::u16string_view(pins[1].name), u"Input 2");
        EXPECT_EQ(std::u16string_view(pins[2].name), u"Output");
        EXPECT_EQ(std::u16string_view(pins[0].default_text), u"8");
        EXPECT_EQ(pins[2].direction, DR_OUT);
    }
}

}  // namespace
