#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/AudioMasterBase.h"
#include "engine/EventProcessor.h"

namespace {

// Stands in for the audio master: a sub-block start and a run list that only
// records who joined.
class TestMaster : public AudioMasterBase {
public:
    void InsertInRunList(EventProcessor* object) override
    {
        inserted.push_back(object);
        // Joining the run list sets the object's clock, which is how a woken processor gets its
        // 500 in the wake test.
        object->SetClock(run_end);
    }
    uint32_t SubBlockStart() const noexcept override { return sub_block_start; }

    uint32_t sub_block_start = 0;
    uint32_t run_end = 0;
    // Not owned; the pointers are only compared.
    std::vector<EventProcessor*> inserted;
};

struct Post {
    uint32_t time;
    int32_t type;
    int32_t pin;  // parm1
    int tag;      // carried in parm3 to identify the event
};

struct Delivered {
    uint32_t time;
    int tag;
    bool operator==(const Delivered&) const = default;
};

// Empties the list from its head and returns what came out, in order. A removed event belongs to
// the caller, hence the delete.
std::vector<Delivered> Drain(EventProcessor& p)
{
    std::vector<Delivered> out;
    while (VarnolaEvent* e = p.RemoveHead()) {
        out.push_back({e->time_stamp, static_cast<int>(e->parm3)});
        delete e;
    }
    return out;
}

void PostAll(EventProcessor& p, const std::vector<Post>& posts)
{
    // The list takes over each event. The tag travels in parm3, which plays no part in the
    // ordering.
    for (const Post& post : posts) p.AddEvent(new VarnolaEvent(post.time, post.type, post.pin, 0, post.tag));
}

constexpr int32_t kUi = UET_UI_NOTIFY;
constexpr int32_t kMidi = UET_EVENT_MIDI;
// These last three are pin events: at one instant a new one replaces an older one of the same pin.
// The two above are not and are all kept.
constexpr int32_t kSet = UET_EVENT_SETPIN;
constexpr int32_t kStart = UET_EVENT_STREAMING_START;
constexpr int32_t kStop = UET_EVENT_STREAMING_STOP;

struct OrderCase {
    const char* name;
    std::vector<Post> posts;
    // Shorter than posts where an event was replaced.
    std::vector<Delivered> expected;
};

TEST(EventList, OrderingRules)
{
    // In the case of the higher pins, tag 1 (pin 5) is queued first and tag 2 goes behind it. Tag
    // 3 (pin 2) then goes in front, and tag 4 takes the place of tag 1, which gives 3, 4, 2. In
    // the wrap case 0x10 - 0xFFFFFFF0 is 32 in 32-bit arithmetic, so 0xFFFFFFF0 is the earlier
    // time.
    const std::vector<OrderCase> cases = {
        {"midi events at one instant keep posting order", {{5, kMidi, 0, 1}, {5, kMidi, 0, 2}}, {{5, 1}, {5, 2}}},
        {"pin events come first, by pin", {{7, kUi, 0, 1}, {7, kSet, 3, 2}, {7, kSet, 1, 3}}, {{7, 3}, {7, 2}, {7, 1}}},
        {"a later event of the same pin replaces the older, whatever its type",
         {{7, kSet, 2, 1}, {7, kStop, 2, 2}},
         {{7, 2}}},
        {"start replaced by a value of the same pin",
         {{7, kStart, 4, 1}, {7, kSet, 0, 2}, {7, kSet, 4, 3}},
         {{7, 2}, {7, 3}}},
        {"an event earlier than all goes to the head",
         {{20, kUi, 0, 1}, {30, kUi, 0, 2}, {10, kUi, 0, 3}},
         {{10, 3}, {20, 1}, {30, 2}}},
        {"out of order times are sorted",
         {{30, kUi, 0, 1}, {10, kMidi, 0, 2}, {20, kSet, 1, 3}, {10, kUi, 0, 4}},
         {{10, 2}, {10, 4}, {20, 3}, {30, 1}}},
        {"same pin at another time is not replaced",
         {{10, kSet, 1, 1}, {20, kUi, 0, 2}, {20, kSet, 1, 3}},
         {{10, 1}, {20, 3}, {20, 2}}},
        {"pin events pass over non-pin events and higher pins",
         {{9, kSet, 5, 1}, {9, kUi, 0, 2}, {9, kSet, 2, 3}, {9, kSet, 5, 4}},
         {{9, 3}, {9, 4}, {9, 2}}},
        {"midi is ordered like any other event",
         {{3, kUi, 0, 1}, {3, kMidi, 0, 2}, {3, kSet, 0, 3}},
         {{3, 3}, {3, 1}, {3, 2}}},
        {"a pin event at the head of its instant after an earlier time",
         {{1, kUi, 0, 1}, {4, kUi, 0, 2}, {4, kSet, 7, 3}},
         {{1, 1}, {4, 3}, {4, 2}}},
        {"times across the clock wrap", {{0x10, kUi, 0, 1}, {0xFFFFFFF0u, kUi, 0, 2}}, {{0xFFFFFFF0u, 2}, {0x10, 1}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventProcessor p;
        PostAll(p, c.posts);
        // Replaced events must be taken out of the count as well.
        EXPECT_EQ(p.EventCount(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Drain(p), c.expected);
        EXPECT_EQ(p.EventCount(), 0);
        EXPECT_EQ(p.HeadEvent(), nullptr);
        // A tail left pointing at a removed event would be used by the next append.
        EXPECT_EQ(p.TailEvent(), nullptr);
    }
}

// Reference of the ordering rule: per instant, the latest pin event of each pin
// in ascending pin order, then the other events in posting order.
std::vector<Delivered> ReferenceOrder(const std::vector<Post>& posts)
{
    std::vector<Delivered> out;
    uint32_t max_time = 0;
    for (const Post& p : posts) max_time = std::max(max_time, p.time);
    // Visits each instant from 0 and pins 0 to 7, so it suits only small times without a wrap and
    // the pins drawn below.
    for (uint32_t t = 0; t <= max_time; ++t) {
        for (int pin = 0; pin < 8; ++pin) {
            // -1 means no event for this pin, so tags must be 0 or more. The posts are scanned in
            // posting order, so the last match is the latest.
            int latest = -1;
            for (const Post& p : posts)
                if (p.time == t && VarnolaEvent::IsPinEventType(p.type) && p.pin == pin) latest = p.tag;
            if (latest >= 0) out.push_back({t, latest});
        }
        for (const Post& p : posts)
            if (p.time == t && !VarnolaEvent::IsPinEventType(p.type)) out.push_back({t, p.tag});
    }
    return out;
}

TEST(EventList, RandomPostsFollowTheOrderingRule)
{
    // A fixed seed makes each run post the same events, so a failing round can be repeated.
    std::mt19937 rng(7);
    const int32_t types[] = {kUi, kMidi, kSet, kStart, kStop, UET_NOTE_ON};
    for (int round = 0; round < 50; ++round) {
        std::vector<Post> posts;
        // 60 posts over 6 instants and 8 pins collide often enough to exercise replacement. The
        // braces make the three draws happen from left to right.
        for (int i = 0; i < 60; ++i)
            posts.push_back({static_cast<uint32_t>(rng() % 6), types[rng() % 6], static_cast<int32_t>(rng() % 8), i});
        EventProcessor p;
        PostAll(p, posts);
        ASSERT_EQ(Drain(p), ReferenceOrder(posts)) << "round " << round;
    }
}

TEST(EventList, SetClockRedatesOnlyEarlierEvents)
{
    EventProcessor p;
    PostAll(p, {{900, kUi, 0, 1}, {1200, kUi, 0, 2}});
    // The event at 900 would lie in the past, so it moves to 1000; the one at 1200 is still ahead
    // and keeps its time.
    p.SetClock(1000);
    EXPECT_EQ(p.sample_clock, 1000u);
    EXPECT_EQ(Drain(p), (std::vector<Delivered>{{1000, 1}, {1200, 2}}));
}

TEST(EventList, DropStaleEventsKeepsNewestDueOne)
{
    TestMaster master;
    // With the sub-block starting at 25, the program changes at 10 and 20 are due and the one at
    // 30 is not. Only the newest due one matters, so tag 1 goes. Tag 2 is of another type and
    // stays.
    master.sub_block_start = 25;
    EventProcessor p(&master);
    PostAll(p,
            {{10, UET_PROG_CHANGE, 0, 1}, {12, kUi, 0, 2}, {20, UET_PROG_CHANGE, 0, 3}, {30, UET_PROG_CHANGE, 0, 4}});
    p.DropStaleEvents(UET_PROG_CHANGE);
    EXPECT_EQ(Drain(p), (std::vector<Delivered>{{12, 2}, {20, 3}, {30, 4}}));

    // Nothing due yet: nothing dropped.
    PostAll(p, {{40, UET_PROG_CHANGE, 0, 5}, {50, UET_PROG_CHANGE, 0, 6}});
    p.DropStaleEvents(UET_PROG_CHANGE);
    EXPECT_EQ(p.EventCount(), 2);
}

TEST(EventList, DropStalePinEventsOnlyTouchesThatPin)
{
    TestMaster master;
    master.sub_block_start = 25;
    EventProcessor p(&master);
    PostAll(
        p,
        {{10, kSet, 1, 1}, {15, kSet, 2, 2}, {18, kStart, 1, 3}, {20, kUi, 1, 4}, {22, kStop, 1, 5}, {30, kSet, 1, 6}});
    // The due pin events of pin 1 are tags 1, 3 and 5, whatever their types, and only 5 survives.
    // Tag 2 is for another pin, tag 4 has parm1 = 1 but is not a pin event, and tag 6 is not due.
    p.DropStalePinEvents(1);
    EXPECT_EQ(Drain(p), (std::vector<Delivered>{{15, 2}, {20, 4}, {22, 5}, {30, 6}}));
}

TEST(EventList, AddEventWakesIdleUnlessSuspended)
{
    TestMaster master;
    master.run_end = 500;
    EventProcessor p(&master);
    p.idle = 1;
    p.flags = UGF_SUSPENDED;
    // A suspended processor still queues the event but is not woken; the final count of 3 includes
    // it.
    p.AddEvent(new VarnolaEvent(600, kUi));
    EXPECT_TRUE(master.inserted.empty());
    EXPECT_EQ(p.idle, 1);

    p.flags = 0;
    p.AddEvent(new VarnolaEvent(700, kUi));
    ASSERT_EQ(master.inserted.size(), 1u);
    EXPECT_EQ(master.inserted[0], &p);
    // Waking clears the idle mark, so the next event does not insert the processor twice.
    EXPECT_EQ(p.idle, 0);
    EXPECT_EQ(p.sample_clock, 500u);

    p.AddEvent(new VarnolaEvent(800, kUi));  // awake: no second insertion
    EXPECT_EQ(master.inserted.size(), 1u);
    EXPECT_EQ(p.EventCount(), 3);
}

TEST(EventList, NullEventAndEmptyListOperations)
{
    // No master is given, and with nothing queued none of these calls may need one.
    EventProcessor p;
    p.AddEvent(nullptr);
    EXPECT_EQ(p.EventCount(), 0);
    EXPECT_EQ(p.RemoveHead(), nullptr);
    p.DropStaleEvents(UET_PROG_CHANGE);
    p.DropStalePinEvents(0);
    p.SetClock(5);
    p.ClearEvents();
    EXPECT_FALSE(p.HasEvents());
}

TEST(EventList, DestructionFreesQueuedEventsAndBlocks)
{
    // Leaks would be reported by the address sanitizer build.
    auto p = std::make_unique<EventProcessor>();
    // parm2 holds the length of the data, the same 6 as the block allocated below.
    auto* e = new VarnolaEvent(1, kMidi, 0, 6);
    // The length is given explicitly because the data contains a zero byte.
    std::memcpy(e->AllocateExtra(6), "\xF0\x7E\x00\x09\x01\xF7", 6);
    p->AddEvent(e);
    p->AddEvent(new VarnolaEvent(1, kSet, 0, 0));
    p->AddEvent(new VarnolaEvent(1, kSet, 0, 0));  // replaces the one before
    EXPECT_EQ(p->EventCount(), 2);
    // Destroyed with two events still queued, one of them owning a block.
    p.reset();
}

TEST(VarnolaEventRecord, CopyFromDuplicatesBlockAndClearsNext)
{
    VarnolaEvent source(42, kMidi, 3, 6, 0);
    std::memcpy(source.AllocateExtra(6), "abcdef", 6);
    VarnolaEvent other;
    // The copy must not take over this link, or it would appear to be part of the source's list.
    source.next = &other;

    VarnolaEvent copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.time_stamp, 42u);
    EXPECT_EQ(copy.event_type, kMidi);
    EXPECT_EQ(copy.parm1, 3);
    EXPECT_EQ(copy.parm2, 6);
    EXPECT_EQ(copy.next, nullptr);
    ASSERT_NE(copy.extra, nullptr);
    // Each event needs its own block, or both would free the same one.
    EXPECT_NE(copy.extra, source.extra);
    EXPECT_EQ(std::memcmp(copy.extra, "abcdef", 6), 0);
    // With a block present, Data() leads to the block and not to the inline bytes.
    EXPECT_EQ(std::memcmp(copy.Data(), "abcdef", 6), 0);

    // Copying an event without a block drops the block the target had.
    VarnolaEvent plain(1, kSet, 0, 0);
    copy.CopyFrom(plain);
    EXPECT_EQ(copy.extra, nullptr);
}

TEST(VarnolaEventRecord, InlineDataUpToFourBytes)
{
    VarnolaEvent e(0, kMidi);
    const uint8_t note_on[3] = {0x90, 60, 100};
    // Three bytes fit inside the event: parm2 takes the length, the fourth byte is cleared and no
    // block is allocated.
    e.SetInlineData(note_on, 3);
    EXPECT_EQ(e.parm2, 3);
    ASSERT_NE(e.Data(), nullptr);
    EXPECT_EQ(std::memcmp(e.Data(), note_on, 3), 0);
    EXPECT_EQ(e.Data()[3], 0);  // zero-filled
    EXPECT_EQ(e.extra, nullptr);

    e.SetInlineData(note_on, 0);
    // A length of 0 means no data, and that is reported as null.
    EXPECT_EQ(e.Data(), nullptr);
}

}  // namespace

namespace {

// Events made on one thread (the engine being built) and consumed on another
// (the audio thread) go back to the consuming thread's free list; both threads
// keep allocating while the other works.
TEST(EventPoolThreads, EventsCrossThreadsAndAreRecycled)
{
    constexpr int kRounds = 200;
    constexpr int kPerRound = 64;
    // A mailbox for one list; null means it is empty.
    std::atomic<EventProcessor*> handed{nullptr};
    std::atomic<int> consumed{0};

    std::thread builder([&] {
        for (int r = 0; r < kRounds; ++r) {
            auto* list = new EventProcessor;
            for (int i = 0; i < kPerRound; ++i) {
                auto* e = new VarnolaEvent(static_cast<uint32_t>(i), UET_EVENT_MIDI, 0, 0);
                // Every eighth event also carries a block, so blocks cross threads too. Writing
                // byte 15 touches the end of the 16.
                if (i % 8 == 0) e->AllocateExtra(16)[15] = 1;
                list->AddEvent(e);
            }
            EventProcessor* expected = nullptr;
            while (!handed.compare_exchange_weak(expected, list, std::memory_order_acq_rel)) {
                // A failed exchange stores the pointer it found in expected. Without the reset,
                // the next try could match that list and overwrite it before it was taken.
                expected = nullptr;
                std::this_thread::yield();
            }
        }
    });
    std::thread audio([&] {
        for (int r = 0; r < kRounds; ++r) {
            EventProcessor* list = nullptr;
            while (!(list = handed.exchange(nullptr, std::memory_order_acq_rel))) std::this_thread::yield();
            int n = 0;
            while (VarnolaEvent* e = list->RemoveHead()) {
                // The events were posted at times 0 to 63, so the running count is also the
                // expected time.
                EXPECT_EQ(e->time_stamp, static_cast<uint32_t>(n));
                ++n;
                delete e;
            }
            EXPECT_EQ(n, kPerRound);
            // Recycled cells serve this thread's own events.
            for (int i = 0; i < kPerRound; ++i) list->AddEvent(new VarnolaEvent(0, UET_UI_NOTIFY));
            // The list still holds the 64 events just added, and its destructor frees them on this
            // thread.
            delete list;
            consumed.fetch_add(1, std::memory_order_relaxed);
        }
    });
    builder.join();
    audio.join();
    // Reading after both joins is what makes the relaxed increments sufficient.
    EXPECT_EQ(consumed.load(), kRounds);
}

}  // namespace
