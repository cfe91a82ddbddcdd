// The engine's cost around the modules: the README's gain project (each
// input through a "Level Adj" to its output, the gain static) through the
// plug-in's process call, against a cache-hot memcpy of the same samples
// (both channels, input to output), timed alternately on the thread's CPU
// clock so that a loaded machine slows both alike; and the cost that a host
// call adds whatever its length, from the same samples in calls of 512 and
// of 4096 frames (the same sub-blocks of 128 either way); and the least that
// the engine's sub-block model does for that project, as plain loops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/VnAudioMaster.h"
#include "modules/utility/SampleMap.h"
#include "platform/vst2/Opcodes.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVstEntry.h"
#include "testkit/TestProjects.h"

namespace {

constexpr int kChannels = 2;

intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Thread seconds that `calls` runs of `run` take.
template <class Run>
double TimeCalls(int calls, Run&& run)
{
    const double start = ThreadSeconds();
    for (int k = 0; k < calls; ++k) {
        run();
        benchmark::ClobberMemory();
    }
    return ThreadSeconds() - start;
}

// The same input for every benchmark: a quiet sine per channel.
void FillInput(std::vector<float>& samples, int32_t frames, int channel)
{
    samples.resize(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) samples[i] = 0.5f * std::sin(0.01f * static_cast<float>(i + channel));
}

void CopyChannels(std::vector<float> (&to)[kChannels], const std::vector<float> (&from)[kChannels], int32_t frames)
{
    for (int c = 0; c < kChannels; ++c)
        std::memcpy(to[c].data(), from[c].data(), static_cast<size_t>(frames) * sizeof(float));
}

// An instance of the gain project, resumed for host blocks of up to
// `block_size` frames, with buffers for them.
struct Gain {
    explicit Gain(int32_t block_size)
    {
        static const std::vector<uint8_t> bytes = vn::testkit::ReadTestProject("gain");
        CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
            return OpenProjectBytes(bytes, nullptr, error);
        });
        e = VnVstMain(&QuietHost);
        CVarnolaAppVST::SetProjectOpener({});
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, block_size, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int c = 0; c < kChannels; ++c) {
            FillInput(in[c], block_size, c);
            out[c].resize(static_cast<size_t>(block_size));
            ip[c] = in[c].data();
            op[c] = out[c].data();
        }
    }
    ~Gain() { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }
    void Process(int32_t frames) { e->processReplacing(e, ip, op, frames); }
    AEffect* e = nullptr;
    std::vector<float> in[kChannels], out[kChannels];
    float* ip[kChannels];
    float* op[kChannels];
};

void BM_GainAgainstMemcpy(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    // Calls per timed stretch, so that the clock's own cost vanishes.
    const int calls = std::max(1, 65536 / frames);
    Gain g(frames);
    for (int i = 0; i < 64; ++i) g.Process(frames);
    double plugin = 0.0, copy = 0.0;
    for (auto _ : state) {
        copy += TimeCalls(calls, [&] { CopyChannels(g.out, g.in, frames); });
        const double t = TimeCalls(calls, [&] { g.Process(frames); });
        plugin += t;
        state.SetIterationTime(t);
    }
    const double n = static_cast<double>(state.iterations()) * calls;
    state.counters["plugin_ns_per_call"] = 1e9 * plugin / n;
    state.counters["memcpy_ns_per_call"] = 1e9 * copy / n;
    state.counters["ratio"] = plugin / copy;
}
BENCHMARK(BM_GainAgainstMemcpy)->Arg(16)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime();

