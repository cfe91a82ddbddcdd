#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_multiplier.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

AudioChannels Ramp(int channels, int length)
{
    AudioChannels in(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(length)));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (auto& ch : in)
        for (float& v : ch) v = d(rng);
    return in;
}

// VST Input -> gain per channel -> VST Output.
struct GainChain {
    explicit GainChain(int host_block, float gain = 0.5f) : h(44100.0f, host_block)
    {
        auto* in = h.AddVstIn(2);
        auto* out = h.AddVstOut(2);
        for (int c = 0; c < 2; ++c) {
            auto* g = h.Add(new ug_test_gain(gain));
            h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + c, g, ug_test_gain::PN_IN);
            h.Connect(g, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + c);
        }
        h.Start();
    }
    EngineHarness h;
};

TEST(VstIo, GainChainExactForEveryHostBlockSize)
{
    std::mt19937 rng(11);
    std::vector<int> random_sizes;
    std::uniform_int_distribution<int> d(1, 700);
    for (int i = 0; i < 40; ++i) random_sizes.push_back(d(rng));
    const std::vector<std::vector<int>> patterns = {{1}, {37}, {100}, {512}, random_sizes};
    const AudioChannels input = Ramp(2, 6000);
    for (const auto& sizes : patterns) {
        // The engine's sub-block follows the first host block size, as when
        // the host announces it before resume.
        GainChain chain(sizes[0]);
        const AudioChannels out = chain.h.Run(input, 2, sizes);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < input[c].size(); ++i)
                ASSERT_EQ(out[c][i], input[c][i] * 0.5f) << "block " << sizes[0] << " ch " << c << " at " << i;
    }
}

TEST(VstIo, AccumulatingEntryAddsToHostBuffers)
{
    GainChain chain(64, 2.0f);
    chain.h.Host().SetReplacing(false);
    const AudioChannels input = Ramp(2, 64);
    AudioChannels out(2, std::vector<float>(64, 0.25f));
    chain.h.ProcessBlock(input, out, 64);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 64; ++i) EXPECT_EQ(out[c][i], 0.25f + input[c][i] * 2.0f);
}

TEST(VstIo, HostBuffersBeyondTheChannelCountAreNeverWritten)
{
    GainChain chain(32);
    const AudioChannels input = Ramp(2, 32);
    std::vector<float> first(32, 9.0f), canary(32, 7.0f);
    float* buffers[2] = {first.data(), canary.data()};
    // The host announces one channel: pin 2 shares buffer 0, buffer 1 stays.
    chain.h.VstOut()->SetHostBuffers(buffers, 1);
    std::vector<float*> in_ptrs = {const_cast<float*>(input[0].data()), const_cast<float*>(input[1].data())};
    chain.h.VstIn()->SetHostBuffers(in_ptrs.data(), 2);
    chain.h.Master().Process(32);
    for (float v : canary) EXPECT_EQ(v, 7.0f);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(first[i], input[1][i] * 0.5f);
}

TEST(VstIo, ZeroHostChannelsTouchNoMemory)
{
    GainChain chain(32);
    chain.h.VstOut()->SetHostBuffers(nullptr, 0);
    chain.h.VstIn()->SetHostBuffers(nullptr, 0);
    chain.h.Master().Process(32);
    std::vector<float> canary(32, 3.0f);
    float* buffers[1] = {canary.data()};
    chain.h.VstOut()->SetHostBuffers(buffers, 0);
    chain.h.VstIn()->SetHostBuffers(buffers, 0);
    chain.h.Master().Process(32);
    for (float v : canary) EXPECT_EQ(v, 3.0f);
}

TEST(VstIo, HostMidiKeepsItsOffsets)
{
    EngineHarness h(44100.0f, 64);
    auto* in = h.AddVstIn(0);
    auto* out = h.AddVstOut(0);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.Start();
    AudioChannels none;
    std::vector<HostMidiMessage> got;
    std::vector<uint8_t> sysex = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0x11, 0xF7};
    h.ProcessBlock(none, none, 64, {{0, {0x90, 60, 100}}, {17, {0xC0, 5}}, {63, {0xF8}}}, &got);
    EXPECT_EQ(got, (std::vector<HostMidiMessage>{{0, {0x90, 60, 100}}, {17, {0xC0, 5}}, {63, {0xF8}}}));
    got.clear();
    // A negative offset is delivered at the start of the block; system
    // exclusive arrives whole.
    h.ProcessBlock(none, none, 64, {{-12, {0x80, 60, 0}}, {5, sysex}}, &got);
    EXPECT_EQ(got, (std::vector<HostMidiMessage>{{0, {0x80, 60, 0}}, {5, sysex}}));
}

