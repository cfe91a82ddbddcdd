// The live-instance list, the shared idle timer driven by the host's idle
// calls, and the application object's idle clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "document/IdleClient.h"
#include "shell/LiveInstanceList.h"
#include "shell/VnVst.h"
#include "testkit/MessageCapture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

namespace {

// Counts its idle calls and logs them into a shared order.
struct CountingClient : IdleClient {
    CountingClient(std::vector<int>* order, int id, int wanted) : order(order), id(id), wanted(wanted) {}
    bool OnIdle() override
    {
        ++calls;
        if (order) order->push_back(id);
        // With wanted = 1 the very first call answers false; with wanted = 2 the first answers
        // true and the second false.
        return calls < wanted;
    }
    std::vector<int>* order;
    int id;
    int wanted;
    int calls = 0;
};

}  // namespace

TEST(LiveInstances, EachInstanceGetsOneTurnPerTickInCreationOrder)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    LiveInstanceList& list = LiveInstanceList::Instance();
    list.TimerProc();  // with no instance the tick does nothing
    auto a = MakePlugin();
    auto b = MakePlugin();
    ASSERT_TRUE(a && b);
    // The list belongs to the process, so an exact count holds only if earlier tests have
    // destroyed their instances.
    ASSERT_EQ(list.Instances().size(), 2u);
    std::vector<int> order;
    // The limit of 100 is far above the calls made here, so neither client drops out by itself.
    CountingClient ca(&order, 1, 100), cb(&order, 2, 100);
    a->Object().GetApp().AddIdleClient(&ca);
    b->Object().GetApp().AddIdleClient(&cb);
    // Adding a client already calls it once, so those entries are cleared to leave only the ticks'
    // own.
    order.clear();
    list.TimerProc();
    list.TimerProc();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    // The client comes off while its app still exists; after the reset there is no app to ask.
    a->Object().GetApp().RemoveIdleClient(&ca);
    a.reset();
    order.clear();
    list.TimerProc();
    EXPECT_EQ(order, (std::vector<int>{2}));
    b->Object().GetApp().RemoveIdleClient(&cb);
    b.reset();
    EXPECT_TRUE(list.Instances().empty());
}

TEST(LiveInstances, HostIdleCallsDriveTheTimerEvery25Milliseconds)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Dispatch(effOpen), 0);
    EXPECT_FALSE(host.CallsOf(audioMasterNeedIdle).empty());
    EXPECT_EQ(p->Dispatch(effIdle), 1);  // the host keeps calling
    CountingClient c(nullptr, 0, 100);
    p->Object().GetApp().AddIdleClient(&c);
    // Counting from here keeps the call made on adding out of the sums below.
    const int first = c.calls;
    LiveInstanceList& list = LiveInstanceList::Instance();
    // The first tick runs a turn and starts the period: 10 and 24 ms later is too early, 25 ms is
    // due.
    list.Tick(1000000);
    list.Tick(1000010);  // within the period: nothing
    list.Tick(1000024);
    EXPECT_EQ(c.calls, first + 1);
    list.Tick(1000025);
    EXPECT_EQ(c.calls, first + 2);
    list.StopTimer();
    // This is 75 ms after the last turn, so a turn would be due; only the stop holds it back.
    list.Tick(1000100);
    EXPECT_EQ(c.calls, first + 2);
    list.RestartTimer();
    list.Tick(1000101);
    EXPECT_EQ(c.calls, first + 3);
    // The client is declared after the plug-in and destroyed before it, so the app must drop its
    // pointer first.
    p->Object().GetApp().RemoveIdleClient(&c);
}

TEST(AppIdle, ClientThatDeclinesItsFirstCallIsNeverAdded)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    CVarnolaAppVST& app = p->Object().GetApp();
    CountingClient once(nullptr, 0, 1), twice(nullptr, 0, 2);
    app.AddIdleClient(&once);
    app.AddIdleClient(&twice);
    app.AddIdleClient(&twice);  // not added twice
    EXPECT_EQ(once.calls, 1);
    // The second request brought twice to 2 calls and got false, yet the client stays listed until
    // its next turn.
    EXPECT_EQ(app.IdleClientCount(), 1u);
    app.OnIdle();
    EXPECT_EQ(twice.calls, 3);  // the duplicate request gave one more call at once
    // The third call also answers false (3 < 2), and that takes the client off the list.
    EXPECT_EQ(app.IdleClientCount(), 0u);
    app.OnIdle();
    EXPECT_EQ(once.calls, 1);
}

TEST(AppIdleThreads, ClientAddedFromAnotherThreadJoinsOnTheNextTurn)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    CVarnolaAppVST& app = p->Object().GetApp();
    CountingClient c(nullptr, 0, 100);
    std::thread t([&] { EXPECT_TRUE(app.TryAddIdleClient(&c)); });
    // The counter is a plain int, so it is read only after the join.
    t.join();
    EXPECT_EQ(c.calls, 0);  // never called from the other thread
    app.OnIdle();
    EXPECT_EQ(c.calls, 2);  // its first call on joining, then its turn
    app.RemoveIdleClient(&c);
    app.OnIdle();
    EXPECT_EQ(c.calls, 2);
}

TEST(AppIdleThreads, AFullHandOverTableIsToldOnTheNextTurn)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    CVarnolaAppVST& app = p->Object().GetApp();
    vn::testkit::MessageCapture boxes;
    constexpr int kSlots = CVarnolaAppVST::kPendingIdleSlots;
    // Two clients more than there are slots, so exactly two are refused. The vector gets its full
    // size here and never grows, which keeps the addresses handed over valid.
    std::vector<CountingClient> clients(kSlots + 2, CountingClient(nullptr, 0, 100));
    std::vector<bool> taken;
    std::thread t([&] {
        for (CountingClient& c : clients) taken.push_back(app.TryAddIdleClient(&c));
    });
    t.join();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), true), kSlots);
    EXPECT_EQ(boxes.Count(), 0u);  // never from the other thread
    app.OnIdle();
    EXPECT_EQ(app.IdleClientCount(), static_cast<size_t>(kSlots));
    ASSERT_EQ(boxes.Count(), 1u);
    const std::u16string text = boxes.Last().text;
    // The 2 is the kSlots + 2 requests less the kSlots taken.
    EXPECT_NE(text.find(u"(64): 2 of them get no updates"), std::u16string::npos) << CString(text).ToUtf8();
    // Said once; the table has room again.
    app.OnIdle();
    EXPECT_EQ(boxes.Count(), 1u);
    CountingClient late(nullptr, 0, 100);
    std::thread again([&] { EXPECT_TRUE(app.TryAddIdleClient(&late)); });
    again.join();
    app.OnIdle();
    // One call on joining and one for the turn, as for a client handed over before the table
    // filled.
    EXPECT_EQ(late.calls, 2);
    // The loop also passes the two clients that were refused and so were never listed.
    for (CountingClient& c : clients) app.RemoveIdleClient(&c);
    app.RemoveIdleClient(&late);
}
