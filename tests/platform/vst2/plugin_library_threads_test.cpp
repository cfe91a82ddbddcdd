// Plug-ins loaded on several threads at once: calls made from inside an
// entry point reach the host of the load that runs on the same thread.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstPluginLibrary.h"
#include "testkit/ToolProcess.h"

namespace {

class CountingHost : public VstHostCallback {
public:
    intptr_t OnPluginCall(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) noexcept override
    {
        calls.fetch_add(1, std::memory_order_relaxed);
        return opcode == audioMasterVersion ? 2400 : 0;
    }
    std::atomic<int> calls{0};
};

TEST(VstPluginLibraryThreads, EntryCallsReachTheirOwnHost)
{
    const std::string path = tooltest::TestPlugin("vn_test_gain");
    constexpr int kThreads = 4;
    constexpr int kLoads = 25;
    std::vector<CountingHost> hosts(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLoads; ++i) {
                VstPluginLibrary lib;
                if (lib.Load(path, hosts[t]) != VstLoadStatus::Loaded) failures.fetch_add(1);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // The test plug-in asks for the host's version once per entry call.
    for (const CountingHost& h : hosts) EXPECT_EQ(h.calls.load(), kLoads);
}

}  // namespace
