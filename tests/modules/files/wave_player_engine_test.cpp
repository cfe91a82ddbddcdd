// The Wave Player as the engine runs it: voice copies, host block sizes,
// the real-time rule, and the file worker keeping up with an audio thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/midi_output.h"
#include "engine/ug_midi_to_cv.h"
#include "testkit/AllocationCounter.h"
#include "testkit/TempFolder.h"
#include "tests/modules/files/WaveRig.h"

namespace {

using namespace wavetest;

class WaveEngine : public testing::Test {
protected:
    std::string Make(const std::string& name, double seconds, int channels = 2, int rate = 48000)
    {
        const std::string path = (folder_ / name).string();
        std::string error;
        EXPECT_TRUE(Sox({"-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", path, "synth",
                         std::to_string(seconds), "sine", "200-2000", "sine", "330", "vol", "0.8"},
                        &error))
            << error;
        return path;
    }
    vn::testkit::TempFolder folder_;
};

TEST_F(WaveEngine, AMissingFileIsReportedOnceForAllTheVoicesOfAModule)
{
    EngineHarness h(48000.0f, 64);
    auto* in = h.AddVstIn(0);
    auto* cv = h.Add(new ug_midi_to_cv());
    auto* player = h.Add(new ug_wave_player());
    auto* out = h.AddVstOut(1);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
    h.Connect(cv, ug_midi_to_cv::PN_GATE, player, ug_wave_in_base::PN_GATE);
    h.Connect(player, ug_wave_in_base::PN_LEFT_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.SetValue(player, ug_wave_in_base::PN_FILE_NAME, U16((folder_ / "nowhere.wav").string()));
    h.Top().SetPolyphony(4);
    h.Top().SetPolyphonyReserve(2);
    h.Start();
    ASSERT_EQ(h.Top().VoiceCount(), 6);
    AudioChannels none, o(1, std::vector<float>(64));
    h.ProcessBlock(none, o, 64, {{0, {0x90, 60, 100}}, {1, {0x90, 64, 100}}});
    for (int i = 0; i < 10; ++i) h.ProcessBlock(none, o, 64);
    const auto messages = TakeMessages(h);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(u"ug_wave_player : Can't open: ", 0), 0u);
    EXPECT_NE(messages[0].find(u"nowhere.wav. Check: filename is correct"), std::u16string::npos);
    EXPECT_EQ(Peak(o[0]), 0.0f);
}

TEST_F(WaveEngine, GivesTheSameSamplesAtAnyHostBlockSize)
{
    const std::string path = Make("blocks.wav", 0.5);
    auto render = [&](int block) {
        PlayerRig rig(path, 48000.0f, block);
        rig.Start();
        rig.Run(
            40000, [](uint32_t t) { return (t / 7000) % 2 == 0 ? 1.0f : 0.0f; },
            [](uint32_t t) { return 0.45f + 0.0000025f * static_cast<float>(t % 20000); });
        return rig.left;
    };
    const std::vector<float> reference = render(512);
    for (int block : {64, 7, 333}) EXPECT_EQ(render(block), reference) << block;
}

TEST_F(WaveEngine, NeitherAllocatesNorLocksWhileItStreams)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    // Longer than the cached start: most of it comes through the read-ahead.
    const std::string path = Make("long.wav", 6.0);
    PlayerRig rig(path, 48000.0f, 256);
    rig.Start();
    constexpr int kBlock = 256;
    std::vector<float> gate(kBlock, 1.0f), pitch(kBlock, 0.55f), left(kBlock), right(kBlock);
    float* inputs[] = {gate.data(), pitch.data()};
    float* outputs[] = {left.data(), right.data()};
    long allocations = 0, locks = 0;
    float peak = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        // A new rise every 300 blocks: the start again, from the cache.
        gate[0] = i % 300 == 0 ? 0.0f : 1.0f;
        rig.h.VstOut()->SetHostBuffers(outputs, 2);
        rig.h.VstIn()->SetHostBuffers(inputs, 2);
        {
            vn::testkit::CountingScope counting;
            rig.h.Master().Process(kBlock);
            if (i >= 50) {
                allocations += counting.Allocations();
                locks += counting.Locks();
            }
        }
        peak = std::max(peak, Peak(left));
        rig.h.Master().GetFileWorker()->Drain();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(rig.player->Underruns(), 0);
}

// The suites that run the file worker beside the engine's thread (also
// under the thread sanitizer).
class WaveEngineThreads : public WaveEngine {};

// A host rendering offline runs faster than any disk: there the player
// waits for the read-ahead rather than play a gap.
TEST_F(WaveEngineThreads, OfflineTheFilePlaysWholeHoweverFastTheHostRenders)
{
    // At four times the engine's rate: used up four times as fast.
    const std::string path = Make("offline.wav", 6.0, 2, 192000);
    vn::testkit::SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref));
    PlayerRig rig(path, 48000.0f, 8192);
    rig.h.Host().process_level = kVstProcessLevelOffline;
    rig.drain = false;
    rig.Start();
    rig.Run(static_cast<int>(ref.Frames() / 4) + 8192, PlayerRig::RiseAt(0));
    EXPECT_EQ(rig.player->Underruns(), 0);
    EXPECT_EQ(rig.player->PitchToIncrement(0.5f), 4u << 24);
    for (size_t n = 0; n < ref.Frames() / 4 - 8; n += 101)
        ASSERT_NEAR(rig.left[n], ref.At(4 * n, 0) * 0.5f, 1e-9f) << n;
}

// The audio thread runs on its own at five times real time while the
// worker reads ahead: a long file plays through with no gap.
TEST_F(WaveEngineThreads, TheWorkerKeepsAheadOfAnAudioThread)
{
    const std::string path = Make("stream.wav", 6.0);
    vn::testkit::SoundData ref;
    ASSERT_TRUE(vn::testkit::ReadSoundFile(path, ref));
    PlayerRig rig(path, 48000.0f, 512);
    rig.Start();
    constexpr int kBlock = 512;
    const int blocks = static_cast<int>(ref.Frames()) / kBlock;
    std::vector<float> gate(kBlock, 1.0f), pitch(kBlock, 0.5f), left(kBlock), right(kBlock);
    float* inputs[] = {gate.data(), pitch.data()};
    float* outputs[] = {left.data(), right.data()};
    std::vector<float> played;
    played.reserve(static_cast<size_t>(blocks) * kBlock);
    std::thread audio([&] {
        const auto period = std::chrono::microseconds(1000000 * kBlock / 48000 / 5);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i) {
            rig.h.VstOut()->SetHostBuffers(outputs, 2);
            rig.h.VstIn()->SetHostBuffers(inputs, 2);
            rig.h.Master().Process(kBlock);
            played.insert(played.end(), left.begin(), left.end());
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    audio.join();
    EXPECT_EQ(rig.player->Underruns(), 0);
    for (size_t f = 0; f < played.size(); ++f) ASSERT_NEAR(played[f], ref.At(f, 0) * 0.5f, 1e-9f) << "frame " << f;
}

}  // namespace
