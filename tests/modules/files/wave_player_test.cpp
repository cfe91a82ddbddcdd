#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/LookupTable.h"
#include "engine/SincInterpolationTable.h"
#include "platform/mfc/CFile.h"
#include "testkit/RiffBytes.h"
#include "testkit/TempFolder.h"
#include "tests/modules/files/WaveRig.h"

namespace {

using namespace wavetest;
using vn::testkit::Bytes;
using vn::testkit::SoundData;

const char* const kAlsaFolder = "/usr/share/sounds/alsa";

Bytes FileBytes(const std::string& path)
{
    return tooltest::ReadBytes(path);
}

// The kernel's taps at a whole frame are 1 and, for the neighbours, zero to
// within double precision: a frame plays as itself give or take this.
constexpr float kWholeFrame = 1e-9f;

// Plays the file once at the engine rate = its rate, gate rising at
// sample 16: each output sample is the frame times `scale`, left from
// channel 0, right from the last channel; then silence.
void ExpectPlaysAsLibsndfileReads(const std::string& path, float scale)
{
    SoundData ref;
    std::string error;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref, &error)) << path << ": " << error;
    PlayerRig rig(path, static_cast<float>(ref.rate));
    rig.Start();
    const uint32_t rise = 16;
    rig.Run(static_cast<int>(ref.Frames()) + 8192, PlayerRig::RiseAt(rise));
    EXPECT_TRUE(TakeMessages(rig.h).empty()) << path;
    for (size_t n = 0; n < rise; ++n) ASSERT_EQ(rig.left[n], 0.0f);
    for (size_t f = 0; f < ref.Frames(); ++f) {
        ASSERT_NEAR(rig.left[rise + f], ref.At(f, 0) * scale, kWholeFrame) << path << " frame " << f;
        ASSERT_NEAR(rig.right[rise + f], ref.At(f, ref.channels - 1) * scale, kWholeFrame) << path << " frame " << f;
    }
    // It stops exactly at its end.
    for (size_t n = rise + ref.Frames(); n < rig.left.size(); ++n) ASSERT_EQ(rig.left[n], 0.0f) << n;
    EXPECT_FALSE(rig.player->IsPlaying());
    EXPECT_EQ(rig.player->Underruns(), 0);
}

TEST(WavePlayer, EveryAlsaFilePlaysAtHalfItsFullScale)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kAlsaFolder)) {
        if (entry.path().extension() != ".wav") continue;
        ExpectPlaysAsLibsndfileReads(entry.path().string(), 0.5f);
        ++files;
    }
    EXPECT_EQ(files, 9) << "the WAV files of alsa-utils";
}

struct Variant {
    const char* name;
    std::vector<std::string> format;  // sox output options
    float scale;                      // of libsndfile's value
};

class WaveVariants : public testing::Test {
protected:
    std::string Make(const Variant& v, int channels, double seconds = 0.3, int rate = 32000)
    {
        return Make(v, channels, std::to_string(seconds), rate);
    }
    // The length as sox takes it ("0.5", or "9601s" for samples).
    std::string Make(const Variant& v, int channels, const std::string& length, int rate = 32000)
    {
        const std::string path = (folder_ / (std::string(v.name) + "_" + std::to_string(channels) + ".wav")).string();
        std::vector<std::string> args = {"-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
        args.insert(args.end(), v.format.begin(), v.format.end());
        args.insert(args.end(), {path, "synth", length, "sine", "300-900", "sine", "440", "vol", "0.9"});
        std::string error;
        EXPECT_TRUE(Sox(args, &error)) << error;
        return path;
    }
    vn::testkit::TempFolder folder_;
};

// The formats the player takes, mono and stereo, against libsndfile's
// reading of the same files: 16-bit and float at half scale (±5 V full
// scale), 8-bit at a quarter (±2.5 V), 64-bit float converted.
TEST_F(WaveVariants, EachFormatPlaysWhatLibsndfileReads)
{
    const Variant variants[] = {
        {"pcm16", {"-b", "16"}, 0.5f},
        {"pcm8", {"-b", "8"}, 0.25f},
        {"float32", {"-e", "floating-point", "-b", "32"}, 0.5f},
        {"float64", {"-e", "floating-point", "-b", "64"}, 0.5f},
    };
    for (const Variant& v : variants)
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::string(v.name) + " x" + std::to_string(channels));
            ExpectPlaysAsLibsndfileReads(Make(v, channels), v.scale);
        }
}

