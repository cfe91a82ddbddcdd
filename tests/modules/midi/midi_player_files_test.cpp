// "MIDI Player" with files made by another program (abcmidi's abc2midi from
// ABC tunes written here) and with damaged files: every truncation and
// seeded random byte changes of a good file give one clear message at most,
// silence when the file is damaged, and never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "modules/midi/StandardMidiFile.h"
#include "testkit/ToolProcess.h"
#include "tests/modules/midi/PlayerRig.h"
#include "tests/modules/midi/SmfBytes.h"

using namespace smf_test;
using namespace player_test;

namespace {

const char* const kAbc2Midi = "/usr/bin/abc2midi";

// A file that can't be opened gives an empty vector, not an error, so a caller that needs content
// has to check for that itself.
Bytes ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A MIDI file that abc2midi makes from the tune.
Bytes FromAbc(const std::string& tune)
{
    // The scratch folder lives until the return, so the result has to be read into memory before
    // the function ends.
    tooltest::ScratchDir dir;
    {
        // The inner block closes the stream, which writes the tune out to disk before the tool
        // opens it.
        std::ofstream abc(dir.path() / "tune.abc");
        abc << tune;
    }
    const auto r = tooltest::Run(kAbc2Midi, {dir / "tune.abc", "-o", dir / "tune.mid", "-silent"});
    // ASSERT_EQ can't stand here, as it returns without a value. After a failed run the function
    // goes on and returns whatever bytes it finds, perhaps none.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return ReadBytes(dir.path() / "tune.mid");
}

// The channel messages of a quarter-note file at their samples, worked out
// on their own: every track's events in tick order (tracks in file order at
// one tick), through the file's tempo map, at `bpm` until its first tempo.
std::vector<TimedMessage> Reference(const Bytes& file, double rate, double bpm)
{
    smf::Layout layout;
    EXPECT_EQ(smf::ReadLayout(file, layout), smf::Problem::kNone);
    struct Ev {
        // The absolute tick, summed from the deltas of the event's own track, so that events of
        // different tracks can be compared.
        uint64_t tick;
        size_t track;
        size_t order;
        smf::Event e;
    };
    std::vector<Ev> all;
    for (size_t t = 0; t < layout.tracks.size(); ++t) {
        smf::TrackReader r(file.data() + layout.tracks[t].begin, file.data() + layout.tracks[t].end);
        uint64_t tick = 0;
        // Each event is a delta and then its body, so the two reads must alternate in this order.
        // Every event goes into the list, tempo events too, because the walk below needs them in
        // their place among the notes.
        while (!r.AtEnd()) {
            uint32_t d = 0;
            smf::Event e;
            EXPECT_EQ(r.ReadDelta(d), smf::Problem::kNone);
            EXPECT_EQ(r.ReadEvent(e), smf::Problem::kNone);
            tick += d;
            all.push_back({tick, t, all.size(), e});
        }
    }
    // The sort must be stable: two events of one track at one tick compare equal and have to keep
    // their file order, for instance a note off before the next note on of the same key.
    std::stable_sort(all.begin(), all.end(),
                     [](const Ev& a, const Ev& b) { return a.tick != b.tick ? a.tick < b.tick : a.track < b.track; });
    const int division = layout.division.TicksPerQuarter();
    double samples = 0.0;
    uint64_t at_tick = 0;
    // Samples per tick. At 44100 Hz, division 96 and 120 bpm there are 192 ticks a second, so a
    // tick is 229.6875 samples.
    double spt = rate / (division * bpm / 60.0);
    std::vector<TimedMessage> out;
    for (const Ev& ev : all) {
        // The time since the last event is added at the old tempo before this event can change it.
        // The sum stays a double and is rounded down only for output, so fractions of a sample
        // don't get lost from event to event.
        samples += static_cast<double>(ev.tick - at_tick) * spt;
        at_tick = ev.tick;
        const auto time = static_cast<uint32_t>(std::floor(samples));
        // Controllers (0xB0) are left out because ChannelMessages leaves them out of the player's
        // output too, and the two lists are compared whole.
        if (ev.e.kind == smf::Event::kChannel && (ev.e.status & 0xF0) != 0xB0) {
            Bytes b{ev.e.status};
            b.insert(b.end(), ev.e.data, ev.e.data + ev.e.data_count);
            out.push_back({time, b});
        } else if (ev.e.kind == smf::Event::kMetaData && ev.e.meta_type == smf::kMetaTempo) {
            // The tempo is a 24-bit number, high byte first: 07 A1 20 is 500000 microseconds a
            // quarter note, so 120 bpm. The next line keeps the result within 10 to 300 bpm, the
            // range the player holds to.
            const uint32_t us = ev.e.payload[0] << 16 | ev.e.payload[1] << 8 | ev.e.payload[2];
            spt = rate / (division * std::clamp(60000000.0 / us, 10.0, 300.0) / 60.0);
        }
    }
    return out;
}

// The keys of the notes that start, in playing order. A note on with velocity 0 is a note off and
// isn't counted. The status test comes first, so bytes[2] is read for note messages alone.
std::vector<int> NoteOns(const std::vector<TimedMessage>& all)
{
    std::vector<int> keys;
    for (const TimedMessage& m : all)
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) keys.push_back(m.bytes[1]);
    return keys;
}

