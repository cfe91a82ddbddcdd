#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/CUG.h"
#include "engine/FourCharCode.h"
#include "engine/USampBlock.h"
#include "engine/ug_control_plugs.h"
#include "testkit/EngineHarness.h"

namespace {

// Its own output pin, then `audio_inputs` plain audio inputs, as the document
// module's variable pins give it.
ug_control_plugs* AddControlPlugs(EngineHarness& h, int audio_inputs)
{
    auto* m = h.Add(new ug_control_plugs());
    PinList pins;
    m->ListPins(pins);
    m->AddPlug(new UPlug(m, pins[0]));
    for (int i = 0; i < audio_inputs; ++i) m->AddPlug(new UPlug(m, DR_IN, DT_FSAMPLE));
    m->SetupPlugs();
    return m;
}

TEST(ControlPlugs, PeriodAndAverageOfAConstantInput)
{
    // A host block of 1009 samples gives engine blocks of 1009, so one host
    // call of 1000 samples is one call of 1000.
    EngineHarness h(44100.0f, 1009);
    auto* m = AddControlPlugs(h, 1);
    h.SetValue(m, 1, u"5");  // 0.5 in every sample
    h.Start();
    EXPECT_EQ(m->Period(), 4410);
    ASSERT_EQ(m->Meters().size(), 1u);
    h.Master().Process(1000);
    EXPECT_NEAR(m->Meters()[0].average, 0.5f, 1e-6);
}

TEST(ControlPlugs, LongCallsKeepTheAverageBounded)
{
    EngineHarness h(44100.0f, 8191);  // prime: engine blocks of 8191 samples
    auto* m = AddControlPlugs(h, 1);
    h.SetValue(m, 1, u"5");
    h.Start();
    for (int i = 0; i < 20; ++i) h.Master().Process(8191);
    EXPECT_NEAR(m->Meters()[0].average, 0.5f, 1e-4);
}

TEST(ControlPlugs, TextChangeSendsUpdateAndRefresh)
{
    EngineHarness h(44100.0f, 64);
    auto* m = AddControlPlugs(h, 0);
    auto* text = new UPlug(m, DR_IN, DT_TEXT);
    text->CreateBuffer();
    m->AddPlug(text);
    CUG doc;
    m->document_object = &doc;
    h.Start();
    h.Master().Process(64);
    h.TakeGuiMessages();
    const std::u16string value = u"hey";
    m->QueuePinEvent(h.Master().Position(), text->index, DT_TEXT, value.data(), static_cast<int>(value.size() * 2));
    h.Master().Process(64);
    const auto msgs = h.TakeGuiMessages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].id, MakeFourCC("updt"));
    ASSERT_EQ(msgs[0].payload.size(), 8u + 6u);
    int32_t index = 0, count = 0;
    std::memcpy(&index, msgs[0].payload.data(), 4);
    std::memcpy(&count, msgs[0].payload.data() + 4, 4);
    EXPECT_EQ(index, text->index);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(msgs[1].id, MakeFourCC("refr"));
    m->document_object = nullptr;
}

}  // namespace

namespace {

TEST(ControlPlugs, TinySampleRateStillAdvances)
{
    // trunc(rate) / 10 would be 0: the check would repost itself at one instant.
    EngineHarness h(5.0f, 64);
    auto* m = AddControlPlugs(h, 1);
    h.Start();
    EXPECT_EQ(m->Period(), 1);
    h.Master().Process(256);
    EXPECT_EQ(m->sample_clock, 256u);
}

}  // namespace