// An odd-sized "data" chunk padded to an even size, with another chunk
// after the pad: the pad is not a frame and the chunk behind it is found.
TEST_F(WaveVariants, OddChunkPaddingIsSkipped)
{
    const std::string path = Make({"odd", {"-b", "8"}, 0.25f}, 1, "9601s");
    Bytes bytes = FileBytes(path);
    ASSERT_EQ(vn::testkit::GetLe32(bytes, vn::testkit::FindChunk(bytes, "data") + 4) % 2, 1u);
    const Bytes note = vn::testkit::Chunk("note", {'x', 'y', 'z'});
    bytes.insert(bytes.end(), note.begin(), note.end());
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    std::memcpy(bytes.data() + 4, &riff, 4);
    tooltest::WriteBytes(path, bytes);
    ExpectPlaysAsLibsndfileReads(path, 0.25f);
}

TEST_F(WaveVariants, FormatsItRefusesGiveTheirMessages)
{
    const struct {
        Variant v;
        int channels;
        std::u16string message;
    } cases[] = {
        {{"pcm24", {"-t", "wavpcm", "-b", "24"}, 0}, 2, WaveStatusMessage(WaveStatus::PCM_BITS)},
        {{"pcm32", {"-t", "wavpcm", "-b", "32"}, 0}, 1, WaveStatusMessage(WaveStatus::PCM_BITS)},
        {{"quad", {"-b", "16"}, 0}, 4, WaveStatusMessage(WaveStatus::MULTICHANNEL)},
        {{"three", {"-t", "wavpcm", "-b", "16"}, 0}, 3, WaveStatusMessage(WaveStatus::MULTICHANNEL)},
        {{"extensible", {"-b", "24"}, 0}, 2, WaveStatusMessage(WaveStatus::OTHER_FORMAT)},
    };
    for (const auto& c : cases) {
        const std::string path = Make(c.v, c.channels);
        PlayerRig rig(path);
        rig.Start();
        rig.Run(8192, PlayerRig::RiseAt(0));
        const auto messages = TakeMessages(rig.h);
        ASSERT_EQ(messages.size(), 1u) << c.v.name;
        EXPECT_EQ(messages[0], u"ug_wave_player : " + c.message) << c.v.name;
        EXPECT_EQ(Peak(rig.left), 0.0f) << c.v.name;
    }
}

// The engine's interpolation at other rates and pitches, against a double
// precision reference over libsndfile's samples with the same kernel.
TEST_F(WaveVariants, PitchShiftAndOtherRatesInterpolateThroughTheSincTable)
{
    ULookup table;
    FillSincInterpolationTable(table);
    const std::string path = Make({"rate", {"-b", "16"}, 0.5f}, 1, 0.5, 22050);
    SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref));
    auto frame = [&](long i) { return i < 0 || i >= static_cast<long>(ref.Frames()) ? 0.0 : ref.samples[i]; };
    auto reference = [&](uint64_t position) {  // 8.24 fixed point
        const long index = static_cast<long>(position >> 24);
        const uint32_t f = static_cast<uint32_t>(position & 0xFFFFFF);
        const int p = static_cast<int>(f >> 19);
        const double w = (f & 0x7FFFF) / 524288.0;
        double a = 0, b = 0;
        for (int k = 0; k < 8; ++k) {
            a += table.GetValue(8 * p + k) * frame(index + k - 3);
            b += table.GetValue(8 * p + 8 + k) * frame(index + k - 3);
        }
        return ((1 - w) * a + w * b) / 2;
    };
    // At 44.1 kHz the 22.05 kHz file plays at its own pitch (increment
    // 2^23); 6 V plays it an octave up, 4.5 V a fifth and a bit down.
    for (const auto& [volts, ratio] :
         {std::pair{5.0, 0.5}, std::pair{6.0, 1.0}, std::pair{4.5, 0.5 / std::sqrt(2.0)}}) {
        PlayerRig rig(path, 44100.0f, 512);
        rig.Start();
        const float pitch = static_cast<float>(volts / 10);
        rig.Run(30000, PlayerRig::RiseAt(0), [=](uint32_t) { return pitch; });
        // Single precision: a volt as a float is not exact, nor its power.
        const uint64_t step = rig.player->PitchToIncrement(pitch);
        EXPECT_NEAR(static_cast<double>(step), ratio * 16777216.0, ratio * 16777216.0 * 1e-6) << volts;
        for (uint64_t n = 0; n < 20000; ++n) {
            const uint64_t position = n * step;
            if ((position >> 24) + 4 >= ref.Frames()) break;
            ASSERT_NEAR(rig.left[n], reference(position), 2e-6) << volts << " V, sample " << n;
        }
    }
}

