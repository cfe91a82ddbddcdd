// A stored project with a step sequencer, read back and played by the
// engine: its song chain of patterns with notes, ties, velocities and
// controller steps at the exact samples of its stored tempo, on its own
// clock or on incoming MIDI clock, transposed by the last note played in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/CStepSeq2.h"
#include "document/CContainer.h"
#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::LoadProject;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;
using vn::testkit::StoreProject;

namespace {

struct Heard {
    uint32_t time;
    std::vector<uint8_t> bytes;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << h.time << ":";
    for (uint8_t b : h.bytes) *os << " " << int{b};
    *os << "}";
}

// A project: host MIDI in -> "Step Sequencer" -> host MIDI out, with two
// patterns in a song chain, at 100 bpm; stored and read back.
std::unique_ptr<vn::testkit::Project> StoredSequencerProject(const char16_t* clock_sync)
{
    ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    auto* seq = dynamic_cast<CStepSeq2*>(b.AddModule(b.Root(), CString(u"Step Sequencer"), CString(u"Seq")));
    EXPECT_NE(seq, nullptr);
    if (!seq) return nullptr;
    b.Connect(b.Root(), PinNamed(in, CString(u"MIDI Out")), PinNamed(seq, CString(u"MIDI In")));
    b.Connect(b.Root(), PinNamed(seq, CString(u"MIDI Out")), PinNamed(out, CString(u"MIDI In")));
    PinNamed(seq, CString(u"Clock Sync"))->SetDefault(CString(clock_sync));
    PinNamed(seq, CString(u"Channel"))->SetDefault(CString(u"2"));  // channel 3
    seq->SetTempo(100.0f);
    // Pattern 3: a tied C into a C, D at velocity 50, a rest; controller
    // steps 10, 10, 20, 20.
    seq->SetCurrentPattern(3);
    seq->SetPatternLength(4);
    seq->Step(3, 0).Set(60, 100, 10, true);
    seq->Step(3, 1).Set(60, 100, 10, false);
    seq->Step(3, 2).Set(62, 50, 20, false);
    seq->Step(3, 3).Set(-1, 0, 20, false);
    // Pattern 4: E, F.
    seq->SetCurrentPattern(4);
    seq->SetPatternLength(2);
    seq->Step(4, 0).Set(64, 127, 0, false);
    seq->Step(4, 1).Set(65, 1, 0, false);
    // The song: entries 1 and 2 play first (entry 0 is where it stands).
    seq->SetChainEntry(0, 4);
    seq->SetChainEntry(1, 3);
    seq->SetChainEntry(2, 4);
    seq->SetChainEntry(3, -1);
    seq->SetSongMode(true);
    return LoadProject(StoreProject(b.Root()));
}

struct Played {
    std::vector<Heard> notes;  // everything but clock, start and stop
    std::vector<Heard> clocks;
};

Played Play(CContainer* root, int frames, const std::vector<Heard>& input)
{
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(root);
    h.Start();
    Played p;
    uint32_t now = 0;
    while (frames > 0) {
        const int n = std::min(frames, 64);
        std::vector<HostMidiMessage> in, got;
        for (const Heard& m : input)
            if (m.time >= now && m.time < now + static_cast<uint32_t>(n))
                in.push_back({static_cast<int>(m.time - now), m.bytes});
        AudioChannels none;
        h.ProcessBlock(none, none, n, in, &got);
        for (const HostMidiMessage& m : got) {
            const Heard heard{now + static_cast<uint32_t>(m.delta), m.bytes};
            (m.bytes[0] >= 0xF8 ? p.clocks : p.notes).push_back(heard);
        }
        now += static_cast<uint32_t>(n);
        frames -= n;
    }
    return p;
}

// Clock k at 100 bpm: 1102.5 samples a clock.
uint32_t Clock(int k)
{
    return static_cast<uint32_t>(std::floor(k * 1102.5));
}

TEST(StepSequencerProject, PlaysItsSongAtTheStoredTempoFromItsOwnClock)
{
    auto project = StoredSequencerProject(u"0");
    ASSERT_TRUE(project);
    // The note F played in during pattern 4 transposes what follows by +5.
    const uint32_t transpose_at = Clock(27);
    const Played p = Play(project->root, static_cast<int>(Clock(55)), {{transpose_at, {0x90, 65, 1}}});
    const std::vector<Heard> expected{
        // Pattern 3 (clocks 0..23).
        {Clock(0), {0xB2, 1, 10}},
        {Clock(0), {0x92, 60, 100}},
        {Clock(11), {0x82, 60, 100}},
        {Clock(12), {0xB2, 1, 20}},
        {Clock(12), {0x92, 62, 50}},
        {Clock(17), {0x82, 62, 50}},
        // Pattern 4 (24..35): E as written; F transposed.
        {Clock(24), {0xB2, 1, 0}},
        {Clock(24), {0x92, 64, 127}},
        {Clock(29), {0x82, 64, 127}},
        {Clock(30), {0x92, 70, 1}},
        {Clock(35), {0x82, 70, 1}},
        // Entry -1 ends the song: an empty bar (36..41), then the current pattern, 4.
        {Clock(42), {0xB2, 1, 0}},
        {Clock(42), {0x92, 69, 127}},
        {Clock(47), {0x82, 69, 127}},
        {Clock(48), {0x92, 70, 1}},
        {Clock(53), {0x82, 70, 1}},
        {Clock(54), {0xB2, 1, 0}},
        {Clock(54), {0x92, 69, 127}},
    };
    EXPECT_EQ(p.notes, expected);
    ASSERT_EQ(p.clocks.size(), 56u);  // Start, then 55 clocks
    EXPECT_EQ(p.clocks[0], (Heard{0, {0xFA}}));
    for (int k = 0; k < 55; ++k) EXPECT_EQ(p.clocks[static_cast<size_t>(k + 1)], (Heard{Clock(k), {0xF8}})) << k;
}

TEST(StepSequencerProject, FollowsIncomingMidiClock)
{
    auto project = StoredSequencerProject(u"1");
    ASSERT_TRUE(project);
    std::vector<Heard> in{{500, {0xFA}}};
    for (uint32_t k = 0; k < 30; ++k) in.push_back({1000 + 300 * k, {0xF8}});
    const Played p = Play(project->root, 12000, in);
    auto at = [](int k) { return 1000 + 300 * static_cast<uint32_t>(k); };
    const std::vector<Heard> expected{
        {at(0), {0xB2, 1, 10}},  {at(0), {0x92, 60, 100}},  {at(11), {0x82, 60, 100}},
        {at(12), {0xB2, 1, 20}}, {at(12), {0x92, 62, 50}},  {at(17), {0x82, 62, 50}},
        {at(24), {0xB2, 1, 0}},  {at(24), {0x92, 64, 127}}, {at(29), {0x82, 64, 127}},
    };
    EXPECT_EQ(p.notes, expected);
    ASSERT_EQ(p.clocks.size(), 31u);  // the Start it was sent, and each clock passed on
    EXPECT_EQ(p.clocks[0], (Heard{500, {0xFA}}));
    EXPECT_EQ(p.clocks[30], (Heard{at(29), {0xF8}}));
}

}  // namespace
