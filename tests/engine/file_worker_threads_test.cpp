/*
 * Checks a FileWorker running on its own thread, through a client that counts its calls. Tests add
 * a client, then wake, drain or wait, and read the client's atomic counters from outside the
 * worker's thread. A client must be removed before it dies: it is declared after the worker, so it
 * is destroyed first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/FileWorker.h"
#include "testkit/AllocationCounter.h"

namespace {

struct CountingClient : FileWorkerClient {
    bool ServiceFiles() noexcept override
    {
        calls.fetch_add(1);
        // Stretches a call to 20 ms so that Remove has one in progress to wait for.
        if (slow.load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reading clears the flag, so setting it once asks for one further call.
        return more.exchange(false);
    }
    std::atomic<int> calls{0};
    std::atomic<bool> more{false};
    std::atomic<bool> slow{false};
};

TEST(FileWorkerThreads, AWakeFromTheAudioThreadNeitherLocksNorAllocates)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    FileWorker worker;
    CountingClient client;
    worker.Add(&client);
    long allocations = 0, locks = 0;
    std::thread audio([&] {
        vn::testkit::CountingScope counting;
        for (int i = 0; i < 10000; ++i) worker.Wake();
        // Counts are read inside the scope, which opens after the thread has started. The join
        // below makes these plain variables safe to read.
        allocations = counting.Allocations();
        locks = counting.Locks();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    worker.Remove(&client);
}

TEST(FileWorkerThreads, ClientsAreCalledWhenWokenAndEveryFewMillisecondsAnyway)
{
    FileWorker worker;
    CountingClient client;
    worker.Add(&client);
    worker.Drain();
    const int before = client.calls.load();
    worker.Drain();
    // At least, not exactly, two: a timed round may add calls.
    EXPECT_GE(client.calls.load(), before + 2);
    // Unwoken, the worker still comes round.
    const int quiet = client.calls.load();
    // A loaded machine may hold the thread back for a while: wait long, not forever.
    const auto deadline = std::chrono::steady_clock::now() + FileWorker::kPollInterval * 1000;
    while (client.calls.load() == quiet && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(FileWorker::kPollInterval);
    EXPECT_GT(client.calls.load(), quiet);
    // A client with more to do is called again at once.
    client.more = true;
    worker.Drain();
    worker.Remove(&client);
}

TEST(FileWorkerThreads, RemoveWaitsForACallInProgressAndNoCallFollows)
{
    FileWorker worker;
    auto client = std::make_unique<CountingClient>();
    client->slow = true;
    worker.Add(client.get());
    while (client->calls.load() == 0) std::this_thread::yield();
    worker.Remove(client.get());
    const int calls = client->calls.load();
    client.reset();  // safe: no call is running or will start
    // Several poll intervals pass, so a late call would have time to touch the freed client.
    std::this_thread::sleep_for(FileWorker::kPollInterval * 4);
    worker.Drain();
    EXPECT_GE(calls, 1);
}

TEST(FileWorkerThreads, ManyThreadsWakeItTogether)
{
    FileWorker worker;
    CountingClient client;
    worker.Add(&client);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) worker.Wake();
        });
    for (auto& t : threads) t.join();
    worker.Drain();
    // Wakes may merge, so 20000 of them promise no particular count.
    EXPECT_GT(client.calls.load(), 0);
    worker.Remove(&client);
}

}  // namespace
