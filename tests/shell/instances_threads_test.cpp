// Many instances in one process: each processes on its own thread while the
// GUI thread changes their parameters and gives them idle turns.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <span>
#include <string>
#include <thread>

#include "shell/EmbeddedProject.h"
#include "shell/LiveInstanceList.h"
#include "testkit/DspMeasure.h"
#include "testkit/ToolProcess.h"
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
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[static_cast<size_t>(i)] = &OwnEmbeddedArchive(); });
    for (std::thread& t : threads) t.join();
    for (const EmbeddedArchive* a : seen) EXPECT_EQ(a, &OwnEmbeddedArchive());
}

// Host calls from other threads while the GUI thread resumes, suspends and
// changes the sample rate and block size (which rebuilds the engine): none
// of them may touch an engine that is being replaced.
TEST(PluginInstancesThreads, HostCallsFromAnyThreadDuringResumeSuspendAndRateChanges)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        while (!stop.load()) {
            const auto out = RunConstant(*p, 1.0f, 1.0f, 64);
            for (float v : out[0]) ASSERT_TRUE(std::isfinite(v));
        }
    });
    std::thread automation([&] {
        for (int k = 0; !stop.load(); ++k) {
            p->SetParameter(0, static_cast<float>(k % 10) / 10.0f);
            p->Dispatch(effSetProgram, 0, k % 4);
            (void)p->GetParameter(0);
        }
    });
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f};
    for (int round = 0; round < 60; ++round) {
        p->Dispatch(effMainsChanged, 0, 0);
        p->Dispatch(effSetSampleRate, 0, 0, nullptr, rates[round % 4]);
        p->Dispatch(effSetBlockSize, 0, round % 2 ? 64 : 256);
        p->Dispatch(effMainsChanged, 0, 1);
        p->Dispatch(effIdle);
    }
    stop = true;
    audio.join();
    automation.join();
    // A resume that timed out while the audio thread was inside a call keeps
    // the engine it had (a slow machine or a sanitizer makes that likely);
    // one more, with the other threads gone, applies the last settings.
    p->Dispatch(effMainsChanged, 0, 0);
    p->Dispatch(effMainsChanged, 0, 1);
    // Still whole: once what the other threads queued has landed (a queue
    // service for the audio side, an idle turn for the GUI side, and the
    // audio side again for what the GUI turn sent), a value set now arrives.
    for (int turn = 0; turn < 2; ++turn) {
        RunConstant(*p, 1.0f, 1.0f, 64, kQueueServiceFrames / 64 + 1);
        p->Dispatch(effIdle);
        LiveInstanceList::Instance().TimerProc();
    }
    p->SetParameter(0, 0.35f);
    EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 64, kSettleFrames / 64 + 1)[0][63], 0.35f);
}

// Two instances of the default synth at different sample rates, opened one
// after the other in either order on two threads and then playing at once:
// each plays A4 at 440 Hz, so no rate-dependent table is shared between them.
TEST(PluginInstancesThreads, TwoSynthsAtDifferentRatesPlayInTuneOnTwoThreads)
{
    RecordingHost host;
    ScopedProject project(tooltest::ReadBytes(std::string(VN_BINARY_DIR) + "/default_project.vnproj"));
    constexpr int32_t kBlock = 256;
    constexpr int32_t kOrgan = 7;  // no resonance, full sustain: one rising zero crossing a cycle
    // Opens after `wait_for` is set, sets `opened`, then plays.
    auto play = [](float rate, const std::atomic<bool>& wait_for, std::atomic<bool>& opened, double& hz) {
        while (!wait_for.load()) std::this_thread::yield();
        auto p = MakePlugin();
        if (!p) {
            opened = true;
            return;
        }
        p->Dispatch(effSetProgram, 0, kOrgan);
        p->Start(rate, kBlock);
        opened = true;
        VstMidiEvent on{};
        on.type = kVstMidiType;
        on.byteSize = 24;
        on.midiData[0] = static_cast<char>(0x90);
        on.midiData[1] = 69;
        on.midiData[2] = 100;
        struct {
            int32_t numEvents;
            intptr_t reserved;
            VstEvent* events[1];
        } block{1, 0, {reinterpret_cast<VstEvent*>(&on)}};
        p->Dispatch(effProcessEvents, 0, 0, &block);
        std::vector<float> left;
        std::vector<std::vector<float>> in, out(2, std::vector<float>(kBlock));
        for (int32_t done = 0; done < static_cast<int32_t>(rate * 1.5f); done += kBlock) {
            p->Process(in, out, kBlock);
            left.insert(left.end(), out[0].begin(), out[0].end());
        }
        // The last second, after the attack and decay.
        hz = dsp_measure::EstimateFrequency(std::span(left).last(static_cast<size_t>(rate)), rate);
    };
    for (bool low_first : {true, false}) {
        const std::atomic<bool> go{true};
        std::atomic<bool> low_open{false}, high_open{false};
        double low_hz = 0.0, high_hz = 0.0;
        std::thread low([&] { play(44100.0f, low_first ? go : high_open, low_open, low_hz); });
        std::thread high([&] { play(96000.0f, low_first ? low_open : go, high_open, high_hz); });
        low.join();
        high.join();
        EXPECT_NEAR(low_hz, 440.0, 0.05) << "low first " << low_first;
        EXPECT_NEAR(high_hz, 440.0, 0.05) << "low first " << low_first;
    }
}
