// Cost of reading and writing a project's object graph (containers,
// modules, pins, wires, type records), as a plug-in instance pays it when it
// is constructed.
#include <benchmark/benchmark.h>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "shell/CVarnolaDocVST.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {
// `containers` nested containers of `modules` chained mixers each.
std::vector<uint8_t> MakeProject(int containers, int modules, bool document = false)
{
    ProjectBuilder b;
    for (int c = 0; c < containers; ++c) {
        CContainer* box = b.AddContainer(b.Root(), u"Box");
        CUG* previous = nullptr;
        for (int m = 0; m < modules; ++m) {
            CUG* mixer = b.AddModule(box, u"Test Mixer");
            if (previous) b.Connect(box, PinNamed(previous, u"Out"), PinNamed(mixer, u"Spare"));
            previous = mixer;
        }
    }
    return document ? b.StoreDocument(DocumentSettings()) : b.Store();
}

void BM_ProjectLoad(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = MakeProject(8, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<Project> project = LoadProject(bytes);
        benchmark::DoNotOptimize(project->root);
    }
    state.SetItemsProcessed(state.iterations() * 8 * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProjectLoad)->Arg(16)->Arg(128);

void BM_ProjectLoadOneContainer(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = MakeProject(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<Project> project = LoadProject(bytes);
        benchmark::DoNotOptimize(project->root);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProjectLoadOneContainer)->Arg(128)->Arg(500)->Unit(benchmark::kMillisecond);

// The plug-in's path: the whole document archive, header and all, read by
// the document class a plug-in instance uses.
void BM_DocumentRead(benchmark::State& state)
{
    std::vector<uint8_t> bytes = MakeProject(1, static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        CVarnolaDocVST doc(nullptr);
        benchmark::DoNotOptimize(doc.ReadProject(bytes, "bench"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DocumentRead)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ProjectStore(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = MakeProject(8, static_cast<int>(state.range(0)));
    std::unique_ptr<Project> project = LoadProject(bytes);
    for (auto _ : state) benchmark::DoNotOptimize(StoreProject(project->root));
    state.SetItemsProcessed(state.iterations() * 8 * state.range(0));
}
BENCHMARK(BM_ProjectStore)->Arg(16)->Arg(128);
}  // namespace
