/*
 * Tests the Win32-style threading pieces: Thread, the interlocked operations, the critical section
 * and the millisecond clocks. Values shared with a thread are either atomic, guarded by the lock
 * under test, or read only after Join, which makes the thread's writes visible. The contention
 * test uses plain counters on purpose, so the flag alone has to keep the threads apart.
 */
#include "platform/win/Thread.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

#include "platform/win/Clock.h"
#include "platform/win/CriticalSection.h"
#include "platform/win/Interlocked.h"

namespace {
using namespace vn::win;

TEST(ThreadThreads, StartedThreadKnowsItsIdAndJoins)
{
    ThreadId seen = 0;
    Thread t;
    EXPECT_EQ(t.Id(), 0u);
    ASSERT_TRUE(t.Start([&] { seen = GetCurrentThreadId(); }));
    ThreadId id = t.Id();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    // Refused even if the first body has already ended: the Thread stays attached until it is
    // joined.
    EXPECT_FALSE(t.Start([] {}));  // still attached
    t.Join();
    EXPECT_EQ(seen, id);
    EXPECT_FALSE(t.Joinable());
    EXPECT_TRUE(t.Start([] {}));  // a joined Thread can start again
}

TEST(ThreadThreads, ThrowingBodyDoesNotEndTheProcess)
{
    Thread t;
    // An exception leaving a plain std::thread's function ends the process, so reaching the end of
    // this test is itself the check.
    ASSERT_TRUE(t.Start([] { throw std::runtime_error("lost"); }));
    t.Join();
}

TEST(ThreadThreads, DestructorJoinsAndMoveKeepsTheThread)
{
    std::atomic<bool> ran{false};
    {
        Thread a;
        ASSERT_TRUE(a.Start([&] {
            Sleep(20);
            ran = true;
        }));
        // Only b owns the thread now, so its destructor does the joining at the end of the block.
        // The sleep makes it likely that ran would still be false without that wait.
        Thread b = std::move(a);
        EXPECT_EQ(a.Id(), 0u);
        EXPECT_NE(b.Id(), 0u);
    }
    EXPECT_TRUE(ran.load());
}

TEST(Interlocked, ResultsMatchTheirWin32Namesakes)
{
    std::atomic<std::int32_t> v{5};
    // The new value comes before the expected one, and the old value is returned whether or not it
    // matched.
    EXPECT_EQ(InterlockedCompareExchange(v, 9, 4), 5);  // no match: unchanged
    EXPECT_EQ(v.load(), 5);
    EXPECT_EQ(InterlockedCompareExchange(v, 9, 5), 5);
    EXPECT_EQ(v.load(), 9);
    EXPECT_EQ(InterlockedExchange(v, 1), 9);
    EXPECT_EQ(InterlockedIncrement(v), 2);
    EXPECT_EQ(InterlockedDecrement(v), 1);
    // Gives the value before the addition, 1, whereas increment and decrement above give the value
    // after.
    EXPECT_EQ(InterlockedExchangeAdd(v, 10), 1);
    EXPECT_EQ(v.load(), 11);
}

TEST(InterlockedThreads, CompareExchangeFlagAdmitsOneOwnerAtATime)
{
    std::atomic<std::int32_t> flag{0};
    int inside = 0, maxInside = 0, total = 0;
    std::vector<Thread> threads(4);
    for (auto& t : threads) {
        t.Start([&] {
            for (int i = 0; i < 1000; ++i) {
                while (InterlockedCompareExchange(flag, 1, 0) != 0) Sleep(0);
                ++inside;
                maxInside = std::max(maxInside, inside);
                ++total;
                --inside;
                // Opens the flag for the next thread; it must come after the counters are done
                // with, since nothing else protects them.
                InterlockedExchange(flag, 0);
            }
        });
    }
    for (auto& t : threads) t.Join();
    EXPECT_EQ(maxInside, 1);
    EXPECT_EQ(total, 4000);
}

TEST(CriticalSectionThreads, OwnerMayEnterAgainOthersWait)
{
    CriticalSection cs;
    cs.Enter();
    // This makes two entries by the same thread, so two Leave calls are needed before another can
    // get in.
    EXPECT_TRUE(cs.TryEnter());  // same thread: re-entry
    bool otherGotIt = true;
    Thread t;
    t.Start([&] { otherGotIt = cs.TryEnter(); });
    t.Join();
    EXPECT_FALSE(otherGotIt);
    cs.Leave();
    cs.Leave();
    t.Start([&] {
        CriticalSectionLock lock(cs);
        otherGotIt = true;
    });
    t.Join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Clock, MillisecondClocksAdvanceAndNeverGoBack)
{
    std::uint64_t a = MonotonicMilliseconds();
    std::uint32_t ta = timeGetTime();
    Sleep(25);
    std::uint64_t b = MonotonicMilliseconds();
    std::uint32_t tb = timeGetTime();
    EXPECT_GE(b - a, 25u);
    // The 32-bit clock wraps after about 49.7 days, and unsigned subtraction stays right across
    // that: from 0xFFFFFFF0 to 0x10 gives 32.
    EXPECT_GE(static_cast<std::uint32_t>(tb - ta), 25u);
    EXPECT_LT(b - a, 60000u);
}

}  // namespace
