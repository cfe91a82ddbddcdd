// The step sequencers' processing object with a pattern source of the
// test's own: steps on its clock at the tempo's exact samples or on the MIDI
// clock it is given, transposition, the chain (to its 100th entry), bars
// whose last events outlast them, and note-offs for notes that no longer
// sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <vector>

#include "modules/midi/MidiBar.h"
#include "modules/midi/PatternSource.h"
#include "modules/midi/ug_step_sequencer.h"
#include "testkit/MidiRig.h"

using vn::testkit::MidiRig;
using vn::testkit::Only;
using vn::testkit::TimedMessage;
using vn::testkit::Without;

namespace {

using S = ug_step_sequencer;

// Each delta counts from the event before it, not from the start of the bar, and the deltas may
// add up to more than length. At 24 clocks to the quarter note, the default of 6 is a sixteenth.
struct Pattern {
    std::vector<std::pair<int32_t, uint32_t>> events;  // delta clocks, message
    int32_t length = 6;
};

// Serves patterns from a map and records how it is asked: the highest chain position and the
// number of fills. Its members are public so that a test can change them between two runs.
class FakePatterns final : public PatternSource {
public:
    int32_t CurrentPattern() const noexcept override { return current; }
    bool ChainMode() const noexcept override { return chain_mode; }
    int32_t ChainEntry(int position) const noexcept override
    {
        // The position is noted before the range test, so a read past the end shows up in
        // highest_position even though the array is not touched.
        highest_position = std::max(highest_position, position);
        if (position < 0 || position >= kChainLength) return -1000;  // never read
        return chain[static_cast<size_t>(position)];
    }
    void FillBar(int32_t pattern, MidiBar& bar) noexcept override
    {
        ++fills;
        auto it = patterns.find(pattern);
        // A number with no pattern still needs a length, or the bar would have no end; it becomes
        // six silent clocks.
        if (it == patterns.end()) {
            bar.SetLength(6);
            return;
        }
        for (const auto& [delta, message] : it->second.events) bar.Add(delta, message);
        bar.SetLength(it->second.length);
    }

    int32_t current = 0;
    bool chain_mode = false;
    std::array<int32_t, kChainLength> chain{};
    std::map<int32_t, Pattern> patterns;
    mutable int highest_position = -1;
    int fills = 0;
};

// The status is in the lowest byte and the data bytes follow upwards: Msg(0x90, 60, 100) is
// 0x643C90.
uint32_t Msg(uint8_t status, uint8_t d1, uint8_t d2)
{
    return status | d1 << 8 | d2 << 16;
}

// The sequencer gets the address of the pattern source, so patterns must outlive the rig; the
// tests declare it first. Tempo, channel and sync are set before Start, so they hold from the
// first sample.
struct SeqRig {
    MidiRig rig{44100.0f, 64};
    S* seq = nullptr;

