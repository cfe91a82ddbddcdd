// "MIDI Recorder": the bytes of its files against hand-written fixtures, the
// files read back by our player and by abcmidi's midi2abc, the takes of
// successive runs, and failures that are reported.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modules/midi/MidiTakeWriter.h"
#include "modules/midi/ug_midi_recorder.h"
#include "platform/win/Thread.h"
#include "testkit/ToolProcess.h"
#include "tests/modules/midi/PlayerRig.h"
#include "tests/modules/midi/SmfBytes.h"

using namespace smf_test;
using namespace player_test;
using vn::testkit::MidiRig;

namespace {

// One second in samples at 44.1 kHz. The 441 and 4410 in the tests are 10 and 100 ms.
constexpr uint32_t kSecond = 44100;

// A missing file reads as empty, so tests that compare two files first make sure that one has
// content.
Bytes ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One engine run with a recorder named `name` in `folder`, fed `input`.
std::vector<std::string> Record(const std::filesystem::path& folder, const std::vector<TimedMessage>& input, int frames,
                                const char16_t* name = u"varnol")
{
    MidiRig rig;
    rig.Harness().Host().data_folder = folder.u16string() + u"/";
    auto* rec = rig.Add(new ug_midi_recorder());
    rig.FeedMidi(rec, ug_midi_recorder::PN_MIDI_IN);
    rig.SetValue(rec, ug_midi_recorder::PN_FILE_NAME, name);
    rig.Start();
    rig.Run(frames, input, {1024});
    rig.Harness().Top().Close();  // the engine stops: the take is finished
    std::vector<std::string> messages;
    // The messages are taken after Close, so an error that shows up while the take is being
    // finished is caught too.
    for (const GuiMessage& m : rig.Harness().TakeGuiMessages()) {
        if (m.id != MakeFourCC("mbox")) continue;
        int32_t count = 0;
        // The payload is a 32-bit count of UTF-16 units and then the units themselves, hence twice
        // the size in bytes. memcpy is used because the bytes needn't be aligned for either type.
        std::memcpy(&count, m.payload.data(), 4);
        std::u16string text(static_cast<size_t>(count), u'\0');
        std::memcpy(text.data(), m.payload.data() + 4, text.size() * 2);
        messages.push_back(vn::win::Utf16ToUtf8(text));
    }
    return messages;
}

// What stands before the first event, 24 bytes in all. The header has a length of 8, two bytes
// more than its three fields take: format 0, one track and the division 0xE728, which is 25 frames
// of 40 ticks or 1 ms a tick. The track's length counts its events with the End of Track.
Bytes Headers(uint32_t track_bytes)
{
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0xE7, 0x28, 0, 0, 'M', 'T', 'r', 'k'};
    Append(out, Big32(track_bytes));
    return out;
}

TEST(MidiRecorder, WritesTheFileByteForByte)
{
    vn::testkit::TempFolder folder;
    // The input has each kind of message that must change or drop out on the way to the file.
    // Messages that aren't kept leave no trace in the times: after the clock at 2510 ms the next
    // delta still counts from the note off at 2500.
    const std::vector<TimedMessage> input{
        {2 * kSecond, {0x94, 60, 100}},                            // channel 5 to channel 1
        {2 * kSecond + kSecond / 2, {0x94, 60, 0}},                // 500 ms later, a note off
        {2 * kSecond + kSecond / 2 + 441, {0xF8}},                 // clock: not kept
        {3 * kSecond, {0xC9, 5}},                                  // program change, one data byte
        {3 * kSecond + 10, {0xFA}},                                // start: not kept
        {3 * kSecond + 20, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},  // system exclusive: not kept
        {3 * kSecond + 441, {0xD3, 40}},                           // channel pressure, 10 ms on
        {4 * kSecond, {0xBF, 7, 127}},
        {4 * kSecond, {0xE2, 0, 64}},
    };
    EXPECT_TRUE(Record(folder.Path(), input, 5 * kSecond).empty());
    // Deltas are in groups of 7 bits, high group first, with the top bit set on all but the last.
    // 8F 50 is 15 x 128 + 80 = 2000, 83 74 is 3 x 128 + 116 = 500 and 87 5E is 7 x 128 + 94 = 990.
    // The note on with velocity 0 is written as a real note off, 0x80.
    Bytes events{0x8F, 0x50, 0x90, 60, 100,                      // 2000 ms
                 0x83, 0x74, 0x80, 60, 0,                        // 500 ms
                 0x83, 0x74, 0xC0, 5,                            // 500 ms
                 0x0A, 0xD0, 40,                                 // 10 ms
                 0x87, 0x5E, 0xB0, 7,  127,                      // 990 ms
                 0x00, 0xE0, 0,    64, 0x00, 0xFF, 0x2F, 0x00};  // End of Track
    Bytes expected = Headers(static_cast<uint32_t>(events.size()));
    Append(expected, events);
    EXPECT_EQ(ReadBytes(folder / "varnol.mid"), expected);
}

