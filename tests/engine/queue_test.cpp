/*
 * Checks the message queue between threads: framing, overflow, waiting clients and the typed
 * streams. A message consists of handle, id, payload length and payload, and becomes visible with
 * Send. DispatchMessages hands it to an interThreadQueUser with a stream limited to that payload.
 * What does not fit in the ring waits in an overflow queue until Pump moves it on; Pump also lets
 * scheduled clients write. In the threaded tests one thread writes and pumps while another
 * dispatches.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/FourCharCode.h"
#include "engine/PinTypes.h"
#include "engine/QueClient.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_msg_que_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/que_automation_to_dsp.h"
#include "platform/text/CString.h"

namespace {

struct Received {
    int32_t handle;
    int32_t id;
    std::vector<uint8_t> payload;
};

// Records every message whole. read_limit < 0 reads the whole payload, else at
// most that many bytes.
class Recorder : public interThreadQueUser {
public:
    // With a limit set, the rest of the payload stays unread in the stream, and the queue itself
    // has to skip it.
    void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) override
    {
        Received r{handle, id, {}};
        int n = stream.Remaining();
        if (read_limit >= 0 && n > read_limit) n = read_limit;
        r.payload.resize(static_cast<size_t>(n));
        stream.Read(r.payload.data(), n);
        messages.push_back(std::move(r));
    }
    // The handles of the messages so far, in arrival order.
    std::vector<int32_t> Handles() const
    {
        std::vector<int32_t> handles;
        for (const Received& m : messages) handles.push_back(m.handle);
        return handles;
    }
    int read_limit = -1;
    std::vector<Received> messages;
};

// Each byte depends on the seed and its position, so lost, shifted or mixed-up data shows in a
// comparison. Seed 2, for example, starts 62, 69, 76.
std::vector<uint8_t> Pattern(int length, int seed)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>((seed * 31 + i * 7) & 0xFF);
    return bytes;
}

// The stream supplies handle and id from its constructor, but the length must be written by hand
// before the payload. A message therefore takes 12 bytes plus its payload, and nothing of it can
// be read before Send.
void SendRaw(interThreadQue& q, int32_t handle, const char* id, const std::vector<uint8_t>& payload)
{
    my_msg_que_output_stream s(q, handle, id);
    s << static_cast<int32_t>(payload.size());
    s.Write(payload.data(), static_cast<int>(payload.size()));
    s.Send();
}

TEST(FourCharCodes, ValuesAndByteOrder)
{
    EXPECT_EQ(MakeFourCC("mbox"), 0x6d626f78);
    EXPECT_EQ(MakeFourCC("refr"), 0x72656672);
    EXPECT_EQ(MakeFourCC("setp"), 0x73657470);
    // Codes shorter than four characters are filled up with zero bytes at the low end.
    EXPECT_EQ(MakeFourCC("ppc"), 0x70706300);
    EXPECT_EQ(MakeFourCC(""), 0);

    interThreadQue q(64);
    my_msg_que_output_stream s(q, -4, "noti");
    s << int32_t{0};
    s.Send();
    uint8_t header[12];
    q.Pop(12, header);
    // The header is little-endian: -4 becomes FC FF FF FF, and the id comes out as "iton", because
    // its first character sits in the highest byte of the code.
    const uint8_t expected[12] = {0xFC, 0xFF, 0xFF, 0xFF, 0x69, 0x74, 0x6F, 0x6E, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(header, expected, 12), 0);
}

TEST(Queue, HeaderOnlyMessageIsDispatchedAtOnce)
{
    interThreadQue q(10000);
    Recorder r;
    SendRaw(q, 17, "refr", {});
    q.DispatchMessages(r);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].handle, 17);
    EXPECT_EQ(r.messages[0].id, MakeFourCC("refr"));
    EXPECT_TRUE(r.messages[0].payload.empty());
    // The second dispatch must find nothing, which shows that a message without payload is
    // consumed like the others.
    q.DispatchMessages(r);
    EXPECT_EQ(r.messages.size(), 1u);
}

TEST(Queue, UncommittedBytesAreInvisible)
{
    interThreadQue q(256);
    Recorder r;
    my_msg_que_output_stream s(q, 1, "ppc");
    // All 16 bytes are written here, 12 of header and 4 of payload, but they are not committed
    // yet.
    s << int32_t{4} << 1.5f;
    q.DispatchMessages(r);
    EXPECT_TRUE(r.messages.empty());
    s.Send();
    q.DispatchMessages(r);
    ASSERT_EQ(r.messages.size(), 1u);
    float value = 0;
    std::memcpy(&value, r.messages[0].payload.data(), 4);
    EXPECT_EQ(value, 1.5f);
}

TEST(Queue, OverflowDataIsVisibleOnlyAfterPump)
{
    interThreadQue q(256);  // capacity 255
    Recorder r;
    SendRaw(q, 1, "sdk", Pattern(100, 1));  // 112 bytes, fits
    SendRaw(q, 2, "sdk", Pattern(200, 2));  // 212 bytes: 143 to the ring, the rest overflows
    EXPECT_FALSE(q.InFifoMode());
    SendRaw(q, 3, "sdk", Pattern(10, 3));  // all to the overflow queue

    // Of message 2, 255 - 112 = 143 bytes are in the ring: its header and 131 of the 200 payload
    // bytes. It must not be delivered before it is whole, and message 3 must not overtake it.
    q.DispatchMessages(r);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].payload, Pattern(100, 1));

    // Dispatching frees the ring and pumping refills it from the overflow queue, so the two have
    // to alternate. The limit of ten rounds ends the test if the queue gets stuck.
    for (int i = 0; i < 10 && r.messages.size() < 3; ++i) {
        q.DispatchMessages(r);  // nothing new is visible before the pump
        EXPECT_LT(r.messages.size(), 3u);
        q.Pump();
        q.DispatchMessages(r);
    }
    ASSERT_EQ(r.messages.size(), 3u);
    EXPECT_EQ(r.messages[1].handle, 2);
    EXPECT_EQ(r.messages[1].payload, Pattern(200, 2));
    EXPECT_EQ(r.messages[2].handle, 3);
    EXPECT_EQ(r.messages[2].payload, Pattern(10, 3));
    // One more pump with nothing left to move must find the queue back in FIFO mode.
    q.Pump();
    EXPECT_TRUE(q.InFifoMode());
    EXPECT_TRUE(q.IsEmpty());
}

TEST(Queue, MessageLongerThanTheRingGoesThroughTheSideQueue)
{
    interThreadQue q(32768);
    Recorder r;
    const auto big = Pattern(40000, 9);
    SendRaw(q, 5, "sdk", big);
    SendRaw(q, 6, "refr", {});
    int rounds = 0;
    // The 40012 bytes of the first message cannot be in the ring at once, so the reader has to
    // gather the payload over several rounds. The short message behind it must wait until that is
    // done.
    while (r.messages.size() < 2 && rounds++ < 20) {
        q.DispatchMessages(r);
        q.Pump();
    }
    ASSERT_EQ(r.messages.size(), 2u);
    EXPECT_EQ(r.messages[0].handle, 5);
    EXPECT_EQ(r.messages[0].payload.size(), big.size());
    EXPECT_EQ(r.messages[0].payload, big);
    EXPECT_EQ(r.messages[1].handle, 6);
    q.DispatchMessages(r);
    EXPECT_EQ(r.messages.size(), 2u);
}

TEST(Queue, ReceiverThatReadsPartOrNothingLeavesStreamAligned)
{
    // Of 8 payload bytes the receiver leaves 8, 5 or 1 unread. Unless the queue skips them, the
    // next header would be read from the middle of a payload.
    for (int limit : {0, 3, 7}) {
        SCOPED_TRACE(limit);
        interThreadQue q(128);
        Recorder r;
        r.read_limit = limit;
        SendRaw(q, 1, "ppc", Pattern(8, 1));
        SendRaw(q, 2, "ppc", Pattern(8, 2));
        q.DispatchMessages(r);
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[1].handle, 2);
        EXPECT_EQ(r.messages[1].id, MakeFourCC("ppc"));
        const auto sent = Pattern(8, 2);
        EXPECT_EQ(r.messages[1].payload, std::vector<uint8_t>(sent.begin(), sent.begin() + limit));
        EXPECT_TRUE(q.IsEmpty());
    }
}

// Reads more than the payload holds: gets zeros, never the next message.
class Overreader : public interThreadQueUser {
public:
    void OnQueMessage(int32_t handle, int32_t, my_input_stream& stream) override
    {
        handles.push_back(handle);
        int32_t words[4] = {-1, -1, -1, -1};
        // Asks for 16 bytes whatever the payload holds. Message 1 has 8, so the read must fail;
        // message 2 has exactly 16 and must succeed.
        ok.push_back(stream.Read(words, sizeof words));
        std::memcpy(last, words, sizeof words);
        failed.push_back(stream.Failed());
    }
    std::vector<int32_t> handles;
    std::vector<bool> ok, failed;
    int32_t last[4] = {};
};

TEST(Queue, ReceiverCannotReadPastItsMessage)
{
    interThreadQue q(128);
    my_msg_que_output_stream a(q, 1, "noti");
    a << int32_t{8} << int32_t{11} << int32_t{22};
    a.Send();
    SendRaw(q, 2, "noti", Pattern(16, 5));
    Overreader r;
    q.DispatchMessages(r);
    ASSERT_EQ(r.handles, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(r.ok[0]);
    EXPECT_TRUE(r.failed[0]);
    // A failure belongs to one message: the stream for message 2 must start without the failed
    // state of message 1.
    EXPECT_TRUE(r.ok[1]);
    EXPECT_FALSE(r.failed[1]);
}

class ThrowingUser : public interThreadQueUser {
public:
    void OnQueMessage(int32_t handle, int32_t, my_input_stream& stream) override
    {
        handles.push_back(handle);
        int32_t x;
        stream >> x;
        // Throws with 4 of the 8 payload bytes still unread, so the queue has to catch the
        // exception and also skip the rest before message 2 can arrive.
        if (handle == 1) throw std::runtime_error("receiver failure");
    }
    std::vector<int32_t> handles;
};

TEST(Queue, ThrowingReceiverLosesOnlyItsMessage)
{
    interThreadQue q(128);
    SendRaw(q, 1, "ppc", Pattern(8, 1));
    SendRaw(q, 2, "ppc", Pattern(8, 2));
    ThrowingUser u;
    q.DispatchMessages(u);
    EXPECT_EQ(u.handles, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(q.IsEmpty());
}

TEST(Queue, NegativeLengthFromFaultyWriterIsDropped)
{
    interThreadQue q(128);
    my_msg_que_output_stream s(q, 1, "bad!");
    // A length of -5 with four more bytes behind it: the length does not tell the reader how far
    // to skip, yet the message sent next must still be found.
    s << int32_t{-5} << int32_t{1};
    s.Send();
    Recorder r;
    q.DispatchMessages(r);
    EXPECT_TRUE(r.messages.empty());
    SendRaw(q, 2, "refr", {});
    q.DispatchMessages(r);
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{2}));
}

TEST(Queue, ResetDiscardsEverything)
{
    interThreadQue q(64);
    SendRaw(q, 1, "sdk", Pattern(100, 1));  // overflows
    Recorder r;
    q.DispatchMessages(r);  // header read, payload pending
    // At this point the reader has taken the header and is waiting for 100 payload bytes. Reset
    // must clear that as well as the data, or the bytes of the next message would be taken for the
    // missing payload.
    q.Reset();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.InFifoMode());
    SendRaw(q, 2, "refr", {});
    q.DispatchMessages(r);
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{2}));
}

TEST(Queue, AutomationRingTellsItsOwnerOnCommit)
{
    struct Owner : que_automation_to_dsp::Listener {
        void OnAutomationCommitted() noexcept override { ++commits; }
        int commits = 0;
    } owner;
    que_automation_to_dsp ring(&owner);
    EXPECT_EQ(ring.Capacity(), 2047);
    const int32_t word = 42;
    // Push alone neither informs the owner nor makes the bytes readable; both wait for Commit.
    ring.Push(4, &word);
    EXPECT_EQ(owner.commits, 0);
    EXPECT_EQ(ring.ReadableBytes(), 0);
    ring.Commit();
    EXPECT_EQ(owner.commits, 1);
    ring.Reset();  // does nothing
    ASSERT_EQ(ring.ReadableBytes(), 4);
    int32_t got = 0;
    ring.Pop(4, &got);
    EXPECT_EQ(got, 42);
}

TEST(QueueStreams, TextsBlobsAndNumbersRoundTrip)
{
    interThreadQue q(1024);
    // The last character lies outside the basic plane and takes two UTF-16 units, so the text has
    // 7 characters but 8 units.
    const std::u16string text = u"Gr\u00fc\u00dfe \U0001F3B9";
    const uint8_t blob_bytes[5] = {1, 2, 3, 4, 5};
    const MpBlob blob(5, blob_bytes);
    my_msg_que_output_stream s(q, 9, "ppc");
    // The length goes out before the payload, so it has to be summed in advance: the first text,
    // the blob's 4-byte count and 5 bytes, then int, float, double, one byte for the bool, and the
    // empty text. The reader ending with 0 bytes remaining shows that this sum and the reads
    // agree.
    const int32_t length =
        my_output_stream::QueueStringBytes(text) + 4 + 5 + 4 + 4 + 8 + 1 + my_output_stream::QueueStringBytes(u"");
    s << length;
    s.WriteWString(text);
    s.WriteBlob(blob);
    s << 7 << 2.5f << 0.125 << true;
    s.WriteWString(u"");
    s.Send();

    struct Reader : interThreadQueUser {
        void OnQueMessage(int32_t, int32_t, my_input_stream& in) override
        {
            in.ReadWString(text);
            in.ReadBlob(blob);
            in >> i >> f >> d >> b;
            in.ReadWString(empty);
            left = in.Remaining();
            failed = in.Failed();
        }
        // The empty text starts as "x", so reading it must really clear the old value. In the same
        // way, left and failed start with values that do not pass the checks unless the handler
        // has run.
        std::u16string text, empty = u"x";
        MpBlob blob;
        int32_t i = 0;
        float f = 0;
        double d = 0;
        bool b = false;
        int left = -1;
        bool failed = true;
    } reader;
    q.DispatchMessages(reader);
    EXPECT_EQ(reader.text, text);
    EXPECT_EQ(reader.blob, blob);
    EXPECT_EQ(reader.i, 7);
    EXPECT_EQ(reader.f, 2.5f);
    EXPECT_EQ(reader.d, 0.125);
    EXPECT_TRUE(reader.b);
    EXPECT_TRUE(reader.empty.empty());
    EXPECT_EQ(reader.left, 0);
    EXPECT_FALSE(reader.failed);
}

TEST(QueueStreams, CStringTravelsAsQueueString)
{
    interThreadQue q(256);
    const CString text(u"Volume \u00e9");
    my_msg_que_output_stream s(q, -4, "mbox");
    // Four bytes hold the unit count, each unit takes two, and the number after the text takes
    // four: 8 + 2 * 8 = 24 for this text.
    s << static_cast<int32_t>(8 + 2 * text.GetLength());
    s.WriteCString(text);
    s << int32_t{0x30};
    s.Send();
    Recorder r;
    q.DispatchMessages(r);
    ASSERT_EQ(r.messages.size(), 1u);
    const auto& p = r.messages[0].payload;
    ASSERT_EQ(p.size(), 8u + 2 * 8);
    EXPECT_EQ(p[0], 8);  // unit count first, then UTF-16 units, little-endian
    EXPECT_EQ(p[4], 'V');
    EXPECT_EQ(p[5], 0);
    // The units begin at byte 4, so the eighth one, the accented letter, is at 4 + 2 * 7 = 18.
    EXPECT_EQ(p[18], 0xE9);

    // The recorded bytes are sent again unchanged, so ReadString is tested on exactly the layout
    // that WriteCString made.
    SendRaw(q, 1, "mbox", p);
    struct Reader : interThreadQueUser {
        void OnQueMessage(int32_t, int32_t, my_input_stream& in) override
        {
            in.ReadString(text);
            in >> type;
        }
        CString text;
        int32_t type = 0;
    } reader;
    q.DispatchMessages(reader);
    EXPECT_EQ(reader.text, text);
    EXPECT_EQ(reader.type, 0x30);
}

TEST(QueueStreams, BadCountsGiveEmptyValues)
{
    struct Case {
        const char* name;
        std::vector<int32_t> payload;
    };
    // After the count 5 only four bytes follow, too few for five text units and also for five blob
    // bytes. 0x7FFFFFFF units doubled to bytes would overflow a signed 32-bit number, so the size
    // check cannot rely on that product. The last case has no count to read at all.
    const std::vector<Case> cases = {
        {"negative text count", {-1, 0x00410041}},
        {"count past the payload", {5, 0x00410041}},
        {"huge text count", {0x7FFFFFFF}},
        {"truncated count", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool as_blob : {false, true}) {
            interThreadQue q(256);
            std::vector<uint8_t> bytes(c.payload.size() * 4);
            if (!bytes.empty()) std::memcpy(bytes.data(), c.payload.data(), bytes.size());
            SendRaw(q, 1, "ppc", bytes);
            SendRaw(q, 2, "refr", {});
            struct Reader : interThreadQueUser {
                void OnQueMessage(int32_t handle, int32_t, my_input_stream& in) override
                {
                    handles.push_back(handle);
                    if (handle != 1) return;
                    ok = as_blob ? in.ReadBlob(blob) : in.ReadWString(text);
                }
                bool as_blob = false;
                bool ok = true;
                std::u16string text = u"old";
                MpBlob blob{3, "old"};
                std::vector<int32_t> handles;
            } reader;
            reader.as_blob = as_blob;
            q.DispatchMessages(reader);
            EXPECT_FALSE(reader.ok);
            // The reader uses one of the two values in each pass, and the other keeps its "old"
            // content. Each check therefore applies to its own pass; there the failed read must
            // have emptied the value.
            EXPECT_TRUE(reader.text.empty() || as_blob);
            EXPECT_TRUE(reader.blob.GetSize() == 0 || !as_blob);
            EXPECT_EQ(reader.handles, (std::vector<int32_t>{1, 2}));
        }
    }
}

// A client that writes a "ppc" message with a counter as payload.
class CountingClient : public QueClient {
public:
    explicit CountingClient(int32_t handle, int payload = 4) : handle_(handle), payload_(payload) {}
    // A client gets a bare stream and writes the whole header itself, handle and id included.
    // Seeding the pattern with the write count makes successive messages differ.
    void WriteMessage(my_output_stream& s) override
    {
        ++writes;
        s << handle_ << MakeFourCC("ppc") << static_cast<int32_t>(payload_);
        const auto bytes = Pattern(payload_, writes);
        s.Write(bytes.data(), payload_);
    }
    int writes = 0;

private:
    int32_t handle_;
    int payload_;
};

TEST(QueueClients, RepeatedSchedulingCostsOneMessage)
{
    interThreadQue q(10000);
    CountingClient c(3);
    // With false the client merely joins the waiting list, and Pump calls its WriteMessage later.
    // Further calls while it is waiting have no effect.
    for (int i = 0; i < 3; ++i) q.ScheduleClient(&c, false);
    EXPECT_TRUE(c.IsQueued());
    Recorder r;
    q.DispatchMessages(r);
    EXPECT_TRUE(r.messages.empty());
    q.Pump();
    EXPECT_FALSE(c.IsQueued());
    q.DispatchMessages(r);
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{3}));
    EXPECT_EQ(c.writes, 1);
    q.Pump();
    EXPECT_EQ(c.writes, 1);
}

TEST(QueueClients, ServedOnlyWithMoreThan1000FreeBytes)
{
    // Ring of 2048 bytes (capacity 2047); a pending message of 12 + n bytes
    // leaves 2035 - n free.
    struct Case {
        int filler_payload;
        int free_bytes;
        bool served;
    };
    // The limit lies between the two cases: 2047 - 12 - 1035 = 1000 is refused and 2047 - 12 -
    // 1034 = 1001 is served.
    for (const Case& c : {Case{1035, 1000, false}, Case{1034, 1001, true}}) {
        SCOPED_TRACE(c.free_bytes);
        interThreadQue q(2048);
        SendRaw(q, 1, "sdk", Pattern(c.filler_payload, 0));
        ASSERT_EQ(q.RingFreeSpace(), c.free_bytes);
        CountingClient client(2);
        q.ScheduleClient(&client, false);
        q.Pump();
        EXPECT_EQ(client.writes, c.served ? 1 : 0);
        EXPECT_EQ(client.IsQueued(), !c.served);

        Recorder r;
        q.DispatchMessages(r);  // frees the ring: the client is served next pump
        q.Pump();
        q.DispatchMessages(r);
        // Whether it was served by the first pump or the second, the client has written just once.
        EXPECT_EQ(client.writes, 1);
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[1].handle, 2);
    }
}

TEST(QueueClients, PumpServesInOrderAndStopsAtTheOldTail)
{
    interThreadQue q(10000);
    // Re-schedules itself while being served: waits for the next pump.
    class Again : public CountingClient {
    public:
        Again(interThreadQue& q) : CountingClient(7), q_(q) {}
        void WriteMessage(my_output_stream& s) override
        {
            CountingClient::WriteMessage(s);
            // The client must already be off the list while it writes, or this call would count as
            // a repeat and be dropped.
            q_.ScheduleClient(this, false);
        }
        interThreadQue& q_;
    } again(q);
    CountingClient a(5), b(6);
    q.ScheduleClient(&a, false);
    q.ScheduleClient(&again, false);
    q.ScheduleClient(&b, false);
    // During this pump the middle client joins the list again behind b. The pump has to end at the
    // client that was last when it began; otherwise a client that keeps rescheduling itself would
    // hold it in the loop.
    q.Pump();
    Recorder r;
    q.DispatchMessages(r);
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{5, 7, 6}));
    EXPECT_TRUE(again.IsQueued());
    q.Pump();
    q.DispatchMessages(r);
    EXPECT_EQ(r.messages.size(), 4u);
    EXPECT_EQ(again.writes, 2);
}

TEST(QueueClients, ImmediateWriteOfAQueuedClientLeavesTheList)
{
    interThreadQue q(10000);
    CountingClient a(1), b(2);
    q.ScheduleClient(&a, false);
    q.ScheduleClient(&b, false);
    // With true the client writes at once, ahead of b, and gives up its place, so the next pump
    // does not write it a second time for the first request.
    q.ScheduleClient(&a, true);
    EXPECT_EQ(a.writes, 1);
    EXPECT_FALSE(a.IsQueued());
    q.ScheduleClient(&a, false);  // may join again, once
    q.Pump();
    Recorder r;
    q.DispatchMessages(r);
    // The first 1 is the immediate write; Pump then serves b, and after it a from its new place at
    // the end.
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(a.writes, 2);
}

TEST(QueueClients, ResetAndDestructionUnlinkClients)
{
    interThreadQue q(10000);
    CountingClient kept(1);
    {
        CountingClient gone(2);
        q.ScheduleClient(&gone, false);
        q.ScheduleClient(&kept, false);
    }  // gone leaves the list as it dies
    q.Pump();
    Recorder r;
    q.DispatchMessages(r);
    EXPECT_EQ(r.Handles(), (std::vector<int32_t>{1}));

    q.ScheduleClient(&kept, false);
    q.Reset();
    EXPECT_FALSE(kept.IsQueued());
    q.ScheduleClient(&kept, false);  // can be scheduled again after the reset
    q.Pump();
    q.DispatchMessages(r);
    EXPECT_EQ(r.messages.size(), 2u);

    auto owned = std::make_unique<interThreadQue>(10000);
    owned->ScheduleClient(&kept, false);
    // Here the queue dies before its client. It has to unlink the client first, because a client
    // that outlives the list must not keep pointing into it.
    owned.reset();
    EXPECT_FALSE(kept.IsQueued());
}

// Checks each message against what the writer sent: handle = sequence number,
// payload = Pattern(length, seq).
class SequenceChecker : public interThreadQueUser {
public:
    explicit SequenceChecker(std::vector<int> lengths) : lengths_(std::move(lengths)) {}
    void OnQueMessage(int32_t handle, int32_t id, my_input_stream& stream) override
    {
        if (handle != next || id != MakeFourCC("sdk") || next >= static_cast<int>(lengths_.size())) {
            ++errors;
            return;
        }
        const int length = lengths_[static_cast<size_t>(next)];
        if (stream.Remaining() != length) {
            ++errors;
        } else {
            buffer.resize(static_cast<size_t>(length));
            stream.Read(buffer.data(), length);
            if (buffer != Pattern(length, next)) ++errors;
        }
        ++next;
        done.store(next, std::memory_order_release);
    }
    // next and errors are plain integers, because the dispatching thread alone uses them until the
    // main thread reads them after the join.
    int next = 0;
    int errors = 0;
    std::vector<uint8_t> buffer;
    std::atomic<int> done{0};

private:
    std::vector<int> lengths_;
};

// Sends count messages from one thread while another receives and checks them. About six in ten
// carry up to 64 bytes and the rest up to 40000, so both the ring and the overflow queue are in
// use. The fixed seed gives the same lengths in each run, though the interleaving of the threads
// varies. count must be at least 2.
void RunStress(int ring_size, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> small(0, 64);
    std::uniform_int_distribution<int> large(0, 40000);
    std::vector<int> lengths;
    for (int i = 0; i < count; ++i) lengths.push_back(kind(rng) < 6 ? small(rng) : large(rng));
    // Makes sure of both extremes, an empty payload and the longest one, whatever the seed
    // produces.
    lengths[0] = 0;
    lengths[1] = 40000;

    interThreadQue q(ring_size);
    SequenceChecker checker(lengths);
    std::atomic<bool> stop{false};

    std::thread writer([&] {
        for (int i = 0; i < count; ++i) {
            SendRaw(q, i, "sdk", Pattern(lengths[static_cast<size_t>(i)], i));
            // Pumping after every third message only lets overflow pile up in between.
            if (i % 3 == 0) q.Pump();
        }
        // The writer has to go on pumping after its last message: overflow reaches the ring
        // through Pump, and without it the reader would wait forever. The reader sets stop once it
        // has everything, so the writer ends first or soon after.
        while (!stop.load(std::memory_order_acquire)) {
            q.Pump();
            std::this_thread::yield();
        }
    });
    std::thread reader([&] {
        while (checker.done.load(std::memory_order_acquire) < count) {
            q.DispatchMessages(checker);
            std::this_thread::yield();
        }
        stop.store(true, std::memory_order_release);
    });
    writer.join();
    reader.join();
    EXPECT_EQ(checker.errors, 0);
    EXPECT_EQ(checker.next, count);
    EXPECT_TRUE(q.IsEmpty());
}

TEST(QueueThreads, RandomMessagesArriveWholeAndInOrder)
{
    RunStress(32768, 3000, 1234);
}

// A parameter-like client: its value changes often, its message carries the
// latest value when it is finally served.
class ValueClient : public QueClient {
public:
    explicit ValueClient(int32_t handle) : handle_(handle) {}
    void WriteMessage(my_output_stream& s) override { s << handle_ << MakeFourCC("ppc") << int32_t{4} << value; }
    int32_t value = 0;

private:
    int32_t handle_;
};

TEST(QueueThreads, WaitingClientsDeliverTheirLatestValue)
{
    constexpr int kClients = 16;
    constexpr int kChanges = 20000;
    interThreadQue q(4096);
    std::vector<std::unique_ptr<ValueClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<ValueClient>(i));

    struct Latest : interThreadQueUser {
        void OnQueMessage(int32_t handle, int32_t, my_input_stream& in) override
        {
            int32_t v = -1;
            in >> v;
            if (handle < 0 || handle >= kClients || v < last[static_cast<size_t>(handle)])
                ++errors;  // values only grow: an older value after a newer one is a fault
            else
                last[static_cast<size_t>(handle)] = v;
            messages.fetch_add(1, std::memory_order_relaxed);
        }
        std::vector<int32_t> last = std::vector<int32_t>(kClients, -1);
        int errors = 0;
        std::atomic<int> messages{0};
    } reader;

    std::atomic<bool> writer_done{false};
    std::thread writer([&] {
        std::mt19937 rng(5);
        for (int n = 1; n <= kChanges; ++n) {
            ValueClient& c = *clients[rng() % kClients];
            // value needs no lock, since it is set here and read in WriteMessage, which Pump calls
            // on this same thread.
            c.value = n;
            q.ScheduleClient(&c, false);
            // Pumping only at every fifth change leaves time for a waiting client to change again
            // before it is served.
            if (n % 5 == 0) q.Pump();
        }
        // Pumps until no client is waiting and the overflow is gone. Only then are the final
        // values all in the ring, so the flag must not be raised earlier.
        while (true) {
            bool any_queued = false;
            for (auto& c : clients) any_queued = any_queued || c->IsQueued();
            if (!any_queued && q.InFifoMode()) break;
            q.Pump();
            std::this_thread::yield();
        }
        writer_done.store(true, std::memory_order_release);
    });
    std::thread audio([&] {
        while (!writer_done.load(std::memory_order_acquire)) q.DispatchMessages(reader);
        // The last messages may be committed after the loop's final dispatch but before the flag
        // is seen. Having seen the flag, this extra call finds them; without it the final values
        // could be missed.
        q.DispatchMessages(reader);
    });
    writer.join();
    audio.join();
    EXPECT_EQ(reader.errors, 0);
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(reader.last[static_cast<size_t>(i)], clients[static_cast<size_t>(i)]->value) << i;
    // Repeated changes between pumps collapse into one message each.
    EXPECT_LT(reader.messages.load(), kChanges);
}

TEST(QueueThreads, SmallRingAudioToGuiSize)
{
    // Payloads of up to 40000 bytes are as much as four times the size given here, so single
    // messages have to pass through the ring in pieces.
    RunStress(10000, 3000, 99);
}

}  // namespace
