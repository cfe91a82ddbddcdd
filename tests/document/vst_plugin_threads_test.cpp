// A hosted plug-in that calls its host from a thread of its own and from its
// process call, while the engine runs on an audio thread: what reaches the
// GUI side runs on the GUI thread only, in the idle turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "platform/win/Thread.h"
#include "tests/document/VstModuleRig.h"

namespace {

using vst_test::FieldChange;
using vst_test::RecordingClient;

TEST(VstPluginThreads, CallsFromAnyThreadReachTheClientsOnTheGuiThread)
{
    hosted_probe::LogReader log(hosted_probe::kThreads);
    vst_test::Rig rig(hosted_probe::kThreads, 64);
    RecordingClient client;
    rig.vst->RegisterClient(&client);
    const vn::win::ThreadId gui = vn::win::GetCurrentThreadId();

    std::atomic<bool> done{false};
    std::thread audio([&rig, &done] {
        for (int i = 0; i < 400; ++i) rig.Run(64);
        done.store(true);
    });
    int turns = 0;
    while (!done.load() || turns < 3) {
        rig.vst->OnIdle();
        ++turns;
        vn::win::Sleep(1);
    }
    audio.join();
    rig.vst->OnIdle();
    rig.vst->UnregisterClient(&client);

    // Both kinds of call came in: from the plug-in's thread and from its
    // process call.
    const std::vector<int32_t> calls = log.HostCalls();
    auto count = [&calls](int32_t call) { return std::count(calls.begin(), calls.end(), call); };
    EXPECT_GT(count(audioMasterAutomate | hosted_probe::kFromOwnThread), 0);
    EXPECT_GT(count(audioMasterAutomate | hosted_probe::kFromProcess), 0);
    EXPECT_GT(count(audioMasterUpdateDisplay | hosted_probe::kFromOwnThread), 0);
    EXPECT_GT(count(audioMasterGetTime | hosted_probe::kFromProcess), 0);

    // Every client call ran on the GUI thread; automation came as the value
    // and then its text, for the parameter each thread automates.
    ASSERT_FALSE(client.changes.empty());
    bool own = false, process = false;
    for (size_t i = 0; i < client.changes.size(); ++i) {
        const FieldChange& c = client.changes[i];
        EXPECT_EQ(c.thread, gui);
        if (c.handle >= 10000 || c.field != FT_NORMALIZED) continue;
        ASSERT_LT(i + 1, client.changes.size());
        EXPECT_EQ(client.changes[i + 1].handle, c.handle);
        EXPECT_EQ(client.changes[i + 1].field, FT_VALUE);
        own |= c.handle == 0;
        process |= c.handle == 1 && c.Float() == 0.25f;
    }
    EXPECT_TRUE(own);
    EXPECT_TRUE(process);
    // The plug-in asked for idle calls from its thread: they came from the
    // idle turn.
    const std::vector<int32_t> opcodes = log.Opcodes();
    EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), effIdle), opcodes.end());
    EXPECT_TRUE(rig.vst->WantsIdleCalls());
}

}  // namespace
