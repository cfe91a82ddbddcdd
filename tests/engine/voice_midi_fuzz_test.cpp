// Random MIDI from the host through a polyphonic patch, in every allocation
// setting: the engine never crashes, never produces a non-finite sample,
// keeps its voice count, and falls silent with every voice suspended once
// all keys are up.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "testkit/VoiceRig.h"

namespace {

using R = VoiceRig;
using CV = ug_midi_to_cv;

struct Setting {
    const char* name;
    int polyphony, reserve;
    std::vector<std::pair<int, const char16_t*>> pins;
};

HostMidiMessage RandomMessage(std::mt19937& random, int frames)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int delta = pick(frames);
    const auto channel = static_cast<uint8_t>(pick(3));
    const auto key = static_cast<uint8_t>(58 + pick(8));  // few keys: many repeats and steals
    auto b = [](int v) { return static_cast<uint8_t>(v); };
    switch (pick(14)) {
    case 0:
    case 1:
    case 2:
        return {delta, {b(0x90 | channel), key, b(pick(128))}};  // velocity 0 included
    case 3:
    case 4:
        return {delta, {b(0x80 | channel), key, b(pick(128))}};
    case 5:
        return {delta, {b(0xB0 | channel), 64, b(pick(2) ? 127 : 0)}};  // sustain
    case 6:
        return {delta, {b(0xB0 | channel), b(pick(2) ? 123 : 120), 0}};  // all notes / sound off
    case 7:
        return {delta, {b(0xE0 | channel), b(pick(128)), b(pick(128))}};  // bend
    case 8:
        return {delta, {b(0xA0 | channel), key, b(pick(128))}};  // key pressure
    case 9:
        return {delta, {b(0xD0 | channel), b(pick(128))}};
    case 10: {
        // Bend range by registered parameter 0, any size.
        const int step = pick(3);
        const uint8_t numbers[] = {101, 100, 6};
        return {delta, {b(0xB0 | channel), numbers[step], b(step < 2 ? 0 : pick(128))}};
    }
    case 11: {
        // Single-note retuning, possibly cut short or with stray bytes.
        std::vector<uint8_t> m = {0xF0, 0x7F, 0x00, 0x08, 0x02, 0x00, b(pick(4))};
        for (int n = pick(12); n > 0; --n) m.push_back(b(pick(3) ? pick(128) : pick(256)));
        if (pick(2)) m.push_back(0xF7);
        return {delta, m};
    }
    case 12:
        return {delta, {b(pick(256)), b(pick(256)), b(pick(256))}};  // anything at all
    default:
        return {delta, {b(0xC0 | channel), b(pick(128))}};
    }
}

TEST(VoiceMidiFuzz, RandomHostMidiInEverySettingEndsSilent)
{
    const Setting settings[] = {
        {"soft steal", 6, 3, {{CV::PN_POLY_MODE, u"0"}}},
        {"hard steal", 6, 3, {{CV::PN_POLY_MODE, u"1"}}},
        {"overlap", 4, 2, {{CV::PN_POLY_MODE, u"2"}}},
        {"hard steal without reserve", 2, 0, {{CV::PN_POLY_MODE, u"1"}}},
        {"one voice", 1, 0, {}},
        {"mono off", 6, 3, {{CV::PN_MONO_MODE, u"1"}, {CV::PN_PRIORITY, u"0"}}},
        {"mono low legato with glide",
         6,
         3,
         {{CV::PN_MONO_MODE, u"1"}, {CV::PN_PRIORITY, u"1"}, {CV::PN_RETRIGGER, u"0"}, {CV::PN_PORTAMENTO, u"3"}}},
        {"mono high", 6, 3, {{CV::PN_MONO_MODE, u"1"}, {CV::PN_PRIORITY, u"2"}}},
        {"mono last legato", 6, 3, {{CV::PN_MONO_MODE, u"1"}, {CV::PN_PRIORITY, u"3"}, {CV::PN_RETRIGGER, u"0"}}},
        {"channel 2 only", 3, 1, {{ug_notesource::PN_CHANNEL, u"1"}}},
    };
    std::mt19937 random(20261221);
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        R rig(s.polyphony, s.reserve);
        for (const auto& [pin, text] : s.pins) rig.Set(pin, text);
        rig.Start();
        const int voices = rig.VoiceCount();
        for (int block = 0; block < 400; ++block) {
            const int frames = 1 + static_cast<int>(random() % 100);
            std::vector<HostMidiMessage> midi;
            for (int n = static_cast<int>(random() % 7); n > 0; --n) midi.push_back(RandomMessage(random, frames));
            const std::vector<float> out = rig.Block(midi, frames);
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_TRUE(std::isfinite(out[i])) << "block " << block << " @" << i;
            ASSERT_EQ(rig.VoiceCount(), voices) << block;
        }
        // Every key up, the pedal up, on every channel (the raw bytes may
        // have pressed any key on any channel).
        for (uint8_t channel = 0; channel < 16; ++channel) {
            std::vector<HostMidiMessage> up = {{0, {static_cast<uint8_t>(0xB0 | channel), 64, 0}}};
            for (int key = 0; key < 128; ++key)
                up.push_back({1, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}});
            rig.Block(up);
        }
        rig.Idle(8);
        const std::vector<float> out = rig.Block();
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
        for (int v = 0; v < rig.VoiceCount(); ++v) EXPECT_EQ(rig.GetVoice(v)->state, VOICE_SUSPENDED) << v;
    }
}

}  // namespace
