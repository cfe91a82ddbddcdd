// "Feedback Delay" and "Feedback Delay - MIDI" built from documents: the
// document module makes a send and a return half with no wire between
// them, so a loop through it starts and plays the comb response of one
// engine block of delay; the same loop without it is refused. The halves
// forward stream states one block later, copy themselves per voice as a
// pair, store as their own document classes, and the MIDI pair hands on
// every message exactly one block later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "document/CContainer.h"
#include "document/CFeedbackDelay.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "engine/VnException.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "modules/delays/ug_feedback_delay.h"
#include "modules/delays/ug_feedback_delay_midi.h"
#include "testkit/EngineHarness.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/TestModules.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

constexpr float kRate = 44100.0f;

// A document's graph on a headless host at a block size of choice.
struct DocumentGraph {
    explicit DocumentGraph(int block) : master(&host), block_(block) { master.SetBlockSize(block); }
    ~DocumentGraph()
    {
        if (top) {
            top->Close();
            b.Root()->ForgetDspModule();
            delete top;
        }
    }
    CUG* Add(const char16_t* type, const char16_t* title)
    {
        CUG* m = b.AddModule(b.Root(), CString(type), CString(title));
        EXPECT_NE(m, nullptr) << CString(type).ToUtf8();
        return m;
    }
    void Wire(CUG* from, const char16_t* out, CUG* to, const char16_t* in)
    {
        EXPECT_NE(b.Connect(b.Root(), PinNamed(from, CString(out)), PinNamed(to, CString(in))), nullptr);
    }
    // Builds and starts; false (and no graph) on a feedback loop.
    bool Build()
    {
        top = CreateContainerGraph(*b.Root(), master);
        if (!top) return false;
        try {
            FinishContainerGraph(*b.Root());
        } catch (const VnException& e) {
            EXPECT_EQ(e.GetKind(), VnException::FEEDBACK);
            return false;
        }
        master.AttachTopContainer(top);
        master.SetRunFlag(true);
        return true;
    }
    std::vector<float> Run(const std::vector<float>& input)
    {
        std::vector<float> output(input.size());
        for (size_t at = 0; at < input.size(); at += static_cast<size_t>(block_)) {
            float* ip = const_cast<float*>(input.data()) + at;
            float* op = output.data() + at;
            host.OutputModule()->SetHostBuffers(&op, 1);
            host.InputModule()->SetHostBuffers(&ip, 1);
            master.Process(block_);
        }
        return output;
    }
    // Every processing module of the given class in the top container's voices.
    template <class T>
    std::vector<T*> Find() const
    {
        std::vector<T*> found;
        for (int v = 0; v < top->VoiceCount(); ++v)
            for (ug_base* m : top->GetVoice(v)->modules)
                if (auto* t = dynamic_cast<T*>(m)) found.push_back(t);
        return found;
    }

    HeadlessHost host;
    VnAudioMaster master;
    ProjectBuilder b;
    ug_container* top = nullptr;
    int block_;
};

// In -> "Level Adj" (its second input at the default 8 V) -> Out, and its
// output back into its first input, through "Feedback Delay" when `closed`.
struct CombPatch : DocumentGraph {
    CombPatch(int block, bool through_delay) : DocumentGraph(block)
    {
        CUG* in = Add(u"VST Input", u"In");
        CUG* mix = Add(u"Level Adj", u"Mix");
        CUG* out = Add(u"VST Output", u"Out");
        Wire(in, u"Audio", mix, u"Input 1");
        Wire(mix, u"Output", out, u"Audio");
        if (through_delay) {
            delay = Add(u"Feedback Delay", u"Loop");
            Wire(mix, u"Output", delay, u"Audio In");
            Wire(delay, u"Audio Out", mix, u"Input 1");
        } else {
            CUG* back = Add(u"Level Adj", u"Back");
            Wire(mix, u"Output", back, u"Input 1");
            Wire(back, u"Output", mix, u"Input 1");
        }
    }
    CUG* delay = nullptr;
};

