// "Trigger to MIDI": note on and note off at the exact samples where the
// gate crosses 0 V, with the pitch and velocity conversions at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "modules/midi/ug_cv_midi.h"
#include "testkit/MidiRig.h"
#include "testkit/TestModules.h"
#include "tests/modules/utility/ModuleTables.h"

using vn::testkit::MidiRig;
using vn::testkit::TimedMessage;

namespace {

// NaN marks the table rows that feed an undefined voltage; a plain range clamp can let it through,
// because every ordered comparison with NaN is false.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(TriggerToMidi, IsRegisteredWithItsPins)
{
    // The flags are given as registered: ExpectRegistration adds MI_PINS_FROM_DSP itself, then
    // builds a processing object to compare its class name.
    utility_test::ExpectRegistration(
        {u"Trigger to MIDI", MI_STRUCTURE_VIEW, NAME_TRIGGER_TO_MIDI, GROUP_MIDI, "ug_cv_midi"});
    PinList pins;
    ug_cv_midi().ListPins(pins);
    // "Channel" is channel 1 until set, not "All".
    const utility_test::PinShape expected[] = {
        {u"Gate", DR_IN, DT_FSAMPLE, u"0", IO_AUDIO_NONLINEAR},
        {u"Pitch", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Velocity", DR_IN, DT_FSAMPLE, u"5", IO_AUDIO_NONLINEAR},
        {u"Channel", DR_IN, DT_ENUM, u"0", IO_IGNORE_PATCH_CHANGE | IO_AUDIO_NONLINEAR},
        {u"MIDI Out", DR_OUT, DT_MIDI, u"", 0},
        {u"Freq Scale", DR_IN, DT_ENUM, u"0", IO_MINIMISED},
    };
    // With a first index of 0 the table must cover the whole pin list, so an added or dropped pin
    // fails the size check.
    utility_test::ExpectPins(pins, 0, expected);
    // The entries after "All=-1" count up from 0, so the default "0" picks the entry shown as 1,
    // and "15" picks 16.
    EXPECT_EQ(std::u16string_view(pins[ug_cv_midi::PN_CHANNEL].enum_list),
              u"All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
}

TEST(TriggerToMidiNotes, PitchInVoltsPerOctave)
{
    // The expected notes follow 69 + 12 * (volts - 5), rounded to nearest and held to 0..127. 5.04
    // V gives 69.48 and stays 69, while 5.0417 V gives 69.5004 and becomes 70. 9.7 V gives 125.4,
    // so 125; 10 V would be 129 and is held at 127.
    struct Case {
        float volts;
        int note;
    };
    const Case cases[] = {
        {5.0f, 69}, {5.5f, 75},   {5.04f, 69},  {5.0417f, 70}, {0.0f, 9},   {4.0f, 57},
        {-5.0f, 0}, {-100.0f, 0}, {10.0f, 127}, {9.8f, 127},   {9.7f, 125}, {kNan, 0},
    };
    // A sample value of 1.0 stands for 10 V, hence the division by 10 before the conversion.
    for (const Case& c : cases)
        EXPECT_EQ(ug_cv_midi::NoteOf(c.volts / 10.0f, ug_cv_midi::FS_VOLT_PER_OCTAVE), c.note) << c.volts << " V";
}

TEST(TriggerToMidiNotes, PitchInVoltsPerKilohertzAndNoLogarithmOfZero)
{
    struct Case {
        float volts;
        int note;
    };
    // One volt is 1 kHz, so 0.44 V is 440 Hz, note 69, and doubling it adds 12. 10 V is 10 kHz,
    // about 123.08, so 123; 100 V would land near 163 and is held at 127. 1e-30 has a logarithm,
    // but a hugely negative one, which must clamp to 0 rather than overflow the integer.
    const Case cases[] = {
        {0.44f, 69},
        {0.88f, 81},
        {0.2201f, 57},
        {10.0f, 123},
        {100.0f, 127},
        // 0 Hz and below have no logarithm: the lowest note.
        {0.0f, 0},
        {-1.0f, 0},
        {kNan, 0},
        {1e-30f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ug_cv_midi::NoteOf(c.volts / 10.0f, ug_cv_midi::FS_VOLT_PER_KHZ), c.note) << c.volts << " V";
}

TEST(TriggerToMidiNotes, VelocityNeverZero)
{
    struct Case {
        float value;
        int velocity;
    };
    // Velocity scales by 127 and drops the fraction: 0.5 gives 63.5, so 63. The floor is 1 because
    // a MIDI note on with velocity 0 is read as a note off, so a quiet or NaN velocity would
    // otherwise silence the note it should start.
    const Case cases[] = {{1.0f, 127}, {0.5f, 63}, {0.0f, 1}, {0.005f, 1}, {-1.0f, 1}, {2.0f, 127}, {kNan, 1}};
    for (const Case& c : cases) EXPECT_EQ(ug_cv_midi::VelocityOf(c.value), c.velocity) << c.value;
}

// A gate that is high over the given sample spans.
struct Gate {
    // Each span is half open: {100, 130} is high from sample 100 through 129, so the note off is
    // due at 130.
    std::vector<std::pair<uint32_t, uint32_t>> high;
    static float At(const void* context, int, uint32_t sample)
    {
        for (auto [from, to] : static_cast<const Gate*>(context)->high)
            if (sample >= from && sample < to) return 0.5f;
        // The low level alternates between exactly 0 V and -3 V, so a detector that took 0 V as
        // high, or reacted to any movement, would send extra notes.
        return sample % 2 ? 0.0f : -0.3f;  // low: at or below 0 V
    }
};

std::vector<TimedMessage> PlayGate(const Gate& gate, const char16_t* channel, const std::vector<int>& blocks,
                                   const char16_t* pitch = u"5.5")
{
    MidiRig rig(44100.0f, 64);
    auto* m = rig.Add(new ug_cv_midi());
    auto* source = rig.Add(new ug_signal_source());
    // The source keeps the address of the gate, which must therefore outlive the run; here it
    // belongs to the caller.
    source->Set(&Gate::At, &gate, 0, true);
    rig.Harness().Connect(source, ug_signal_source::PN_OUT, m, ug_cv_midi::PN_GATE);
    rig.SetValue(m, ug_cv_midi::PN_PITCH, pitch);
    // 10 V is a sample value of 1.0, hence velocity 127 in the expected messages. The default
    // pitch of 5.5 V gives note 75.
    rig.SetValue(m, ug_cv_midi::PN_VELOCITY, u"10");
    rig.SetValue(m, ug_cv_midi::PN_CHANNEL, channel);
    rig.CollectMidi(m, ug_cv_midi::PN_MIDI_OUT);
    rig.Start();
    // The block list sets how the host cuts up the 2048 samples; the message times that come back
    // are absolute samples.
    return rig.Run(2048, {}, blocks);
}

TEST(TriggerToMidi, NotesAtTheGatesEdgesWhateverTheHostBlocks)
{
    // Two rising edges within one engine block: on, off, on at the edges.
    const Gate gate{{{100, 130}, {140, 150}, {1000, 1500}}};
    // Each off falls on the first low sample and carries velocity 64, whatever the note on had.
    // The messages at 130, 140 and 150 share one span of 64 samples, so more than one edge must be
    // found in a single pass.
    const std::vector<TimedMessage> expected{{100, {0x90, 75, 127}}, {130, {0x80, 75, 64}},   {140, {0x90, 75, 127}},
                                             {150, {0x80, 75, 64}},  {1000, {0x90, 75, 127}}, {1500, {0x80, 75, 64}}};
    // The same messages must come out for host blocks as long as the engine's, for single samples,
    // and for uneven sizes that never line up with 64.
    for (const std::vector<int>& blocks : {std::vector<int>{64}, std::vector<int>{1}, std::vector<int>{7, 300, 33}})
        EXPECT_EQ(PlayGate(gate, u"-1", blocks), expected) << testing::PrintToString(blocks);
}

TEST(TriggerToMidi, SendsOnItsChannelAndAllMeansChannelOne)
{
    const Gate gate{{{10, 20}}};
    // Channel value 15 goes into the low four bits of the status byte, giving 0x9F and 0x8F; the
    // -1 of "All" must not reach those bits and is sent as 0.
    EXPECT_EQ(PlayGate(gate, u"15", {64}), (std::vector<TimedMessage>{{10, {0x9F, 75, 127}}, {20, {0x8F, 75, 64}}}));
    EXPECT_EQ(PlayGate(gate, u"-1", {64}), (std::vector<TimedMessage>{{10, {0x90, 75, 127}}, {20, {0x80, 75, 64}}}));
}

TEST(TriggerToMidi, AGateHighAtTheStartPlaysAtOnceAndAStaticGateSleeps)
{
    MidiRig rig(44100.0f, 64);
    auto* m = rig.Add(new ug_cv_midi());
    // The gate is a fixed 5 V, so there is no low sample before it: the module has to count the
    // start itself as a rising edge.
    rig.SetValue(m, ug_cv_midi::PN_GATE, u"5");
    rig.SetValue(m, ug_cv_midi::PN_PITCH, u"5");
    rig.SetValue(m, ug_cv_midi::PN_VELOCITY, u"5");
    rig.CollectMidi(m, ug_cv_midi::PN_MIDI_OUT);
    rig.Start();
    // There is one note on at sample 0 and no off, since the gate never falls. 5 V of velocity is
    // 0.5, hence 63.
    EXPECT_EQ(rig.Run(512), (std::vector<TimedMessage>{{0, {0x90, 69, 63}}}));
    EXPECT_TRUE(m->IsIdle());
}

TEST(TriggerToMidi, APitchChangeWhileHeldSendsNothingAndTheOffKeepsTheNote)
{
    struct Both {
        static float At(const void*, int input, uint32_t sample)
        {
            // One function serves both sources, told apart by the input number given to Set, 0 for
            // the gate and 1 for the pitch.
            if (input == 0) return sample >= 50 && sample < 500 ? 1.0f : 0.0f;  // gate
            return sample < 200 ? 0.5f : 0.6f;                                  // pitch: 5 V, then 6 V
        }
    };
    MidiRig rig(44100.0f, 64);
    auto* m = rig.Add(new ug_cv_midi());
    auto* gate = rig.Add(new ug_signal_source());
    auto* pitch = rig.Add(new ug_signal_source());
    gate->Set(&Both::At, nullptr, 0, true);
    pitch->Set(&Both::At, nullptr, 1, true);
    rig.Harness().Connect(gate, ug_signal_source::PN_OUT, m, ug_cv_midi::PN_GATE);
    rig.Harness().Connect(pitch, ug_signal_source::PN_OUT, m, ug_cv_midi::PN_PITCH);
    rig.SetValue(m, ug_cv_midi::PN_VELOCITY, u"5");
    rig.CollectMidi(m, ug_cv_midi::PN_MIDI_OUT);
    rig.Start();
    // By sample 500 the pitch is 6 V, which would convert to 81. The off must still name 69, the
    // note that was started, or a receiver would leave 69 sounding.
    EXPECT_EQ(rig.Run(1024), (std::vector<TimedMessage>{{50, {0x90, 69, 63}}, {500, {0x80, 69, 64}}}));
}

}  // namespace