// A "smpl" chunk whose first loop the file repeats while the gate is high.
Bytes WithLoop(Bytes wave, uint32_t start, uint32_t end, uint32_t loops = 1, size_t size = 60)
{
    Bytes smpl(28, 0);  // maker, product, period, unity note, fraction, SMPTE
    vn::testkit::PutLe32(smpl, loops);
    vn::testkit::PutLe32(smpl, 0);  // sampler data
    vn::testkit::PutLe32(smpl, 0);  // cue id
    vn::testkit::PutLe32(smpl, 0);  // type
    vn::testkit::PutLe32(smpl, start);
    vn::testkit::PutLe32(smpl, end);
    vn::testkit::PutLe32(smpl, 0);
    vn::testkit::PutLe32(smpl, 0);
    smpl.resize(size);
    const Bytes chunk = vn::testkit::Chunk("smpl", smpl);
    wave.insert(wave.end(), chunk.begin(), chunk.end());
    const uint32_t riff = static_cast<uint32_t>(wave.size() - 8);
    std::memcpy(wave.data() + 4, &riff, 4);
    return wave;
}

// While the gate is high the loop's frames start..end-1 repeat with no gap
// (the frame at the loop's end is not played while looping); once the gate
// has fallen (by the next fill of the playing window) the file plays on
// through the loop's end to its own end, then silence.
void ExpectLoop(const std::string& path, const SoundData& ref, uint64_t ls, uint64_t le, uint32_t fall)
{
    PlayerRig rig(path, static_cast<float>(ref.rate));
    rig.Start();
    const uint64_t length = le - ls;
    rig.Run(static_cast<int>(fall + ug_wave_in_base::kWindowFrames + 2 * length + ref.Frames()),
            PlayerRig::RiseAt(0, fall));
    EXPECT_EQ(rig.player->Underruns(), 0);
    auto frame = [&](uint64_t f) { return ref.samples[static_cast<size_t>(f)] * 0.5f; };
    const uint64_t looped = fall - ug_wave_in_base::kWindowFrames;
    for (uint64_t n = 0; n < looped; ++n) {
        const uint64_t at = n < le ? n : ls + (n - le) % length;
        ASSERT_NEAR(rig.left[n], frame(at), kWholeFrame) << "sample " << n << " frame " << at;
    }
    // The tail: frames le.. to the end, starting where a pass of the loop
    // would have turned, one of the passes after the fall.
    const uint64_t tail = ref.Frames() - le;
    uint64_t first_turn = le;
    while (first_turn + length < looped) first_turn += length;
    bool found = false;
    for (uint64_t start = first_turn; start < fall + ug_wave_in_base::kWindowFrames + 2 * length && !found;
         start += length) {
        bool same = true;
        for (uint64_t k = 0; k < tail && same; ++k)
            same = std::fabs(rig.left[start + k] - frame(le + k)) <= kWholeFrame;
        if (!same) continue;
        found = true;
        EXPECT_EQ(Peak(rig.left, start + tail), 0.0f);
        EXPECT_FALSE(rig.player->IsPlaying());
    }
    EXPECT_TRUE(found) << "the file's frames after the loop never played";
}

