// Cost of a small voice chain ("Midi to CV" -> gate-driven gain -> shared
// output) per active voice: every voice holds a note and a pitch bend that
// changes every block keeps each voice's pitch, and so its gain, streaming.
// The timed loop drives the engine directly, as the plug-in's process call
// does, so no harness buffers or message lists are timed with the voices.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/VoiceRig.h"

namespace {

void BM_VoiceChain(benchmark::State& state)
{
    const int voices = static_cast<int>(state.range(0));
    VoiceRig rig(voices, 0);
    rig.Start();
    std::vector<HostMidiMessage> notes;
    for (int v = 0; v < voices; ++v) notes.push_back(VoiceRig::On(40 + v));
    rig.Block(notes);
    ug_vst_in* in = rig.h.VstIn();
    ug_vst_out* out = rig.h.VstOut();
    std::vector<float> output(VoiceRig::kBlock);
    float* outputs[1] = {output.data()};
    // Bend fully up, then fully down: status | data1 << 8 | data2 << 16.
    constexpr uint32_t kBendUp = 0xE0u | 0x7Fu << 16;
    constexpr uint32_t kBendDown = 0xE0u;
    bool up = true;
    for (auto _ : state) {
        out->SetHostBuffers(outputs, 1);
        in->GetMidiOutput().SendShortMsg(out->sample_clock, up ? kBendUp : kBendDown);
        up = !up;
        rig.h.Master().Process(VoiceRig::kBlock);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * voices * VoiceRig::kBlock);
    state.counters["voices"] = voices;
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * voices * VoiceRig::kBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VoiceChain)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