// Eight quarter notes at 120 bpm take 4 seconds and four at 60 bpm another 4, so the 12 seconds
// played leave room for the end. The keys written out by hand check the notes without the smf
// reader that Reference relies on. Reference then checks the times.
TEST(MidiPlayerFiles, PlaysATuneOfAbc2MidiWithItsTempoChange)
{
    const Bytes file =
        FromAbc("X:1\nT:Scale\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nC D E F | G A B c | [Q:1/4=60] c B A G |\n");
    ASSERT_FALSE(file.empty());
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), smf::Problem::kNone);
    PlayerRig p(file);
    const auto out = ChannelMessages(p.Run(44100 * 12, {441}));
    EXPECT_EQ(NoteOns(out), (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72, 72, 71, 69, 67}));
    EXPECT_EQ(out, Reference(file, 44100.0, 120.0));
    EXPECT_TRUE(p.Messages().empty());
}

// With the notes spread over several tracks, this also checks the order of events that fall on one
// tick. The two bars are six quarter notes, 3.6 seconds at 100 bpm, well inside the 8 seconds
// played.
TEST(MidiPlayerFiles, PlaysAFormatOneTuneOfTwoVoices)
{
    const Bytes file =
        FromAbc("X:2\nT:Two\nM:3/4\nL:1/8\nQ:1/4=100\nK:G\nV:1\nGABc d2 | [gb]4 z2 |\nV:2\nG,4 D,2 | G,,6 |\n");
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), smf::Problem::kNone);
    ASSERT_EQ(layout.format, 1);
    ASSERT_GE(layout.tracks.size(), 3u);
    PlayerRig p(file);
    const auto out = ChannelMessages(p.Run(44100 * 8, {512}));
    // The 120 counts only up to the file's first tempo event.
    const auto expected = Reference(file, 44100.0, 120.0);
    EXPECT_EQ(out, expected);
    const auto keys = NoteOns(out);
    for (int key : {67, 69, 71, 72, 74, 79, 83, 55, 50, 43})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

// A good file with most of what files hold: two tracks, tempo, running
// status, a program change, system exclusive, an unknown meta event.
Bytes GoodFile()
{
    // The deltas of the second track put the notes at ticks 0, 48 and 292 and the last note off at
    // 312. The events {62, 90} and {62, 0} have no status byte and take the 0x90 and 0x80 before
    // them. The first 192 ticks last 44100 samples and the other 120, at 150 bpm, 22050, so a pass
    // takes 1.5 seconds.
    return File({Header(1, 2, 96),
                 Track({{0, Tempo(500000)}, {0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}}, {192, Tempo(400000)}}),
                 Track({{0, {0xC0, 12}},
                        {0, {0x90, 60, 100}},
                        {48, {62, 90}},
                        {0, {0xF0, 0x03, 0x43, 0x10, 0xF7}},
                        {48, {0x80, 60, 0}},
                        {0, {62, 0}},
                        {96, {0xE0, 0, 0x40}},
                        {100, {0x90, 64, 1}},
                        {20, {0x80, 64, 1}}})});
}

struct Outcome {
    std::vector<std::string> messages;
    // Note ons with a velocity above 0.
    int notes = 0;
};

Outcome PlayDamaged(const Bytes& file)
{
    // Loop mode makes a message that comes back with each pass show up as a second one. The two
    // seconds played are longer than one 1.5 second pass of the undamaged file.
    PlayerRig p(file, {.loop = true});
    const auto out = p.Run(44100 * 2, {4096});
    Outcome o;
    o.messages = p.Messages();
    // The output also holds one-byte messages such as clocks, so the size is checked before the
    // velocity is read. The whole condition adds 0 or 1.
    for (const TimedMessage& m : out) o.notes += (m.bytes[0] & 0xF0) == 0x90 && m.bytes.size() > 2 && m.bytes[2] > 0;
    return o;
}

