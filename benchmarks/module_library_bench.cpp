// Cost per sample of the module libraries' processing variants, each
// module alone in the engine with the inputs a variant needs streaming
// from tables and the rest set: the two-voice chorus and the damped delay
// in each of their variants, the chorus driver's rate paths, and a chain
// behind the sleeper awake (Wake streams) and asleep (Wake at 0 V).
// "engine only/N" is N table sources alone, to subtract.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/UPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "testkit/EngineHarness.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/TestModules.h"

namespace {

// Builds a small engine graph from module ids, lets it settle, then times whole engine blocks.
// Each benchmark hands Run a list of ids and pin settings, and Run constructs a Rig, whose
// constructor does the wiring, starts the engine and warms it up, so that the timed loop holds
// nothing but Process calls. The settings select the variant: a string fixes a pin, a null pointer
// makes it stream from one of the Rig's tables. An id that cannot be made leaves the Rig short of
// modules and not started, which Run must check before it processes a block.
constexpr float kRate = 44100.0f;
constexpr int kBlock = 64;
// 8 blocks of 64 are 512 samples, run in the Rig's constructor so that first-block work stays out
// of the timing.
constexpr int kWarmUpBlocks = 8;

ug_base* Make(const char16_t* id)
{
    // Runs again for each module of each rig, ahead of the lookup, so registration has to bear
    // repetition.
    vn::testkit::RegisterBuiltModuleLibraries();
    Module_Info* info = LookupModuleInfo(CString(id));
    return info ? info->CreateDspObject() : nullptr;
}

struct Setting {
    int pin;
    const char16_t* value;  // null: the pin streams from a table
};

// Modules in a row: module k + 1's first audio input takes module k's first
// audio output; the settings are those of the first module.
struct Rig {
    // Without modules: one source per setting.
    Rig(std::vector<const char16_t*> ids, const std::vector<Setting>& settings) : h(kRate, kBlock)
    {
        // Lengths 997, 1007, 1017 and 1027 with a different step each keep the sources from moving
        // in lockstep. Table 0 holds about one sine period: 997 * 0.0063 = 6.28.
        for (int t = 0; t < 4; ++t) {
            tables[t].resize(997 + 10 * t);
            for (size_t i = 0; i < tables[t].size(); ++i)
                tables[t][i] = 0.4f * std::sin((0.0063f + 0.002f * t) * static_cast<float>(i));
        }
        ug_base* previous = nullptr;
        for (const char16_t* id : ids) {
            ug_base* m = Make(id);
            // Leaves before the engine starts, with fewer modules than ids: if the third of four
            // is missing, modules holds 2.
            if (!m) return;
            h.Add(m);
            modules.push_back(m);
            if (previous) h.Connect(previous, FirstAudio(previous, true), m, FirstAudio(m, false));
            previous = m;
        }
        // With no modules there is no pin to drive, so a setting's pin and value are ignored and
        // just the number of settings counts.
        if (modules.empty()) {
            for (size_t k = 0; k < settings.size(); ++k) Stream(nullptr, 0);
        } else {
            for (const Setting& s : settings) {
                if (s.value)
                    h.SetValue(modules[0], s.pin, s.value);
                else
                    Stream(modules[0], s.pin);
            }
        }
        // Every output is wired (some modules compute only connected ones).
        for (ug_base* m : modules) {
            h.SetDefaults(m);
            // Walks a copy of the plug list, so the loop does not depend on the list staying
            // untouched while recorders are attached. Outputs that already feed the next module
            // have a connector and are passed over.
            for (UPlug* plug : std::vector<UPlug*>(m->plugs))
                if (plug->IsOutput() && plug->datatype == DT_FSAMPLE && !plug->HasConnectors())
                    ug_base::ConnectPlugs(plug, h.Add(new ug_signal_recorder())->GetPlug(ug_signal_recorder::PN_IN));
        }
        h.Start();
        for (int b = 0; b < kWarmUpBlocks; ++b) h.Master().Process(kBlock);
    }
    // Index of the first audio plug in the given direction. It falls back to 0 when there is none,
    // so modules put in a row need an audio plug on the side that is joined.
    static int FirstAudio(ug_base* m, bool output)
    {
        for (UPlug* plug : m->plugs)
            if (plug->datatype == DT_FSAMPLE && plug->IsOutput() == output) return plug->index;
        return 0;
    }
    // Tables are dealt out in turn, so a fifth source would share table 0 with the first. A null
    // module adds the source without connecting it.
    void Stream(ug_base* m, int pin)
    {
        auto* source = h.Add(new ug_signal_source());
        const auto& table = tables[sources++ % 4];
        source->SetTable(table.data(), table.size());
        if (m) h.Connect(source, ug_signal_source::PN_OUT, m, pin);
    }

