// Hosting a VST 2 plug-in inside a patch, per 64-sample host block: the
// pass-through probe plug-in called directly, then the same plug-in as a
// "VST Plugin" module between the patch's audio input and output (its
// direct and its aligned mode), and that patch's input wired straight to its
// output for the engine's own share. Items processed are samples (frames).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/Ctl_VST_Plugin.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "platform/vst2/Opcodes.h"
#include "registry/IPlug.h"
#include "registry/LoadedVstPlugin.h"
#include "registry/ModuleRegistry.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

namespace {

constexpr int kBlock = 64;

CString ProbePath()
{
    return CString::FromUtf8((std::filesystem::path(VN_BINARY_DIR) / "tests/plugins/vn_hosted_probe.so").string());
}

IPlug* NthPin(CUG* module, const char16_t* name, int n)
{
    for (IPlug* pin : module->Plugs())
        if (pin->GetName() == name && n-- == 0) return pin;
    return nullptr;
}

AudioChannels Signal()
{
    AudioChannels in(2, std::vector<float>(kBlock));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i) in[c][i] = 0.5f * std::sin(0.01f * static_cast<float>(i + c));
    return in;
}

void BM_HostedPluginCalledDirectly(benchmark::State& state)
{
    LoadedVstPlugin plugin(nullptr);
    if (plugin.Load(ProbePath()) != 0) {
        state.SkipWithError("the probe plug-in is not built");
        return;
    }
    plugin.SetSampleRate(44100.0f);
    plugin.SetBlockSize(kBlock);
    plugin.Resume();
    AudioChannels in = Signal(), out(2, std::vector<float>(kBlock));
    float* ip[2] = {in[0].data(), in[1].data()};
    float* op[2] = {out[0].data(), out[1].data()};
    AEffect* e = plugin.Effect();
    for (auto _ : state) {
        e->processReplacing(e, ip, op, kBlock);
        benchmark::DoNotOptimize(out[0][0]);
    }
    plugin.Suspend();
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_HostedPluginCalledDirectly);

// range(0): 0 no plug-in (input wired to output), 1 the plug-in, 2 the
// plug-in in aligned mode.
void BM_HostedPluginInPatch(benchmark::State& state)
{
    const int64_t kind = state.range(0);
    vn::testkit::ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"));
    Ctl_VST_Plugin* vst = nullptr;
    if (kind != 0) {
        vst = dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin")));
        vst->LoadPlugin(ProbePath());
        b.Root()->InsertChild(vst);
        vst->Attach(false);
        if (!vst->Plugin().IsLoaded()) {
            state.SkipWithError("the probe plug-in is not built");
            return;
        }
        if (kind == 2) vst->FindPlugByName(CString(u"Data Alignment Fix"))->SetDefault(CString(u"1"));
    }
    for (int c = 0; c < 2; ++c) {
        if (vst) {
            b.Connect(b.Root(), NthPin(in, u"Audio", c), NthPin(vst, u"Signal in", c));
            b.Connect(b.Root(), NthPin(vst, u"Signal Out", c), NthPin(out, u"Audio", c));
        } else {
            b.Connect(b.Root(), NthPin(in, u"Audio", c), NthPin(out, u"Audio", c));
        }
    }
    EngineHarness engine(44100.0f, kBlock);
    engine.BuildFromDocument(b.Root());
    engine.Start();
    AudioChannels input = Signal(), output(2, std::vector<float>(kBlock));
    float* ip[2] = {input[0].data(), input[1].data()};
    float* op[2] = {output[0].data(), output[1].data()};
    for (auto _ : state) {
        // As the plug-in's process call does: the host's buffers, then the engine.
        engine.VstOut()->SetHostBuffers(op, 2);
        engine.VstIn()->SetHostBuffers(ip, 2);
        engine.Master().Process(kBlock);
        benchmark::DoNotOptimize(output[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_HostedPluginInPatch)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
