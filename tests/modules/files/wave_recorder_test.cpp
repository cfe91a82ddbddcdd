/*
 * Drives the WAV recorder with known signals and checks the files it leaves, from header
 * arithmetic to sample values. Most tests follow one path: a rig feeds the signal block by block
 * and keeps a copy of what it fed, the engine is stopped so that the file is finished, and the
 * file is then read back and compared with the copy. Sizes and format fields are read from the raw
 * header, while samples come from libsndfile, from sox or from the player. Reading before the stop
 * is sound only where a time limit has ended the take and the worker has been drained.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "modules/files/WaveFileWriter.h"
#include "modules/files/ug_wave_out.h"
#include "testkit/RiffBytes.h"
#include "testkit/TempFolder.h"
#include "tests/modules/files/WaveRig.h"

namespace {

using namespace wavetest;
namespace fs = std::filesystem;
using R = ug_wave_recorder;

// A test signal in signal units: a sweep with a little of everything, up to
// ±0.95 (9.5 V) on the left, a different one on the right.
float Signal(int channel, uint32_t t)
{
    // The multiplication starts with a double, so t * t can't overflow as 32-bit integers would.
    // The peak of 0.95 comes to about 31130 in 16 bits, below the limit of 32735 in ToPcm16, so no
    // clipping disturbs the comparisons.
    const double x = 0.95 * std::sin(0.0002 * t * t * 1e-3 + channel) * std::cos(0.001 * t * (channel + 1));
    return static_cast<float>(x);
}

struct RecorderRig {
    // The initialisers read the parameters, not the members of the same name, so h gets its block
    // size although the member block is set after it. The input has two channels in either case;
    // leaving the right pin unconnected is what makes a recording mono. File, format and limit are
    // set here, before the engine starts, because a change while running doesn't affect the take
    // in progress.
    RecorderRig(const fs::path& file, bool stereo, bool is_float, double seconds, float rate = 48000.0f,
                int block = 512)
        : h(rate, block), block(block), stereo(stereo)
    {
        auto* in = h.AddVstIn(2);
        recorder = h.Add(new ug_wave_recorder());
        h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, recorder, R::PN_LEFT);
        if (stereo) h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, recorder, R::PN_RIGHT);
        h.AddVstOut(0);
        h.SetValue(recorder, R::PN_FILE_NAME, U16(file.string()));
        h.SetValue(recorder, R::PN_FORMAT, is_float ? u"1" : u"0");
        h.SetValue(recorder, R::PN_TIME_LIMIT, CString::FromUtf8(std::to_string(seconds)).view());
    }
    // Splits the frames into blocks with a shorter last one: 96333 frames at a block of 512 give
    // 188 full blocks and one of 77. The clock carries on between calls, so a second Run continues
    // the signal without a jump.
    void Run(int frames, float (*signal)(int, uint32_t) = &Signal)
    {
        int done = 0;
        while (done < frames) {
            const int n = std::min(block, frames - done);
            AudioChannels in(2, std::vector<float>(static_cast<size_t>(n))), out;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i) {
                    const float x = signal(c, clock + static_cast<uint32_t>(i));
                    in[static_cast<size_t>(c)][static_cast<size_t>(i)] = x;
                    // Both channels are kept even for a mono rig, so a mono test must compare with
                    // played[0] alone.
                    played[static_cast<size_t>(c)].push_back(x);
                }
            h.ProcessBlock(in, out, n);
            clock += static_cast<uint32_t>(n);
            done += n;
            // The worker keeps up with a host in real time.
            if (drain) h.Master().GetFileWorker()->Drain();
        }
    }
    // What the engine's stop does to the module.
    void Stop() { h.Top().Close(); }

    EngineHarness h;
    int block;
    bool stereo;
    ug_wave_recorder* recorder = nullptr;
    // While true, Run waits for the file worker after every block. Set to false, the worker runs
    // freely and the recorder itself has to cope with falling behind.
    bool drain = true;
    std::vector<float> played[2];
    // The sample time of the next block's first frame, counted from the rig's creation. It serves
    // as the argument of the signal and as the time stamp for queued pin events.
    uint32_t clock = 0;
};

// The file's bytes: its header fields as the format has them.
struct Header {
    // ReadHeader fills this struct by position, so changing the order of the fields means changing
    // its return list too.
    uint32_t riff, fmt_size, rate, bytes_per_second, data_size;
    uint16_t tag, channels, align, bits;
};
Header ReadHeader(const fs::path& p)
{
    const vn::testkit::Bytes b = tooltest::ReadBytes(p.string());
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    EXPECT_GE(b.size(), 44u);
    // EXPECT_GE doesn't end the function, so this return keeps the reads below inside the buffer.
    // The zeros it gives then fail the caller's comparisons as well.
    if (b.size() < 44) return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    // These fixed offsets hold for a 16-byte "fmt " body directly followed by "data", with samples
    // from byte 44. A chunk inserted between them would move the data size away from 40.
    return {vn::testkit::GetLe32(b, 4),
            vn::testkit::GetLe32(b, 16),
            vn::testkit::GetLe32(b, 24),
            vn::testkit::GetLe32(b, 28),
            vn::testkit::GetLe32(b, 40),
            u16(20),
            u16(22),
            u16(32),
            u16(34)};
}

// The header says exactly what the file holds.
void ExpectComplete(const fs::path& p, int channels, int bits, uint64_t frames)
{
    const Header h = ReadHeader(p);
    // Example: 96333 frames of 16-bit stereo take 4 bytes each, so the data size is 385332, the
    // RIFF size 385368 and the file 385376 bytes. The RIFF size leaves out its own first 8 bytes,
    // hence 36 against 44.
    const uint64_t data = frames * static_cast<uint64_t>(channels * bits / 8);
    EXPECT_EQ(h.data_size, data) << p;
    EXPECT_EQ(h.riff, data + 36) << p;
    EXPECT_EQ(fs::file_size(p), data + 44) << p;
    EXPECT_EQ(h.channels, channels);
    EXPECT_EQ(h.bits, bits);
    // In a WAV header, format tag 3 means IEEE float and 1 means integer PCM.
    EXPECT_EQ(h.tag, bits == 32 ? 3 : 1);
}

TEST(WaveFileWriter, TheHeaderAndTheSixteenBitSamplesAreAsTheFormatSays)
{
    WaveWriteFormat mono;
    mono.rate = 48000;
    // 192000 bytes are two seconds of mono 16-bit sound: 48000 frames of 2 bytes make 96000 bytes
    // per second.
    const auto h = MakeWaveHeader(mono, 192000);
    const vn::testkit::Bytes b(h.begin(), h.end());
    EXPECT_EQ(vn::testkit::GetLe32(b, 24), 48000u);
    EXPECT_EQ(vn::testkit::GetLe32(b, 28), 96000u);
    EXPECT_EQ(b[32] | b[33] << 8, 2);
    EXPECT_EQ(vn::testkit::GetLe32(b, 40), 192000u);
    EXPECT_EQ(vn::testkit::GetLe32(b, 4), 192036u);
    // 0.5 gives 16384 and 1/32768 gives 1, so the scale is 32768, but results stop at ±32735: -1.0
    // doesn't reach -32768. Infinities land on the same limits. NaN needs its own case because
    // converting it to an integer is undefined in C++; it becomes 0.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{1.5f, 32735},      {-1.0f, -32735},   {0.5f, 16384},       {0.0f, 0},        {-0.5f, -16384},
                 {std::nanf(""), 0}, {INFINITY, 32735}, {-INFINITY, -32735}, {1.0f / 32768, 1}};
    for (const auto& c : cases) EXPECT_EQ(ToPcm16(c.in), c.out) << c.in;
    // The 32-bit sizes: the most frames a file can hold.
    WaveWriteFormat stereo_float{2, 44100, true};
    // The RIFF size also counts 36 header bytes, so they come off before dividing by the 8 bytes
    // of a float stereo frame: 536870907 frames.
    EXPECT_EQ(stereo_float.MaxFrames(), (0xFFFFFFFFull - 36) / 8);
    // 2^40 bytes don't fit the 32-bit field. The size must stick at its maximum; wrapping round
    // would leave 36, the size of an empty recording.
    const auto full = MakeWaveHeader(stereo_float, uint64_t{1} << 40);
    EXPECT_EQ(vn::testkit::GetLe32(vn::testkit::Bytes(full.begin(), full.end()), 4), 0xFFFFFFFFu);
}

TEST(WaveFileWriter, StatisticsGiveTheRatioOnlyWhenTheTimeTakenIsKnown)
{
    // 10 seconds of sound in 2.5 s is four times real time, so 400%. With a time of zero the ratio
    // would be a division by zero, so that part of the text is left out.
    EXPECT_EQ(ug_wave_out_base::StatsText(10.0, 2.5),
              u"10.0 seconds of sound rendered in 2.50 s.  Efficiency = 400.00%\n");
    EXPECT_EQ(ug_wave_out_base::StatsText(1.0, 0.0), u"1.0 seconds of sound rendered in 0.00 s.\n");
}

class WaveRecorder : public testing::Test {
protected:
    vn::testkit::TempFolder folder_;
    fs::path File(const char* name) const { return folder_ / name; }
};

// What was played, read back by libsndfile and by sox: float exactly (sox
// within its own 32-bit integer resolution), 16-bit within one step.
TEST_F(WaveRecorder, ARecordingReadsBackAsWhatWasPlayed)
{
    for (bool is_float : {false, true})
        for (bool stereo : {false, true}) {
            SCOPED_TRACE(testing::Message() << (is_float ? "float" : "16 bit") << (stereo ? " stereo" : " mono"));
            const fs::path path = File(is_float ? (stereo ? "f2.wav" : "f1.wav") : (stereo ? "p2.wav" : "p1.wav"));
            RecorderRig rig(path, stereo, is_float, 60.0);
            rig.h.Start();
            // The extra 333 frames leave the last block partly filled, so the end of the recording
            // has to reach the file through the stop and not through a full block.
            rig.Run(96000 + 333);
            rig.Stop();
            EXPECT_TRUE(TakeMessages(rig.h).empty());
            const int channels = stereo ? 2 : 1;
            ExpectComplete(path, channels, is_float ? 32 : 16, 96333);
            vn::testkit::SoundData file;
            ASSERT_TRUE(vn::testkit::ReadSoundFile(path.string(), file));
            ASSERT_EQ(file.channels, channels);
            ASSERT_EQ(file.rate, 48000);
            ASSERT_EQ(file.Frames(), 96333u);
            const fs::path raw = folder_ / "sox.raw";
            // Raw 64-bit floats hold sox's 32-bit integer values exactly, so the export adds no
            // rounding of its own.
            ASSERT_TRUE(Sox({path.string(), "-t", "raw", "-e", "floating-point", "-b", "64", raw.string()}));
            const vn::testkit::Bytes bytes = tooltest::ReadBytes(raw.string());
            ASSERT_EQ(bytes.size(), file.samples.size() * 8);
            const float step = 1.0f / 32768;
            const double sox_step = 1.0 / 2147483648.0;
            for (size_t f = 0; f < file.Frames(); ++f)
                for (int c = 0; c < channels; ++c) {
                    const float x = rig.played[c][f];
                    double by_sox;
                    // Channels are interleaved: frame 10 on the right of a stereo file is value
                    // 21, at byte 168. memcpy reads the double without relying on the alignment of
                    // the byte buffer.
                    std::memcpy(&by_sox, bytes.data() + 8 * (f * static_cast<size_t>(channels) + c), 8);
                    if (is_float) {
                        ASSERT_EQ(file.At(f, c), x) << f;
                        ASSERT_NEAR(by_sox, x, sox_step) << f;
                    } else {
                        ASSERT_NEAR(file.At(f, c), x, step) << f;
                        ASSERT_NEAR(by_sox, x, step) << f;
                    }
                }
        }
}

// The recorder's worker beside the engine's thread (also under the thread
// sanitizer).
class WaveRecorderThreads : public WaveRecorder {};

// A host rendering offline runs faster than any disk: there the recorder
// waits for its worker rather than lose a sample.
TEST_F(WaveRecorderThreads, OfflineNothingIsLostHoweverFastTheHostRenders)
{
    const fs::path path = File("offline.wav");
    // The limit of 600 s lies far beyond the 30 s rendered, so it can't end the take early.
    RecorderRig rig(path, true, true, 600.0, 48000.0f, 4096);
    rig.h.Host().process_level = kVstProcessLevelOffline;
    rig.drain = false;
    rig.h.Start();
    const int frames = 48000 * 30;
    // The right channel steps through seven slightly different values. 4096 leaves a remainder of
    // 1 when divided by 7, so a dropped or repeated block shifts the pattern and shows up as a
    // wrong sample.
    rig.Run(frames, [](int c, uint32_t t) { return c == 0 ? 0.25f : -0.25f + 1e-6f * static_cast<float>(t % 7); });
    rig.Stop();
    EXPECT_TRUE(TakeMessages(rig.h).empty());
    ExpectComplete(path, 2, 32, static_cast<uint64_t>(frames));
    vn::testkit::SoundData file;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path.string(), file));
    // The stride of 997 keeps the comparison quick yet still meets all seven values of the
    // pattern, since 997 and 7 share no factor. The total length is covered by ExpectComplete.
    for (size_t f = 0; f < file.Frames(); f += 997) {
        ASSERT_EQ(file.At(f, 0), rig.played[0][f]) << f;
        ASSERT_EQ(file.At(f, 1), rig.played[1][f]) << f;
    }
}

TEST_F(WaveRecorderThreads, ATimeLimitEndsTheRecordingWithAWholeFileAndHaltsTheEngine)
{
    const fs::path path = File("limited.wav");
    RecorderRig rig(path, true, false, 1.5);
    rig.h.Start();
    // Twice the limit is played: 1.5 s at 48 kHz is 72000 frames, and the other 72000 must not
    // reach the file.
    rig.Run(48000 * 3);
    EXPECT_TRUE(rig.h.Master().IsHalted());
    // Complete already, before the engine stops: the host may never stop it.
    rig.h.Master().GetFileWorker()->Drain();
    ExpectComplete(path, 2, 16, 72000);
    // Stopping after the limit has already completed the file must neither add frames nor alter
    // the header.
    rig.Stop();
    ExpectComplete(path, 2, 16, 72000);
    vn::testkit::SoundData file;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path.string(), file));
    EXPECT_EQ(file.Frames(), 72000u);
}

TEST_F(WaveRecorder, ARecordingDestroyedWithoutClosingStillGetsItsHeader)
{
    const fs::path path = File("unloaded.wav");
    {
        auto recording = std::make_unique<WaveRecording>();
        WaveWriteFormat format{1, 48000, true};
        // UINT64_MAX as the frame limit leaves the length open, so it is the destructor at the end
        // of this scope, not a limit, that completes the file.
        ASSERT_TRUE(recording->Open(path, format, UINT64_MAX, nullptr));
        std::vector<float> x(70000);
        for (size_t i = 0; i < x.size(); ++i) x[i] = Signal(0, static_cast<uint32_t>(i));
        // The format is mono, so the same pointer stands in for the right channel. Seventy stages
        // of 1000 frames make up the 70000 expected below.
        for (size_t at = 0; at < x.size(); at += 1000) recording->Stage(x.data() + at, x.data() + at, 1000);
        // The host unloads the plug-in: the recording goes with the module.
    }
    ExpectComplete(path, 1, 32, 70000);
    // The take is written under a separate recording path; its absence shows that the finished
    // file moved to its final name.
    EXPECT_FALSE(fs::exists(TakeNamesFor(path).recording_path));
}

// Each run records a take; a take worth keeping gets the name and the one
// that had it moves to a numbered name; a host's short restart, and a
// silent run, leave nothing behind and disturb nothing.
TEST_F(WaveRecorder, EarlierTakesAreKeptAndShortRestartsLeaveNoFile)
{
    const fs::path path = File("take.wav");
    // Each call builds its own rig, so the signal starts at time zero again, and the rig is gone
    // when the call returns. The samples are returned for comparison with the files.
    auto record = [&](int frames, float (*signal)(int, uint32_t)) {
        RecorderRig rig(path, false, true, 60.0);
        rig.h.Start();
        rig.Run(frames, signal);
        rig.Stop();
        return rig.played[0];
    };
    const auto first = record(96000, &Signal);
    // The shift of 7 samples makes this take differ from the first from the start, so swapped
    // files can't pass the comparison.
    const auto second = record(48000 * 3, [](int c, uint32_t t) { return Signal(c, t + 7); });
    // 20000 frames are about 0.42 s at 48 kHz. The silent run after it lasts 2 s, so there it is
    // the silence that makes the take not worth keeping.
    record(20000, &Signal);                             // a restart: too short
    record(96000, [](int, uint32_t) { return 0.0f; });  // a restart while nothing sounds
    vn::testkit::SoundData latest, earlier;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path.string(), latest));
    ASSERT_TRUE(vn::testkit::ReadSoundFile(File("take-1.wav").string(), earlier));
    EXPECT_EQ(latest.samples, second);
    EXPECT_EQ(earlier.samples, first);
    EXPECT_FALSE(fs::exists(File("take-2.wav")));
    EXPECT_FALSE(fs::exists(File("take.recording.wav")));
    // Counting the whole folder also catches leftovers under names not checked above: only
    // take.wav and take-1.wav may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), fs::directory_iterator()), 2);
}

TEST_F(WaveRecorder, AFileThatCannotBeCreatedIsReportedAndHaltsTheEngine)
{
    // The parent folder doesn't exist, so opening the file fails whatever the user's permissions
    // are.
    const fs::path path = folder_ / "no such folder" / "x.wav";
    RecorderRig rig(path, false, false, 2.0);
    rig.h.Start();
    rig.Run(4096);
    const auto messages = TakeMessages(rig.h);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"ug_wave_recorder : File open error : " + U16(path.string()));
    EXPECT_TRUE(rig.h.Master().IsHalted());
    EXPECT_EQ(rig.recorder->Recording(), nullptr);
}

TEST_F(WaveRecorder, ChangesOfTheFileOrFormatWhileRunningAskForARestartOnce)
{
    const fs::path path = File("changes.wav");
    RecorderRig rig(path, false, false, 60.0);
    rig.h.Start();
    rig.Run(4096);
    const std::u16string other = U16(File("other.wav").string());
    const int16_t format = 1;
    // The size is in bytes, two for each UTF-16 unit. Both events fall into the next block, 10
    // samples apart, and together must produce a single message.
    rig.recorder->QueuePinEvent(rig.clock, R::PN_FILE_NAME, DT_TEXT, other.data(), static_cast<int>(other.size() * 2));
    rig.recorder->QueuePinEvent(rig.clock + 10, R::PN_FORMAT, DT_ENUM, &format, 2);
    rig.Run(48000 * 2);
    rig.Stop();
    const auto messages = TakeMessages(rig.h);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], u"ug_wave_recorder : For change to take effect, Restart sound");
    // It went on writing the file it began with, in its format.
    ExpectComplete(path, 1, 16, 4096 + 96000);
    EXPECT_FALSE(fs::exists(File("other.wav")));
}

// Recorded with the recorder, played with the player: float exactly (at
// the player's half scale), 16-bit within a step.
TEST_F(WaveRecorder, WhatTheRecorderWritesThePlayerPlaysBack)
{
    for (bool is_float : {true, false}) {
        const fs::path path = File(is_float ? "trip_f.wav" : "trip_p.wav");
        RecorderRig rec(path, true, is_float, 60.0);
        rec.h.Start();
        rec.Run(100000);
        rec.Stop();
        PlayerRig play(path.string(), 48000.0f);
        play.Start();
        // The gate is high from sample 0, so output sample f is frame f of the file. The
        // additional 4096 frames show what follows the end.
        play.Run(100000 + 4096, PlayerRig::RiseAt(0));
        EXPECT_TRUE(TakeMessages(play.h).empty());
        for (size_t f = 0; f < 100000; ++f) {
            if (is_float) {
                ASSERT_NEAR(play.left[f], rec.played[0][f] * 0.5f, 1e-9f) << f;
                ASSERT_NEAR(play.right[f], rec.played[1][f] * 0.5f, 1e-9f) << f;
            } else {
                // The player halves the samples, which halves the 16-bit rounding error too: the
                // tolerance is half a step, 0.5/32768.
                ASSERT_NEAR(play.left[f], rec.played[0][f] * 0.5f, 0.5f / 32768) << f;
                ASSERT_NEAR(play.right[f], rec.played[1][f] * 0.5f, 0.5f / 32768) << f;
            }
        }
        EXPECT_EQ(Peak(play.left, 100000), 0.0f);
    }
}

}  // namespace