// The same 32768 frames as 64 calls of 512 and as 8 calls of 4096: the
// difference is what 56 calls cost beyond their samples.
void BM_GainFixedCostPerCall(benchmark::State& state)
{
    constexpr int32_t kShort = 512, kLong = 4096;
    constexpr int kShortCalls = 64, kLongCalls = 8;
    Gain g(kLong);
    for (int i = 0; i < 16; ++i) g.Process(kLong);
    double short_calls = 0.0, long_calls = 0.0;
    for (auto _ : state) {
        const double t_short = TimeCalls(kShortCalls, [&] { g.Process(kShort); });
        const double t_long = TimeCalls(kLongCalls, [&] { g.Process(kLong); });
        short_calls += t_short;
        long_calls += t_long;
        state.SetIterationTime(t_short + t_long);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fixed_ns_per_call"] = 1e9 * (short_calls - long_calls) / (n * (kShortCalls - kLongCalls));
    state.counters["ns_per_frame"] = 1e9 * long_calls / (n * kLongCalls * kLong);
    state.counters["short_call_ns"] = 1e9 * short_calls / (n * kShortCalls);
    state.counters["long_call_ns"] = 1e9 * long_calls / (n * kLongCalls);
}
BENCHMARK(BM_GainFixedCostPerCall)->UseManualTime();

// The engine's model without the engine: per sub-block of the engine's size,
// each module's work as one call, with no dispatch, events or bookkeeping.
// "three_step": the input module copies the host's samples into its block,
// the level multiplies that into its own block, the output module copies
// that to the host. "two_step": the level reads the host's samples (what the
// input module arranges when the host's buffers allow it). A pass-through
// of this project can cost no less than these ratios.
[[gnu::noinline]] void CopyBlock(const float* from, float* to, int count) noexcept
{
    std::memcpy(to, from, static_cast<size_t>(count) * sizeof(float));
}

[[gnu::noinline]] void LevelBlock(const float* from, float* to, int count, float gain) noexcept
{
    MapSamples(
        to, count, [gain](float x) { return x * gain; }, from);
}

void BM_GainSubBlockFloor(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    const int sub_block = VnAudioMaster::CalcBlockSize(frames);
    const int calls = std::max(1, 65536 / frames);
    std::vector<float> in[kChannels], out[kChannels], input_block[kChannels], level_block[kChannels];
    for (int c = 0; c < kChannels; ++c) {
        FillInput(in[c], frames, c);
        out[c].resize(static_cast<size_t>(frames));
        input_block[c].resize(static_cast<size_t>(sub_block));
        level_block[c].resize(static_cast<size_t>(sub_block));
    }
    volatile float gain_source = 0.7f;
    const float gain = gain_source;
    // One host block the model's way: `step` per channel per sub-block.
    const auto each_sub_block = [&](auto&& step) {
        for (int p = 0; p < frames; p += sub_block)
            for (int c = 0; c < kChannels; ++c) step(c, p, std::min(sub_block, frames - p));
    };
    double copy = 0.0, three_step = 0.0, two_step = 0.0;
    for (auto _ : state) {
        copy += TimeCalls(calls, [&] { CopyChannels(out, in, frames); });
        const double t3 = TimeCalls(calls, [&] {
            each_sub_block([&](int c, int p, int n) {
                CopyBlock(in[c].data() + p, input_block[c].data(), n);
                LevelBlock(input_block[c].data(), level_block[c].data(), n, gain);
                CopyBlock(level_block[c].data(), out[c].data() + p, n);
            });
        });
        const double t2 = TimeCalls(calls, [&] {
            each_sub_block([&](int c, int p, int n) {
                LevelBlock(in[c].data() + p, level_block[c].data(), n, gain);
                CopyBlock(level_block[c].data(), out[c].data() + p, n);
            });
        });
        three_step += t3;
        two_step += t2;
        state.SetIterationTime(t3 + t2);
    }
    const double n = static_cast<double>(state.iterations()) * calls;
    state.counters["memcpy_ns_per_call"] = 1e9 * copy / n;
    state.counters["three_step_ns_per_call"] = 1e9 * three_step / n;
    state.counters["two_step_ns_per_call"] = 1e9 * two_step / n;
    state.counters["three_step_ratio"] = three_step / copy;
    state.counters["two_step_ratio"] = two_step / copy;
}
BENCHMARK(BM_GainSubBlockFloor)->Arg(512)->Arg(4096)->UseManualTime();

}  // namespace