TEST(VstIo, ServicePeriodFollowsRateAndBlockSize)
{
    struct Case {
        float rate;
        int block;
        int period;
    };
    const Case cases[] = {{48000.0f, 32, 480}, {8000.0f, 96, 96}, {44100.0f, 96, 384}, {0.0f, 64, 64}};
    for (const Case& c : cases) EXPECT_EQ(ug_vst_out::CalcServicePeriod(c.rate, c.block), c.period) << c.rate;
}

TEST(VstIo, InputWithoutAudioPinsSleepsOutputStillServices)
{
    EngineHarness h(44100.0f, 96);
    auto* in = h.AddVstIn(0);
    auto* out = h.AddVstOut(0);
    h.Start();
    h.Master().Process(96);
    EXPECT_TRUE(in->IsIdle());
    EXPECT_FALSE(out->IsIdle());
    ASSERT_NE(out->HeadEvent(), nullptr);
    EXPECT_EQ(out->HeadEvent()->event_type, UET_SERVICE_QUEUES);
    EXPECT_EQ(out->HeadEvent()->time_stamp, 384u);
    h.Master().Process(384);
    EXPECT_EQ(out->HeadEvent()->time_stamp, 768u);
}

TEST(VstIo, TheServiceHandsOneEventOnFromPeriodToPeriod)
{
    EngineHarness h(44100.0f, 128);
    h.AddVstIn(1);
    auto* out = h.AddVstOut(1);
    h.Start();
    h.Master().Process(100);  // the opening's stream events are gone
    const VarnolaEvent* service = out->HeadEvent();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->event_type, UET_SERVICE_QUEUES);
    const int free_cells = h.Master().GetEventPool()->FreeEventCells();
    // Host blocks that straddle the service times and sub-blocks alike.
    uint32_t played = 100;
    for (int n : {284, 1, 283, 768, 55, 1000}) {
        h.Master().Process(n);
        played += static_cast<uint32_t>(n);
        ASSERT_EQ(out->HeadEvent(), service) << "after " << played;
        EXPECT_EQ(out->EventCount(), 1);
        // Due at the first multiple of the period not yet played.
        EXPECT_EQ(service->time_stamp, (played + 383) / 384 * 384) << "after " << played;
        EXPECT_EQ(h.Master().GetEventPool()->FreeEventCells(), free_cells);
    }
}

}  // namespace

#include "engine/ug_adder2.h"

