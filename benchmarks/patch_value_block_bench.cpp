// Saving and loading the patch value block (the host's chunk) of a bank with
// many parameters, and the GUI-side cost of one parameter write.

#include "document/UniqueSnowflakeMap.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchManagerServices.h"
#include "parameters/PatchParameter.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMemFile.h"
#include "testkit/ArchiveBytes.h"

#include <benchmark/benchmark.h>

namespace {

// Times saving and loading a bank of float parameters as one block of bytes, and writing a value
// to a single parameter, with a stub in place of the services the patch manager asks for. Populate
// joins manager, stub and parameters, and has to run before a save, load or write. The load
// benchmark reads back a block saved by the same manager, so block and parameters agree.
class BenchServices final : public PatchManagerServices {
public:
    UniqueSnowflakeMap& GetHandleMap() override { return map; }
    interThreadQue* GetDspQueue() override { return nullptr; }
    int32_t GetContainerHandle() override { return 1; }
    // Has to agree with the 128 patches that Populate fills for each parameter.
    int32_t GetNumPrograms() override { return 128; }
    bool IgnoresProgramChange(CUG*) override { return false; }
    std::u16string GetModulePath(CUG*) override { return {}; }
    bool IsWithin(CUG*, int32_t) override { return false; }
    int32_t GetPluginKind(CUG*) override { return 0; }
    UniqueSnowflakeMap map{1};
};

// The manager is handed a pointer to the services, so callers declare the services first and the
// manager is destroyed before them.
void Populate(CPatchManager& manager, BenchServices& services, int count)
{
    manager.SetServices(&services);
    for (int k = 0; k < count; ++k) {
        auto* p = new PatchParameter_float();
        p->SetHandle(1000 + k);
        p->SetIgnoreProgramChange(false);
        p->SetModule(reinterpret_cast<CUG*>(static_cast<uintptr_t>(16 * (k / 8 + 1))));
        p->AllocateStorage(true, -1);
        // Needs the storage allocated just above. Values vary by parameter and patch: k = 3 in
        // patch 5 holds 8.
        for (int patch = 0; patch < 128; ++patch) p->SetValue(static_cast<float>(k + patch), 0, patch);
        manager.AddParameter(p);
        services.map.Insert(p);
    }
}

void BM_SaveBank(benchmark::State& state)
{
    BenchServices services;
    CPatchManager manager;
    Populate(manager, services, static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const auto block = vn::testkit::StoreBytes([&](CArchive& ar) { manager.SavePatchValueBlock(ar, false); });
        bytes = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SaveBank)->Arg(16)->Arg(256);

void BM_LoadBank(benchmark::State& state)
{
    BenchServices services;
    CPatchManager manager;
    Populate(manager, services, static_cast<int>(state.range(0)));
    const auto block = vn::testkit::StoreBytes([&](CArchive& ar) { manager.SavePatchValueBlock(ar, false); });
    for (auto _ : state) {
        // A fresh archive per pass starts reading at the front of the block again; its
        // construction is part of the measured time.
        vn::testkit::LoadArchive archive(block);
        benchmark::DoNotOptimize(manager.LoadPatchValueBlock(archive.ar(), false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(block.size()) * state.iterations());
}
BENCHMARK(BM_LoadBank)->Arg(16)->Arg(256);

void BM_ParameterWrite(benchmark::State& state)
{
    BenchServices services;
    CPatchManager manager;
    Populate(manager, services, 1);
    PatchParameter_base* p = manager.Parameters().front();
    float v = 0.0f;
    for (auto _ : state) {
        v += 1.0f;
        // The value goes in as raw bytes, 4 being the size of the float.
        p->SetField(FT_VALUE, &v, 4, 0, -1);
    }
}
BENCHMARK(BM_ParameterWrite);

}  // namespace