// The ASSERT returns from this helper alone, so the caller's loop goes on with its next file.
void ExpectOneClearMessageAndSilenceWhenDamaged(const Outcome& o, const std::string& what)
{
    ASSERT_LE(o.messages.size(), 1u) << what;
    if (o.messages.empty()) return;                                        // a change that left a good file
    if (o.messages[0].find("UNKNOWN CHUNK") != std::string::npos) return;  // skipped, the rest plays
    if (o.messages[0].find("first 50 tracks") != std::string::npos) return;
    EXPECT_EQ(o.notes, 0) << what << ": " << o.messages[0];
}

TEST(MidiPlayerFiles, TheGoodFilePlays)
{
    const Outcome o = PlayDamaged(GoodFile());
    EXPECT_TRUE(o.messages.empty());
    EXPECT_GE(o.notes, 3);
}

TEST(MidiPlayerFiles, EveryTruncationIsOneMessageAndSilence)
{
    const Bytes good = GoodFile();
    // The cuts run from the empty file to the file without its last byte, which breaks the End of
    // Track event.
    for (size_t n = 0; n < good.size(); ++n) {
        const Outcome o = PlayDamaged(Bytes(good.begin(), good.begin() + static_cast<long>(n)));
        ASSERT_EQ(o.messages.size(), 1u) << "cut to " << n;
        EXPECT_EQ(o.notes, 0) << "cut to " << n << ": " << o.messages[0];
    }
}

TEST(MidiPlayerFiles, SeededRandomByteChangesNeverCrashOrRepeatAMessage)
{
    const Bytes good = GoodFile();
    // The fixed seed gives the same changes in each run with the same standard library, so the
    // number in "change 17" is enough to find a failing file again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> where(0, good.size() - 1);
    // The distribution is over int because the standard doesn't allow uint8_t there. The value is
    // narrowed when it is stored.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> how_many(1, 4);
    for (int i = 0; i < 400; ++i) {
        Bytes file = good;
        // Two changes can hit the same place, or write the value that was there already, so a file
        // may come out undamaged. The check accepts that as no message.
        for (int k = how_many(random); k > 0; --k) file[where(random)] = static_cast<uint8_t>(byte(random));
        ExpectOneClearMessageAndSilenceWhenDamaged(PlayDamaged(file), "change " + std::to_string(i));
    }
}

TEST(MidiPlayerFiles, DamagedFilesNameTheirDamage)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* says;
    };
    // The velocity is 1 and not 0, so this track would count as a note if a damaged file were
    // played after all.
    const Bytes track = Track({{0, {0x90, 60, 1}}});
    // The length 0x7F000000 reaches far past the bytes that follow it. The huge number has four
    // bytes with the high bit set and then a fifth, one more than a delta may have. In the last
    // two cases 60 comes with no earlier status to run on, and 0x90 stands where the key belongs.
    const Case cases[] = {
        {"header length 4", File({Chunk("MThd", {0, 0, 0, 1}), track}), "header is damaged"},
        {"zero tracks", File({Header(0, 0, 96)}), "holds no tracks"},
        {"division 0", File({Header(0, 1, 0), track}), "time division"},
        {"track length beyond the file", File({Header(0, 1, 96), Bytes{'M', 'T', 'r', 'k', 0x7F, 0, 0, 0, 0, 0x90}}),
         "cut short"},
        {"more tracks announced", File({Header(1, 2, 96), track}), "fewer tracks"},
        {"a huge number", File({Header(0, 1, 96), Chunk("MTrk", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1})}),
         "longer than 4 bytes"},
        {"a data byte first", File({Header(0, 1, 96), Track({{0, {60, 1}}})}), "no status byte"},
        {"a status in the data", File({Header(0, 1, 96), Track({{0, {0x90, 0x90, 1}}})}), "status byte stands"},
    };
    for (const Case& c : cases) {
        const Outcome o = PlayDamaged(c.file);
        ASSERT_EQ(o.messages.size(), 1u) << c.what;
        EXPECT_NE(o.messages[0].find(c.says), std::string::npos) << c.what << ": " << o.messages[0];
        EXPECT_NE(o.messages[0].find("song"), std::string::npos) << c.what;
        EXPECT_EQ(o.notes, 0) << c.what;
    }
}

}  // namespace