    EngineHarness h;
    std::vector<ug_base*> modules;
    std::vector<float> tables[4];
    int sources = 0;
};

void Run(benchmark::State& state, const std::vector<const char16_t*>& ids, const std::vector<Setting>& settings)
{
    Rig rig(ids, settings);
    // For the engine-only runs both counts are 0, so they pass this check.
    if (rig.modules.size() != ids.size()) {
        state.SkipWithError("a module library is not built");
        return;
    }
    for (auto _ : state) rig.h.Master().Process(kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
    // The rate is samples per second and the inversion makes it seconds per sample: 1000
    // iterations are 64000 samples, and 0.64 ms for them gives 10 ns.
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const char16_t* const kChorus = u"2V_Chorus_QJ2003_Pro";
// Plug indices, passed unchanged to SetValue and Connect, so they must match the module's own plug
// order. The gaps are deliberate jumps: CH_MOD2 is 4, CH_DEPTH 5, CH_FEEDBACK 6.
enum ChorusPin { CH_AUDIO_IN, CH_MOD1 = 3, CH_MOD2, CH_DEPTH, CH_FEEDBACK, CH_FEEDBACK_MODE = 10 };

// The audio input and both modulation inputs stream in each variant; a null depth, feedback or
// mode would stream as well.
void BM_TwoVoiceChorus(benchmark::State& state, const char16_t* depth, const char16_t* feedback, const char16_t* mode)
{
    Run(state, {kChorus},
        {{CH_AUDIO_IN, nullptr},
         {CH_MOD1, nullptr},
         {CH_MOD2, nullptr},
         {CH_DEPTH, depth},
         {CH_FEEDBACK, feedback},
         {CH_FEEDBACK_MODE, mode}});
}

const char16_t* const kDelay = u"FAST_Delay_Lpf_Lne_QJ2003";
enum DelayPin { DL_AUDIO_IN, DL_TIME, DL_FEEDBACK, DL_DAMPING, DL_MODE, DL_ACTIVE, DL_TIME_MODE = 8 };

// One source feeds the audio input; a null time or feedback adds a second.
void BM_DelayDamp(benchmark::State& state, const char16_t* mode, const char16_t* time, const char16_t* feedback)
{
    Run(state, {kDelay},
        {{DL_AUDIO_IN, nullptr},
         {DL_ACTIVE, u"1"},
         {DL_MODE, mode},
         {DL_TIME_MODE, u"1"},  // milliseconds
         {DL_TIME, time},
         {DL_FEEDBACK, feedback},
         {DL_DAMPING, u"3"}});
}

const char16_t* const kDriver = u"Chorus_Driver2a_QJ2004";
enum DriverPin { DR_PITCH, DR_SYNC, DR_ACCURACY = 8, DR_VOLT_MODE };

// With pitch and sync both given as strings nothing streams, and the cost is that of the module in
// an otherwise idle graph.
void BM_ChorusDriver(benchmark::State& state, const char16_t* pitch, const char16_t* accuracy,
                     const char16_t* volt_mode, const char16_t* sync)
{
    Run(state, {kDriver}, {{DR_PITCH, pitch}, {DR_ACCURACY, accuracy}, {DR_VOLT_MODE, volt_mode}, {DR_SYNC, sync}});
}

// The sleeper, then a rescaler, a saturator and a dual-input level.
void BM_SleeperChain(benchmark::State& state, const char16_t* wake)
{
    // Settings reach the first module alone, so pins 0 and 1 are the sleeper's. A null wake
    // streams that pin too, making two sources awake against one asleep.
    Run(state, {u"YQ_Sleeper", u"Bramwick Rescaler v2.0", u"XW-JQ Curvox", u"ST_Lev_Adj_QJ2003"},
        {{0, nullptr}, {1, wake}});
}

void BM_LibraryEngineOnly(benchmark::State& state)
{
    Run(state, {}, std::vector<Setting>(static_cast<size_t>(state.range(0)), Setting{0, nullptr}));
}

}  // namespace

BENCHMARK_CAPTURE(BM_TwoVoiceChorus, no_feedback, u"4", u"0", u"1");
BENCHMARK_CAPTURE(BM_TwoVoiceChorus, feedback_into_pre_delay, u"4", u"3", u"0");
BENCHMARK_CAPTURE(BM_TwoVoiceChorus, feedback_into_chorus, u"4", u"3", u"1");
BENCHMARK_CAPTURE(BM_TwoVoiceChorus, streaming_depth_into_pre_delay, nullptr, u"3", u"0");
BENCHMARK_CAPTURE(BM_TwoVoiceChorus, streaming_depth_into_chorus, nullptr, u"3", u"1");

BENCHMARK_CAPTURE(BM_DelayDamp, static_time, u"0", u"20", u"0");
BENCHMARK_CAPTURE(BM_DelayDamp, static_time_feedback, u"0", u"20", u"4");
BENCHMARK_CAPTURE(BM_DelayDamp, modulated_static_time, u"1", u"20", u"0");
BENCHMARK_CAPTURE(BM_DelayDamp, modulated_static_time_feedback, u"1", u"20", u"4");
BENCHMARK_CAPTURE(BM_DelayDamp, modulated_streaming_time, u"1", nullptr, u"0");
BENCHMARK_CAPTURE(BM_DelayDamp, modulated_streaming_time_feedback, u"1", nullptr, u"4");
BENCHMARK_CAPTURE(BM_DelayDamp, modulated_streaming_feedback, u"1", u"20", nullptr);

BENCHMARK_CAPTURE(BM_ChorusDriver, constant_rate, u"5", u"0", u"0", u"0");
BENCHMARK_CAPTURE(BM_ChorusDriver, octave_per_sample, nullptr, u"1", u"0", u"0");
BENCHMARK_CAPTURE(BM_ChorusDriver, linear_per_sample, nullptr, u"1", u"2", u"0");
BENCHMARK_CAPTURE(BM_ChorusDriver, synced_octave_per_sample, nullptr, u"1", u"0", nullptr);

BENCHMARK_CAPTURE(BM_SleeperChain, awake, nullptr);
BENCHMARK_CAPTURE(BM_SleeperChain, asleep, u"0");

// Matches runs by their streaming inputs: constant_rate has 0, static_time 1, awake 2, no_feedback
// 3.
BENCHMARK(BM_LibraryEngineOnly)->DenseRange(0, 3)->Name("BM_LibraryEngineOnly/sources");
