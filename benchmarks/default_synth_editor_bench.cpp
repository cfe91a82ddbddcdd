// One idle turn of the default synth's open editor, headless: the values
// that came back from the audio side since the last turn are handed to the
// panel (the meter's level, a knob the host moved and its readout) and the
// dirty parts are painted. The audio blocks and the host's automation
// between turns are not timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "platform/wnd/Messaging.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVst.h"
#include "shell/VnVstEntry.h"
#include "testkit/ToolProcess.h"

namespace {

constexpr int32_t kBlock = 512;
constexpr int kWidth = 600, kHeight = 200;
constexpr int kChordNotes = 3;

intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The synth of vn_vst.so, playing a held chord, with its panel open in a
// view of the editor's size.
struct OpenSynthEditor {
    OpenSynthEditor()
    {
        static const std::vector<uint8_t> bytes =
            tooltest::ReadBytes(std::string(VN_BINARY_DIR) + "/default_project.vnproj");
        CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
            return OpenProjectBytes(bytes, nullptr, error);
        });
        e = VnVstMain(&QuietHost);
        CVarnolaAppVST::SetProjectOpener({});
        if (!e) return;
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (int c = 0; c < 2; ++c) {
            in[c].assign(kBlock, 0.0f);
            out[c].resize(kBlock);
            ip[c] = in[c].data();
            op[c] = out[c].data();
        }
        Play(0x90, 100);
        view.SetRect(CRect(0, 0, kWidth, kHeight));
        Object().GetTopContainer()->CreatePanelView(view);
        view.Open();
        vn::wnd::RunUntilIdle();
    }
    ~OpenSynthEditor()
    {
        if (!e) return;
        view.Close();
        view.ForgetGuiPins();
        view.DeleteOwnedChildren();
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }
    OpenSynthEditor(const OpenSynthEditor&) = delete;
    OpenSynthEditor& operator=(const OpenSynthEditor&) = delete;

    VnVst& Object() const { return *static_cast<VnVst*>(static_cast<AudioEffect*>(e->object)); }

    // A block with the chord's notes (status 0x90 on, 0x80 off) at its start.
    void Play(int status, int velocity)
    {
        VstMidiEvent notes[kChordNotes]{};
        struct {
            int32_t numEvents;
            intptr_t reserved;
            VstEvent* events[kChordNotes];
        } list{kChordNotes, 0, {}};
        for (int i = 0; i < kChordNotes; ++i) {
            notes[i].type = kVstMidiType;
            notes[i].byteSize = sizeof(VstMidiEvent);
            notes[i].midiData[0] = static_cast<char>(status);
            notes[i].midiData[1] = static_cast<char>(57 + 4 * i);
            notes[i].midiData[2] = static_cast<char>(velocity);
            list.events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
        }
        e->dispatcher(e, effProcessEvents, 0, 0, &list, 0.0f);
        Block();
    }

    void Block() { e->processReplacing(e, ip, op, kBlock); }

    AEffect* e = nullptr;
    CVarnolaViewVST view;
    std::vector<float> in[2], out[2];
    float* ip[2]{};
    float* op[2]{};
};

void BM_DefaultSynthEditorIdleTurn(benchmark::State& state)
{
    OpenSynthEditor synth;
    if (!synth.e) {
        state.SkipWithError("the default synth did not open");
        return;
    }
    constexpr int32_t kCutoff = 1;  // the host's order: Attack, Cutoff, ...
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        synth.Block();
        synth.e->setParameter(synth.e, kCutoff, 0.3f + 0.4f * static_cast<float>(turn++ % 2));
        state.ResumeTiming();
        synth.Object().GetApp().OnIdle();
        vn::wnd::RunUntilIdle();
    }
    benchmark::DoNotOptimize(synth.out[0][0]);
}
BENCHMARK(BM_DefaultSynthEditorIdleTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
