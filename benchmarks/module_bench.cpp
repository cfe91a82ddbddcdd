// The cost of each registered module's processing per sample, built alone in
// the engine with streaming inputs (testkit's ModuleRig), one benchmark per
// type, the types of the module libraries the build makes included.
// BM_Module/(engine only) times the same engine with no module: the
// signal sources, recorders and the run list, to subtract.
#include <benchmark/benchmark.h>

#include <cmath>

#include "benchmarks/ModuleBenchmarks.h"
#include "testkit/ModuleLibraries.h"
#include "testkit/ModuleRig.h"

using vn::testkit::ModuleRig;

namespace {

constexpr int kBlock = 512;

void ProcessModule(benchmark::State& state, const CString& id)
{
    ModuleRig rig(id);
    std::vector<float> table(1000);
    for (size_t i = 0; i < table.size(); ++i) table[i] = 0.3f * std::sin(0.0062831853f * static_cast<float>(i));
    rig.SetPeriodicSignal(std::move(table));
    rig.Start(0);
    const std::vector<int> blocks{kBlock};
    for (auto _ : state) rig.Run(kBlock, blocks);
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

void RegisterModuleBenchmarks()
{
    benchmark::RegisterBenchmark("BM_Module/(engine only)", [](benchmark::State& s) { ProcessModule(s, CString()); });
    vn::testkit::RegisterBuiltModuleLibraries();
    for (const CString& id : ModuleRig::ProcessingTypes()) {
        // Types the conformance test cannot run alone are not timed alone either.
        if (id == u"Container" || id == u"VST Input" || id == u"VST Output" || id == u"VoiceMonitor") continue;
        benchmark::RegisterBenchmark(("BM_Module/" + id.ToUtf8()).c_str(),
                                     [id](benchmark::State& s) { ProcessModule(s, id); });
    }
}