TEST(MidiRecorder, ARunWithoutMidiLeavesNoFileAndEarlierTakesStay)
{
    vn::testkit::TempFolder folder;
    const std::vector<TimedMessage> take{{100, {0x90, 60, 100}}};
    EXPECT_TRUE(Record(folder.Path(), {}, kSecond).empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "varnol.mid"));
    Record(folder.Path(), take, kSecond);
    const Bytes first = ReadBytes(folder / "varnol.mid");
    ASSERT_FALSE(first.empty());
    Record(folder.Path(), {{200, {0x90, 62, 100}}}, kSecond);
    // A run without MIDI between two takes must not use up a number: the next take is 3, not 4.
    Record(folder.Path(), {}, kSecond);
    Record(folder.Path(), {{300, {0x90, 64, 100}}}, kSecond);
    // Later takes get names of their own, so the bytes of the first one must be unchanged.
    EXPECT_EQ(ReadBytes(folder / "varnol.mid"), first);
    EXPECT_TRUE(std::filesystem::exists(folder / "varnol 2.mid"));
    EXPECT_TRUE(std::filesystem::exists(folder / "varnol 3.mid"));
    EXPECT_FALSE(std::filesystem::exists(folder / "varnol 4.mid"));
    // The key is at 26 because the events start at 24, the delta of 6 ms takes one byte and the
    // status the next.
    EXPECT_EQ(ReadBytes(folder / "varnol 3.mid").at(26), 64);  // the key of the third take's note
    EXPECT_EQ(MidiTakeWriter::TakeName(folder / "x.mid", 7), folder / "x 7.mid");
}

TEST(MidiRecorder, TimesKeepGrowingPastNinetySevenSeconds)
{
    vn::testkit::TempFolder folder;
    // A sample count times 1000 passes the 32-bit limit after about 97.39 seconds. The first note
    // lies just before that point and the second well beyond it, so a 32-bit product would give a
    // wrong second time.
    const std::vector<TimedMessage> input{{97 * kSecond + 441, {0x90, 60, 1}}, {200 * kSecond, {0x80, 60, 0}}};
    Record(folder.Path(), input, 200 * kSecond + 10);
    const Bytes file = ReadBytes(folder / "varnol.mid");
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), smf::Problem::kNone);
    smf::TrackReader r(file.data() + layout.tracks[0].begin, file.data() + layout.tracks[0].end);
    uint32_t first = 0, second = 0;
    smf::Event e;
    ASSERT_EQ(r.ReadDelta(first), smf::Problem::kNone);
    ASSERT_EQ(r.ReadEvent(e), smf::Problem::kNone);
    ASSERT_EQ(r.ReadDelta(second), smf::Problem::kNone);
    EXPECT_EQ(first, 97010u);
    // The file holds differences, so the time of the second event is the sum of both deltas.
    EXPECT_EQ(first + second, 200000u);
}

