#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/midi_output.h"
#include "testkit/AllocationCounter.h"
#include "testkit/SoundFontBytes.h"
#include "tests/modules/generators/SoundFontRig.h"

namespace {

using namespace sftest;
using namespace vn::testkit;

constexpr float kConstantGain = 16384.0f / 131072.0f;  // a point of 16384 after interpolation

// A bank of one preset over a constant sample (point value 16384), looped,
// with the given instrument generators: its output is 0.125 times the
// envelope level.
std::shared_ptr<SoundFontBank> ConstantBank(std::vector<SfGen> gens, int points = 44100)
{
    SfSample s;
    s.points.assign(static_cast<size_t>(points), 16384);
    s.loop_start = 100;
    s.loop_end = static_cast<uint32_t>(points - 100);
    s.rate = 44100;
    s.key = 60;
    gens.push_back({54, 1});
    Bytes bytes = OneSampleBank(s, gens).Build();
    return LoadBankBytes(bytes);
}

int Keys(const PlayerRig& rig, int key)
{
    int n = 0;
    for (int i = 0; i < const_cast<PlayerRig&>(rig).h.Top().VoiceCount(); ++i)
        if (rig.Voice(i)->Zone() && rig.Voice(i)->current_key == key) ++n;
    return n;
}

TEST(SoundFontPlayer, SixteenVoicesPlaySixteenNotesAndASeventeenthStealsTheOldest)
{
    // A quarter-second release.
    const auto bank = ConstantBank({{38, -2400}});
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 16, 3);
    rig.Start();
    std::vector<PlayerRig::Timed> midi;
    for (int i = 0; i < 16; ++i) midi.push_back({static_cast<uint32_t>(64 * i), PlayerRig::On(40 + i, 100)});
    rig.Run(64 * 20, midi);
    EXPECT_EQ(rig.ActiveVoices(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Keys(rig, 40 + i), 1) << 40 + i;

    // The seventeenth note starts at once on a reserve voice; the oldest
    // note is let go: it plays its release, then its voice falls silent.
    rig.Run(64, {{rig.clock, PlayerRig::On(80, 100)}});
    EXPECT_EQ(Keys(rig, 80), 1);
    const ug_sample_player2* oldest = nullptr;
    for (int i = 0; i < rig.h.Top().VoiceCount(); ++i)
        if (rig.Voice(i)->Zone() && rig.Voice(i)->current_key == 40) oldest = rig.Voice(i);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->EnvelopeStage(), ug_sample_player2::STAGE_RELEASE);
    rig.Run(static_cast<int>(kRate / 4) - 128);
    EXPECT_EQ(Keys(rig, 40), 1);
    rig.Run(256);
    EXPECT_EQ(Keys(rig, 40), 0);
    EXPECT_EQ(rig.ActiveVoices(), 16);
}

TEST(SoundFontPlayer, AReleasedNotePlaysItsReleaseTailAndThenStopsExactly)
{
    // Release 0 timecents: one second.
    const auto bank = ConstantBank({{38, 0}});
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 16, 3);
    rig.Start();
    const uint32_t off = 4410;
    rig.Run(static_cast<int>(off + kRate + 2000), {{0, PlayerRig::On(60, 100)}, {off, PlayerRig::Off(60)}});
    // Held at full level, then a straight line down to silence over 44100 samples.
    EXPECT_NEAR(rig.left[off - 1] / kConstantGain, 1.0, 1e-3);
    EXPECT_NEAR(rig.left[off + 22050] / kConstantGain, 0.5, 1e-3);
    EXPECT_GT(rig.left[off + 44000], 0.0f);
    EXPECT_EQ(MaxAbs(rig.left, off + 44101, rig.left.size()), 0.0f);
    EXPECT_EQ(rig.ActiveVoices(), 0);
}

