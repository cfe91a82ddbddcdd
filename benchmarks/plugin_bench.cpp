// The plug-in's processing cost per sample for its default project: whole
// host blocks through the VST 2 process entry, MIDI-free and with a MIDI
// event per block. Items processed are samples (frames).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVstEntry.h"
#include "testkit/TestProjects.h"

namespace {

// Answers the version query with 2400, the VST 2 number for 2.4, and every other request with 0.
intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Holds one plug-in instance, resumed and ready to process, with its stereo buffers. ip and op
// point into the vectors, so resizing in or out later would leave them dangling.
struct Instance {
    explicit Instance(int32_t block)
    {
        // The level test project, which is the default project today.
        static const std::vector<uint8_t> bytes = vn::testkit::ReadTestProject("level");
        // The lambda needs no capture because bytes is static. The opener has to be set before
        // VnVstMain and is cleared straight after, so it covers this one construction.
        CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
            return OpenProjectBytes(bytes, nullptr, error);
        });
        e = VnVstMain(&QuietHost);
        CVarnolaAppVST::SetProjectOpener({});
        // Rate and block size are set before effMainsChanged with value 1 switches processing on.
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, block, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<size_t>(block));
            out[c].resize(static_cast<size_t>(block));
            // The right channel runs one sample ahead of the left: in[1][0] equals in[0][1], so
            // the two inputs differ.
            for (int32_t i = 0; i < block; ++i) in[c][i] = 0.5f * std::sin(0.01f * static_cast<float>(i + c));
            ip[c] = in[c].data();
            op[c] = out[c].data();
        }
    }
    ~Instance() { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }
    AEffect* e = nullptr;
    std::vector<float> in[2], out[2];
    float* ip[2];
    float* op[2];
};

void BM_PluginProcess(benchmark::State& state)
{
    const auto block = static_cast<int32_t>(state.range(0));
    // Built outside the timed loop, so loading the project and opening the plug-in are not
    // measured.
    Instance p(block);
    for (auto _ : state) {
        p.e->processReplacing(p.e, p.ip, p.op, block);
        benchmark::DoNotOptimize(p.out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_PluginProcess)->Arg(32)->Arg(128)->Arg(512)->Arg(4096);

void BM_PluginProcessWithMidi(benchmark::State& state)
{
    const auto block = static_cast<int32_t>(state.range(0));
    Instance p(block);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = 24;
    // Places the event mid-block: frame 64 of 128, or 256 of 512.
    note.deltaFrames = block / 2;
    // Note-on for channel 1, key 60, velocity 100. The cast is needed because 0x90 is beyond a
    // signed char.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[2];
    } events{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    for (auto _ : state) {
        // Events go in before the block they belong to. The same note-on is sent every iteration,
        // with no note-off between.
        p.e->dispatcher(p.e, effProcessEvents, 0, 0, &events, 0.0f);
        p.e->processReplacing(p.e, p.ip, p.op, block);
        benchmark::DoNotOptimize(p.out[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_PluginProcessWithMidi)->Arg(128)->Arg(512);

}  // namespace