TEST_F(WaveVariants, ALoopRepeatsSeamlesslyWhileTheGateIsHighThenTheFilePlaysOn)
{
    // A short loop inside the cached start, and a long one that the read
    // ahead has to follow.
    const std::string short_path = Make({"loop", {"-b", "16"}, 0.5f}, 1, 0.5, 32000);
    tooltest::WriteBytes(short_path, WithLoop(FileBytes(short_path), 1000, 1500));
    SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(short_path, ref));
    ExpectLoop(short_path, ref, 1000, 1500, 9000);

    const std::string long_path = Make({"longloop", {"-b", "16"}, 0.5f}, 1, 8.0, 32000);
    const uint32_t ls = 20000, le = 200000;
    tooltest::WriteBytes(long_path, WithLoop(FileBytes(long_path), ls, le));
    ASSERT_TRUE(vn::testkit::ReadSoundFile(long_path, ref));
    ExpectLoop(long_path, ref, ls, le, le + (le - ls) + 5000);
}

TEST_F(WaveVariants, AnEmptyOrDamagedLoopIsReportedAndTheFilePlaysWithoutIt)
{
    const std::string path = Make({"badloop", {"-b", "16"}, 0.5f}, 1, 0.2, 32000);
    const Bytes plain = FileBytes(path);
    for (const Bytes& bytes :
         {WithLoop(plain, 800, 800), WithLoop(plain, 900, 300), WithLoop(plain, 100, 200, 1, 40)}) {
        tooltest::WriteBytes(path, bytes);
        PlayerRig rig(path, 32000.0f);
        rig.Start();
        rig.Run(10000, PlayerRig::RiseAt(0));
        const auto messages = TakeMessages(rig.h);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::u16string(u"ug_wave_player : ") + kWaveLoopRefused);
        SoundData ref;
        ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref));
        for (size_t f = 0; f < ref.Frames(); ++f) ASSERT_NEAR(rig.left[f], ref.samples[f] * 0.5f, kWholeFrame) << f;
        EXPECT_EQ(rig.left[ref.Frames()], 0.0f);
    }
}

TEST_F(WaveVariants, AFileCarriedByTheProjectPlaysLikeTheFileOnDisk)
{
    const std::string path = Make({"carried", {"-b", "16"}, 0.5f}, 2, 2.0, 32000);
    PlayerRig disk(path, 32000.0f);
    disk.Start();
    disk.Run(70000, PlayerRig::RiseAt(5));
    PlayerRig carried("Carried.WAV", 32000.0f);
    carried.h.Host().embedded_files[u"carried.wav"] = FileBytes(path);
    carried.Start();
    carried.Run(70000, PlayerRig::RiseAt(5));
    EXPECT_TRUE(TakeMessages(carried.h).empty());
    EXPECT_EQ(carried.left, disk.left);
    EXPECT_EQ(carried.right, disk.right);
    EXPECT_GT(Peak(carried.left), 0.1f);
}

TEST_F(WaveVariants, ARisingGateRestartsTheFileAndAFallingOneDoesNotStopIt)
{
    const std::string path = Make({"restart", {"-b", "16"}, 0.5f}, 1, 0.5, 32000);
    SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref));
    PlayerRig rig(path, 32000.0f);
    rig.Start();
    // High 0..99, low 100..4999 (plays on), high again from 5000 (restart).
    rig.Run(20000, [](uint32_t t) { return t < 100 || t >= 5000 ? 1.0f : 0.0f; });
    for (size_t n = 0; n < 5000; ++n) ASSERT_NEAR(rig.left[n], ref.samples[n] * 0.5f, kWholeFrame) << n;
    for (size_t n = 5000; n < 15000; ++n) ASSERT_NEAR(rig.left[n], ref.samples[n - 5000] * 0.5f, kWholeFrame) << n;
}