TEST(FeedbackDelayGraph, ALoopThroughItStartsAndPlaysTheCombResponseOfOneBlock)
{
    for (int block : {64, 96, 17}) {
        CombPatch patch(block, true);
        ASSERT_TRUE(patch.Build()) << block;
        ASSERT_NE(dynamic_cast<CFeedbackDelay*>(patch.delay), nullptr);
        const auto sends = patch.Find<ug_feedback_delay>();
        const auto returns = patch.Find<ug_feedback_delay_out>();
        ASSERT_EQ(sends.size(), 1u);
        ASSERT_EQ(returns.size(), 1u);
        EXPECT_EQ(sends[0]->Partner(), returns[0]);
        EXPECT_EQ(returns[0]->Partner(), sends[0]);
        // The return half runs first: it has no wired input.
        EXPECT_GT(returns[0]->sort_order, sends[0]->sort_order);

        const int n = 40 * block;
        std::vector<float> x(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<size_t>(i)] = static_cast<float>(0.3 * std::sin(i * 0.37) + (i == 10 ? 0.5 : 0.0));
        const auto y = patch.Run(x);
        // y[n] = g (x[n] + y[n - block]), g = 8 V = 0.8.
        std::vector<double> expected(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double fed = i >= block ? expected[static_cast<size_t>(i - block)] : 0.0;
            expected[static_cast<size_t>(i)] = 0.8 * (x[static_cast<size_t>(i)] + fed);
        }
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(y[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-5) << block << " at " << i;
    }
}

TEST(FeedbackDelayGraph, TheSameLoopWithoutItIsRefused)
{
    CombPatch patch(64, false);
    EXPECT_FALSE(patch.Build());
}

TEST(FeedbackDelayGraph, DelayTimeOutIsTheEngineBlockInMilliseconds)
{
    for (int block : {96, 64}) {
        CombPatch patch(block, true);
        ASSERT_TRUE(patch.Build());
        patch.Run(std::vector<float>(static_cast<size_t>(4 * block)));
        ug_feedback_delay_out* ret = patch.Find<ug_feedback_delay_out>().at(0);
        const float* out = ret->PlugAt(ug_feedback_delay_out::PN_DELAY_TIME_OUT)->GetSamplePointer();
        const auto expected = static_cast<float>(block * 100.0 / kRate);
        for (int i = 0; i < block; ++i) ASSERT_EQ(out[i], expected) << block;
        // It wrote one block and sleeps.
        EXPECT_TRUE(ret->IsIdle());
    }
    EXPECT_FLOAT_EQ(static_cast<float>(96 * 100.0 / kRate), 0.2176871f);
}

TEST(FeedbackDelayGraph, ADisabledFeedbackDelayBuildsNeitherHalf)
{
    CombPatch patch(64, true);
    patch.delay->SetDisabled(true);
    ASSERT_TRUE(patch.Build());
    EXPECT_TRUE(patch.Find<ug_feedback_delay>().empty());
    EXPECT_TRUE(patch.Find<ug_feedback_delay_out>().empty());
}

TEST(FeedbackDelayGraph, EveryVoiceOfAPolyphonicContainerGetsItsOwnLinkedPair)
{
    DocumentGraph g(64);
    CUG* in = g.Add(u"VST Input", u"In");
    CUG* cv = g.Add(u"Midi to CV", u"CV");
    CUG* level = g.Add(u"Level Adj", u"Level");
    CUG* delay = g.Add(u"Feedback Delay", u"Loop");
    CUG* out = g.Add(u"VST Output", u"Out");
    g.Wire(in, u"MIDI Out", cv, u"MIDI In");
    g.Wire(cv, u"Pitch", level, u"Input 1");
    g.Wire(cv, u"Gate", level, u"Input 2");
    g.Wire(level, u"Output", delay, u"Audio In");
    g.Wire(delay, u"Audio Out", level, u"Input 1");
    g.Wire(delay, u"Audio Out", out, u"Audio");
    ASSERT_TRUE(g.Build());
    ASSERT_GT(g.top->VoiceCount(), 1);
    int pairs = 0;
    for (int v = 0; v < g.top->VoiceCount(); ++v) {
        const auto& modules = g.top->GetVoice(v)->modules;
        std::vector<ug_feedback_delay*> sends;
        std::vector<ug_feedback_delay_out*> returns;
        for (ug_base* m : modules) {
            if (auto* s = dynamic_cast<ug_feedback_delay*>(m)) sends.push_back(s);
            if (auto* r = dynamic_cast<ug_feedback_delay_out*>(m)) returns.push_back(r);
        }
        ASSERT_EQ(sends.size(), 1u) << "voice " << v;
        ASSERT_EQ(returns.size(), 1u) << "voice " << v;
        EXPECT_EQ(sends[0]->Partner(), returns[0]) << "voice " << v;
        EXPECT_EQ(returns[0]->Partner(), sends[0]) << "voice " << v;
        ++pairs;
    }
    EXPECT_EQ(pairs, g.top->VoiceCount());
}

TEST(FeedbackDelayGraph, TheDocumentModulesStoreAndLoadAsTheirOwnClasses)
{
    ProjectBuilder b;
    b.AddModule(b.Root(), CString(u"Feedback Delay"), CString(u"Audio Loop"));
    b.AddModule(b.Root(), CString(u"Feedback Delay - MIDI"), CString(u"Midi Loop"));
    const std::vector<uint8_t> bytes = b.Store();
    for (const char* name : {"CFeedbackDelay", "CFeedbackDelayMidi"})
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), name, name + std::strlen(name)), bytes.end()) << name;
    auto loaded = vn::testkit::LoadProject(bytes);
    int audio = 0, midi = 0;
    for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;) {
        CUG* m = loaded->root->GetNextModule(pos);
        if (dynamic_cast<CFeedbackDelay*>(m) && m->GetTitle() == CString(u"Audio Loop")) ++audio;
        if (dynamic_cast<CFeedbackDelayMidi*>(m) && m->GetTitle() == CString(u"Midi Loop")) ++midi;
    }
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(midi, 1);
}

// --- stream states, on a pair joined by hand ---