// What the recorder kept of `input`, as our player plays it back at 48 kHz:
// the millisecond times of the file (SMPTE, 1 ms a tick).
TEST(MidiRecorder, OurPlayerPlaysItsFileAtTheMillisecondTimes)
{
    vn::testkit::TempFolder folder;
    const std::vector<TimedMessage> input{{kSecond, {0x93, 60, 100}},
                                          {kSecond + 4410, {0xF8}},
                                          {kSecond + 4410, {0x93, 60, 0}},
                                          {2 * kSecond, {0xB5, 1, 64}}};
    Record(folder.Path(), input, 3 * kSecond);
    // At 48 kHz a tick of 1 ms is exactly 48 samples, so the expected times are whole numbers. At
    // 44.1 kHz a tick would be 44.1 samples.
    PlayerRig p(ReadBytes(folder / "varnol.mid"), {.rate = 48000.0f});
    const auto played = ChannelMessages(p.Run(4 * 48000));
    // The channel is cleared by the recorder, and the note on with velocity 0 comes back as 0x80.
    // The clock sent at the same moment isn't in the file.
    const std::vector<TimedMessage> expected{{48000, {0x90, 60, 100}}, {48000 + 4800, {0x80, 60, 0}}};
    EXPECT_EQ(played, expected);  // (controllers are left out of ChannelMessages)
    EXPECT_TRUE(p.Messages().empty());
}

TEST(MidiRecorder, Midi2AbcReadsItsFile)
{
    vn::testkit::TempFolder folder;
    std::vector<TimedMessage> input;
    // C major scale, a quarter second a note, on channel 3.
    const uint8_t scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    // The first note waits a quarter second, which checks that the silence before it is kept.
    uint32_t t = kSecond / 4;
    for (uint8_t key : scale) {
        input.push_back({t, {0x92, key, 90}});
        // The note ends 441 samples, 10 ms, before the next begins, so each one has a length of
        // 240 ms in whole milliseconds.
        input.push_back({t + kSecond / 4 - 441, {0x92, key, 0}});
        t += kSecond / 4;
    }
    Record(folder.Path(), input, static_cast<int>(t + kSecond));
    const std::string file = (folder / "varnol.mid").string();
    const auto notes = tooltest::Run("/usr/bin/midi2abc", {"-f", file, "-midigram"});
    ASSERT_EQ(notes.exitCode, 0) << notes.err;
    // One line a note: on time, off time, track, channel, key, velocity.
    std::vector<int> keys;
    std::vector<long> ons;
    std::istringstream lines(notes.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        long on = 0, off = 0;
        int track = 0, channel = 0, key = 0, velocity = 0;
        // A line that doesn't start with six numbers isn't a note and is passed over. If no line
        // fits, the comparison of the keys below fails.
        if (f >> on >> off >> track >> channel >> key >> velocity) {
            keys.push_back(key);
            ons.push_back(on);
            EXPECT_EQ(channel, 1) << line;  // channel bits cleared
            EXPECT_EQ(velocity, 90) << line;
            EXPECT_EQ(off - on, 240) << line;  // 250 ms less the 10 ms gap
        }
    }
    EXPECT_EQ(keys, std::vector<int>(std::begin(scale), std::end(scale)));
    // 250, 500 and so on up to 2000: the file's ticks are milliseconds, and a rounding error that
    // added up would show here.
    for (size_t i = 0; i < ons.size(); ++i) EXPECT_EQ(ons[i], 250 * static_cast<long>(i + 1));
    // A second run turns the file into a tune. Its exit code is checked, its text isn't.
    const auto abc = tooltest::Run("/usr/bin/midi2abc", {"-f", file});
    EXPECT_EQ(abc.exitCode, 0) << abc.err;
}

