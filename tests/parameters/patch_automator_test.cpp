/*
 * Tests how incoming MIDI and host transport turn into parameter values. Listeners creates float
 * parameters bound to automation ids before rig.Start; a test then sends MIDI through rig.Block,
 * or calls the automator directly, and reads the value back with V. MIDI values arrive normalized,
 * so a 14-bit value is divided by 16383 and a pitch is a tenth of its volts, while tempo and song
 * position keep their own units. Several listeners start at 0.5, so that an unwanted or missing
 * update can be seen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "platform/vst2/VstTimeInfo.h"
#include "testkit/DspPatchRig.h"

namespace {

// Float twins (range 0..1) listening to automation ids; what reaches each.
struct Listeners {
    explicit Listeners(DspPatchRig& r) : rig(r) {}
    // A polyphonic listener has a row per key, 128 in all, with one patch. Each row is given the
    // start value, so a row the automator did not touch still reads as start.
    dsp_patch_parameter_float* Listen(int32_t id, bool polyphonic = false, float start = 0.0f)
    {
        auto* t = static_cast<dsp_patch_parameter_float*>(rig.pm.CreateParameterByCode(DSP_CODE_FLOAT));
        t->SetRange(0.0f, 1.0f);
        t->polyphonic = polyphonic;
        t->AllocateRows(1, polyphonic ? 128 : 1);
        for (int v = 0; v < (polyphonic ? 128 : 1); ++v) t->SetRowValue(v, 0, &start, 4);
        t->SetAutomationId(id);
        return t;
    }
    DspPatchRig& rig;
};

float V(const dsp_patch_parameter_base* t, int voice = 0)
{
    return DspPatchRig::Value(t, voice);
}

using Midi = std::vector<HostMidiMessage>;

TEST(PatchAutomator, ControllersAndDataEntry)
{
    DspPatchRig rig;
    Listeners l(rig);
    auto* cc6 = l.Listen(MakeAutomationId(AT_CONTROL_CHANGE, 6));
    auto* cc7 = l.Listen(MakeAutomationId(AT_CONTROL_CHANGE, 7));
    auto* cc0 = l.Listen(MakeAutomationId(AT_CONTROL_CHANGE, 0));
    auto* cc32 = l.Listen(MakeAutomationId(AT_CONTROL_CHANGE, 32));
    auto* rpn0 = l.Listen(MakeAutomationId(AT_RPN, 0));
    auto* nrpn5 = l.Listen(MakeAutomationId(AT_NRPN, 5));
    auto* bend = l.Listen(MakeAutomationId(AT_PITCH_BEND));
    auto* pressure = l.Listen(MakeAutomationId(AT_CHANNEL_PRESSURE));
    rig.Start();

    rig.Block({{0, {0xB0, 6, 64}}});  // data entry with nothing selected
    // With no RPN or NRPN selected, data entry acts as controller 6 and is taken as the high seven
    // bits: 64 * 128 = 8192 of 16383.
    EXPECT_EQ(V(cc6), 8192.0f / 16383.0f);
    rig.Block({{0, {0xB0, 7, 127}}, {1, {0xB0, 0, 127}}, {2, {0xB0, 32, 64}}, {3, {0xE0, 0, 64}}, {4, {0xD0, 127}}});
    EXPECT_EQ(V(cc7), 1.0f);
    EXPECT_EQ(V(cc0), 1.0f);  // bank select is an ordinary controller
    // Full scale here is 127 * 128 = 16256, so 64 gives 64 / 127 and not a fraction of 16383.
    EXPECT_EQ(V(cc32), 64.0f * 128.0f / 16256.0f);
    EXPECT_EQ(rig.pm.current_patch, 0);
    EXPECT_EQ(V(bend), 8192.0f / 16383.0f);
    EXPECT_EQ(V(pressure), 1.0f);

    rig.Block({{0, {0xB0, 101, 0}}, {0, {0xB0, 100, 0}}, {0, {0xB0, 6, 2}}});
    // Controllers 101 and 100 select RPN 0, and data entry 2 gives 2 * 128 = 256. Controller 38
    // then sets the low seven bits, so sending 0 changes nothing.
    EXPECT_EQ(V(rpn0), 256.0f / 16383.0f);
    rig.Block({{0, {0xB0, 38, 0}}});
    EXPECT_EQ(V(rpn0), 256.0f / 16383.0f);
    // Another parameter in between; RPN 0 keeps its value.
    rig.Block({{0, {0xB0, 99, 0}}, {0, {0xB0, 98, 5}}, {0, {0xB0, 6, 127}}});
    EXPECT_EQ(V(nrpn5), 16256.0f / 16383.0f);
    EXPECT_EQ(V(rpn0), 256.0f / 16383.0f);
    rig.Block({{0, {0xB0, 101, 0}}, {0, {0xB0, 100, 0}}, {0, {0xB0, 38, 1}}});
    // Just the low part was sent, so 256 has to come from a value kept per parameter; one shared
    // data entry value would give 127 * 128 + 1 = 16257.
    EXPECT_EQ(V(rpn0), 257.0f / 16383.0f);
}

TEST(PatchAutomator, NotesBecomeVoiceValues)
{
    DspPatchRig rig;
    Listeners l(rig);
    auto* gate = l.Listen(MakeAutomationId(AT_VOICE_GATE), true);
    auto* pitch = l.Listen(MakeAutomationId(AT_VOICE_PITCH), true);
    auto* on = l.Listen(MakeAutomationId(AT_VOICE_VELOCITY_ON), true);
    auto* off = l.Listen(MakeAutomationId(AT_VOICE_VELOCITY_OFF), true);
    auto* touch = l.Listen(MakeAutomationId(AT_VOICE_AFTERTOUCH), true);
    rig.Start();
    rig.Block({{0, {0x90, 60, 127}}, {1, {0xA0, 60, 127}}});
    EXPECT_EQ(V(gate, 60), 1.0f);
    // Key 60 is 60 / 12 - 0.75 = 4.25 volts, and a tenth of that is 0.425.
    EXPECT_FLOAT_EQ(V(pitch, 60), 0.425f);
    EXPECT_EQ(V(on, 60), 1.0f);
    EXPECT_EQ(V(touch, 60), 1.0f);
    EXPECT_EQ(V(gate, 61), 0.0f);
    rig.Block({{0, {0x90, 60, 0}}});  // note-on with velocity 0 is a note-off
    EXPECT_EQ(V(gate, 60), 0.0f);
    EXPECT_EQ(V(off, 60), 0.0f);
    rig.Block({{0, {0x90, 62, 100}}, {5, {0x80, 62, 127}}});
    EXPECT_EQ(V(off, 62), 1.0f);
    // All notes off: every gate closes, every release velocity is 0.5.
    rig.Block({{0, {0x90, 10, 100}}, {1, {0x90, 100, 100}}, {2, {0xB0, 123, 0}}});
    EXPECT_EQ(V(gate, 10), 0.0f);
    EXPECT_EQ(V(gate, 100), 0.0f);
    // Key 127 was not played, which shows that the message reaches rows beyond the sounding ones.
    EXPECT_EQ(V(off, 127), 0.5f);
}

TEST(PatchAutomator, TuningRetunesKeysAndEqualTemperamentIsOneVoltPerOctave)
{
    DspPatchRig rig;
    Listeners l(rig);
    auto* pitch = l.Listen(MakeAutomationId(AT_VOICE_PITCH), true);
    rig.Start();
    // Key 69 is 69 / 12 - 0.75 = 5 volts, so 0.5. OnTuningChange writes the pitch without a note
    // being played, so the row can be read at once. A semitone is 1/12 volt, which gives the 1/120
    // below.
    rig.automator->OnTuningChange(0, 69, 0);
    EXPECT_FLOAT_EQ(V(pitch, 69), 0.5f);
    rig.automator->OnTuningChange(0, 70, 0);
    EXPECT_NEAR(V(pitch, 70) - V(pitch, 69), 1.0f / 120.0f, 1e-6f);
    // Single-note change: key 69 to semitone 70.
    rig.Block({{0, {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, 0x01, 69, 70, 0, 0, 0xF7}}});
    EXPECT_NEAR(V(pitch, 69), (70.0f / 12.0f - 0.75f) * 0.1f, 1e-6f);
}

TEST(PatchAutomator, DamagedMidiIsRefused)
{
    DspPatchRig rig;
    Listeners l(rig);
    auto* sysex = l.Listen(MakeAutomationId(AT_SYSEX), false, 0.5f);
    auto* gate = l.Listen(MakeAutomationId(AT_VOICE_GATE), true, 0.5f);
    auto* cc1 = l.Listen(MakeAutomationId(AT_CONTROL_CHANGE, 1), false, 0.5f);
    rig.Start();
    rig.voices.calls.clear();
    const std::vector<std::vector<uint8_t>> damaged = {
        {0xF0, 0x41, 0xF7},  // no data byte after the manufacturer
        {0xF0, 0x41, 0x10, 0xF7},
        {0xF0, 0x00, 0xF7},                                // extended manufacturer cut short
        {0xF0, 0x7F, 0x00, 0x0A, 0xF7},                    // key stop without its key
        {0xF0, 0x7F, 0x00, 0x0A, 0, 0, 0x90, 0x78, 0xF7},  // key not a data byte
        {0x90, 0x80, 0x7F},                                // key out of range
        {0x90, 0x3C},                                      // note without velocity
        {0xB0, 0x01},                                      // controller without value
        {0xB0, 0x01, 0xFF},
    };
    // The bytes go straight to the automator with their exact length, which it must check before
    // reading a key, velocity or value.
    for (const auto& bytes : damaged) rig.automator->OnMidiData(static_cast<int>(bytes.size()), bytes.data());
    EXPECT_EQ(V(sysex), 0.5f);
    EXPECT_EQ(V(cc1), 0.5f);
    for (int k = 0; k < 128; ++k) ASSERT_EQ(V(gate, k), 0.5f) << k;
    EXPECT_TRUE(rig.voices.calls.empty());
    // Well-formed: the last data byte before checksum and end; a key stop.
    const std::vector<uint8_t> roland = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x33, 0x0E, 0xF7};
    rig.automator->OnMidiData(static_cast<int>(roland.size()), roland.data());
    // The byte counts as a fraction of 255, so 51 / 255 = 0.2 and not 51 / 127. The byte after it,
    // 0x0E, is taken as the checksum.
    EXPECT_EQ(V(sysex), 0x33 / 255.0f);
    const std::vector<uint8_t> stop = {0xF0, 0x7F, 0x00, 0x0A, 0x01, 0x00, 60, 0x78, 0xF7};
    rig.automator->OnMidiData(static_cast<int>(stop.size()), stop.data());
    EXPECT_EQ(rig.voices.calls, (std::vector<VoiceCall>{{'k', 60, 0.0f}}));
}

VstTimeInfo Transport(double tempo, double quarters, bool playing)
{
    // The other fields are zero and the flags carry just the playing bit, so the automator has to
    // take tempo and position without a flag that marks them as valid.
    VstTimeInfo t{};
    t.tempo = tempo;
    t.ppqPos = quarters;
    t.sampleRate = 44100.0;
    t.flags = playing ? kVstTransportPlaying : 0;
    return t;
}

TEST(PatchAutomator, FirstStoppedBlockGivesTempoAndPlayState)
{
    DspPatchRig rig;
    Listeners l(rig);
    auto* bpm = l.Listen(MakeAutomationId(AT_TIME_BPM));
    auto* playing = l.Listen(MakeAutomationId(AT_TIME_TRANSPORT_PLAYING), false, 0.5f);
    rig.Start();
    rig.automator->UpdateTransport(Transport(120.0, 0.0, false));
    EXPECT_EQ(V(bpm), 120.0f);  // beats per minute, not volts
    EXPECT_EQ(V(playing), 0.0f);
    EXPECT_EQ(rig.host.listeners, (std::vector<ug_patch_automator*>{rig.automator}));
}

TEST(PatchAutomator, SongPositionTicksFollowTheHost)
{
    DspPatchRig rig;
    // Song position drives the probe, so every tick is a timed value event.
    auto* position = rig.AddFloat(600, MakeAutomationId(AT_TIME_SONG_POSITION));
    position->SetRange(0.0f, 1000.0f);
    rig.Start();
    rig.Block();
    rig.probe->log.clear();
    const double samples_per_quarter = 44100.0 * 60.0 / 120.0;  // 22050
    const double start = 0.1;                                   // quarters
    const uint32_t t0 = rig.h.Master().Position();
    std::map<uint32_t, float> ticks;
    // The 300 blocks must end between the third tick at 14332.5 samples and the fourth at 19845,
    // or the count of 3 below no longer holds; this limits changes to kBlock.
    for (int b = 0; b < 300; ++b) {
        const double q = start + static_cast<double>(b) * DspPatchRig::kBlock / samples_per_quarter;
        rig.automator->UpdateTransport(Transport(120.0, q, true));
        const size_t before = rig.probe->log.size();
        rig.Block();
        for (size_t i = before; i < rig.probe->log.size(); ++i) {
            const auto& e = rig.probe->log[i];
            // The probe's value is read after the block has run, so this relies on at most one
            // tick per block; ticks are 5512.5 samples apart.
            if (e.kind == 's' && e.a == ug_test_probe::PN_VALUE) ticks[e.clock - t0] = rig.probe->value;
        }
    }
    // Sixteenth k starts at (k / 4 - 0.1) quarters: 3307.5, 8820, 14332.5 samples ...
    std::vector<std::pair<uint32_t, float>> got(ticks.begin(), ticks.end());
    // (The start position, 0, is the twin's value already: no event.)
    ASSERT_EQ(got.size(), 3u);
    for (size_t k = 1; k <= 3; ++k) {
        const double expected = (0.25 * static_cast<double>(k) - start) * samples_per_quarter;
        // Ticks can fall between samples, as at 3307.5, so one sample of leeway is needed.
        EXPECT_NEAR(static_cast<double>(got[k - 1].first), expected, 1.0) << k;
        EXPECT_EQ(got[k - 1].second, 0.25f * static_cast<float>(k));
    }

    // A jump by a whole bar is told at the next block at once.
    rig.probe->log.clear();
    const double q = start + 300.0 * DspPatchRig::kBlock / samples_per_quarter + 4.0;
    rig.automator->UpdateTransport(Transport(120.0, q, true));
    // The position is rounded down to a sixteenth: q lies between 4.75 and 5, so 4.75 is expected.
    // No block runs in between; UpdateTransport itself sets the value.
    EXPECT_EQ(DspPatchRig::Value(position), static_cast<float>(std::floor(q * 4.0) * 0.25));

    // Stopping tells the position once more and the module sleeps again.
    rig.automator->UpdateTransport(Transport(120.0, q, false));
    EXPECT_FALSE(rig.automator->IsPlaying());
}

TEST(PatchAutomator, UnusableTempoNeverDividesOrLoops)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double tempo : {0.0, -120.0, nan, inf, 1e30}) {
        SCOPED_TRACE(tempo);
        DspPatchRig rig;
        Listeners l(rig);
        auto* bpm = l.Listen(MakeAutomationId(AT_TIME_BPM), false, 0.5f);
        rig.Start();
        for (int b = 0; b < 4; ++b) {
            rig.automator->UpdateTransport(Transport(tempo, 1.0 + b, true));
            rig.Block();
        }
        EXPECT_TRUE(std::isfinite(rig.automator->SixteenthLength()));
        EXPECT_TRUE(std::isfinite(rig.automator->SongPositionSixteenths()));
        // NaN fails the comparison with 0 and infinity fails isfinite, so both are covered. 1e30
        // is finite and positive, so it may reach the listener and is left out.
        if (!(tempo > 0.0) || !std::isfinite(tempo)) {
            EXPECT_EQ(V(bpm), 0.5f);
        }
        // A usable tempo afterwards counts normally.
        rig.automator->UpdateTransport(Transport(120.0, 5.0, true));
        rig.Block();
        // A sixteenth lasts 15 / tempo seconds: 0.125 at 120, or 5512.5 samples. The exact match
        // shows that the earlier tempo left no mark on the length.
        EXPECT_EQ(rig.automator->SixteenthLength(), 44100.0f * 15.0f / 120.0f);
    }
    // A host position that is not a number leaves the count alone.
    DspPatchRig rig;
    rig.Start();
    rig.automator->UpdateTransport(Transport(120.0, nan, true));
    rig.Block();
    EXPECT_TRUE(std::isfinite(rig.automator->SongPositionSixteenths()));
}

}  // namespace