struct HandPair {
    HandPair() : h(kRate, 64)
    {
        h.AddVstIn(0);
        h.AddVstOut(0);
        source = h.Add(new ug_test_signal());
        send = h.Add(new ug_feedback_delay());
        ret = h.Add(new ug_feedback_delay_out());
        send->JoinPartner(*ret);
        probe = h.Add(new ug_test_probe());
        h.Connect(source, ug_test_signal::PN_OUT, send, ug_feedback_delay::PN_AUDIO_IN);
        // Drawn from the send half's output: it reaches the return half's.
        h.Connect(send, ug_feedback_delay::PN_AUDIO_OUT, probe, ug_test_probe::PN_IN);
    }
    // The stream states the probe saw on its input, with their times.
    std::vector<std::pair<int, uint32_t>> States() const
    {
        std::vector<std::pair<int, uint32_t>> states;
        for (const auto& e : probe->log)
            if (e.kind == 's' && e.a == ug_test_probe::PN_IN) states.emplace_back(e.b, e.clock);
        return states;
    }
    void Run(int frames)
    {
        for (int done = 0; done < frames; done += 64) h.Master().Process(64);
    }
    EngineHarness h;
    ug_test_signal* source;
    ug_feedback_delay* send;
    ug_feedback_delay_out* ret;
    ug_test_probe* probe;
};

TEST(FeedbackDelayPair, StreamStatesFollowOneBlockLaterAndARepeatedConstantIsNotForwarded)
{
    HandPair p;
    ASSERT_EQ(p.ret->PlugAt(ug_feedback_delay_out::PN_AUDIO_OUT)->connectors.size(), 1u);
    EXPECT_TRUE(p.send->PlugAt(ug_feedback_delay::PN_AUDIO_OUT)->connectors.empty());
    // Streams from 0, holds 0.3 from 1000, 0.3 again from 2000 (a new
    // report of the same constant), then 0.6 from 3000.
    p.source->Streaming(std::vector<float>(1000, 0.1f)).Static(0.3f, 1000).Static(0.3f, 1000).Static(0.6f);
    p.h.Start();
    p.Run(5000);
    const std::vector<std::pair<int, uint32_t>> expected = {
        {ST_STATIC, 0},  // the return half's own report at open
        {ST_RUN, 64},
        {ST_STATIC, 1064},
        {ST_STATIC, 3064},
    };
    EXPECT_EQ(p.States(), expected);
    // The samples follow one block later too, and the send half sleeps a
    // block after its input turned static.
    const float* out = p.ret->AudioOutBuffer();
    EXPECT_EQ(out[10], 0.6f);
    EXPECT_TRUE(p.send->IsIdle());
    EXPECT_TRUE(p.ret->IsIdle());
}

// --- the MIDI pair ---

struct MidiLoop {
    explicit MidiLoop(bool loop_back) : h(kRate, 64)
    {
        CUG* in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
        delay = b.AddModule(b.Root(), CString(u"Feedback Delay - MIDI"), CString(u"Loop"));
        CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
        b.Connect(b.Root(), PinNamed(in, CString(u"MIDI Out")), PinNamed(delay, CString(u"MIDI In")));
        b.Connect(b.Root(), PinNamed(delay, CString(u"MIDI Out")), PinNamed(out, CString(u"MIDI In")));
        if (loop_back) b.Connect(b.Root(), PinNamed(delay, CString(u"MIDI Out")), PinNamed(delay, CString(u"MIDI In")));
        h.BuildFromDocument(b.Root());
        h.Start();
    }
    std::vector<HostMidiMessage> Block(const std::vector<HostMidiMessage>& midi = {})
    {
        AudioChannels in, out;
        std::vector<HostMidiMessage> sent;
        h.ProcessBlock(in, out, 64, midi, &sent);
        return sent;
    }
    ProjectBuilder b;
    EngineHarness h;
    CUG* delay = nullptr;
};

TEST(FeedbackDelayMidi, EveryMessageLeavesExactlyOneBlockLaterUnchanged)
{
    MidiLoop m(false);
    ASSERT_NE(dynamic_cast<CFeedbackDelayMidi*>(m.delay), nullptr);
    std::vector<HostMidiMessage> in;
    // A note on every channel, and a SysEx longer than four bytes.
    for (uint8_t channel = 0; channel < 16; ++channel)
        in.push_back({10 + channel, {static_cast<uint8_t>(0x90 | channel), 60, 100}});
    in.push_back({40, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x02, 0x03, 0xF7}});
    EXPECT_TRUE(m.Block(in).empty());
    EXPECT_EQ(m.Block(), in);
    EXPECT_TRUE(m.Block().empty());
}

TEST(FeedbackDelayMidi, AMidiLoopThroughItStartsAndRepeatsEveryBlock)
{
    MidiLoop m(true);
    const std::vector<HostMidiMessage> note = {{10, {0x90, 60, 100}}};
    EXPECT_TRUE(m.Block(note).empty());
    for (int block = 1; block <= 5; ++block) EXPECT_EQ(m.Block(), note) << block;
}

}  // namespace
