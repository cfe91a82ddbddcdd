/*
 * Checks the map that gives objects unique integer handles and finds them again by handle. New
 * handles come from a seeded generator, which the tests run in step with std::minstd_rand to
 * predict the exact numbers. Inserting keeps a free handle and replaces a missing or occupied one
 * in the object itself. Removing takes out the object's own entry and marks the object as removed,
 * even if it was not in the map.
 */
#include "document/UniqueSnowflakeMap.h"

#include <gtest/gtest.h>
#include <ctime>
#include <random>
#include <set>

namespace {

TEST(UniqueSnowflakeMap, HandlesFollowTheMinimalStandardSequenceFromTheTimeSeed)
{
    struct Case {
        std::uint64_t seconds;
        std::uint32_t state;  // what the generator starts from
    };
    const Case cases[] = {
        {1, 1},
        {1766300000, 1766300000},
        {2147483647, 1},        // seed 0 is replaced by 1
        {2147483648, 1},        // low 32 bits mod 2147483647 = 1
        {4294967294, 1},        // 2 * 2147483647: seed 0 again
        {(1ull << 32) + 5, 5},  // only the low 32 bits count
    };
    for (const Case& c : cases) {
        UniqueSnowflakeMap map(c.seconds);
        std::minstd_rand reference(c.state);
        // The map is empty, so no handle is skipped and each call is one generator step. From
        // state 5 the first handle is 5 * 48271 = 241355.
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(map.NewHandle(), static_cast<int>(reference())) << c.seconds;
    }
}

TEST(UniqueSnowflakeMap, DefaultMapIsSeededFromTheCurrentTime)
{
    const std::time_t before = std::time(nullptr);
    UniqueSnowflakeMap map;
    const std::time_t after = std::time(nullptr);
    const int first = map.NewHandle();
    bool matched = false;
    // The clock may tick while the map is being built, so each second from before to after is
    // tried as the seed.
    for (std::time_t t = before; t <= after && !matched; ++t) {
        // The same reduction as in the table above: the low 32 bits modulo 2147483647, with 0
        // replaced by 1.
        std::uint32_t seed = static_cast<std::uint32_t>(t) % 2147483647u;
        std::minstd_rand reference(seed == 0 ? 1 : seed);
        matched = static_cast<int>(reference()) == first;
    }
    EXPECT_TRUE(matched) << first;
}

TEST(UniqueSnowflakeMap, NewHandleSkipsKeysAndIsNeverReserved)
{
    UniqueSnowflakeMap map(12345);
    std::minstd_rand reference(12345);
    // Occupy the next three handles the generator would give.
    UniqueSnowflake taken[3];
    for (auto& t : taken) {
        t.SetHandle(static_cast<int>(reference()));
        map.Insert(&t);
    }
    const int expected = static_cast<int>(reference());
    // Inserting objects whose handles are free draws nothing from the generator. The first
    // NewHandle therefore meets the three occupied numbers, steps over them and returns the
    // fourth.
    UniqueSnowflakeMap fresh(12345);
    for (auto& t : taken) fresh.Insert(&t);  // same keys, fresh generator
    EXPECT_EQ(fresh.NewHandle(), expected);

    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int h = map.NewHandle();
        // The generator yields 1 to 2147483646, so 0 and the negative special values cannot come
        // out.
        ASSERT_GE(h, 1);
        ASSERT_LE(h, 2147483646);
        ASSERT_EQ(map.Find(h), nullptr);
        // The handles are not inserted into the map, so their being distinct rests on the
        // generator, which does not repeat within its full period.
        seen.insert(h);
    }
    EXPECT_EQ(seen.size(), 10000u);
}

