// Cost of a small voice chain ("Midi to CV" -> gate-driven gain -> shared
// output) per active voice: every voice holds a note and a pitch bend that
// changes every block keeps each voice's pitch, and so its gain, streaming.
#include <benchmark/benchmark.h>

#include <vector>

#include "testkit/VoiceRig.h"

namespace {

void BM_VoiceChain(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    VoiceRig rig(voices, 0);
    rig.Start();
    std::vector<HostMidiMessage> notes;
    for (int v = 0; v < voices; ++v) notes.push_back(VoiceRig::On(40 + v));
    // Bend keeps the pitch (and so every voice's gain) streaming.
    rig.Block(notes);
    bool up = true;
    for (auto _ : state) {
        const std::vector<HostMidiMessage> bend = {{0, {0xE0, 0x00, static_cast<uint8_t>(up ? 0x7F : 0x00)}}};
        up = !up;
        benchmark::DoNotOptimize(rig.Block(bend));
    }
    state.SetItemsProcessed(state.iterations() * voices * VoiceRig::kBlock);
    state.counters["voices"] = voices;
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * voices * VoiceRig::kBlock,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceChain)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
