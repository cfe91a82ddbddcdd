// The documents of "Step Sequencer" and "Drum Sequencer": what a new one
// holds, the bars of MIDI events their patterns render, pattern editing, and
// their archive form: hand-written fixtures of every version gate, counts
// beyond the storage, and round trips.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/CDrumSeq.h"
#include "controls/CPattSeq.h"
#include "controls/CStepSeq2.h"
#include "document/CStepSeq.h"
#include "document/CUG.h"
#include "document/ProjectFileVersion.h"
#include "modules/midi/MidiBar.h"
#include "platform/mfc/CException.h"
#include "testkit/ArchiveBytes.h"

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;
using vn::testkit::StoreBytes;

namespace {

// A bar's events as (absolute clock, message).
std::vector<std::pair<int32_t, uint32_t>> Timeline(const MidiBar& bar)
{
    // Each event stores its distance from the one before, so the running sum gives its clock in
    // the bar. Events on the same clock have delta 0 and keep their order, which the expected
    // lists therefore check too.
    std::vector<std::pair<int32_t, uint32_t>> out;
    int32_t t = 0;
    for (const MidiEvent& e : bar.Events()) {
        t += e.delta;
        out.emplace_back(t, e.message);
    }
    return out;
}

// The status byte sits lowest, then the note, then the velocity: On(60, 100) is 0x643C90.
// Arguments must stay within 0..127, or their bits run into the neighbouring byte.
constexpr uint32_t On(int note, int velocity)
{
    return 0x90u | static_cast<uint32_t>(note) << 8 | static_cast<uint32_t>(velocity) << 16;
}
// Takes a velocity because the sequencers repeat the note-on's velocity in the note-off: Off(60,
// 100) is 0x643C80.
constexpr uint32_t Off(int note, int velocity)
{
    return 0x80u | static_cast<uint32_t>(note) << 8 | static_cast<uint32_t>(velocity) << 16;
}
// The controller number is fixed at 1, in the second byte; Cc(10) is 0x0A01B0.
constexpr uint32_t Cc(int value)
{
    return 0xB0u | 1u << 8 | static_cast<uint32_t>(value) << 16;
}

// Pattern 5 of a step sequencer set to these steps (note, velocity,
// controller, tie).
MidiBar Render(CStepSeq2& seq, const std::vector<std::tuple<int, int, int, bool>>& steps)
{
    // The length setter works on the current pattern, so pattern 5 has to be selected first. Steps
    // left by an earlier call lie beyond the new length and do not play.
    seq.SetCurrentPattern(5);
    seq.SetPatternLength(static_cast<int>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto [note, velocity, controller, tie] = steps[i];
        seq.Step(5, static_cast<int>(i)).Set(note, velocity, controller, tie);
    }
    // Each call fills a fresh bar, so tests can render several times from one sequencer without
    // seeing earlier events.
    MidiBar bar;
    seq.FillBar(5, bar);
    return bar;
}

TEST(StepSeq2, ANewOneHasThirtyTwoPatternsOfSixteenSteps)
{
    CStepSeq2 seq;
    EXPECT_EQ(seq.GetCurrentPattern(), 1);
    EXPECT_EQ(seq.GetTempo(), 120.0f);
    EXPECT_FALSE(seq.GetSongMode());
    EXPECT_EQ(seq.GetChainEntry(0), 1);
    // A new chain plays pattern 1 and then ends: -1 marks the entries that hold no pattern.
    for (int i = 1; i < PatternSource::kChainLength; ++i) ASSERT_EQ(seq.GetChainEntry(i), -1);
    for (int p = 0; p < CPattSeq::kPatterns; ++p) {
        ASSERT_EQ(seq.GetPatternLength(p), 16);
        // Runs over the whole storage, not just the 16 steps in use, so that lengthening a pattern
        // later uncovers default steps.
        for (int s = 0; s < CPattSeq::kMaxSteps; ++s) {
            ASSERT_EQ(seq.Step(p, s).note.load(), 48);
            ASSERT_EQ(seq.Step(p, s).velocity.load(), 100);
            ASSERT_EQ(seq.Step(p, s).value2.load(), 1);
            ASSERT_EQ(seq.Step(p, s).controller.load(), 0);
            ASSERT_FALSE(seq.Step(p, s).Tied());
        }
    }
}

TEST(StepSeq2, UntiedNotesAndARest)
{
    CStepSeq2 seq;
    // A step lasts six clocks and an untied note sounds for five. Step 1 thus runs from 6 to 11,
    // the rest at step 2 leaves 12..17 silent, and step 3 starts at 18. The controller value goes
    // out at clock 0 even when it is 0.
    const MidiBar bar = Render(seq, {{60, 100, 0, false}, {62, 90, 0, false}, {-1, 0, 0, false}, {64, 80, 0, false}});
    const std::vector<std::pair<int32_t, uint32_t>> expected{{0, Cc(0)},       {0, On(60, 100)},  {5, Off(60, 100)},
                                                             {6, On(62, 90)},  {11, Off(62, 90)}, {18, On(64, 80)},
                                                             {23, Off(64, 80)}};
    EXPECT_EQ(Timeline(bar), expected);
    EXPECT_EQ(bar.Length(), 24);
}

TEST(StepSeq2, TiesHoldANoteIntoTheNextStep)
{
    CStepSeq2 seq;
    // Two tied steps of one note, at the end of the pattern.
    MidiBar bar = Render(seq, {{60, 100, 0, true}, {60, 100, 0, true}});
    // The second step continues the first note without a new note-on. Its own tie has no step to
    // run into, so the note-off falls at 13, one clock past the two steps' 12, and the bar grows
    // to 13 to hold it.
    EXPECT_EQ(Timeline(bar),
              (std::vector<std::pair<int32_t, uint32_t>>{{0, Cc(0)}, {0, On(60, 100)}, {13, Off(60, 100)}}));
    EXPECT_EQ(bar.Length(), 13);
    // A tied note followed by another: the new note first, then the tie's end.
    bar = Render(seq, {{60, 100, 0, true}, {67, 70, 0, false}});
    // Both events fall on clock 6, the new note-on before the old note-off, so the two notes
    // overlap instead of leaving a gap.
    EXPECT_EQ(Timeline(bar), (std::vector<std::pair<int32_t, uint32_t>>{
                                 {0, Cc(0)}, {0, On(60, 100)}, {6, On(67, 70)}, {6, Off(60, 100)}, {11, Off(67, 70)}}));
    EXPECT_EQ(bar.Length(), 12);
    // A tied C and two untied Cs.
    bar = Render(seq, {{60, 100, 0, true}, {60, 100, 0, false}, {60, 100, 0, false}});
    // The tie merges steps 0 and 1 into one note, released where the untied step 1 would end: 6 +
    // 5 = 11. The tie is then used up, so step 2 strikes the same note again at 12.
    EXPECT_EQ(Timeline(bar),
              (std::vector<std::pair<int32_t, uint32_t>>{
                  {0, Cc(0)}, {0, On(60, 100)}, {11, Off(60, 100)}, {12, On(60, 100)}, {17, Off(60, 100)}}));
    EXPECT_EQ(bar.Length(), 18);
    // A rest ends a tie.
    bar = Render(seq, {{60, 100, 0, true}, {-5, 0, 0, false}});
    // The tied note lasts its full six clocks, up to the start of the rest, where an untied one
    // would stop at 5. The note -5 rests just as -1 does.
    EXPECT_EQ(Timeline(bar),
              (std::vector<std::pair<int32_t, uint32_t>>{{0, Cc(0)}, {0, On(60, 100)}, {6, Off(60, 100)}}));
}

TEST(StepSeq2, ControllerStepsSendOnlyChanges)
{
    CStepSeq2 seq;
    MidiBar bar = Render(seq, {{-1, 0, 10, false}, {-1, 0, 20, false}, {-1, 0, 20, false}, {-1, 0, 127, false}});
    // Step 2, at clock 12, repeats the value 20 and sends nothing; the next message comes from
    // step 3 at 3 * 6 = 18.
    EXPECT_EQ(Timeline(bar), (std::vector<std::pair<int32_t, uint32_t>>{{0, Cc(10)}, {6, Cc(20)}, {18, Cc(127)}}));
    EXPECT_EQ(bar.Length(), 24);
}

TEST(StepSeq2, NoPatternAndAnEmptyPattern)
{
    CStepSeq2 seq;
    MidiBar bar;
    seq.FillBar(-1, bar);
    EXPECT_TRUE(bar.Events().empty());
    // With no pattern the bar is silent but still lasts one step, so it takes up time.
    EXPECT_EQ(bar.Length(), 6);
    bar.Clear();
    seq.FillBar(40, bar);  // beyond the 32 patterns: none either
    EXPECT_EQ(bar.Length(), 6);
    seq.SetCurrentPattern(3);
    seq.SetPatternLength(0);
    bar.Clear();
    seq.FillBar(3, bar);
    EXPECT_TRUE(bar.Events().empty());
    // An existing pattern without steps differs from no pattern at all: its bar has length 0, not
    // 6.
    EXPECT_EQ(bar.Length(), 0);
}

TEST(StepSeq2, EditingPatterns)
{
    CStepSeq2 seq;
    seq.SetCurrentPattern(2);
    seq.SetEditStep(10);
    seq.SetPatternLength(4);
    // Shortening the pattern to four steps pulls the edit step from 10 back to the last one, 3.
    EXPECT_EQ(seq.GetEditStep(), 3);
    seq.Step(2, 0).Set(70, 1, 2, true);
    // Source first, then the first and last target, both included; pattern 8 below shows that the
    // copy stops after 7.
    seq.CopyPattern(2, 5, 7);
    for (int p : {5, 6, 7}) {
        EXPECT_EQ(seq.GetPatternLength(p), 4);
        EXPECT_EQ(seq.Step(p, 0).note.load(), 70);
        EXPECT_TRUE(seq.Step(p, 0).Tied());
    }
    EXPECT_EQ(seq.GetPatternLength(8), 16);
    seq.SetCurrentPattern(5);
    // Choosing another pattern puts the edit step back to 0, although 3 would still fit the copied
    // length of 4.
    EXPECT_EQ(seq.GetEditStep(), 0);
    seq.ClearPattern(false);
    EXPECT_EQ(seq.GetPatternLength(5), 16);
    EXPECT_EQ(seq.Step(5, 0).note.load(), 48);
    seq.SetCurrentPattern(40);
    // Only the upper end is limited: 40 becomes 31, the last pattern, while the negative number
    // below is kept as given.
    EXPECT_EQ(seq.GetCurrentPattern(), 31);
    seq.SetCurrentPattern(-3);
    EXPECT_EQ(seq.GetCurrentPattern(), -3);
    seq.SetSongMode(true);
    seq.SetCurrentPattern(9);  // in song mode the chain's place takes it
    EXPECT_EQ(seq.GetChainEntry(0), 9);
}

TEST(DrumSeq, ANewOneHasTheDefaultPatternEverywhere)
{
    CDrumSeq seq;
    EXPECT_EQ(seq.GetCurrentPattern(), 1);
    EXPECT_EQ(seq.GetSelectedDrum(), 1);
    EXPECT_EQ(seq.GetTempo(), 120.0f);
    EXPECT_EQ(seq.GetChainEntry(0), 1);
    EXPECT_EQ(seq.GetChainEntry(1), -1);
    for (int p = 0; p < CPattSeq::kPatterns; ++p) {
        ASSERT_EQ(seq.GetPatternLength(p), 16);
        for (int s = 0; s < CPattSeq::kMaxSteps; ++s) ASSERT_EQ(seq.GetStep(p, s), CDrumSeq::kDefaultPattern[s]);
    }
    // Drums are numbered from 1 to 16, not from 0.
    EXPECT_EQ(seq.GetDrumNote(1), 35);
    EXPECT_EQ(seq.GetDrumNote(12), 46);
    EXPECT_EQ(seq.GetDrumNote(16), 75);
}

TEST(DrumSeq, APatternPlaysEachStepsDrumsForOneClock)
{
    CDrumSeq seq;
    MidiBar bar;
    seq.FillBar(0, bar);
    // Builds the default bar by rule: note 35 on every fourth step, 38 with it on steps 4 and 12,
    // and 46 halfway between. Step 4, for example, gives both note-ons at clock 24 and both
    // note-offs at 25, since all of a step's notes start before any of them ends.
    std::vector<std::pair<int32_t, uint32_t>> expected;
    for (int step = 0; step < 16; ++step) {
        const int32_t t = 6 * step;
        if (step % 4 == 0) {
            std::vector<int> notes{35};
            if (step % 8 == 4) notes.push_back(38);
            for (int n : notes) expected.push_back({t, On(n, 90)});
            for (int n : notes) expected.push_back({t + 1, Off(n, 90)});
        } else if (step % 4 == 2) {
            expected.push_back({t, On(46, 90)});
            expected.push_back({t + 1, Off(46, 90)});
        }
    }
    EXPECT_EQ(Timeline(bar), expected);
    EXPECT_EQ(bar.Length(), 96);
    // The accent bit raises the velocity; bits above the drum rows play nothing.
    seq.SetCurrentPattern(3);
    seq.SetPatternLength(1);
    // The two low bits together give the accent and the drum of note 35, heard at velocity 110
    // instead of 90. The top bit adds no event.
    seq.SetStep(3, 0, 0x3 | 0x80000000u);
    bar.Clear();
    seq.FillBar(3, bar);
    EXPECT_EQ(Timeline(bar), (std::vector<std::pair<int32_t, uint32_t>>{{0, On(35, 110)}, {1, Off(35, 110)}}));
    EXPECT_EQ(bar.Length(), 6);
    // With true, the drum pattern returns to 16 steps, all of them empty rather than holding the
    // default pattern.
    seq.ClearPattern(true);
    EXPECT_EQ(seq.GetPatternLength(3), 16);
    for (int s = 0; s < 32; ++s) EXPECT_EQ(seq.GetStep(3, s), 0u);
    seq.SetPatternLength(0);
    bar.Clear();
    seq.FillBar(3, bar);
    // Unlike the step sequencer, whose empty pattern gives a bar of length 0, the drum sequencer
    // still takes one step's time.
    EXPECT_EQ(bar.Length(), 6);
}

// ---------------------------------------------------------------- archives

// The bytes of the CUG part of an empty module at the version, which every
// sequencer's own part follows.
ArchiveBytes CugPart(int32_t version)
{
    // Serialize picks its layout from the version in force, so the scope must be open while the
    // empty module is stored.
    ProjectFileVersionScope scope(version);
    CUG empty;
    ArchiveBytes b;
    b.Raw(StoreBytes([&](CArchive& ar) { empty.Serialize(ar); }));
    return b;
}

// The CPattSeq part: (16 bytes before version 18), 0, tempo, song mode, 132
// values of chain and lengths, (current pattern from 25), (panel rectangle
// from 111000).
ArchiveBytes PattSeqPart(int32_t version, float tempo, int32_t song, const std::vector<int32_t>& chain,
                         const std::vector<int32_t>& lengths, int32_t current)
{
    ArchiveBytes b;
    if (version < 18) b.Zeros(16);
    // One count covers the chain and the lengths together, normally 100 + 32 = 132. Passing a
    // longer vector is how a test makes an oversized count.
    b.Int(0).Float(tempo).Int(song).Int(static_cast<int32_t>(chain.size() + lengths.size()));
    for (int32_t v : chain) b.Int(v);
    for (int32_t v : lengths) b.Int(v);
    if (version >= 25) b.Int(current);
    if (version >= 111000) b.Int(1).Int(2).Int(3).Int(4);
    return b;
}

// Reads under the given version and expects every byte to be used, which catches a field skipped
// or misjudged by a version gate even if the values look right. When Serialize throws, the
// exception passes through to the caller.
template <class T>
void Load(T& object, const ArchiveBytes& bytes, int32_t version)
{
    ProjectFileVersionScope scope(version);
    LoadArchive in(bytes);
    object.Serialize(in.ar());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(PatternSequencerArchive, DrumSeqFixtureAtTheCurrentVersion)
{
    const int32_t v = CURRENT_FILE_VERSION;
    std::vector<int32_t> chain(100, -1);
    chain[0] = 4;
    chain[1] = 2;
    std::vector<int32_t> lengths(32, 16);
    lengths[2] = 2;
    ArchiveBytes file = CugPart(v);
    file.Append(PattSeqPart(v, 133.5f, 1, chain, lengths, 2));
    // The sequencer's own part repeats each pattern's length in front of its steps, so the lengths
    // stand twice in the file. Only pattern 2 has nonzero steps: 0x11 and 0x22.
    for (int p = 0; p < 32; ++p) {
        file.Int(lengths[static_cast<size_t>(p)]);
        for (int s = 0; s < lengths[static_cast<size_t>(p)]; ++s) file.Int(p == 2 ? 0x11 * (s + 1) : 0);
    }
    CDrumSeq seq;
    Load(seq, file, v);
    EXPECT_EQ(seq.GetTempo(), 133.5f);
    EXPECT_TRUE(seq.GetSongMode());
    EXPECT_EQ(seq.GetChainEntry(0), 4);
    EXPECT_EQ(seq.GetChainEntry(1), 2);
    EXPECT_EQ(seq.GetCurrentPattern(), 2);
    EXPECT_EQ(seq.GetPatternLength(2), 2);
    EXPECT_EQ(seq.GetStep(2, 1), 0x22u);
    EXPECT_EQ(seq.GetPanelRect(), (DocRect{1, 2, 3, 4}));
    // Stored again, the same bytes.
    ProjectFileVersionScope scope(v);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { seq.Serialize(ar); }), file.bytes());
}