// The load on the worker beside the engine's thread (also under the thread
// sanitizer).
class WaveVariantsThreads : public WaveVariants {};

TEST_F(WaveVariantsThreads, ANameGivenWhileRunningLoadsOnTheWorkerAndPlaysAtTheNextRise)
{
    const std::string first = Make({"first", {"-b", "16"}, 0.5f}, 1, 0.5, 32000);
    const std::string second = Make({"second", {"-b", "16"}, 0.5f}, 1, 0.2, 32000);
    SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(second, ref));
    PlayerRig rig(first, 32000.0f, 512);
    rig.Start();
    rig.Run(2048, PlayerRig::RiseAt(0, 1000));
    const std::u16string name = U16(second);
    rig.player->QueuePinEvent(rig.clock, ug_wave_in_base::PN_FILE_NAME, DT_TEXT, name.data(),
                              static_cast<int>(name.size() * 2));
    rig.Run(2048, [](uint32_t) { return 0.0f; });
    EXPECT_EQ(Peak(rig.left, 2048), 0.0f);
    const size_t rise = rig.left.size();
    rig.Run(10000, [&](uint32_t t) { return t >= rise ? 1.0f : 0.0f; });
    ASSERT_NE(rig.player->Source(), nullptr);
    EXPECT_EQ(rig.player->Source()->Name(), CString(name));
    for (size_t f = 0; f < ref.Frames(); ++f) ASSERT_NEAR(rig.left[rise + f], ref.samples[f] * 0.5f, kWholeFrame) << f;
}

// Files cut at every chunk boundary, with sizes beyond the file, without
// channels or rate, and with seeded random changes: a message and silence,
// or (for random changes that leave a playable file) finite samples.
TEST_F(WaveVariants, DamagedFilesGiveAMessageAndASilentModule)
{
    const std::string source = Make({"damage", {"-b", "16"}, 0.5f}, 2, 0.05, 32000);
    const Bytes whole = WithLoop(FileBytes(source), 100, 900);
    const std::string path = (folder_ / "damaged.wav").string();
    std::vector<std::pair<std::string, Bytes>> cases;
    for (size_t at : vn::testkit::ChunkBoundaries(whole))
        for (size_t cut : {at, at + 4, at + 8, at + 13})
            if (cut < whole.size())
                cases.push_back(
                    {"cut at " + std::to_string(cut), Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))});
    Bytes huge = whole;
    huge[vn::testkit::FindChunk(huge, "data") + 7] = 0x7F;
    cases.push_back({"data size beyond the file", huge});
    for (const auto& [what, at] : {std::pair{"no channels", size_t{2}}, std::pair{"no rate", size_t{4}}}) {
        Bytes b = whole;
        const size_t fmt = vn::testkit::FindChunk(b, "fmt ") + 8 + at;
        std::fill_n(b.begin() + static_cast<long>(fmt), at == 2 ? 2 : 4, 0);
        cases.push_back({what, b});
    }
    for (const auto& [what, bytes] : cases) {
        tooltest::WriteBytes(path, bytes);
        PlayerRig rig(path, 32000.0f);
        rig.Start();
        rig.Run(4096, PlayerRig::RiseAt(0));
        EXPECT_EQ(TakeMessages(rig.h).size(), 1u) << what;
        EXPECT_EQ(Peak(rig.left), 0.0f) << what;
    }
    std::mt19937 random(2024);
    for (int round = 0; round < 100; ++round) {
        Bytes b = whole;
        for (int k = 0; k < 4; ++k) b[random() % b.size()] = static_cast<uint8_t>(random());
        tooltest::WriteBytes(path, b);
        PlayerRig rig(path, 32000.0f, 1024);
        rig.Start();
        rig.Run(4096, PlayerRig::RiseAt(0), [](uint32_t t) { return (t % 1000) / 1000.0f; });
        for (float x : rig.left) ASSERT_TRUE(std::isfinite(x)) << round;
    }
}

}  // namespace