    SeqRig(FakePatterns& patterns, const char16_t* channel = u"-1", const char16_t* sync = u"0", float bpm = 120.0f)
    {
        seq = rig.Add(new S());
        seq->SetPatternSource(&patterns);
        seq->SetTempo(bpm);
        rig.FeedMidi(seq, S::PN_MIDI_IN);
        rig.CollectMidi(seq, S::PN_MIDI_OUT);
        rig.SetValue(seq, S::PN_CHANNEL, channel);
        rig.SetValue(seq, S::PN_CLOCK_SYNC, sync);
        rig.Start();
    }
};

// The sample of clock k at a tempo: single-precision samples per clock with
// the fraction carried, as the sequencer counts.
uint32_t ClockSample(int k, float bpm, float rate = 44100.0f)
{
    // At 120 bpm this is 44100 / 48 = 918.75 samples. The fractions add up, so the clocks fall at
    // 918, 1837, 2756 and 3675, where the fraction is back at zero.
    const float per_clock = rate / (bpm / 60.0f * 24);
    uint32_t t = 0;
    float fraction = 0.0f;
    // The steps are added one by one in float on purpose: k * per_clock could round to another
    // sample at a tempo such as 97, where the clock's length is not exact.
    for (int i = 0; i < k; ++i) {
        const float u = per_clock + fraction;
        fraction = u - std::floor(u);
        t += static_cast<uint32_t>(u);
    }
    return t;
}

// The deltas 0, 5, 1 put the events at clocks 0, 5 and 6 of a 12-clock bar. Note 62 has no note
// off in the pattern, and its repeat at clock 18 must go out with nothing added before it.
TEST(StepSequencer, StepsOnItsOwnClockAtTheTempo)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 100)}, {5, Msg(0x80, 60, 64)}, {1, Msg(0x90, 62, 90)}}, 12};
    for (float bpm : {120.0f, 97.0f}) {
        SeqRig r(patterns, u"-1", u"0", bpm);
        // The extra sample brings clock 24 into the run, which makes 25 clocks, 0 to 24, and the
        // first note of the third bar.
        const auto out = r.rig.Run(static_cast<int>(ClockSample(24, bpm)) + 1);
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(out[0], (TimedMessage{0, {0xFA}}));
        EXPECT_EQ(out[1], (TimedMessage{0, {0xF8}}));
        const auto clocks = Only(out, {0xF8});
        ASSERT_EQ(clocks.size(), 25u);
        for (int k = 0; k < 25; ++k) EXPECT_EQ(clocks[static_cast<size_t>(k)].time, ClockSample(k, bpm)) << k;
        const std::vector<TimedMessage> notes{
            {0, {0x90, 60, 100}},
            {ClockSample(5, bpm), {0x80, 60, 64}},
            {ClockSample(6, bpm), {0x90, 62, 90}},
            {ClockSample(12, bpm), {0x90, 60, 100}},  // the next bar, at clock 12
            {ClockSample(17, bpm), {0x80, 60, 64}},
            {ClockSample(18, bpm), {0x90, 62, 90}},
            {ClockSample(24, bpm), {0x90, 60, 100}},
        };
        EXPECT_EQ(Without(out, {0xF8, 0xFA}), notes) << bpm;
    }
}

TEST(StepSequencer, GivesTheSameMessagesAtAnyHostBlockSize)
{
    FakePatterns patterns;
    // Five clocks are 4593.75 samples, no multiple of 64, so bars start in the middle of blocks.
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 100)}, {3, Msg(0x80, 60, 64)}}, 5};
    std::vector<TimedMessage> reference;
    for (const std::vector<int>& blocks : {std::vector<int>{64}, std::vector<int>{1}, std::vector<int>{333, 7, 1000}}) {
        SeqRig r(patterns);
        const auto out = r.rig.Run(44100, {}, blocks);
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ(out, reference) << testing::PrintToString(blocks);
    }
}

// A tempo of 0 would divide by zero in the length of a clock. NaN needs care of its own, since
// every comparison with it is false and a plain std::clamp would hand it back.
TEST(StepSequencer, TempoIsKeptWithinOneAndThreeHundredBpm)
{
    S seq;
    seq.SetTempo(0.0f);
    EXPECT_EQ(seq.Tempo(), 1.0f);
    seq.SetTempo(400.0f);
    EXPECT_EQ(seq.Tempo(), 300.0f);
    seq.SetTempo(std::nanf(""));
    EXPECT_EQ(seq.Tempo(), 1.0f);
}

TEST(StepSequencer, PlaysOnItsChannelAndAllMeansChannelOne)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 100)}, {1, Msg(0xB0, 1, 5)}, {1, Msg(0x80, 60, 0)}}, 6};
    // The channel setting counts from zero and replaces the low four bits of every message, the
    // controller included: 0x90 becomes 0x99. The rigs with "-1" show the other half, as their
    // messages stay at 0x90.
    SeqRig r(patterns, u"9");
    EXPECT_EQ(
        Without(r.rig.Run(ClockSample(3, 120.0f)), {0xF8, 0xFA}),
        (std::vector<TimedMessage>{
            {0, {0x99, 60, 100}}, {ClockSample(1, 120.0f), {0xB9, 1, 5}}, {ClockSample(2, 120.0f), {0x89, 60, 0}}}));
}

