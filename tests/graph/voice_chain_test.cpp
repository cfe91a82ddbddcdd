// Voice chains built from documents as the plug-in builds them: a "Midi to
// CV" inside a "Container" drives a per-voice "Oscillator" whose signal
// leaves the container, straight or through other modules. The engine puts a
// voice mute and an adder where a voice's signal meets a module that all
// voices share.
//
// A voice ends once its key is released and its output has fallen quiet: its
// monitor then retires it. A bare oscillator never falls quiet, so after the
// release its voice keeps sounding and stays busy until a new note needs the
// voice: that note steals it, and when the note has to wait for it the mute
// fades it out so that it can be retired.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "registry/IPlug.h"
#include "testkit/DspMeasure.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

constexpr int kBlock = 64;
constexpr float kRate = 44100.0f;
constexpr int kWindow = 8192;  // samples measured for a pitch
constexpr int kSettle = 1024;  // samples left out after a note starts
constexpr int kSaw = 1;        // "Waveform" choice

double KeyFrequency(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

struct PinValue {
    const char16_t* module;
    const char16_t* pin;
    const char16_t* value;
};

struct Wire {
    const char16_t* from_module;
    const char16_t* from_pin;
    const char16_t* to_module;
    const char16_t* to_pin;
};

struct Module {
    const char16_t* type;
    const char16_t* ref;
};

struct ChainCase {
    const char* name;
    std::vector<Module> modules;
    std::vector<Wire> wires;
    std::vector<PinValue> values;
    PinValue last_output;
    // The chain falls quiet after the release (the gate closes the VCA);
    // otherwise it keeps streaming and its voice keeps sounding.
    bool quiet_after_release;
};

// Root: "VST Input" -> container "Voice" (a 16-voice "Midi to CV" named
// Keys, Keys.Pitch -> Osc.Pitch, a saw "Oscillator", and the chain's own
// modules and wires) -> "VST Output".
class VoiceChainRig {
public:
    explicit VoiceChainRig(const ChainCase& chain, int polyphony = 16, int reserve = 3) : master_(&host_)
    {
        master_.SetBlockSize(kBlock);
        CUG* in = b_.AddModule(b_.Root(), CString(u"VST Input"), CString(u"In"));
        CUG* out = b_.AddModule(b_.Root(), CString(u"VST Output"), CString(u"Out"));
        box_ = b_.AddContainer(b_.Root(), CString(u"Voice"));
        CUG* io = box_->EnsureIOModule();
        Add(u"Midi to CV", u"Keys");
        Add(u"Oscillator", u"Osc");
        for (const Module& m : chain.modules) Add(m.type, m.ref);
        Set(u"Keys", u"Polyphony", Number(polyphony));
        Set(u"Keys", u"Polyphony Reserve", Number(reserve));
        Set(u"Osc", u"Waveform", Number(kSaw));
        for (const PinValue& v : chain.values) Set(v.module, v.pin, CString(v.value));

        CPlugIO4* midi = box_->FindLastSparePlug();
        Expect(b_.Connect(b_.Root(), PinNamed(in, CString(u"MIDI Out")), midi));
        Expect(b_.Connect(box_, midi->GetPartner(), Pin(u"Keys", u"MIDI In")));
        Expect(b_.Connect(box_, Pin(u"Keys", u"Pitch"), Pin(u"Osc", u"Pitch")));
        for (const Wire& w : chain.wires)
            Expect(b_.Connect(box_, Pin(w.from_module, w.from_pin), Pin(w.to_module, w.to_pin)));
        CPlugIO4* audio = io->FindLastSparePlug();
        Expect(b_.Connect(box_, Pin(chain.last_output.module, chain.last_output.pin), audio));
        Expect(b_.Connect(b_.Root(), audio->GetPartner(), PinNamed(out, CString(u"Audio"))));

        top_ = CreateContainerGraph(*b_.Root(), master_);
        EXPECT_NE(top_, nullptr);
        if (!top_) return;
        FinishContainerGraph(*b_.Root());
        master_.AttachTopContainer(top_);
        master_.SetRunFlag(true);
        voices_ = dynamic_cast<ug_container*>(box_->GetDspModule());
        EXPECT_NE(voices_, nullptr);
    }

    ~VoiceChainRig()
    {
        if (!top_) return;
        top_->Close();
        b_.Root()->ForgetDspModule();
        delete top_;
    }

    bool Built() const { return top_ && voices_; }

    // Renders `samples` (whole blocks); MIDI messages (status | key << 8 |
    // velocity << 16) go in at the start of the first block.
    std::vector<float> Run(int samples, std::initializer_list<uint32_t> midi = {})
    {
        std::vector<float> all;
        for (int done = 0; done < samples; done += kBlock) {
            std::vector<float> o(kBlock);
            float* op = o.data();
            host_.OutputModule()->SetHostBuffers(&op, 1);
            host_.InputModule()->SetHostBuffers(nullptr, 0);
            if (done == 0)
                for (uint32_t m : midi)
                    host_.InputModule()->GetMidiOutput().SendShortMsg(host_.OutputModule()->sample_clock, m);
            master_.Process(kBlock);
            all.insert(all.end(), o.begin(), o.end());
        }
        return all;
    }

    // The voice that took the key last, or null.
    const Voice* VoiceOf(int key) const
    {
        const Voice* found = nullptr;
        for (int i = 0; i < voices_->VoiceCount(); ++i) {
            const Voice* v = voices_->GetVoice(i);
            if (!v->IsUnused() && v->key == key && (!found || v->start_time - found->start_time > 0)) found = v;
        }
        return found;
    }
    int SuspendedVoices() const
    {
        int n = 0;
        for (int i = 0; i < voices_->VoiceCount(); ++i) n += voices_->GetVoice(i)->state == VOICE_SUSPENDED;
        return n;
    }
    int VoiceCount() const { return voices_->VoiceCount(); }

    static uint32_t On(int key, int velocity = 100)
    {
        return 0x90u | static_cast<uint32_t>(key) << 8 | static_cast<uint32_t>(velocity) << 16;
    }
    static uint32_t Off(int key) { return 0x80u | static_cast<uint32_t>(key) << 8 | 64u << 16; }

private:
    void Add(const char16_t* type, const char16_t* ref)
    {
        CUG* m = b_.AddModule(box_, CString(type), CString(ref));
        ASSERT_NE(m, nullptr) << CString(type).ToUtf8();
        modules_.emplace_back(ref, m);
    }
    IPlug* Pin(const char16_t* module, const char16_t* pin) const
    {
        for (const auto& [ref, m] : modules_)
            if (ref == module) return PinNamed(m, CString(pin));
        return nullptr;
    }
    void Set(const char16_t* module, const char16_t* name, const CString& value)
    {
        IPlug* pin = Pin(module, name);
        ASSERT_NE(pin, nullptr) << CString(name).ToUtf8();
        pin->SetDefault(value);
    }
    static CString Number(int n) { return CString::FromUtf8(std::to_string(n)); }
    static void Expect(const void* wire) { EXPECT_NE(wire, nullptr); }

    HeadlessHost host_;
    VnAudioMaster master_;
    ProjectBuilder b_;
    CContainer* box_ = nullptr;
    std::vector<std::pair<std::u16string, CUG*>> modules_;
    ug_container* top_ = nullptr;
    ug_container* voices_ = nullptr;
};

std::span<const float> Tail(const std::vector<float>& x, int n)
{
    return std::span<const float>(x).last(static_cast<size_t>(n));
}

std::vector<ChainCase> Chains()
{
    return {
        {"oscillator straight to the container's output", {}, {}, {}, {u"Osc", u"Audio Out", nullptr}, false},
        {"oscillator through a shared Level Adj of a fixed 5 V",
         {{u"Level Adj", u"Mul"}},
         {{u"Osc", u"Audio Out", u"Mul", u"Input 1"}},
         {{u"Mul", u"Input 2", u"5"}},
         {u"Mul", u"Output", nullptr},
         false},
        {"oscillator times the velocity in a Level Adj",
         {{u"Level Adj", u"Mul"}},
         {{u"Osc", u"Audio Out", u"Mul", u"Input 1"}, {u"Keys", u"Velocity", u"Mul", u"Input 2"}},
         {},
         {u"Mul", u"Output", nullptr},
         false},
        {"oscillator through a VCA on the gate",
         {{u"VCA", u"Amp"}},
         {{u"Osc", u"Audio Out", u"Amp", u"Signal"}, {u"Keys", u"Gate", u"Amp", u"Volume"}},
         {},
         {u"Amp", u"Output", nullptr},
         true},
    };
}

TEST(VoiceChains, EachSoundsWhileItsKeyIsHeldAtTheKeysPitchAndEndsAsItsVoiceEnds)
{
    constexpr int kKey = 74;
    const double f = KeyFrequency(kKey);
    for (const ChainCase& c : Chains()) {
        SCOPED_TRACE(c.name);
        VoiceChainRig rig(c);
        ASSERT_TRUE(rig.Built());

        // Voices never played add nothing, though their oscillators run,
        // and are retired.
        for (float s : rig.Run(16 * kBlock)) ASSERT_EQ(s, 0.0f);
        EXPECT_EQ(rig.SuspendedVoices(), rig.VoiceCount());

        const std::vector<float> held = rig.Run(kSettle + kWindow, {VoiceChainRig::On(kKey)});
        const std::span<const float> window = Tail(held, kWindow);
        EXPECT_GT(dsp_measure::Peak(window), 0.05);
        EXPECT_NEAR(dsp_measure::EstimateFrequency(window, kRate), f, f * 0.005);
        const Voice* v = rig.VoiceOf(kKey);
        ASSERT_NE(v, nullptr);

        const std::vector<float> released = rig.Run(kSettle + kWindow, {VoiceChainRig::Off(kKey)});
        if (c.quiet_after_release) {
            for (float s : Tail(released, kWindow)) ASSERT_EQ(s, 0.0f);
            EXPECT_EQ(v->state, VOICE_SUSPENDED);
        } else {
            // Still streaming: the voice sounds on at its pitch, counted as
            // busy (released, not ending).
            const std::span<const float> after = Tail(released, kWindow);
            EXPECT_NEAR(dsp_measure::Rms(after), dsp_measure::Rms(window), dsp_measure::Rms(window) * 0.05);
            EXPECT_NEAR(dsp_measure::EstimateFrequency(after, kRate), f, f * 0.005);
            EXPECT_EQ(v->state, VOICE_ACTIVE);
            EXPECT_TRUE(v->IsReleased());
        }
    }
}

// Six notes a whole tone apart, within an octave: each one's fundamental is
// measured apart from the others' and their overtones in kWindow samples.
TEST(VoiceChains, ABareOscillatorsVoiceIsRetiredWhenANoteNeedsIt)
{
    constexpr int kNotes = 6;
    const ChainCase bare = Chains().front();
    struct Limits {
        int polyphony;
        int reserve;
    };
    for (const Limits& l : {Limits{2, 0}, Limits{2, 1}}) {
        SCOPED_TRACE("polyphony " + std::to_string(l.polyphony) + ", reserve " + std::to_string(l.reserve));
        VoiceChainRig rig(bare, l.polyphony, l.reserve);
        ASSERT_TRUE(rig.Built());
        rig.Run(16 * kBlock);
        double alone = 0.0;
        for (int n = 0; n < kNotes; ++n) {
            const int key = 60 + 2 * n;
            SCOPED_TRACE("key " + std::to_string(key));
            const std::vector<float> held = rig.Run(kSettle + kWindow, {VoiceChainRig::On(key)});
            const double level = dsp_measure::WindowedToneAmplitude(Tail(held, kWindow), KeyFrequency(key), kRate);
            if (n == 0) {
                ASSERT_GT(level, 0.05);
                alone = level;
            }
            // Every note plays at its own level, whatever rings on beside it.
            EXPECT_NEAR(level, alone, alone * 0.05);
            rig.Run(kBlock, {VoiceChainRig::Off(key)});
        }
        // Not more voices sound than the limits allow: the oldest notes are
        // gone.
        const std::vector<float> last = rig.Run(kWindow);
        for (int n = 0; n < kNotes - l.polyphony - l.reserve; ++n)
            EXPECT_LT(dsp_measure::WindowedToneAmplitude(last, KeyFrequency(60 + 2 * n), kRate), alone * 0.01) << n;
    }
}

// The rule for every chain: an ending voice sounds out, unless a note waits
// for it. Here a stolen voice's release would take ten seconds.
TEST(VoiceChains, ANoteWaitingForAStolenVoiceStartsOnceItHasFadedOut)
{
    const ChainCase enveloped{"oscillator through a VCA shaped by an ADSR with a long release",
                              {{u"ADSR", u"Env"}, {u"VCA", u"Amp"}},
                              {{u"Keys", u"Gate", u"Env", u"Gate"},
                               {u"Env", u"Signal Out", u"Amp", u"Volume"},
                               {u"Osc", u"Audio Out", u"Amp", u"Signal"}},
                              {{u"Env", u"Sustain", u"10"}, {u"Env", u"Release", u"10"}},
                              {u"Amp", u"Output", nullptr},
                              false};
    VoiceChainRig rig(enveloped, 2, 0);
    ASSERT_TRUE(rig.Built());
    rig.Run(16 * kBlock);
    rig.Run(kSettle, {VoiceChainRig::On(60)});
    rig.Run(kSettle, {VoiceChainRig::On(62)});
    // Both voices are held: the third key steals the older one and waits.
    const std::vector<float> out = rig.Run(kSettle + kWindow, {VoiceChainRig::On(64)});
    const std::span<const float> window = Tail(out, kWindow);
    const double other = dsp_measure::WindowedToneAmplitude(window, KeyFrequency(62), kRate);
    ASSERT_GT(other, 0.05);
    EXPECT_NEAR(dsp_measure::WindowedToneAmplitude(window, KeyFrequency(64), kRate), other, other * 0.05);
    EXPECT_LT(dsp_measure::WindowedToneAmplitude(window, KeyFrequency(60), kRate), other * 0.01);
}

}  // namespace