TEST(MidiRecorder, AFolderThatTakesNoFileIsReportedOnceAndHaltsTheEngine)
{
    vn::testkit::TempFolder folder;
    MidiRig rig;
    // The folder is named but not made, so opening a file in it fails.
    rig.Harness().Host().data_folder = (folder.Path() / "missing").u16string() + u"/";
    auto* rec = rig.Add(new ug_midi_recorder());
    rig.FeedMidi(rec, ug_midi_recorder::PN_MIDI_IN);
    rig.Start();
    // Two notes give the recorder a second chance to complain, yet one message box is expected.
    rig.Run(4096, {{100, {0x90, 60, 1}}, {200, {0x90, 61, 1}}});
    rig.Harness().Top().Close();
    int boxes = 0;
    for (const GuiMessage& m : rig.Harness().TakeGuiMessages()) boxes += m.id == MakeFourCC("mbox");
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(rig.Harness().Master().IsHalted());
    // The recorder must not make the folder itself in order to succeed.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(MidiRecorderThreads, ItsWriterKeepsUpWithADenseStream)
{
    vn::testkit::TempFolder folder;
    std::vector<TimedMessage> input;
    // The messages are 9 samples apart, about 0.2 ms, over all 16 channels. The last one is at
    // sample 180091, within the 200 x 1000 samples played below.
    for (uint32_t i = 0; i < 20000; ++i)
        input.push_back({100 + 9 * i, {static_cast<uint8_t>(0x90 | (i % 16)), static_cast<uint8_t>(i % 128), 1}});
    {
        // No file name is set here, and the file is still read back as varnol.mid, so that is the
        // name the recorder starts with.
        MidiRig rig;
        rig.Harness().Host().data_folder = folder.Path().u16string() + u"/";
        auto* rec = rig.Add(new ug_midi_recorder());
        rig.FeedMidi(rec, ug_midi_recorder::PN_MIDI_IN);
        rig.Start();
        // Small blocks, about 20 times faster than real time: the writer
        // thread drains while the audio thread records.
        for (int b = 0; b < 200; ++b) {
            std::vector<TimedMessage> now;
            const uint32_t start = rig.Now();
            for (const TimedMessage& m : input)
                if (m.time >= start && m.time < start + 1000) now.push_back(m);
            rig.Run(1000, now, {64});
            vn::win::Sleep(1);
        }
        rig.Harness().Top().Close();
        // A writer that fell behind or failed would have to report it, so no message box may
        // appear.
        for (const GuiMessage& m : rig.Harness().TakeGuiMessages()) EXPECT_NE(m.id, MakeFourCC("mbox"));
    }
    const Bytes file = ReadBytes(folder / "varnol.mid");
    smf::Layout layout;
    ASSERT_EQ(smf::ReadLayout(file, layout), smf::Problem::kNone);
    uint64_t last = 0;
    ASSERT_EQ(smf::CheckTracks(file, layout, &last), smf::Problem::kNone);
    // Every message, each of 3 bytes and a delta of 1 byte or 2, and the end.
    const size_t track = layout.tracks[0].end - layout.tracks[0].begin;
    // The 4 extra bytes are the End of Track event with its delta. A lost message would take at
    // least 4 bytes away, and since most deltas here take one byte the size stays near this lower
    // limit.
    EXPECT_GE(track, 20000u * 4 + 4);
    EXPECT_LE(track, 20000u * 5 + 4);
    // Sample 180091 is 4083.69 ms, rounded down to 4083. The deltas must add up to that without
    // drifting, although most of them are 0.
    EXPECT_EQ(last, (100 + 9 * 19999u) * 1000 / 44100);
}

// A file size limit makes the disk "full" for this process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write fails with an error instead, and that is what the recorder has
        // to notice. This must be in place before the limit is set.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the signal second, so there is no moment in which the low
        // limit meets the default action.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    sighandler_t previous_ = nullptr;
};

TEST(MidiRecorder, AFailedWriteIsReported)
{
    vn::testkit::TempFolder folder;
    std::vector<TimedMessage> input;
    // 40 notes need about 4 bytes each, so with the 24 bytes in front the file would grow to
    // nearly 190, far past the limit of 64. The velocities start at 1, so no message is a note
    // off.
    for (uint32_t i = 0; i < 40; ++i) input.push_back({100 + 100 * i, {0x90, 60, static_cast<uint8_t>(i + 1)}});
    std::vector<std::string> messages;
    {
        // The limit holds for the whole process, so it covers just the recording and is lifted
        // before the checks write anything.
        FileSizeLimit limit(64);
        messages = Record(folder.Path(), input, 8192);
    }
    // The one failure must be told once, however many notes come after it.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ug_midi_recorder : Error writing file");
}

}  // namespace
