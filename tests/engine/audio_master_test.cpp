/*
 * Drives the audio master through the test harness and checks how it cuts host blocks into
 * sub-blocks, walks its run list, applies queued host parameters, shifts the host's time info and
 * opens files. Probe modules log the calls they get, and their clocks are compared with the
 * master's position. Host parameters go through a ring of fixed size that is emptied when a block
 * is processed, so those tests queue first, process, then count. One test queues from two threads
 * while the main thread processes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/HostParameterEntry.h"
#include "engine/HostParameterQueue.h"
#include "engine/VnAudioMaster.h"
#include "platform/vst2/VstTimeInfo.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using Entry = ug_test_probe::Entry;

// Keeps only the process calls of the log, as pairs of start offset within the engine block and
// sample count.
std::vector<std::pair<int, int>> ProcessCalls(const ug_test_probe& p)
{
    std::vector<std::pair<int, int>> calls;
    for (const Entry& e : p.log)
        if (e.kind == 'p') calls.emplace_back(e.a, e.b);
    return calls;
}

TEST(AudioMaster, BlockSizeRule)
{
    // Sizes up to 128 stay whole. Larger ones take their largest divisor up to 128 if it is big
    // enough: 441 gives 63, a seventh. The prime 191 has only 1 to offer and stays whole. Past
    // 8192 the bound wins over even division, as for 3 * 8209, which 8192 does not divide.
    const std::pair<int, int> cases[] = {
        {64, 64},
        {96, 96},
        {128, 128},
        {256, 128},
        {441, 63},
        {160, 80},
        {190, 95},
        {191, 191},
        {100, 100},
        {1024, 128},
        {50, 50},
        {1, 1},
        // A host block of 0 or less must not give sub-blocks of 0 samples.
        {0, 1},
        {-64, 1},
        // Huge host blocks: sub-blocks stay within the bound.
        {1 << 20, 128},
        {3 * 8209, 8192},
        {8209, 8192},
        {2147483647, 8192},
    };
    for (auto [host, expected] : cases) EXPECT_EQ(VnAudioMaster::CalcBlockSize(host), expected) << host;
}

TEST(AudioMaster, SubBlocksAlignAcrossHostBlocks)
{
    EngineHarness h(44100.0f, 512);
    auto* probe = h.Add(new ug_test_probe());
    h.Start();
    ASSERT_EQ(h.Master().GetBlockSize(), 128);

    h.Master().Process(512);
    // The pairs start at 0 again for each engine block, not at the offset in the host block.
    EXPECT_EQ(ProcessCalls(*probe), (std::vector<std::pair<int, int>>{{0, 128}, {0, 128}, {0, 128}, {0, 128}}));
    probe->log.clear();
    h.Master().Process(100);
    EXPECT_EQ(ProcessCalls(*probe), (std::vector<std::pair<int, int>>{{0, 100}}));
    probe->log.clear();
    h.Master().Process(512);
    // The call of 100 left its engine block 28 samples short. Those come first, then three full
    // blocks, then 100 samples of the next: 28 + 384 + 100 = 512.
    EXPECT_EQ(ProcessCalls(*probe),
              (std::vector<std::pair<int, int>>{{100, 28}, {0, 128}, {0, 128}, {0, 128}, {0, 100}}));
    EXPECT_EQ(probe->sample_clock, h.Master().Position());
}

TEST(AudioMaster, ZeroAndNegativeFramesDoNothing)
{
    // A host block of 0 gives engine blocks of 1 sample.
    EngineHarness h(44100.0f, 0);
    auto* probe = h.Add(new ug_test_probe());
    h.Start();
    h.Master().Process(0);
    h.Master().Process(-5);
    EXPECT_TRUE(ProcessCalls(*probe).empty());
    h.Master().Process(3);  // block size 1: three passes, never a spin
    EXPECT_EQ(ProcessCalls(*probe).size(), 3u);
}

TEST(AudioMaster, RunListWalkSurvivesRemovalAndInsertion)
{
    EngineHarness h(44100.0f, 64);
    auto* a = h.Add(new ug_test_probe());
    auto* b = h.Add(new ug_test_probe());
    auto* c = h.Add(new ug_test_probe());
    // The orders are set before the container is attached, and they put b between the other two,
    // so its removal happens in the middle of the walk.
    a->sort_order = 30;
    b->sort_order = 20;
    c->sort_order = 10;
    h.Master().AttachTopContainer(&h.Top());
    h.Master().SetRunFlag(true);
    // The three probes and one more entry.
    ASSERT_EQ(h.Master().RunListLength(), 4);

    // b leaves the list during its own call; c still runs in that pass.
    b->SleepNow();
    h.Master().Process(64);
    EXPECT_FALSE(h.Master().IsInRunList(b));
    EXPECT_EQ(ProcessCalls(*c).size(), 1u);
    EXPECT_EQ(c->sample_clock, 64u);

    // Woken between passes, it rejoins at its place with the current clock.
    b->SetProcessFunction(&ug_test_probe::Record);
    b->log.clear();
    b->Wake();
    // The clock must jump over the time slept, or the events and samples that follow would be
    // dated wrongly.
    EXPECT_EQ(b->sample_clock, h.Master().Position());
    h.Master().Process(64);
    EXPECT_EQ(ProcessCalls(*b), (std::vector<std::pair<int, int>>{{0, 64}}));
    EXPECT_EQ(b->sample_clock, 128u);
}

// Counts its applications, so a lost entry reads 0 and one applied twice reads 2.
struct CountingParameter : HostParameterEntry {
    std::atomic<int> applied{0};
    void ApplyOnAudioThread() noexcept override { ++applied; }
};

TEST(AudioMaster, HostParameterRingDrainedEveryBlock)
{
    EngineHarness h;
    h.Start();
    h.Master().SetRunFlag(false);
    CountingParameter p;
    // Queued while paused: no flag is raised, yet the next block applies it.
    EXPECT_TRUE(h.Master().QueueHostParameter(&p));
    h.Master().SetRunFlag(true);
    h.Master().Process(64);
    EXPECT_EQ(p.applied, 1);
    // An entry that has been applied can be queued again.
    EXPECT_TRUE(h.Master().QueueHostParameter(&p));
    h.Master().Process(64);
    EXPECT_EQ(p.applied, 2);
}

TEST(AudioMaster, FullHostParameterRingRefusesEntry)
{
    EngineHarness h;
    h.Start();
    // Sized once at construction: the atomic counters cannot be moved, and the ring is given
    // pointers to the elements.
    std::vector<CountingParameter> params(HostParameterQueue::kSlots + 1);
    for (int i = 0; i < HostParameterQueue::kSlots; ++i)
        EXPECT_TRUE(h.Master().QueueHostParameter(&params[static_cast<size_t>(i)]));
    // With all slots taken the call returns false, and the entry must not turn up later.
    EXPECT_FALSE(h.Master().QueueHostParameter(&params.back()));
    h.Master().Process(64);
    for (int i = 0; i < HostParameterQueue::kSlots; ++i) EXPECT_EQ(params[static_cast<size_t>(i)].applied, 1);
    EXPECT_EQ(params.back().applied, 0);
    // Drained: the ring takes entries again.
    EXPECT_TRUE(h.Master().QueueHostParameter(&params.back()));
    h.Master().Process(64);
    EXPECT_EQ(params.back().applied, 1);
}

TEST(AudioMasterThreads, ConcurrentHostParametersAllApplied)
{
    EngineHarness h;
    h.Start();
    constexpr int kPerThread = 300;
    std::vector<CountingParameter> a(kPerThread), b(kPerThread);
    std::atomic<bool> go{false};
    // Both writers wait for the flag, so that their calls overlap.
    auto writer = [&](std::vector<CountingParameter>& list) {
        while (!go) std::this_thread::yield();
        for (auto& p : list) EXPECT_TRUE(h.Master().QueueHostParameter(&p));
    };
    std::thread t1(writer, std::ref(a)), t2(writer, std::ref(b));
    go = true;
    int applied = 0;
    // Blocks are processed while the writers queue, until the sum reaches 600.
    while (applied < 2 * kPerThread) {
        h.Master().Process(64);
        applied = 0;
        for (auto& p : a) applied += p.applied;
        for (auto& p : b) applied += p.applied;
    }
    t1.join();
    t2.join();
    // One more block after both writers have ended. The sum alone could hide an entry applied
    // twice beside a missing one, so each is checked by itself.
    h.Master().Process(64);
    for (auto& p : a) EXPECT_EQ(p.applied, 1);
    for (auto& p : b) EXPECT_EQ(p.applied, 1);
}

}  // namespace

namespace {

TEST(AudioMaster, TimeInfoMovesToTheSubBlock)
{
    EngineHarness h(44100.0f, 512);
    h.Start();
    VstTimeInfo& host = h.Host().time_info;
    host.samplePos = 1000.0;
    host.sampleRate = 44100.0;
    host.ppqPos = 10.0;
    host.tempo = 120.0;
    host.samplesToNextClock = 77;
    host.flags = kVstTransportPlaying;
    h.Master().Process(512);  // last sub-block began 384 samples into the host block

    // Sub-blocks are 128 samples long here, so the fourth one sets the offset of 384 used below.
    const VstTimeInfo* t = h.Master().GetTimeInfo(kVstPpqPosValid | kVstBarsValid);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(h.Host().last_time_filter, kVstPpqPosValid | kVstBarsValid);
    EXPECT_DOUBLE_EQ(t->samplePos, 1384.0);
    // MIDI clocks per sample, at 24 per quarter note: 2880 / 2646000, about 0.00109. Position 10
    // is 240 clocks; 384 samples add about 0.418, which gives roughly 10.0174 quarters.
    const double k = 120.0 * 24.0 / (44100.0 * 60.0);
    EXPECT_DOUBLE_EQ(t->ppqPos, (240.0 + 384.0 * k) / 24.0);
    EXPECT_DOUBLE_EQ(t->barStartPos, 10.0);
    // Minus the offset; the host's 77 does not enter into it while the transport plays.
    EXPECT_EQ(t->samplesToNextClock, -384);
    // The host set only the playing flag; the position is marked valid all the same.
    EXPECT_NE(t->flags & kVstPpqPosValid, 0);

    struct Case {
        int32_t flags;
        double tempo;
    };
    for (Case c : {Case{0, 120.0}, Case{kVstTransportPlaying, 0.0}}) {
        // Stopped transport, or a tempo of 0: the musical position stays as given.
        host.flags = c.flags;
        host.tempo = c.tempo;
        t = h.Master().GetTimeInfo(kVstPpqPosValid);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->ppqPos, 10.0);
        EXPECT_EQ(t->samplesToNextClock, 77);
        EXPECT_NE(t->flags & kVstPpqPosValid, 0);
    }
    h.Host().has_time_info = false;
    EXPECT_EQ(h.Master().GetTimeInfo(0), nullptr);
}

}  // namespace

#include <filesystem>

#include "platform/mfc/CFile.h"
#include "platform/text/CString.h"
#include "testkit/TempFolder.h"

namespace {

TEST(AudioMaster, OpenFileResolvesNameAndExtension)
{
    vn::testkit::TempFolder dir;
    EngineHarness h;
    // Ends in a slash, so that a file name can follow directly.
    const std::string folder = dir.Path().string() + "/";
    h.Host().data_folder.assign(folder.begin(), folder.end());
    struct Case {
        const char16_t* name;
        const char16_t* ext;
        const char* file;
    };
    // The extension is added only to a name that has none, and an empty extension adds no dot.
    for (Case c :
         {Case{u"take", u"wav", "take.wav"}, Case{u"notes.mid", u"wav", "notes.mid"}, Case{u"raw", u"", "raw"}}) {
        CFile f;
        EXPECT_TRUE(h.Master().OpenFile(f, CString(c.name), CString(c.ext), CFile::modeCreate | CFile::modeWrite));
        f.Close();
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.file;
    }
    // Without modeCreate a missing file makes the call return false.
    CFile missing;
    EXPECT_FALSE(h.Master().OpenFile(missing, CString(u"nothere"), CString(u"wav"), CFile::modeRead));
}

}  // namespace