TEST(SoundFontPlayer, ANoteOffDuringTheAttackReleasesFromTheLevelReached)
{
    // Attack of one second, release of one second.
    const auto bank = ConstantBank({{34, 0}, {38, 0}});
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 4, 0);
    rig.Start();
    const uint32_t off = 11025;  // a quarter through the attack
    rig.Run(static_cast<int>(off + kRate), {{0, PlayerRig::On(60, 100)}, {off, PlayerRig::Off(60)}});
    const double reached = rig.left[off - 1] / kConstantGain;
    EXPECT_NEAR(reached, 0.25, 1e-3);
    // No jump: the release starts where the attack was.
    EXPECT_NEAR(rig.left[off] / kConstantGain, reached, 1e-3);
    EXPECT_NEAR(rig.left[off + 22050] / kConstantGain, reached / 2, 1e-3);
}

TEST(SoundFontPlayer, TheShortestReleaseLastsAboutAMillisecond)
{
    const auto bank = ConstantBank({{37, 0}, {38, -12000}});
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 4, 0);
    rig.Start();
    const uint32_t off = 1000;
    rig.Run(3000, {{0, PlayerRig::On(60, 100)}, {off, PlayerRig::Off(60)}});
    size_t last = 0;
    for (size_t i = off; i < rig.left.size(); ++i)
        if (rig.left[i] != 0.0f) last = i;
    EXPECT_NEAR(static_cast<double>(last - off), kRate / 1024.0, 2.0);
}

TEST(SoundFontPlayer, ASustainAttenuationBeyondSilenceEndsTheNoteWithoutInvertingIt)
{
    // 1440 cB of sustain attenuation: the decay ends at 0, never below.
    const auto bank = ConstantBank({{36, -1200}, {37, 1440}});
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 4, 0);
    rig.Start();
    rig.Run(30000, {{0, PlayerRig::On(60, 100)}});
    EXPECT_TRUE(std::all_of(rig.left.begin(), rig.left.end(), [](float x) { return x >= 0.0f; }));
    const size_t decay_end = static_cast<size_t>(kRate / 1024.0 + kRate / 2.0);
    EXPECT_GT(rig.left[decay_end - 200], 0.0f);
    EXPECT_EQ(MaxAbs(rig.left, decay_end + 2, rig.left.size()), 0.0f);
    EXPECT_EQ(rig.ActiveVoices(), 0);
}

// A program change while notes sound changes what the next notes play;
// the sounding notes keep reading their zones to their end.
TEST(SoundFontPlayer, AProgramChangeLeavesSoundingNotesOnTheirZones)
{
    const auto bank = TimBank();
    ASSERT_TRUE(bank);
    auto render = [&](PlayerRig& rig, bool change) {
        rig.Start();
        std::vector<PlayerRig::Timed> midi = {{0, PlayerRig::On(60, 100)}, {10, PlayerRig::On(64, 100)}};
        if (change) midi.push_back({2000, PlayerRig::Program(40)});
        rig.Run(20000, midi);
    };
    PlayerRig same(bank, 16, 3), changed(bank, 16, 3);
    render(same, false);
    render(changed, true);
    EXPECT_EQ(changed.left, same.left);
    const Jzone* piano = nullptr;
    for (int i = 0; i < changed.h.Top().VoiceCount(); ++i)
        if (changed.Voice(i)->Zone()) piano = changed.Voice(i)->Zone();
    ASSERT_NE(piano, nullptr);
    // A new note plays the new program's zone.
    changed.Run(64, {{changed.clock, PlayerRig::On(67, 100)}});
    bool found_violin = false;
    for (int i = 0; i < changed.h.Top().VoiceCount(); ++i)
        if (changed.Voice(i)->Zone() && changed.Voice(i)->current_key == 67) {
            bank->SetChannelBank(5, 0);
            bank->SetChannelPreset(5, 40);
            found_violin = changed.Voice(i)->Zone() == bank->FindZone(5, 67, 100);
        }
    EXPECT_TRUE(found_violin);
}