TEST(UniqueSnowflakeMap, InsertResolvesCollisionsForTheLaterObject)
{
    UniqueSnowflakeMap map(7);
    UniqueSnowflake a, b;
    a.SetHandle(500);
    b.SetHandle(500);
    map.Insert(&a);
    // 500 belongs to a by now, so the map writes a new handle into b. The object that came first
    // keeps its number.
    map.Insert(&b);
    EXPECT_EQ(a.GetHandle(), 500);
    EXPECT_NE(b.GetHandle(), 500);
    EXPECT_EQ(map.Find(500), &a);
    EXPECT_EQ(map.Find(b.GetHandle()), &b);
    map.Insert(&a);  // again: nothing changes
    map.Insert(&b);
    EXPECT_EQ(a.GetHandle(), 500);
    EXPECT_EQ(map.Size(), 2u);
    EXPECT_FALSE(map.IsTakenByOther(&a));
    UniqueSnowflake c;
    c.SetHandle(500);
    // c carries 500 without being in the map, and the entry for 500 points to a. For a itself the
    // same question gives false, because the entry is its own.
    EXPECT_TRUE(map.IsTakenByOther(&c));
}

TEST(UniqueSnowflakeMap, ObjectsLoadedWithoutHandleGetFreshOnesAndCanBeRemoved)
{
    UniqueSnowflakeMap map(99);
    UniqueSnowflake loaded[3];  // old archives carry no handle: all -1
    for (auto& o : loaded) map.Insert(&o);
    // Nothing may be stored under HANDLE_NONE; otherwise the three objects would share one key.
    EXPECT_EQ(map.Find(HANDLE_NONE), nullptr);
    std::set<int> handles;
    for (auto& o : loaded) {
        EXPECT_GT(o.GetHandle(), 0);
        EXPECT_EQ(map.Find(o.GetHandle()), &o);
        handles.insert(o.GetHandle());
    }
    EXPECT_EQ(handles.size(), 3u);
    for (auto& o : loaded) map.Remove(&o);
    EXPECT_EQ(map.Size(), 0u);
}

TEST(UniqueSnowflakeMap, RemoveTakesOnlyTheObjectsOwnEntry)
{
    struct Case {
        int handle;
        bool registered;
        int handleAfter;
    };
    // An object with a special value keeps it. One with a real number ends as HANDLE_REMOVED
    // whether or not it was registered, as 654 shows.
    const Case cases[] = {
        {HANDLE_NONE, false, HANDLE_NONE},
        {HANDLE_REMOVED, false, HANDLE_REMOVED},
        {321, true, HANDLE_REMOVED},
        {654, false, HANDLE_REMOVED},
    };
    for (const Case& c : cases) {
        UniqueSnowflakeMap map(3);
        UniqueSnowflake other, object;
        other.SetHandle(77);
        map.Insert(&other);
        object.SetHandle(c.handle);
        if (c.registered) map.Insert(&object);
        map.Remove(&object);
        EXPECT_EQ(object.GetHandle(), c.handleAfter);
        EXPECT_EQ(map.Find(c.handle), nullptr);
        // The unrelated entry must survive every kind of removal in the table.
        EXPECT_EQ(map.Find(77), &other);
    }
    // An object whose number another one holds does not take that entry.
    UniqueSnowflakeMap map(3);
    UniqueSnowflake holder, stranger;
    holder.SetHandle(40);
    stranger.SetHandle(40);
    map.Insert(&holder);
    map.Remove(&stranger);
    EXPECT_EQ(map.Find(40), &holder);
    // The stranger is marked as removed although the map itself did not change.
    EXPECT_EQ(stranger.GetHandle(), HANDLE_REMOVED);
}

TEST(UniqueSnowflakeMap, LookupsOfUnknownHandlesYieldNull)
{
    UniqueSnowflakeMap map(5);
    UniqueSnowflake a;
    // The object has no handle yet, so Register has to give it one before the lookups below can
    // use it.
    map.Register(&a);
    // Covers zero, negative values, a number next to a real handle, and 2147483647, which lies
    // just above what the generator can yield.
    for (int h : {0, -1, -2, -4, a.GetHandle() + 1, 2147483647}) {
        EXPECT_EQ(map.Find(h), nullptr) << h;
        EXPECT_EQ(map.FindByHandle(h), nullptr) << h;
    }
    EXPECT_EQ(map.FindByHandle(a.GetHandle()), &a);
    map.RemoveHandle(a.GetHandle());
    EXPECT_EQ(map.Find(a.GetHandle()), nullptr);
    EXPECT_GT(a.GetHandle(), 0);  // RemoveHandle leaves the object alone
}

}  // namespace