TEST(StepSequencer, TheLastNotePlayedIntoItTransposesWhatFollows)
{
    FakePatterns patterns;
    // A long note from clock 0 to 10, a short one at clock 12.
    patterns.patterns[0] = {
        {{0, Msg(0x90, 60, 100)}, {10, Msg(0x80, 60, 0)}, {2, Msg(0x90, 64, 100)}, {1, Msg(0x80, 64, 0)}}, 24};
    SeqRig r(patterns);
    // The played note comes at 5 * 918 = 4590, just before clock 5 at 4593. The shift is its
    // distance from 60, so 64 becomes 66. Had the note off at clock 10 been shifted too, it would
    // ask for 62 and leave 60 sounding. The played note itself is not sent on.
    const uint32_t c = ClockSample(1, 120.0f);
    // 62 at clock 5: +2 from then on; the sounding note ends as it began.
    const auto out = Without(r.rig.Run(ClockSample(14, 120.0f), {{c * 5, {0x95, 62, 1}}}), {0xF8, 0xFA});
    const std::vector<TimedMessage> expected{{0, {0x90, 60, 100}},
                                             {ClockSample(10, 120.0f), {0x80, 60, 0}},
                                             {ClockSample(12, 120.0f), {0x90, 66, 100}},
                                             {ClockSample(13, 120.0f), {0x80, 66, 0}}};
    EXPECT_EQ(out, expected);
}

TEST(StepSequencer, TransposedNotesStayWithinTheMidiRange)
{
    FakePatterns patterns;
    patterns.patterns[0] = {
        {{2, Msg(0x90, 100, 1)}, {1, Msg(0x80, 100, 0)}, {1, Msg(0x90, 10, 1)}, {1, Msg(0x80, 10, 0)}}, 12};
    // The run stops just short of the second bar, so exactly the four events of one bar come out.
    const int frames = static_cast<int>(ClockSample(12, 120.0f)) - 1;
    SeqRig high(patterns);
    // The played note arrives at sample 10, well before the first event at clock 2. 100 + 67 is
    // held at 127, for the note off as well, so that the pair still matches; 10 + 67 = 77 needs no
    // limit.
    auto out = Without(high.rig.Run(frames, {{10, {0x90, 127, 1}}}), {0xF8, 0xFA});  // +67
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].bytes[1], 127);
    EXPECT_EQ(out[1].bytes[1], 127);
    EXPECT_EQ(out[2].bytes[1], 77);
    SeqRig low(patterns);
    // Downwards the shift is 0 - 60: 100 becomes 40, and 10 - 60 = -50 is held at 0.
    out = Without(low.rig.Run(frames, {{10, {0x90, 0, 1}}}), {0xF8, 0xFA});  // -60
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].bytes[1], 40);
    EXPECT_EQ(out[2].bytes[1], 0);
    EXPECT_EQ(out[3].bytes[1], 0);
}

TEST(StepSequencer, ANoteOffForANoteThatDoesNotSoundSendsNothing)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{{2, Msg(0x80, 61, 0)}}, 6};
    SeqRig r(patterns);
    EXPECT_TRUE(Without(r.rig.Run(44100), {0xF8, 0xFA}).empty());
}