TEST(PatternSequencerArchive, StepSeq2FixturesOfEveryVersionGate)
{
    // The two flags tell which optional words follow a step's four fixed ones at that version.
    struct Case {
        int32_t version;
        bool tie;
        bool extra;
    };
    // 14: an extra word per step; 17: 16 bytes first; 22: no ties, no current
    // pattern; 24: ties; 25: the current pattern; 110000: no rectangle.
    for (const Case& c : {Case{14, false, true}, Case{17, false, false}, Case{22, false, false}, Case{24, true, false},
                          Case{25, true, false}, Case{110000, true, false}, Case{CURRENT_FILE_VERSION, true, false}}) {
        std::vector<int32_t> chain(100, -1);
        std::vector<int32_t> lengths(32, 1);
        ArchiveBytes file = CugPart(c.version);
        file.Append(PattSeqPart(c.version, 90.0f, 0, chain, lengths, 7));
        for (int p = 0; p < 32; ++p) {
            file.Int(1);                             // one step
            // Values depend on the pattern number so that a misaligned read shows up: pattern 9
            // holds note 59, controller 9 and, where ties are stored, 9 % 2 = 1.
            file.Int(50 + p).Int(64).Int(p).Int(1);  // note, velocity, controller, value 2
            if (c.tie) file.Int(p % 2);
            if (c.extra) file.Int(12345);
        }
        CStepSeq2 seq;
        Load(seq, file, c.version);
        EXPECT_EQ(seq.GetTempo(), 90.0f) << c.version;
        // Before version 25 the 7 is not in the file, so the new object's pattern 1 remains.
        EXPECT_EQ(seq.GetCurrentPattern(), c.version >= 25 ? 7 : 1) << c.version;
        EXPECT_EQ(seq.GetPanelRect(), c.version >= 111000 ? (DocRect{1, 2, 3, 4}) : DocRect{}) << c.version;
        EXPECT_EQ(seq.GetPatternLength(9), 1) << c.version;
        EXPECT_EQ(seq.Step(9, 0).note.load(), 59) << c.version;
        EXPECT_EQ(seq.Step(9, 0).controller.load(), 9) << c.version;
        EXPECT_EQ(seq.Step(9, 0).Tied(), c.tie) << c.version;
        EXPECT_EQ(seq.Step(9, 1).note.load(), 48) << c.version;  // beyond the stored steps: as new
    }
}

