// "MIDI Player" with files written byte by byte: every event and clock at
// its exact sample, tempo from the file and from the pin, formats 0 and 1,
// running status, system exclusive, SMPTE time, start, stop and loops, and
// the same result for any host block size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/win/Thread.h"
#include "tests/modules/midi/PlayerRig.h"
#include "tests/modules/midi/SmfBytes.h"

using namespace smf_test;
using namespace player_test;

namespace {

constexpr double kTick96At120 = 229.6875;  // 44100 / (96 * 120 / 60), exact in binary

// Rounds down to the sample in which the tick falls: tick 4 at 229.6875 samples is 918.75, so
// sample 918, and tick 96 is exactly 22050.
uint32_t At(double ticks, double samples_per_tick)
{
    return static_cast<uint32_t>(std::floor(ticks * samples_per_tick));
}

// A format-0 file of notes, running status and a program change at
// division 96, ending at tick 384.
Bytes SimpleSong()
{
    // The deltas add up to ticks 0, 1, 96, 97 and 383. The list brings its own End of Track with a
    // delta of 1, which puts the end at 384, one tick after the program change. The file has no
    // tempo event, so its speed comes from the player's tempo pin.
    return File({Header(0, 1, 96), Track({{0, {0x90, 60, 100}},
                                          {1, {0x80, 60, 0}},
                                          {95, {0x90, 62, 80}},
                                          {1, {62, 0}},  // running status: a note off as velocity 0
                                          {286, {0xC0, 5}},
                                          {1, {0xFF, 0x2F, 0x00}}},
                                         false)});
}

// What SimpleSong plays at 120 bpm: the load's All Notes Off, a clock every
// 4 ticks with the events after the clock of their tick, Start after the
// first tick's events, Stop after the last.
std::vector<TimedMessage> SimpleSongAt120()
{
    std::vector<TimedMessage> out = AllNotesOff(0);
    struct Ev {
        uint32_t tick;
        Bytes bytes;
    };
    // These carry full status bytes: the note off at tick 97 has none in the file, but the player
    // sends it out with 0x90 in front.
    const std::vector<Ev> events{
        {0, {0x90, 60, 100}}, {1, {0x80, 60, 0}}, {96, {0x90, 62, 80}}, {97, {0x90, 62, 0}}, {383, {0xC0, 5}}};
    size_t next = 0;
    // Tick 384 is included, so the end has a clock too: 97 clocks, from 0 to 384 in steps of 4. A
    // quarter note has 24 clocks and here 96 ticks, which gives the 4.
    for (uint32_t tick = 0; tick <= 384; ++tick) {
        if (tick % 4 == 0) out.push_back({At(tick, kTick96At120), {0xF8}});
        // The order inside a tick is part of the expected result, since the tests compare whole
        // lists: clock first, then the events, then Start at tick 0.
        while (next < events.size() && events[next].tick == tick)
            out.push_back({At(tick, kTick96At120), events[next++].bytes});
        if (tick == 0) out.push_back({0, {0xFA}});
    }
    out.push_back({At(384, kTick96At120), {0xFC}});
    return out;
}

TEST(MidiPlayer, PlaysEveryEventAndClockAtItsExactSample)
{
    PlayerRig p(SimpleSong());
    // The song ends at 384 x 229.6875 = 88200 samples, so 100000 samples hold all of it, Stop
    // included.
    EXPECT_EQ(p.Run(100000), SimpleSongAt120());
    EXPECT_DOUBLE_EQ(p.Player()->SamplesPerTick(), kTick96At120);
    EXPECT_TRUE(p.Messages().empty());
}

TEST(MidiPlayer, GivesTheSameMessagesAtAnyHostBlockSize)
{
    const auto expected = SimpleSongAt120();
    // The sizes cover single samples, blocks shorter than a clock of 918.75 samples, and a mixed
    // sequence. An event must not slip to a block border.
    for (const std::vector<int>& blocks :
         {std::vector<int>{1}, std::vector<int>{7}, std::vector<int>{64}, std::vector<int>{333, 1, 512, 29, 100}}) {
        // Each size needs a new rig, because a player carries on from where its last run ended.
        PlayerRig p(SimpleSong());
        EXPECT_EQ(p.Run(100000, blocks), expected) << testing::PrintToString(blocks);
    }
}

TEST(MidiPlayer, StopsOnceAtTheEndAndStaysSilent)
{
    PlayerRig p(SimpleSong());
    // Five seconds of a song that ends after two: Stop has to be the last message, with no clock
    // behind it.
    const auto out = p.Run(44100 * 5);
    EXPECT_EQ(CountOf(out, 0xFC), 1);
    EXPECT_EQ(out.back(), (TimedMessage{At(384, kTick96At120), {0xFC}}));
    // The second run goes on from the first. An empty result shows that the clocks have stopped as
    // well as the notes.
    EXPECT_TRUE(p.Run(44100).empty());
    EXPECT_TRUE(p.Player()->IsIdle());
}

TEST(MidiPlayer, FormatOneTempoChangesTakeEffectFromTheirTick)
{
    // Track 1: 120 bpm, then 60 bpm from tick 192. Track 2: a note every 96 ticks.
    const Bytes file =
        File({Header(1, 2, 96), Track({{0, Tempo(500000)}, {192, Tempo(1000000)}}),
              Track({{0, {0x90, 60, 1}}, {96, {0x90, 61, 1}}, {96, {0x90, 62, 1}}, {96, {0x90, 63, 1}}})});
    PlayerRig p(file, {.tempo = u"5"});  // the pin's 50 bpm holds only until the file's first tempo
    const auto notes = ChannelMessages(p.Run(200000));
    // A tick at 60 bpm, 459.375 samples.
    const double slow = 2 * kTick96At120;
    // The tempo event at tick 192 changes the time after that tick, not the note on it: key 62
    // stays at 44100 and key 63 comes 96 slow ticks later, at 88200. The two parts can be rounded
    // on their own because both are whole numbers of samples.
    const std::vector<TimedMessage> expected{{0, {0x90, 60, 1}},
                                             {At(96, kTick96At120), {0x90, 61, 1}},
                                             {At(192, kTick96At120), {0x90, 62, 1}},
                                             {At(192, kTick96At120) + At(96, slow), {0x90, 63, 1}}};
    EXPECT_EQ(notes, expected);
}

TEST(MidiPlayer, ThePinsTempoHoldsUntilTheFilesFirstTempoAndAloneWhenTempoChangesAreIgnored)
{
    // The tempo event falls on tick 96, just before key 62 in the same track. Key 62 therefore
    // keeps its time, and key 63, 48 ticks later, is the first to move.
    const Bytes file = File(
        {Header(0, 1, 96),
         Track(
             {{0, {0x90, 60, 1}}, {48, {0x90, 61, 1}}, {48, Tempo(500000)}, {0, {0x90, 62, 1}}, {48, {0x90, 63, 1}}})});
    const double slow = 2 * kTick96At120;  // the pin's 6 V: 60 bpm
    {
        PlayerRig p(file, {.tempo = u"6"});
        const std::vector<TimedMessage> expected{{0, {0x90, 60, 1}},
                                                 {At(48, slow), {0x90, 61, 1}},
                                                 {At(96, slow), {0x90, 62, 1}},
                                                 {At(96, slow) + At(48, kTick96At120), {0x90, 63, 1}}};
        EXPECT_EQ(ChannelMessages(p.Run(200000)), expected);
    }
    {
        // With the file's tempo ignored, key 63 comes at 144 x 459.375 = 66150. In the first part
        // it comes at 44100 + 11025 = 55125.
        PlayerRig p(file, {.tempo = u"6", .ignore_tempo = true});
        const std::vector<TimedMessage> expected{{0, {0x90, 60, 1}},
                                                 {At(48, slow), {0x90, 61, 1}},
                                                 {At(96, slow), {0x90, 62, 1}},
                                                 {At(144, slow), {0x90, 63, 1}}};
        EXPECT_EQ(ChannelMessages(p.Run(200000)), expected);
        // The reported tempo must be the pin's as well, not the 120 bpm of the event passed over.
        EXPECT_EQ(p.Player()->Bpm(), 60.0);
    }
}

TEST(MidiPlayer, TempoIsKeptBetweenTenAndThreeHundredBpm)
{
    struct Case {
        uint32_t microseconds;
        double bpm;
    };
    // 50,000 us is 1200 bpm, 10,000,000 us 6 bpm; 0 means nothing and is passed over.
    for (const Case& c : {Case{50000, 300.0}, Case{10000000, 10.0}, Case{600000, 100.0}, Case{0, 120.0}}) {
        const Bytes file =
            File({Header(0, 1, 96), Track({{0, Tempo(c.microseconds)}, {0, {0x90, 60, 1}}, {96, {0x90, 61, 1}}})});
        PlayerRig p(file);
        // The slowest case sets the length: at 10 bpm the quarter note between the two notes lasts
        // 6 seconds, 264600 samples.
        const auto notes = ChannelMessages(p.Run(800000));
        ASSERT_EQ(notes.size(), 2u) << c.microseconds;
        EXPECT_EQ(p.Player()->Bpm(), c.bpm) << c.microseconds;
        // Without the limits the first two cases would give other times. At 300 bpm the second
        // note comes at sample 8820, at 1200 bpm it would be 2205.
        EXPECT_EQ(notes[1].time, At(96, 44100.0 / (96 * c.bpm / 60))) << c.microseconds;
    }
}

TEST(MidiPlayer, RunningStatusSpansEventsAndMetaEventsClearIt)
{
    // {62, 100} runs on from 0x90 and {7} from 0xC1, which takes a single data byte, so the reader
    // must know the length from the remembered status. After the text event a status byte comes
    // again, and 65 has to follow that 0x91 and not the 0xC1 from before.
    const Bytes file = File({Header(0, 1, 96), Track({{0, {0x90, 60, 100}},
                                                      {0, {62, 100}},
                                                      {0, {0xC1, 5}},
                                                      {0, {7}},
                                                      {0, {0xFF, 0x01, 0x02, 'h', 'i'}},
                                                      {0, {0x91, 64, 10}},
                                                      {0, {65, 11}}})});
    PlayerRig p(file);
    const std::vector<TimedMessage> expected{{0, {0x90, 60, 100}}, {0, {0x90, 62, 100}}, {0, {0xC1, 5}},
                                             {0, {0xC1, 7}},       {0, {0x91, 64, 10}},  {0, {0x91, 65, 11}}};
    EXPECT_EQ(ChannelMessages(p.Run(1000)), expected);
}

TEST(MidiPlayer, SendsSystemExclusiveAndEscapePacketsAsSystemExclusive)
{
    // The F0 packet has a length of 5, which isn't sent: the output is F0 and the five data bytes.
    // The F7 packet has a length of 2, and its bytes F3 01 go out with an F0 in front that isn't
    // in the file's data.
    const Bytes file = File(
        {Header(0, 1, 96),
         Track({{0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {1, {0xF7, 0x02, 0xF3, 0x01}}, {1, {0x90, 60, 1}}})});
    PlayerRig p(file);
    const auto out = Only(p.Run(2000), {0xF0, 0x90});
    const std::vector<TimedMessage> expected{{0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
                                             {At(1, kTick96At120), {0xF0, 0xF3, 0x01}},
                                             {At(2, kTick96At120), {0x90, 60, 1}}};
    EXPECT_EQ(out, expected);
}

TEST(MidiPlayer, SmpteTimeIsTimeWhateverTheTempoAndTheClockFollowsTheTempo)
{
    struct Case {
        // The high byte is the frame rate as a negative number and the low byte the ticks in a
        // frame: 0xE728 is -25 and 40, so 1000 ticks a second. 0xE828 is 24 x 40 and 0xE250 is 30
        // x 80.
        uint16_t division;
        double ticks_per_second;
    };
    // At 48 kHz: 1 ms a tick (the recorder's files), 24 x 40, 30 x 80.
    for (const Case& c : {Case{0xE728, 1000.0}, Case{0xE828, 960.0}, Case{0xE250, 2400.0}}) {
        const Bytes file =
            File({Header(0, 1, c.division), Track({{0, {0x90, 60, 1}}, {100, Tempo(250000)}, {900, {0x90, 61, 1}}})});
        PlayerRig p(file, {.rate = 48000.0f});
        const auto out = p.Run(100000);
        // 48, 50 and 20 samples a tick, so the second note comes at 48000, 50000 and 20000. The
        // tempo event between the two notes must not move it.
        const double spt = 48000.0 / c.ticks_per_second;
        EXPECT_EQ(ChannelMessages(out), (std::vector<TimedMessage>{{0, {0x90, 60, 1}}, {At(1000, spt), {0x90, 61, 1}}}))
            << c.division;
        // 120 bpm (1000 samples a clock) until the file's 240 bpm at tick 100.
        const auto clocks = Only(out, {0xF8});
        ASSERT_GE(clocks.size(), 4u);
        EXPECT_EQ(clocks[1].time, 1000u) << c.division;
        // Tick 100 falls at sample 4800, 5000 or 2000. In the last case the tempo changes on this
        // very clock, which must still come at its old time.
        EXPECT_EQ(clocks[2].time, 2000u) << c.division;
    }
}

TEST(MidiPlayer, DropFrameSmpteRunsAtTwentyNineNinetySeven)
{
    // 0xE3 is -29, which stands for 29.97 frames a second, and 0x64 is 100 ticks a frame.
    const Bytes file = File({Header(0, 1, 0xE364), Track({{0, {0x90, 60, 1}}, {2997, {0x90, 61, 1}}})});  // 29.97 x 100
    PlayerRig p(file);
    const auto notes = ChannelMessages(p.Run(100000));
    ASSERT_EQ(notes.size(), 2u);
    // A tick is about 14.7147 samples, which a double can't hold exactly, so rounding down may
    // land one sample early.
    EXPECT_NEAR(static_cast<double>(notes[1].time), 44100.0, 1.0);  // 2997 ticks of 1 / 2997 s
}

TEST(MidiPlayer, ADivisionOfNinetySixClocksEveryFourTicksAndOfOneHundredOnTime)
{
    // Division 100 has 4.1667 ticks to a clock and division 7 less than a third of one, so most
    // clocks fall between ticks and can't be tied to the events' ticks.
    for (uint16_t division : {uint16_t{96}, uint16_t{100}, uint16_t{7}}) {
        // The note off comes four quarter notes in and ends the file, so there are 4 x 24
        // intervals and one more clock at the end. That is 88200 samples for each of the three
        // divisions.
        const Bytes file = File({Header(0, 1, division), Track({{0, {0x90, 60, 1}}, {division * 4u, {0x80, 60, 0}}})});
        PlayerRig p(file);
        const auto clocks = Only(p.Run(100000), {0xF8});
        // 24 clocks a quarter note (22050 samples at 120 bpm), for any division.
        ASSERT_EQ(clocks.size(), 97u) << division;
        for (size_t k = 0; k < clocks.size(); ++k)
            EXPECT_NEAR(static_cast<double>(clocks[k].time), k * 22050.0 / 24, 1.0) << division << " clock " << k;
    }
}

TEST(MidiPlayer, EveryLoopStartsAtTheLastTickWithItsTickFractionRestarted)
{
    // Tick 97 ends the sequence: 97 x 229.6875 = 22279.6875 samples.
    const Bytes file =
        File({Header(0, 1, 96), Track({{0, {0x90, 60, 1}}, {1, {0x80, 60, 0}}, {96, {0xFF, 0x2F, 0x00}}}, false)});
    PlayerRig p(file, {.loop = true});
    // The 0.6875 left over at the end of a pass is dropped, so passes start 22279 samples apart.
    // If it were carried on, the third pass would start at 44559 and not at 44558.
    const uint32_t loop = At(97, kTick96At120);
    // The run stops just before the sample where a fourth pass would start, so exactly three
    // passes are seen.
    const auto out = p.Run(3 * static_cast<int>(loop));
    const std::vector<TimedMessage> expected{{0, {0x90, 60, 1}},        {229, {0x80, 60, 0}},
                                             {loop, {0x90, 60, 1}},     {loop + 229, {0x80, 60, 0}},
                                             {2 * loop, {0x90, 60, 1}}, {2 * loop + 229, {0x80, 60, 0}}};
    EXPECT_EQ(ChannelMessages(out), expected);
    // Going round is neither a stop nor a new start for the gear that follows the clock: no Stop
    // is sent and Start comes once.
    EXPECT_EQ(CountOf(out, 0xFC), 0);
    EXPECT_EQ(CountOf(out, 0xFA), 1);
    // The clock starts again with each pass.
    EXPECT_EQ(Only(out, {0xF8})[25].time, loop);
}

TEST(MidiPlayer, ASequenceOfNoLengthPlaysOnceEvenInLoopMode)
{
    // Both events are at tick 0, so a pass takes no time. Going round would send them again and
    // again at one sample without ever moving on, so the player has to stop here even though
    // looping is on.
    const Bytes file = File({Header(0, 1, 96), Track({{0, {0x90, 60, 1}}, {0, {0x80, 60, 0}}})});
    PlayerRig p(file, {.loop = true});
    const auto out = p.Run(44100);
    EXPECT_EQ(ChannelMessages(out).size(), 2u);
    EXPECT_EQ(CountOf(out, 0xFC), 1);
}

TEST(MidiPlayer, TracksBeyondFiftyAreNotPlayedAndSaidSo)
{
    Bytes file = Header(1, 52, 96);
    // Track t has one note, key t at tick t, so the keys tell which tracks were played. Tick 51
    // falls at sample 11714, long before the run ends, so the last two notes are missing because
    // of the limit and not for lack of time.
    for (int t = 0; t < 52; ++t) Append(file, Track({{static_cast<uint32_t>(t), {0x90, static_cast<uint8_t>(t), 1}}}));
    PlayerRig p(file);
    const auto notes = ChannelMessages(p.Run(44100));
    ASSERT_EQ(notes.size(), 50u);
    EXPECT_EQ(notes.back().bytes[1], 49);
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_NE(p.Messages()[0].find("first 50 tracks"), std::string::npos);
}

TEST(MidiPlayer, AnUnknownChunkIsSkippedAndSaidOnceNotOnEveryLoop)
{
    const Bytes file =
        File({Header(0, 1, 96), Chunk("XYZW", {1, 2, 3, 4}), Track({{0, {0x90, 60, 1}}, {24, {0x80, 60, 0}}})});
    PlayerRig p(file, {.loop = true});
    const auto out = p.Run(44100 * 3);
    // A pass lasts 24 ticks, about 5512 samples, and sends two messages. More than ten of them
    // prove at least five complete passes, so the single message below isn't the result of a loop
    // that never ran.
    EXPECT_GT(ChannelMessages(out).size(), 10u);
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "ug_midi_player : We've hit (and skipped over) an UNKNOWN CHUNK\n");
}

TEST(MidiPlayer, AHeaderLongerThanSixBytesIsSkippedByItsLength)
{
    // The header gives its length as 10, four bytes more than the fields it needs. A reader that
    // went on after six bytes would take the 9s for the start of the next chunk.
    const Bytes file = File({Chunk("MThd", {0, 0, 0, 1, 0, 96, 9, 9, 9, 9}), Track({{0, {0x90, 60, 1}}})});
    PlayerRig p(file);
    EXPECT_EQ(ChannelMessages(p.Run(1000)), (std::vector<TimedMessage>{{0, {0x90, 60, 1}}}));
}

TEST(MidiPlayer, AnEmptyNameSendsAllNotesOffAndNothingElse)
{
    PlayerRig p(SimpleSong(), {.name = u""});
    // The comparison covers the whole output, so Start, Stop and clocks must be missing too.
    EXPECT_EQ(p.Run(44100), AllNotesOff(0));
    EXPECT_TRUE(p.Messages().empty());
}

TEST(MidiPlayer, AMissingFileIsSaidOnceAndTheEngineRuns)
{
    PlayerRig p(SimpleSong(), {.name = u"no such song"});
    EXPECT_EQ(p.Run(44100), AllNotesOff(0));
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(
        p.Messages()[0],
        "ug_midi_player : Cannot Find/Load this file.  Check your Audio Preferences MIDI path setting: no such song");
    // A missing file leaves the engine running, while a file of the wrong kind halts it.
    EXPECT_FALSE(p.Halted());
}

TEST(MidiPlayer, ANameNotOnDiskIsTakenFromTheProjectsFiles)
{
    vn::testkit::MidiRig rig;
    // This folder doesn't exist, so the song can't come from the disk.
    rig.Harness().Host().data_folder = u"/nonexistent-vn-test/";
    // The stored name differs from the one asked for below in its capitals, and has no folder. The
    // player must find it all the same.
    rig.Harness().Host().embedded_files[u"Carried.MID"] = SimpleSong();
    auto* player = rig.Add(new ug_midi_player());
    rig.CollectMidi(player, ug_midi_player::PN_MIDI_OUT);
    rig.SetValue(player, ug_midi_player::PN_FILE_NAME, u"folder/carried.mid");
    // The pin gives 10 bpm a volt. SimpleSong has no tempo of its own, so it takes 12 V to reach
    // the 120 bpm of the expected list.
    rig.SetValue(player, ug_midi_player::PN_TEMPO, u"12");
    rig.Start();
    EXPECT_EQ(rig.Run(100000), SimpleSongAt120());
}

TEST(MidiPlayerThreads, NamesComingFasterThanTheLoaderEndWithTheLastOne)
{
    PlayerRig p(SimpleSong());
    p.Run(1024);
    WriteFile(p.Folder() / "last.mid", File({Header(0, 1, 96), Track({{0, {0x92, 72, 7}}})}));
    ug_midi_player* m = p.Player();
    // The names arrive one sample apart, with a short run after every seventh, so new ones come in
    // while the loader may still be busy. 49 of them lead to no file, and the one that does comes
    // last.
    for (int i = 0; i < 50; ++i) {
        const std::u16string name =
            i == 49 ? u"last" : u"missing " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        // The length is in bytes, two for each UTF-16 unit.
        m->QueuePinEvent(p.Rig().Now() + static_cast<uint32_t>(i), ug_midi_player::PN_FILE_NAME, DT_TEXT, name.data(),
                         static_cast<int>(name.size() * 2));
        if (i % 7 == 0) p.Run(64);
    }
    std::vector<TimedMessage> out;
    // The loader works in real time, not in samples, so the loop sleeps between blocks. The limit
    // of 3000 turns makes a lost name a failed test and not a hang.
    for (int i = 0; i < 3000 && Only(out, {0x92}).empty(); ++i) {
        auto more = p.Run(256);
        out.insert(out.end(), more.begin(), more.end());
        vn::win::Sleep(1);
    }
    // One note on means the last name was loaded once. The note is on channel 3, which the first
    // song doesn't use.
    EXPECT_EQ(Only(out, {0x92}).size(), 1u);
}

TEST(MidiPlayer, AFileThatIsNoStandardMidiFileHaltsTheEngine)
{
    // The file starts with RIFF where a Standard MIDI File has MThd.
    PlayerRig p(Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0});
    p.Run(1024);
    ASSERT_EQ(p.Messages().size(), 1u);
    EXPECT_EQ(p.Messages()[0], "ug_midi_player : This is NOT a Standard MIDI File");
    EXPECT_TRUE(p.Halted());
}

TEST(MidiPlayerThreads, ANewNameIsReadBesideTheAudioThreadAndTakenUpWhenReady)
{
    // Loop mode keeps the first song going however long the loader takes, so there is something to
    // replace. It plays on channel 1 and the new file on channel 2, which tells their notes apart.
    PlayerRig p(SimpleSong(), {.loop = true});
    p.Run(4096);
    WriteFile(p.Folder() / "other.mid", File({Header(0, 1, 96), Track({{0, {0x91, 70, 7}}, {96, {0x81, 70, 0}}})}));
    const std::u16string name = u"other";
    ug_midi_player* m = p.Player();
    m->QueuePinEvent(p.Rig().Now() + 10, ug_midi_player::PN_FILE_NAME, DT_TEXT, name.data(),
                     static_cast<int>(name.size() * 2));
    std::vector<TimedMessage> out;
    // Sleeping lets the loader thread get on with its work. The turns are limited, so a file that
    // never arrives fails the check below.
    for (int i = 0; i < 2000 && Only(out, {0x91}).empty(); ++i) {
        auto more = p.Run(512);
        out.insert(out.end(), more.begin(), more.end());
        vn::win::Sleep(1);
    }
    const auto notes = Only(out, {0x91});
    ASSERT_FALSE(notes.empty());
    // All Notes Off and Start when it is taken up; the wake already due
    // then plays the new file from its start, within one clock.
    const uint32_t taken = Only(out, {0xFA}).back().time;
    // 0xB0 and 0xBF are the first and the last channel, so All Notes Off must reach both ends of
    // the range at the sample of the Start.
    EXPECT_EQ(Only(out, {0xB0}).back().time, taken);
    EXPECT_EQ(Only(out, {0xBF}).back().time, taken);
    EXPECT_GE(notes.front().time, taken);
    // A clock at 120 bpm is 918.75 samples, rounded up here to 919.
    EXPECT_LE(notes.front().time, taken + 919);
    // From the moment the new file is taken up no note of the old one may follow, not even a note
    // off. An empty list passes, as calling back() on it would be undefined.
    EXPECT_TRUE(Only(out, {0x90, 0x80}).empty() || Only(out, {0x90, 0x80}).back().time < taken);
    EXPECT_TRUE(p.Messages().empty());
}

}  // namespace