// With sync on, the sequencer makes no clocks of its own. The clock at 100 comes before the start
// and is dropped; the first one after it, at 300, is clock 0 of the bar. The clocks at 500 and 600
// are then numbers 4 and 6, giving the note off and the next bar.
TEST(StepSequencer, FollowsTheMidiClockBetweenStartAndStop)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 100)}, {4, Msg(0x80, 60, 0)}}, 6};
    SeqRig r(patterns, u"-1", u"1");
    std::vector<TimedMessage> in{{100, {0xF8}}, {200, {0xFA}}};
    for (uint32_t k = 0; k < 8; ++k) in.push_back({300 + 50 * k, {0xF8}});
    in.push_back({900, {0xFC}});
    in.push_back({950, {0xF8}});  // stopped: ignored
    in.push_back({1000, {0xFB}});
    in.push_back({1100, {0xF8}});
    const auto out = r.rig.Run(2048, in);
    const std::vector<TimedMessage> expected{
        {200, {0xFA}},  {300, {0xF8}},  {300, {0x90, 60, 100}}, {350, {0xF8}},
        {400, {0xF8}},  {450, {0xF8}},  {500, {0xF8}},          {500, {0x80, 60, 0}},
        {550, {0xF8}},  {600, {0xF8}},  {600, {0x90, 60, 100}},  // the next bar
        {650, {0xF8}},  {900, {0xFC}},  {900, {0x80, 60, 0}},    // stop: the sounding note, once
        {1000, {0xFB}}, {1100, {0xF8}},                          // clock 4 of the bar: its note off sounds no more
    };
    EXPECT_EQ(out, expected);
}

TEST(StepSequencer, TheChainPlaysItsEntriesThenTheCurrentPattern)
{
    FakePatterns patterns;
    // Each pattern plays its own number as the note, so the list of notes shows which patterns
    // were played.
    for (int p : {1, 3, 5}) patterns.patterns[p] = {{{0, Msg(0x90, static_cast<uint8_t>(p), 1)}}, 6};
    patterns.chain.fill(-1);
    patterns.chain[0] = 7;  // position 0 is not played: the first bar takes entry 1
    patterns.chain[1] = 3;
    patterns.chain[2] = 5;
    patterns.chain[3] = -1;
    patterns.current = 1;
    patterns.chain_mode = true;
    SeqRig r(patterns);
    const auto out = Only(r.rig.Run(static_cast<int>(ClockSample(36, 120.0f)) - 1), {0x90});
    std::vector<int> played;
    for (const TimedMessage& m : out) played.push_back(m.bytes[1]);
    // 3, 5, the empty bar of entry -1, then the current pattern.
    EXPECT_EQ(played, (std::vector<int>{3, 5, 1, 1, 1}));
    // Six bars give five notes, because the third bar is silent. It still lasts six clocks, so the
    // current pattern begins at clock 18, and the song position then stays at 3, the entry that
    // ended the chain.
    EXPECT_EQ(out[2].time, ClockSample(18, 120.0f));
    EXPECT_EQ(r.seq->SongPosition(), 3);
}

TEST(StepSequencer, AChainThatFillsAllHundredEntriesNeverReadsPastThem)
{
    FakePatterns patterns;
    // Bars of one clock make each clock a new bar, so 110 clocks are enough to run through the
    // chain and beyond.
    patterns.patterns[2] = {{{0, Msg(0x90, 2, 1)}}, 1};
    patterns.patterns[4] = {{{0, Msg(0x90, 4, 1)}}, 1};
    patterns.chain.fill(2);
    patterns.current = 4;
    patterns.chain_mode = true;
    SeqRig r(patterns);
    const auto out = Only(r.rig.Run(static_cast<int>(ClockSample(110, 120.0f))), {0x90});
    ASSERT_GE(out.size(), 105u);
    EXPECT_EQ(patterns.highest_position, PatternSource::kChainLength - 1);
    // Entry 0 is skipped, which leaves 99 notes from entries 1 to 99 before the current pattern
    // takes over.
    for (size_t i = 0; i < 99; ++i) EXPECT_EQ(out[i].bytes[1], 2) << i;
    for (size_t i = 99; i < out.size(); ++i) EXPECT_EQ(out[i].bytes[1], 4) << i;
}

