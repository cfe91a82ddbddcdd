// A file worker without a thread of its own: Drain does the rounds.
#include <gtest/gtest.h>

#include <thread>

#include "engine/FileWorker.h"

namespace {

struct QueueClient : FileWorkerClient {
    // One piece of work a call; "more" while pieces are left.
    bool ServiceFiles() noexcept override
    {
        ++calls;
        callers_are_drainer = callers_are_drainer && std::this_thread::get_id() == drainer;
        if (pending > 0) --pending;
        return pending > 0 || always_more;
    }
    std::thread::id drainer = std::this_thread::get_id();
    bool callers_are_drainer = true;
    int calls = 0;
    int pending = 0;
    bool always_more = false;
};

}  // namespace

TEST(FileWorker, WithoutItsOwnThreadDrainCallsTheClientsUntilTheyHaveCaughtUp)
{
    FileWorker worker(FileWorker::Servicing::InDrain);
    QueueClient client;
    worker.Add(&client);
    worker.Wake();
    EXPECT_EQ(client.calls, 0);  // nothing happens outside Drain
    worker.Drain();
    EXPECT_EQ(client.calls, 2);  // every client at least twice, as with a thread
    client.pending = 10;
    client.calls = 0;
    worker.Drain();
    EXPECT_EQ(client.pending, 0);
    EXPECT_EQ(client.calls, 10);
    // A client that always has more does not hold Drain for ever.
    client.always_more = true;
    worker.Drain();
    EXPECT_GT(client.calls, 10);
    EXPECT_TRUE(client.callers_are_drainer);
    worker.Remove(&client);
    client.calls = 0;
    worker.Drain();
    EXPECT_EQ(client.calls, 0);
}