namespace {

TEST(VstIo, StreamingPlusConstantIndependentOfHostBlockSize)
{
    std::mt19937 rng(5);
    std::vector<int> random_sizes;
    std::uniform_int_distribution<int> d(1, 300);
    for (int i = 0; i < 60; ++i) random_sizes.push_back(d(rng));
    const AudioChannels input = Ramp(1, 4000);
    for (const auto& sizes : std::vector<std::vector<int>>{{1}, {37}, {100}, {512}, random_sizes}) {
        EngineHarness h(44100.0f, sizes[0]);
        auto* in = h.AddVstIn(1);
        auto* out = h.AddVstOut(1);
        auto* g = h.Add(new ug_test_gain(0.5f));
        auto* c = h.Add(new ug_test_gain(1.0f));
        h.SetValue(c, ug_test_gain::PN_IN, u"1");  // 0.1 in engine units
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, g, ug_test_gain::PN_IN);
        h.Connect(g, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
        h.Connect(c, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);  // an adder joins them
        h.Start();
        const AudioChannels o = h.Run(input, 1, sizes);
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_EQ(o[0][i], 0.1f + input[0][i] * 0.5f) << "block " << sizes[0] << " at " << i;
        EXPECT_TRUE(c->IsIdle());  // the constant branch sleeps
    }
}

// How the host lays out its buffers for one block.
enum class Layout {
    kSeparate,  // inputs and outputs apart
    kInPlace,   // each output is its input
    kCrossed,   // output 0 is input 1 and output 1 input 0
    kCycling,   // separate twice, crossed, in place, block by block
};

struct HostReadCase {
    const char* name;
    Layout layout;
    std::vector<int> sizes;  // host blocks, cycled; the first sets the sub-block
    bool mixed;              // pin 1 also feeds a module that copies its input
};

// Plays `input` through the engine in host blocks of `sizes` (cycled) laid
// out as `layout`. `lengths` hands the input module each block's length and
// the output buffers (the path on which receivers read the host's buffers
// themselves); otherwise every sample is copied. `after_block` runs after
// each block.
AudioChannels PlayHostBlocks(EngineHarness& h, ug_vst_in* in, ug_vst_out* out, const AudioChannels& input,
                             Layout layout, const std::vector<int>& sizes, bool lengths = true,
                             const std::function<void()>& after_block = {})
{
    AudioChannels result(2, std::vector<float>(input[0].size()));
    std::vector<float> a(4096), b(4096), x(4096), y(4096);
    size_t pos = 0;
    for (size_t k = 0; pos < input[0].size(); ++k) {
        const auto frames = std::min(static_cast<size_t>(sizes[k % sizes.size()]), input[0].size() - pos);
        std::copy_n(input[0].begin() + static_cast<long>(pos), frames, a.begin());
        std::copy_n(input[1].begin() + static_cast<long>(pos), frames, b.begin());
        float* ins[2] = {a.data(), b.data()};
        float* outs[2] = {x.data(), y.data()};
        constexpr Layout kTurns[] = {Layout::kSeparate, Layout::kSeparate, Layout::kCrossed, Layout::kInPlace};
        const Layout now = layout == Layout::kCycling ? kTurns[k % 4] : layout;
        if (now == Layout::kInPlace) {
            outs[0] = a.data();
            outs[1] = b.data();
        } else if (now == Layout::kCrossed) {
            outs[0] = b.data();
            outs[1] = a.data();
        }
        const int n = static_cast<int>(frames);
        out->SetHostBuffers(outs, 2);
        if (lengths)
            in->SetHostBuffers(ins, 2, n, outs, 2);
        else
            in->SetHostBuffers(ins, 2);
        h.Master().Process(n);
        for (size_t ch = 0; ch < 2; ++ch) std::copy_n(outs[ch], frames, result[ch].begin() + static_cast<long>(pos));
        if (after_block) after_block();
        pos += frames;
    }
    return result;
}

class HostBufferReading : public ::testing::TestWithParam<HostReadCase> {};

// "Level Adj" per channel reads its input in the host's buffer when the
// sub-block lies in the host block; whatever the layout and the block
// sizes, each output must be its own input times the gain.
TEST_P(HostBufferReading, EachOutputIsItsInputTimesTheGain)
{
    const HostReadCase& c = GetParam();
    EngineHarness h(44100.0f, c.sizes[0]);
    auto* in = h.AddVstIn(2);
    auto* out = h.AddVstOut(2);
    for (int ch = 0; ch < 2; ++ch) {
        auto* m = h.Add(new ug_multiplier());
        h.SetValue(m, ug_math_base::PN_IN2, u"5");  // 0.5
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + ch, m, ug_math_base::PN_IN1);
        h.Connect(m, ug_math_base::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + ch);
    }
    if (c.mixed) {
        auto* g = h.Add(new ug_test_gain(0.25f));
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, g, ug_test_gain::PN_IN);
        h.Connect(g, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + 1);  // an adder joins them
    }
    h.Start();
    const AudioChannels input = Ramp(2, 3000);
    const AudioChannels result = PlayHostBlocks(h, in, out, input, c.layout, c.sizes);
    for (size_t ch = 0; ch < 2; ++ch) {
        for (size_t i = 0; i < input[ch].size(); ++i) {
            const float want = ch == 1 && c.mixed ? input[ch][i] * 0.5f + input[ch][i] * 0.25f : input[ch][i] * 0.5f;
            ASSERT_EQ(result[ch][i], want) << "ch " << ch << " at " << i;
        }
    }
}