TEST(StepSequencer, ABarsLastEventsSoundOnWhileTheNextBarStarts)
{
    FakePatterns patterns;
    // A controller at clock 7 of a bar of 7 clocks: it falls in the next
    // bar, after that bar's own first events (the new bar's iterator plays
    // first).
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 1)}, {6, Msg(0x80, 60, 0)}, {1, Msg(0xB0, 1, 7)}}, 7};
    SeqRig r(patterns);
    const auto out = Without(r.rig.Run(static_cast<int>(ClockSample(15, 120.0f))), {0xF8, 0xFA});
    // The order at a shared clock is part of what is expected: at clock 7 the new bar's note comes
    // before the old bar's controller, at clock 14 after it. A change in how overlapping bars are
    // played would show here.
    const std::vector<TimedMessage> expected{{0, {0x90, 60, 1}},
                                             {ClockSample(6, 120.0f), {0x80, 60, 0}},
                                             {ClockSample(7, 120.0f), {0x90, 60, 1}},
                                             {ClockSample(7, 120.0f), {0xB0, 1, 7}},
                                             {ClockSample(13, 120.0f), {0x80, 60, 0}},
                                             {ClockSample(14, 120.0f), {0xB0, 1, 7}},
                                             {ClockSample(14, 120.0f), {0x90, 60, 1}}};
    EXPECT_EQ(out, expected);
}

TEST(StepSequencer, AReloadFetchesThePatternAgainAtTheNextBar)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{{0, Msg(0x90, 60, 1)}}, 6};
    SeqRig r(patterns);
    // Thirteen clocks take in the bar starts at 0, 6 and 12, so the one fill serves three bars.
    r.rig.Run(static_cast<int>(ClockSample(13, 120.0f)));
    const int fills = patterns.fills;
    EXPECT_EQ(fills, 1);  // the same pattern bar after bar: fetched once
    patterns.patterns[0] = {{{0, Msg(0x90, 70, 1)}}, 6};
    r.seq->MarkReload();
    // The second run goes on from where the first ended and takes in the bar starts at clocks 18
    // and 24. Only the first of them may fetch the pattern again, so one MarkReload costs one
    // fill.
    const auto out = Only(r.rig.Run(static_cast<int>(ClockSample(12, 120.0f))), {0x90});
    EXPECT_EQ(patterns.fills, fills + 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().bytes[1], 70);
}

TEST(StepSequencer, TheBeatLightIsOnForTheFirstEighthOfEverySecondBeat)
{
    FakePatterns patterns;
    patterns.patterns[0] = {{}, 96};
    SeqRig r(patterns);
    // This run ends one sample past clock 11. The next two add exact distances, so they end one
    // sample past clocks 12 and 48, each just after the clock in question. The light is on for
    // clocks 0 to 11, off from 12 and on again at 48, two beats of 24 clocks later.
    r.rig.Run(static_cast<int>(ClockSample(11, 120.0f)) + 1);
    EXPECT_EQ(r.seq->BeatIndicator(), S::kBeatOn);
    r.rig.Run(static_cast<int>(ClockSample(12, 120.0f) - ClockSample(11, 120.0f)));
    EXPECT_EQ(r.seq->BeatIndicator(), 0);
    r.rig.Run(static_cast<int>(ClockSample(48, 120.0f) - ClockSample(12, 120.0f)));
    EXPECT_EQ(r.seq->BeatIndicator(), S::kBeatOn);
}

TEST(StepSequencer, WithoutADocumentItPlaysEmptyBars)
{
    MidiRig rig;
    auto* seq = rig.Add(new S());
    rig.CollectMidi(seq, S::PN_MIDI_OUT);
    rig.Start();
    const auto out = rig.Run(44100);
    EXPECT_TRUE(Without(out, {0xF8, 0xFA}).empty());
    // No tempo is set either, so this also pins the default of 120 bpm: 48 * 918.75 is 44100,
    // which puts clock 48 just outside the run.
    EXPECT_EQ(Only(out, {0xF8}).size(), 48u);  // 918.75 samples a clock
}

}  // namespace
