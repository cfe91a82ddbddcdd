// A voice's next note. The engine retires a silent voice where it looks at
// it, at the end of an engine sub-block, and the host's block size sets the
// sub-blocks. Generators, filters and envelopes start the voice's next note
// afresh, so that it does not carry what the last note left at that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/PinDescription.h"
#include "engine/Voice.h"
#include "engine/ug_midi_to_cv.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_vca.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"
#include "shell/Startup.h"
#include "testkit/EngineHarness.h"

namespace {

constexpr float kRate = 44100.0f;

struct TimedMidi {
    uint32_t time;
    std::vector<uint8_t> bytes;
};

// Two notes on one voice, the voice resting between them.
constexpr uint32_t kFirstOff = 6000;
constexpr uint32_t kSecondOn = 20000;
const std::vector<TimedMidi> kTwoNotes = {
    {0, {0x90, 57, 100}},
    {kFirstOff, {0x80, 57, 64}},
    {kSecondOn, {0x90, 64, 100}},
    {26000, {0x80, 64, 64}},
};
constexpr int kTotal = 30000;

int PinIndex(ug_base& module, std::u16string_view name)
{
    PinList pins;
    module.ListPins(pins);
    for (size_t i = 0; i < pins.size(); ++i)
        if (name == pins[i].name) return static_cast<int>(i);
    ADD_FAILURE() << "no such pin";
    return 0;
}

// One voice: host MIDI -> "Midi to CV" -> the modules a test wires -> a "VCA"
// on the note's gate -> the host.
class OneVoice {
public:
    // `declared`: the largest block the host says it sends.
    explicit OneVoice(int declared = 512) : h(kRate, declared)
    {
        in_ = h.AddVstIn(0);
        cv = h.Add(new ug_midi_to_cv());
        vca = Add(u"VCA");
        out_ = h.AddVstOut(1);
        h.Connect(in_, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
        h.Connect(cv, ug_midi_to_cv::PN_GATE, vca, ug_vca::PN_VOLUME);
        h.Connect(vca, ug_vca::PN_OUTPUT, out_, ug_vst_out::PN_FIRST_AUDIO);
        h.Top().SetPolyphony(1);
        h.Top().SetPolyphonyReserve(0);
    }

    // A module of the registered type; inputs left unwired get their
    // defaults when the voice plays.
    ug_base* Add(const char16_t* id)
    {
        StartUpGlobals();
        Module_Info* type = LookupModuleInfo(CString(id));
        EXPECT_NE(type, nullptr);
        modules_.push_back(h.Add(type->CreateDspObject()));
        return modules_.back();
    }

    // An input's value, given when the voice plays.
    void Set(ug_base* module, std::u16string_view pin, std::u16string text)
    {
        values_.push_back({module, PinIndex(*module, pin), std::move(text)});
    }

    // The two notes at their sample times, through host blocks of the given
    // sizes (cycled).
    std::vector<float> Play(const std::vector<int>& blocks)
    {
        for (ug_base* m : modules_) h.SetDefaults(m);
        for (const Value& v : values_) h.SetValue(v.module, v.pin, v.text);
        h.Start();
        std::vector<float> played;
        uint32_t now = 0;
        for (size_t b = 0; static_cast<int>(now) < kTotal; ++b) {
            const int frames = std::min(blocks[b % blocks.size()], kTotal - static_cast<int>(now));
            std::vector<HostMidiMessage> events;
            for (const TimedMidi& m : kTwoNotes)
                if (m.time >= now && m.time < now + static_cast<uint32_t>(frames))
                    events.push_back({static_cast<int>(m.time - now), m.bytes});
            AudioChannels none, output(1, std::vector<float>(static_cast<size_t>(frames)));
            h.ProcessBlock(none, output, frames, events);
            played.insert(played.end(), output[0].begin(), output[0].end());
            now += static_cast<uint32_t>(frames);
            if (now > kFirstOff && now <= kSecondOn && h.Top().GetVoice(0)->state == VOICE_SUSPENDED) rested = true;
        }
        return played;
    }

    EngineHarness h;
    ug_midi_to_cv* cv = nullptr;
    ug_base* vca = nullptr;
    bool rested = false;  // the voice was suspended between the notes

private:
    ug_vst_in* in_ = nullptr;
    ug_vst_out* out_ = nullptr;
    std::vector<ug_base*> modules_;
    struct Value {
        ug_base* module;
        int pin;
        std::u16string text;
    };
    std::vector<Value> values_;
};

double PeakFrom(const std::vector<float>& x, size_t from, size_t to)
{
    double peak = 0.0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
    return peak;
}

TEST(VoiceRestart, TheNextNoteOfAVoiceIsTheSameWhateverTheHostsBlocks)
{
    // Each module in the voice: an oscillator playing the note, or a filter
    // on an "Oscillator" that plays it.
    struct Case {
        const char16_t* id;
        const char16_t* input;  // the oscillator's pitch, the filter's signal
        const char16_t* output;
        bool filter;
    };
    const Case cases[] = {
        {u"Oscillator", u"Pitch", u"Audio Out", false}, {u"Phase Dist Osc", u"Pitch", u"Audio Out", false},
        {u"1 Pole LP", u"Signal", u"Output", true},     {u"1 Pole HP", u"Signal", u"Output", true},
        {u"All Pass", u"Signal", u"Output", true},      {u"Moog Filter", u"Signal", u"Output", true},
        {u"Parametric EQ", u"Signal", u"Output", true}, {u"SV Filter", u"Signal", u"Low Pass", true},
    };
    for (const Case& c : cases) {
        const std::string id = CString(c.id).ToUtf8();
        const auto play = [&](const std::vector<int>& blocks, bool* rested) {
            OneVoice voice(*std::max_element(blocks.begin(), blocks.end()));
            ug_base* module = voice.Add(c.id);
            ug_base* tone = module;
            if (c.filter) {
                tone = voice.Add(u"Oscillator");
                voice.h.Connect(tone, PinIndex(*tone, u"Audio Out"), module, PinIndex(*module, c.input));
            }
            voice.h.Connect(voice.cv, ug_midi_to_cv::PN_PITCH, tone, PinIndex(*tone, u"Pitch"));
            voice.h.Connect(module, PinIndex(*module, c.output), voice.vca, ug_vca::PN_SIGNAL);
            const std::vector<float> played = voice.Play(blocks);
            *rested = voice.rested;
            return played;
        };
        bool rested = false;
        const std::vector<float> reference = play({512}, &rested);
        ASSERT_TRUE(rested) << id << ": the voice did not rest between the notes";
        ASSERT_GT(PeakFrom(reference, kSecondOn, reference.size()), 1e-3) << id << ": the second note is silent";
        for (const std::vector<int>& blocks :
             {std::vector<int>{1}, std::vector<int>{7}, std::vector<int>{64}, std::vector<int>{333, 1, 512, 29, 100}}) {
            const std::vector<float> other = play(blocks, &rested);
            EXPECT_TRUE(rested) << id;
            ASSERT_EQ(other.size(), reference.size());
            const auto differs = std::mismatch(reference.begin(), reference.end(), other.begin());
            EXPECT_EQ(differs.first - reference.begin(), static_cast<long>(reference.size()))
                << id << " with host blocks " << testing::PrintToString(blocks);
        }
    }
}

TEST(VoiceRestart, AnEnvelopeWhoseGateStayedHighStartsAgainWithTheVoicesNextNote)
{
    // The envelope's gate is held high by the patch and its level is the
    // note's velocity (which makes it part of the voice); the note's gate
    // lets it be heard. While the voice rests the envelope's gate never
    // falls, so only the voice's restart can start it again.
    for (const char16_t* id : {u"ADSR", u"8 Stage Env"}) {
        const std::string name = CString(id).ToUtf8();
        OneVoice voice;
        ug_base* envelope = voice.Add(id);
        voice.Set(envelope, u"Gate", u"5");
        voice.h.Connect(voice.cv, ug_midi_to_cv::PN_VELOCITY, envelope, PinIndex(*envelope, u"Overall Level"));
        voice.h.Connect(envelope, PinIndex(*envelope, u"Signal Out"), voice.vca, ug_vca::PN_SIGNAL);
        const std::vector<float> played = voice.Play({64});
        ASSERT_TRUE(voice.rested) << name << ": the voice did not rest between the notes";
        EXPECT_GT(PeakFrom(played, 0, kFirstOff), 0.01) << name << ": the first note";
        EXPECT_GT(PeakFrom(played, kSecondOn, played.size()), 0.01) << name << ": the second note";
    }
}

}  // namespace