TEST(SoundFontPlayer, PitchBendMovesEveryVoiceByTheBendRange)
{
    const auto bank = TimBank();
    ASSERT_TRUE(bank);
    // Two keys a whole tone apart that one zone plays.
    bank->SetChannelBank(5, 0);
    bank->SetChannelPreset(5, 0);
    int key = 40;
    while (key < 100 && bank->FindZone(5, key, 100) != bank->FindZone(5, key + 2, 100)) ++key;
    ASSERT_LT(key, 100);
    PlayerRig bent(bank, 4, 0), plain(bank, 4, 0);
    bent.Start();
    plain.Start();
    // Full bend up: two semitones by default.
    bent.Run(44100, {{0, {0xE0, 0x7F, 0x7F}}, {64, PlayerRig::On(key, 100)}});
    plain.Run(44100, {{64, PlayerRig::On(key + 2, 100)}});
    double diff = 0, level = 0;
    for (size_t i = 64; i < 20000; ++i) {
        diff += std::fabs(bent.left[i] - plain.left[i]);
        level += std::fabs(plain.left[i]);
    }
    EXPECT_LT(diff, level * 0.02);
}

// Each voice's samples do not depend on the host's block size; the voices'
// sum may differ in its last bit, as voices that fall idle are retired at
// the end of a host block and so join the sum in another order.
TEST(SoundFontPlayer, GivesTheSameSamplesAtAnyHostBlockSize)
{
    const auto bank = TimBank();
    ASSERT_TRUE(bank);
    const std::vector<PlayerRig::Timed> midi = {
        {3, PlayerRig::On(60, 90)}, {500, PlayerRig::On(64, 30)},   {777, {0xE0, 0x00, 0x50}},
        {2000, PlayerRig::Off(60)}, {3001, PlayerRig::Program(24)}, {3002, PlayerRig::On(67, 127)},
        {9000, PlayerRig::Off(64)}, {9001, PlayerRig::Off(67)},
    };
    auto render = [&](int block) {
        PlayerRig rig(bank, 16, 3, 0, 0, block);
        rig.Start();
        rig.Run(30000, midi, block);
        return rig.left;
    };
    const std::vector<float> reference = render(64);
    for (int block : {1, 7, 333, 512}) {
        const std::vector<float> other = render(block);
        ASSERT_EQ(other.size(), reference.size());
        float worst = 0.0f;
        for (size_t i = 0; i < other.size(); ++i) worst = std::max(worst, std::fabs(other[i] - reference[i]));
        EXPECT_LE(worst, 1e-6f) << "host blocks of " << block;
    }
}

TEST(SoundFontPlayer, NeitherAllocatesNorLocksWhilePlaying)
{
    if (!CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    const auto bank = TimBank();
    ASSERT_TRUE(bank);
    PlayerRig rig(bank, 16, 3);
    rig.Start();
    constexpr int kBlock = 256;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[] = {left.data(), right.data()};
    ug_vst_in* in = rig.h.VstIn();
    ug_vst_out* out = rig.h.VstOut();
    // Notes, bends, note-offs and program changes in every block.
    auto block = [&](int round) {
        out->SetHostBuffers(outputs, 2);
        in->SetHostBuffers(nullptr, 0);
        const uint32_t t = out->sample_clock;
        const midi_output& midi = in->GetMidiOutput();
        midi.SendShortMsg(t, 0x00640090u | static_cast<uint32_t>(36 + round % 48) << 8);
        midi.SendShortMsg(t + 20, 0x004000E0u | static_cast<uint32_t>(round % 128) << 8);
        midi.SendShortMsg(t + 40, 0x00400080u | static_cast<uint32_t>(36 + (round + 40) % 48) << 8);
        if (round % 16 == 0) midi.SendShortMsg(t + 50, 0x000000C0u | static_cast<uint32_t>(round % 20) << 8);
        rig.h.Master().Process(kBlock);
    };
    for (int i = 0; i < 100; ++i) block(i);
    CountingScope counting;
    for (int i = 100; i < 300; ++i) block(i);
    EXPECT_EQ(counting.Allocations(), 0);
    EXPECT_EQ(counting.Locks(), 0);
    EXPECT_GT(MaxAbs(left, 0, left.size()), 0.0f);
}

}  // namespace
