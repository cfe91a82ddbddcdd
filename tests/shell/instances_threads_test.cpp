// Many instances in one process: each processes on its own thread while the
// GUI thread changes their parameters and gives them idle turns.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/EmbeddedProject.h"
#include "shell/LiveInstanceList.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

TEST(PluginInstancesThreads, SixteenInstancesProcessWhileTheGuiThreadSetsParameters)
{
    constexpr int kInstances = 16;
    constexpr int kBlocks = 300;
    RecordingHost host;
    ScopedProject project(TestProject());
    std::vector<std::unique_ptr<Plugin>> plugins;
    for (int i = 0; i < kInstances; ++i) {
        plugins.push_back(MakePlugin());
        ASSERT_TRUE(plugins.back());
        plugins.back()->Start(44100.0f, 64);
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> audio;
    std::vector<float> last(kInstances, -1.0f);
    for (int i = 0; i < kInstances; ++i) {
        audio.emplace_back([&, i] {
            std::vector<std::vector<float>> out;
            float bad = 0.0f;
            bool in_range = true;
            for (int b = 0; b < kBlocks && in_range; ++b) {
                out = RunConstant(*plugins[static_cast<size_t>(i)], 1.0f, 1.0f, 64);
                // Levels glide between the values set, never beyond them.
                for (float v : out[0])
                    if (!(v >= 0.0f && v <= 0.9f + 1e-6f)) {
                        in_range = false;
                        bad = v;
                    }
            }
            EXPECT_TRUE(in_range) << i << " " << bad;
            last[static_cast<size_t>(i)] = out[0][63];
            ++finished;
        });
    }
    int round = 0;
    while (finished.load() < kInstances) {
        const float level = static_cast<float>(round++ % 10) / 10.0f;
        for (auto& p : plugins) p->SetParameter(0, level);
        plugins.front()->Dispatch(effIdle);
        LiveInstanceList::Instance().TimerProc();
    }
    for (auto& t : audio) t.join();
    // A final value reaches every instance.
    for (auto& p : plugins) p->SetParameter(0, 0.35f);
    for (auto& p : plugins) EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 64, kSettleFrames / 64 + 1)[0][63], 0.35f);
    for (float v : last) EXPECT_GE(v, 0.0f);
    plugins.clear();
    EXPECT_TRUE(LiveInstanceList::Instance().Instances().empty());
}

// The embedded archive is read once per process: instances opened on any
// thread share the one copy.
TEST(PluginInstancesThreads, TheEmbeddedArchiveIsReadOnceAndShared)
{
    constexpr int kThreads = 8;
    std::vector<const EmbeddedArchive*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&seen, i] { seen[static_cast<size_t>(i)] = &OwnEmbeddedArchive(); });
    for (std::thread& t : threads) t.join();
    for (const EmbeddedArchive* a : seen) EXPECT_EQ(a, &OwnEmbeddedArchive());
}
