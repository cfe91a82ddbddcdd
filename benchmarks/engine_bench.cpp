// Engine cost: per module per sub-block for a chain of simple modules, and a
// whole pass-through (VST Input -> gain -> VST Output) per host block.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

// Wires test gains between a VST input and a VST output in an EngineHarness, starts it once, and
// then times Process() on host blocks. One benchmark strings many gains in a row to find the cost
// of a module, the other runs two parallel channels to find the cost of a frame. Wiring comes
// before Start(), and the host buffers are handed over before each Process().
constexpr int kHostBlock = 512;  // engine sub-blocks of 128

void BM_EngineChainPerModulePerSubBlock(benchmark::State& state)
{
    const int modules = static_cast<int>(state.range(0));
    EngineHarness h(44100.0f, kHostBlock);
    auto* in = h.AddVstIn(1);
    auto* out = h.AddVstOut(1);
    // prev and prev_pin name the output that the next module is wired from; after the loop they
    // name the end of the chain.
    ug_base* prev = in;
    int prev_pin = ug_vst_in::PN_FIRST_AUDIO;
    for (int i = 0; i < modules; ++i) {
        auto* g = h.Add(new ug_test_gain(1.0f));
        h.Connect(prev, prev_pin, g, ug_test_gain::PN_IN);
        prev = g;
        prev_pin = ug_test_gain::PN_OUT;
    }
    h.Connect(prev, prev_pin, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Start();
    std::vector<float> l(kHostBlock, 0.1f), o(kHostBlock);
    float* ins[1] = {l.data()};
    float* outs[1] = {o.data()};
    // With sub-blocks of 128 this is 512 / 128 = 4, so 100 modules give 400 items per iteration.
    const int sub_blocks = kHostBlock / h.Master().GetBlockSize();
    for (auto _ : state) {
        out->SetHostBuffers(outs, 1);
        in->SetHostBuffers(ins, 1);
        h.Master().Process(kHostBlock);
        benchmark::DoNotOptimize(o.data());
    }
    // Items: module calls (chain modules x sub-blocks); the time per item is
    // the cost of one module for one sub-block of 128 samples.
    state.SetItemsProcessed(state.iterations() * modules * sub_blocks);
    state.counters["sub_block"] = h.Master().GetBlockSize();
    // The two flags together turn the count into time per call: 20 microseconds for 400 calls give
    // 50 ns.
    state.counters["ns_per_module_sub_block"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * modules * sub_blocks,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineChainPerModulePerSubBlock)->Arg(100);

void BM_EnginePassThrough(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    // The harness gets the same block size that each Process() call passes.
    EngineHarness h(44100.0f, frames);
    auto* in = h.AddVstIn(2);
    auto* out = h.AddVstOut(2);
    for (int c = 0; c < 2; ++c) {
        auto* g = h.Add(new ug_test_gain(0.5f));
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + c, g, ug_test_gain::PN_IN);
        h.Connect(g, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO + c);
    }
    h.Start();
    std::vector<float> l(static_cast<size_t>(frames), 0.1f), r(static_cast<size_t>(frames), 0.2f);
    std::vector<float> ol(static_cast<size_t>(frames)), orr(static_cast<size_t>(frames));
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    for (auto _ : state) {
        out->SetHostBuffers(outs, 2);
        in->SetHostBuffers(ins, 2);
        h.Master().Process(frames);
        benchmark::DoNotOptimize(ol.data());
    }
    // A stereo block of 64 frames counts as 64 items, not 128.
    state.SetItemsProcessed(state.iterations() * frames);  // samples (frames)
}
BENCHMARK(BM_EnginePassThrough)->Arg(64)->Arg(512);

}  // namespace
