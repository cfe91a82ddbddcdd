// Loading a project as the plug-in does, from its archive to the built and
// sorted engine graph: the document read, the module graph made, voices
// set up and the execution order found, to the instance resumed. The
// project is a chain of "Level Adj" stages from the first input to the
// first output, each stage scaled by the signal two stages back (two wires
// a stage), at 16 to 2,000 stages. Each iteration loads it and the same
// project without stages, alternately; the counter is what the stages add,
// in microseconds per stage, which should stay flat as the project grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "platform/vst2/Opcodes.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVstEntry.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

IPlug* Pin(CUG* module, const char16_t* name)
{
    IPlug* pin = module ? PinNamed(module, CString(name)) : nullptr;
    if (pin == nullptr) throw std::runtime_error("a pin of the load benchmark's project is missing");
    return pin;
}

std::vector<uint8_t> ChainProject(int stages)
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), u"Chain");
    CUG* io = patch->EnsureIOModule();
    IPlug* signal = io->FindLastSparePlug();
    IPlug* before = signal;
    for (int s = 0; s < stages; ++s) {
        CUG* stage = b.AddModule(patch, CString(u"Level Adj"), CString(u"Stage"));
        b.Connect(patch, signal, Pin(stage, u"Input 1"));
        b.Connect(patch, before, Pin(stage, u"Input 2"));
        before = signal;
        signal = Pin(stage, u"Output");
    }
    b.Connect(patch, signal, io->FindLastSparePlug());
    DocumentSettings settings;
    settings.projectName = u"Chain";
    return b.StoreDocument(settings);
}

// Seconds from the archive to the resumed instance.
double LoadSeconds(const std::vector<uint8_t>& bytes)
{
    static const std::vector<uint8_t>* current = nullptr;
    current = &bytes;
    CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
        return OpenProjectBytes(*current, nullptr, error);
    });
    const auto t0 = std::chrono::steady_clock::now();
    AEffect* e = VnVstMain(&QuietHost);
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    const auto t1 = std::chrono::steady_clock::now();
    CVarnolaAppVST::SetProjectOpener({});
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_LoadToEngineGraph(benchmark::State& state)
{
    const int stages = static_cast<int>(state.range(0));
    const std::vector<uint8_t> bytes = ChainProject(stages), empty = ChainProject(0);
    double total = 0.0, fixed = 0.0;
    for (auto _ : state) {
        const double seconds = LoadSeconds(bytes);
        fixed += LoadSeconds(empty);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["us_per_module"] = 1e6 * (total - fixed) / (static_cast<double>(state.iterations()) * stages);
}
BENCHMARK(BM_LoadToEngineGraph)->Arg(16)->Arg(128)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