TEST(PatternSequencerArchive, CountsBeyondTheStorageAreReadAndDropped)
{
    const int32_t v = CURRENT_FILE_VERSION;
    std::vector<int32_t> chain(100, 3);
    std::vector<int32_t> lengths(32, 0);
    std::vector<int32_t> extra = lengths;
    extra.resize(40, 99);  // 140 values: 8 more than the chain and the lengths
    ArchiveBytes file = CugPart(v);
    file.Append(PattSeqPart(v, 120.0f, 0, chain, extra, 0));
    file.Int(40);  // pattern 0: 40 steps
    // Each note equals its step number. All 40 records must be read although 32 are kept, or the
    // next pattern's count would be taken from step data.
    for (int s = 0; s < 40; ++s) file.Int(s).Int(1).Int(2).Int(3).Int(0);
    for (int p = 1; p < 32; ++p) file.Int(0);
    CStepSeq2 seq;
    Load(seq, file, v);
    // The count in front of the steps decides, cut to 32; the 0 given for this pattern in the
    // earlier lengths does not last.
    EXPECT_EQ(seq.GetPatternLength(0), 32);
    EXPECT_EQ(seq.Step(0, 31).note.load(), 31);
    EXPECT_EQ(seq.GetPatternLength(1), 0);
    EXPECT_EQ(seq.GetChainEntry(99), 3);

    ArchiveBytes drums = CugPart(v);
    drums.Append(PattSeqPart(v, 120.0f, 0, chain, lengths, 0));
    // One step more than the storage holds, the smallest count that has to be cut.
    drums.Int(33);
    for (int s = 0; s < 33; ++s) drums.Int(s);
    for (int p = 1; p < 32; ++p) drums.Int(0);
    CDrumSeq drum;
    Load(drum, drums, v);
    EXPECT_EQ(drum.GetPatternLength(0), 32);
    EXPECT_EQ(drum.GetStep(0, 31), 31u);
}