// Host blocks of 512 give sub-blocks of 128 inside them; 100 one sub-block
// each; 300 after 512 and the mix of 37 and 700 give sub-blocks that
// straddle host blocks.
INSTANTIATE_TEST_SUITE_P(
    VstIo, HostBufferReading,
    ::testing::Values(HostReadCase{"Separate512", Layout::kSeparate, {512}, false},
                      HostReadCase{"Separate100", Layout::kSeparate, {100}, false},
                      HostReadCase{"SeparateStraddling", Layout::kSeparate, {512, 300, 37, 700}, false},
                      HostReadCase{"InPlace512", Layout::kInPlace, {512}, false},
                      HostReadCase{"InPlaceStraddling", Layout::kInPlace, {512, 300, 37, 700}, false},
                      HostReadCase{"Crossed512", Layout::kCrossed, {512}, false},
                      HostReadCase{"CrossedStraddling", Layout::kCrossed, {512, 300, 37, 700}, false},
                      HostReadCase{"LayoutChanging", Layout::kCycling, {512}, false},
                      HostReadCase{"MixedReceivers", Layout::kSeparate, {512, 300}, true},
                      HostReadCase{"MixedReceiversInPlace", Layout::kInPlace, {512, 300}, true}),
    [](const auto& info) { return std::string(info.param.name); });

class HostBufferReadingThroughSleep : public ::testing::TestWithParam<HostReadCase> {};

// "Level Adj" reads its input in the host's buffer while its gain settles
// at zero (the module then holds zero and sleeps), wakes at other values,
// streams and settles again, at times that fall anywhere in the sub-blocks:
// every sample must be what the copying path plays.
TEST_P(HostBufferReadingThroughSleep, PlaysWhatTheCopyingPathPlays)
{
    const HostReadCase& c = GetParam();
    const AudioChannels input = Ramp(2, 6000);
    std::vector<float> wobble(400);
    for (size_t i = 0; i < wobble.size(); ++i) wobble[i] = 0.001f * static_cast<float>(i);
    auto play = [&](bool lengths, int* sleeping_blocks) {
        EngineHarness h(44100.0f, c.sizes[0]);
        auto* in = h.AddVstIn(2);
        auto* out = h.AddVstOut(2);
        std::vector<ug_multiplier*> level;
        for (int ch = 0; ch < 2; ++ch) {
            auto* gain = h.Add(new ug_test_signal());
            gain->Static(0.5f, 700 + 37 * ch).Static(0.0f, 900).Static(0.25f, 333).Streaming(wobble);
            gain->Static(0.0f, 500).Static(-0.5f, 1000 + 11 * ch).Static(0.0f, 1300).Static(0.75f);
            level.push_back(h.Add(new ug_multiplier()));
            h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + ch, level.back(), ug_math_base::PN_IN1);
            h.Connect(gain, ug_test_signal::PN_OUT, level.back(), ug_math_base::PN_IN2);
            h.Connect(level.back(), ug_math_base::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + ch);
        }
        h.Start();
        return PlayHostBlocks(h, in, out, input, c.layout, c.sizes, lengths, [&] {
            if (level[0]->IsIdle()) ++*sleeping_blocks;
        });
    };
    int slept_direct = 0, slept_copied = 0;
    const AudioChannels direct = play(true, &slept_direct);
    const AudioChannels copied = play(false, &slept_copied);
    EXPECT_GT(slept_copied, 0);  // the case covers a sleeping source
    EXPECT_EQ(slept_direct, slept_copied);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[ch].size(); ++i)
            ASSERT_EQ(direct[ch][i], copied[ch][i]) << "ch " << ch << " at " << i;
    EXPECT_EQ(direct[0][100], input[0][100] * 0.5f);
    EXPECT_EQ(direct[0][1200], 0.0f);
}

// 4096 holds 32 sub-blocks; 300 after 512 and the mix of 37 and 700 put
// sub-blocks across host blocks; the host may change its layout from one
// block to the next.
INSTANTIATE_TEST_SUITE_P(
    VstIo, HostBufferReadingThroughSleep,
    ::testing::Values(HostReadCase{"Separate512", Layout::kSeparate, {512}, false},
                      HostReadCase{"Separate4096", Layout::kSeparate, {4096}, false},
                      HostReadCase{"SeparateStraddling", Layout::kSeparate, {512, 300, 37, 700}, false},
                      HostReadCase{"LayoutChanging", Layout::kCycling, {512, 512, 512, 300}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
