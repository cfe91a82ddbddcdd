// "Monitor": what reaches its console as "prnt" messages (stream states,
// stream-state errors, reports at "Print Time", MIDI), the time prefix, and
// a console queue that stays bounded however fast the input misbehaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/FourCharCode.h"
#include "engine/interThreadQue.h"
#include "modules/midi/ug_monitor.h"
#include "platform/win/Utf8.h"
#include "testkit/MidiRig.h"
#include "testkit/TestModules.h"

namespace {

using vn::testkit::MidiRig;

std::string PrntText(const GuiMessage& m)
{
    int32_t count = 0;
    std::memcpy(&count, m.payload.data(), 4);
    std::u16string text(static_cast<size_t>(count), u'\0');
    std::memcpy(text.data(), m.payload.data() + 4, text.size() * 2);
    return vn::win::Utf16ToUtf8(text);
}

// The texts the monitor sent, checked to be "prnt" messages to itself.
std::vector<std::string> Texts(MidiRig& rig, const ug_monitor* monitor)
{
    std::vector<std::string> texts;
    for (const GuiMessage& m : rig.Harness().TakeGuiMessages()) {
        if (m.id != MakeFourCC("prnt")) continue;
        EXPECT_EQ(m.handle, monitor->handle);
        EXPECT_EQ(m.payload.size(), 4 + 2 * vn::win::Utf8ToUtf16(PrntText(m)).size());
        texts.push_back(PrntText(m));
    }
    return texts;
}

float Step(const void*, int, uint32_t t)
{
    return t < 1000 ? 0.0f : 0.1f;
}

float Ramp(const void*, int, uint32_t t)
{
    return static_cast<float>(t) * 1e-6f;
}

// Writes 0 V and never announces a stream state.
class ug_mute_source : public ug_module<ug_mute_source> {
public:
    static constexpr const char* kClassName = "ug_mute_source";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_mute_source>{
            0, {.name = u"Out", .direction = DR_OUT, .datatype = DT_FSAMPLE}, &ug_mute_source::out_}};
    }
    ug_mute_source() { SetProcessFunction(&ug_mute_source::Zero); }

private:
    void Zero(int offset, int count) noexcept
    {
        for (int i = 0; i < count; ++i) out_[offset + i] = 0.0f;
    }
    float* out_ = nullptr;
};

struct MonitorRig {
    // Without a signal, the input's source never announces a state.
    explicit MonitorRig(ug_signal_source::Signal signal, bool streaming)
    {
        monitor = rig.Add(new ug_monitor());
        rig.FeedMidi(monitor, ug_monitor::PN_MIDI_IN);
        ug_base* source = nullptr;
        if (signal) {
            auto* s = rig.Add(new ug_signal_source());
            s->Set(signal, nullptr, 0, streaming);
            source = s;
        } else {
            source = rig.Add(new ug_mute_source());
        }
        rig.Harness().Connect(source, 0, monitor, ug_monitor::PN_SIGNAL_IN);
    }
    MidiRig rig;
    ug_monitor* monitor;
};

TEST(Monitor, ReportsAStaticInputThatChanges)
{
    MonitorRig r(&Step, false);
    r.rig.Start();
    r.rig.Run(2048);
    // The first sample after the announcement repeats the value before it.
    const std::vector<std::string> expected{"Open",
                                            "0:00+00000 ",
                                            "Inp ST_STATIC.   0 V\n",
                                            "0:00+00000 ",
                                            "Unnesc ST_STATIC. Input 0.00 V ->  0.00 V\n",
                                            "0:00+01000 ",
                                            "Stat-ERR. Input 0.0000 V -> 1.0000 V\n"};
    EXPECT_EQ(Texts(r.rig, r.monitor), expected);
}

TEST(Monitor, AnInputThatNeverGetsAStateIsReportedOnce)
{
    MonitorRig r(nullptr, false);
    r.rig.Start();
    r.rig.Run(4096);
    EXPECT_EQ(Texts(r.rig, r.monitor),
              (std::vector<std::string>{"Open", "Inp Status ERR. No Status received at startup.\n"}));
}

TEST(Monitor, ReportsTheVoltageAtPrintTimeOnlyWhenItChanged)
{
    MonitorRig r(&Step, true);
    r.rig.SetValue(r.monitor, ug_monitor::PN_PRINT_TIME, u"0.5");
    r.rig.SetValue(r.monitor, ug_monitor::PN_PRINT_STATE_CHANGES, u"0");
    r.rig.Start();
    r.rig.Run(4 * 22050 + 512);
    // 22050 samples apart; the step at 1000 is the one change.
    EXPECT_EQ(Texts(r.rig, r.monitor), (std::vector<std::string>{"Open", "1.000000 Volts\n"}));
}

TEST(Monitor, PrintsEachMidiMessageWithItsTime)
{
    MonitorRig r(nullptr, false);
    r.rig.Start();
    std::vector<uint8_t> sysex(20, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    constexpr uint32_t kMinute = 60 * 44100;
    r.rig.Run(kMinute + 4096, {{100, {0x93, 60, 0}},
                               {101, {0x90, 61, 100}},
                               {102, {0xB0, 7, 0x40}},
                               {103, sysex},
                               {104, {0xF8}},
                               {105, {0xE0, 0, 64}},
                               {kMinute + 3600, {0xC0, 5}}});
    std::vector<std::string> texts = Texts(r.rig, r.monitor);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[1], "Inp Status ERR. No Status received at startup.\n");
    EXPECT_EQ(texts[2], "0:00+00100 Note Off ( 60,  0)\n");
    EXPECT_EQ(texts[3], "0:00+00101 Note On  ( 61,100)\n");
    EXPECT_EQ(texts[4].substr(0, 20), "0:00+00102 Control (");
    EXPECT_EQ(texts[4].substr(texts[4].size() - 8), " 0x40 )\n");
    EXPECT_EQ(texts[5], "0:00+00103 SYSEX F0 11 11 11 11 11 11 11 11 11...\n");
    EXPECT_EQ(texts[6], "0:00+00104 CLOCK\n");
    EXPECT_EQ(texts[7], "0:00+00105 Bender (  0)\n");
    EXPECT_EQ(texts[8], "1:00+03600 Prg change (  5)\n");
}

// An input announced static that changes at every sample would print at
// audio rate: the console takes what the queue's ring has room for, drops
// the rest and says how many, and nothing is queued on the heap.
TEST(Monitor, TextAtAudioRateStaysBoundedAndIsCounted)
{
    MonitorRig r(&Ramp, false);
    r.rig.Start();
    r.rig.Run(512);
    (void)r.rig.Harness().TakeGuiMessages();
    r.rig.Run(16 * 512);
    interThreadQue& queue = r.rig.Harness().Host().GetDspToGuiQueue();
    // Never into the overflow queue on the heap.
    EXPECT_TRUE(queue.InFifoMode());
    EXPECT_LE(queue.ReadableBytes(), queue.RingCapacity());
    const auto flood = r.rig.Harness().TakeGuiMessages();
    EXPECT_GT(r.monitor->DroppedTexts(), 0);
    EXPECT_LT(flood.size(), 16u * 512u);
    // Once the console has read its queue, the count comes first.
    r.rig.Run(512);
    const std::vector<std::string> next = Texts(r.rig, r.monitor);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front().front(), '(');
    EXPECT_NE(next.front().find("lines not shown)"), std::string::npos);
}

}  // namespace