TEST(PatternSequencerArchive, NegativeCountsAndShortReadsAreArchiveErrors)
{
    const int32_t v = CURRENT_FILE_VERSION;
    ArchiveBytes negative = CugPart(v);
    // The -1 stands where the combined count of chain and lengths belongs.
    negative.Int(0).Float(120.0f).Int(0).Int(-1);
    CStepSeq2 seq;
    EXPECT_THROW(Load(seq, negative, v), CArchiveException);
    ArchiveBytes cut = CugPart(v);
    // Ends after the tempo, so the read of the song mode runs out of data.
    cut.Int(0).Float(120.0f);
    CDrumSeq drums;
    EXPECT_THROW(Load(drums, cut, v), CArchiveException);
}

TEST(PatternSequencerArchive, StepSeq2RoundTrip)
{
    CStepSeq2 seq;
    seq.SetTempo(77.0f);
    seq.SetSongMode(true);
    seq.SetChainEntry(3, 12);
    // Song mode has to be off before the next call, or the 12 would go into the chain instead of
    // becoming the current pattern.
    seq.SetSongMode(false);
    seq.SetCurrentPattern(12);
    seq.SetPatternLength(5);
    seq.Step(12, 4).Set(-1, 0, 99, false);
    seq.Step(12, 2).Set(72, 11, 5, true);
    seq.SetPanelRect({5, 6, 7, 8});
    const auto bytes = StoreBytes([&](CArchive& ar) { seq.Serialize(ar); });
    CStepSeq2 back;
    LoadArchive in(bytes);
    back.Serialize(in.ar());
    EXPECT_EQ(back.GetTempo(), 77.0f);
    EXPECT_EQ(back.GetChainEntry(3), 12);
    EXPECT_EQ(back.GetCurrentPattern(), 12);
    EXPECT_EQ(back.GetPatternLength(12), 5);
    EXPECT_EQ(back.Step(12, 4).note.load(), -1);
    EXPECT_EQ(back.Step(12, 4).controller.load(), 99);
    EXPECT_TRUE(back.Step(12, 2).Tied());
    EXPECT_EQ(back.GetPanelRect(), (DocRect{5, 6, 7, 8}));
    // Compares what the two objects play as well as what they hold, with a tie, a rest and a
    // controller change in the pattern.
    MidiBar a, b;
    seq.FillBar(12, a);
    back.FillBar(12, b);
    EXPECT_EQ(Timeline(a), Timeline(b));
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(PatternSequencerArchive, OldStepSeqFixture)
{
    const int32_t v = 14;
    ArchiveBytes file = CugPart(v);
    // This older class has its own order: the rectangle comes first, each pattern is a count
    // followed by its steps, and song mode and a counted chain close the file.
    file.Int(10).Int(10).Int(100).Int(100);             // panel rectangle
    file.Int(2).Float(140.0f);                          // two patterns
    file.Int(1).Int(60).Int(100).Int(7).Int(1).Int(0);  // a step and the extra word of version 14
    file.Int(0);
    file.Int(1);                        // song mode
    file.Int(3).Int(1).Int(0).Int(-1);  // chain
    CStepSeq seq;
    Load(seq, file, v);
    EXPECT_EQ(seq.tempo, 140.0f);
    EXPECT_EQ(seq.lengths[0], 1);
    EXPECT_EQ(seq.lengths[1], 0);
    EXPECT_EQ(seq.steps[0][0].note, 60);
    EXPECT_EQ(seq.steps[0][0].controller, 7);
    EXPECT_EQ(seq.song_mode, 1);
    EXPECT_EQ(seq.chain[1], 0);
    // Index 3 lies past the three stored entries and reads as the end of the chain.
    EXPECT_EQ(seq.chain[3], -1);
    ProjectFileVersionScope scope(v);
    const auto again = StoreBytes([&](CArchive& ar) { seq.Serialize(ar); });
    // Loads the stored bytes into a second object and compares whole arrays, so steps and chain
    // entries not checked one by one above are covered too.
    CStepSeq back;
    Load(back, ArchiveBytes().Raw(again), v);
    EXPECT_EQ(back.steps, seq.steps);
    EXPECT_EQ(back.chain, seq.chain);
    EXPECT_EQ(back.tempo, 140.0f);
}

}  // namespace
