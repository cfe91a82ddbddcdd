/*
 * Sends messages both ways between the GUI side and the engine and checks what arrives, when and
 * in what order. Posting only queues a message: the engine handles it while blocks are processed,
 * after an output module has serviced the queue. Messages from a module wait in the host's queue
 * until they are dispatched to a reader.
 */
#include <gtest/gtest.h>

#include "engine/FourCharCode.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_soundcard.h"
#include "engine/ug_vst_out.h"
#include "testkit/AllocationCounter.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

using P = ug_test_probe;

TEST(Messages, ValueSetOnAnOutputTravelsThroughTheQueue)
{
    EngineHarness h(44100.0f, 64);
    auto* src = h.Add(new ug_test_float_source());
    auto* dest = h.Add(new P());
    h.AddVstOut(0);
    h.Connect(src, 0, dest, P::PN_VALUE);
    h.SetValue(src, 0, u"0.5");  // GUI side: parse, mark pending, post "noti"
    // Still the old value: setting it has only posted a message.
    EXPECT_EQ(dest->value, 0.0f);
    h.Start();  // the output module services the queue once at open
    h.Master().Process(64);
    EXPECT_EQ(dest->value, 0.5f);
    EXPECT_EQ(src->GetPlug(0)->flags & PF_VALUE_PENDING, 0);
}

TEST(Messages, NotificationWhileRunningIsTimedAtRunEnd)
{
    EngineHarness h(44100.0f, 64);
    auto* dest = h.Add(new P());
    auto* out = h.AddVstOut(0);
    h.Start();
    h.Master().Process(64);
    // Drops what start-up logged, so that only the notifications posted below are counted.
    dest->log.clear();
    h.Master().PostUiNotify(dest, 9, 4);
    // An unknown handle is dropped and the queue stays aligned.
    {
        my_msg_que_output_stream s(h.Master().GuiToDspQueue(), 12345, "noti");
        // The leading 20 equals the size in bytes of the five four-byte values after it. The
        // unknown message has to be skipped whole, or the next notification would be read from the
        // wrong place.
        s << int32_t{20} << 0u << 0u << 0u << int32_t{1} << int32_t{1};
        s.Send();
    }
    h.Master().PostUiNotify(dest, 10, 5);
    const int period = out->GetServicePeriod();
    h.Master().Process(period + 64);  // delivered at the service, handled from the next pass
    std::vector<P::Entry> notes;
    for (auto& e : dest->log)
        if (e.kind == 'n') notes.push_back(e);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].a, 9);
    EXPECT_EQ(notes[1].a, 10);
    // Both arrive in one service of the queue and carry the same clock, whichever was posted
    // first.
    EXPECT_EQ(notes[0].clock, notes[1].clock);
}

TEST(Messages, ModuleMessageBoxReachesTheApplicationQueue)
{
    EngineHarness h(44100.0f, 64);
    auto* dest = h.Add(new P());
    h.Start();
    dest->ShowMessage(u"file not found", 16);
    // After Open, a message in parts is sent without building a string, so
    // the audio thread may report.
    long allocations = 0;
    {
        vn::testkit::CountingScope counting;
        dest->ShowMessage({u"Can't open: ", u"a rather long file name.wav", u". Check it"}, 0);
        allocations = counting.Allocations();
    }
    if (vn::testkit::CanCountAllocations()) EXPECT_EQ(allocations, 0);
    interThreadQue& q = h.Host().GetDspToGuiQueue();
    struct Reader : interThreadQueUser {
        void OnQueMessage(int32_t handle, int32_t id, my_input_stream& s) override
        {
            this->handle = handle;
            this->id = id;
            std::u16string text;
            int32_t type = 0;
            // Fields come out in the order they were written, text before type; reading them the
            // other way round would misread the stream.
            s.ReadWString(text);
            s >> type;
            texts.push_back(text);
            types.push_back(type);
        }
        int32_t handle = 0, id = 0;
        std::vector<std::u16string> texts;
        std::vector<int32_t> types;
    } reader;
    q.DispatchMessages(reader);
    EXPECT_EQ(reader.handle, ENGINE_HANDLE);
    EXPECT_EQ(reader.id, MakeFourCC("mbox"));
    EXPECT_EQ(reader.texts,
              (std::vector<std::u16string>{u"ug_test_probe : file not found",
                                           u"ug_test_probe : Can't open: a rather long file name.wav. Check it"}));
    EXPECT_EQ(reader.types, (std::vector<int32_t>{16, 0}));
}

TEST(Messages, SoundCardPortsRunSilently)
{
    EngineHarness h(44100.0f, 64);
    auto* in = h.Add(new ug_soundcard_in());
    auto* out = h.Add(new ug_soundcard_out());
    auto* vst = h.AddVstOut(1);
    EXPECT_EQ(in->GetPlugCount(), 12);
    h.Connect(in, 0, out, 0);
    h.Connect(in, 1, vst, ug_vst_out::PN_FIRST_AUDIO);
    h.Start();
    // The output starts at 1, so zeros afterwards show that the block was really written and not
    // just left alone.
    AudioChannels none, o(1, std::vector<float>(64, 1.0f));
    h.ProcessBlock(none, o, 64);
    for (float v : o[0]) EXPECT_EQ(v, 0.0f);
}

}  // namespace

#include <atomic>
#include <thread>

namespace {

TEST(MessagesThreads, NotificationsFromTheGuiThreadWhileRunning)
{
    EngineHarness h(44100.0f, 64);
    auto* dest = h.Add(new P());
    h.AddVstOut(0);
    h.Start();
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; i < kCount; ++i) {
            h.Master().PostUiNotify(dest, 1000 + i, i);
            if (i % 50 == 0) h.Master().GuiToDspQueue().Pump();  // the GUI idle work
        }
        // Keeps pumping after the last post, since messages may still be waiting to move on until
        // the receiver has them all.
        while (!done) {
            h.Master().GuiToDspQueue().Pump();
            std::this_thread::yield();
        }
    });
    int received = 0;
    // The block limit turns a lost message into a failed count instead of an endless loop.
    for (int block = 0; block < 200000 && received < kCount; ++block) {
        h.Master().Process(64);
        // The log keeps growing, so the count starts afresh after each block.
        received = 0;
        for (const auto& e : dest->log) received += e.kind == 'n';
    }
    // Set even when the limit was reached, so the thread can end. The assertion waits until after
    // the join, because leaving the test with a joinable thread would terminate the program.
    done = true;
    gui.join();
    ASSERT_EQ(received, kCount);
    int expected = 1000;
    for (const auto& e : dest->log) {
        if (e.kind != 'n') continue;
        // The posted numbers run from 1000 to 2999, so a swapped or repeated message breaks the
        // sequence even when the count is right.
        EXPECT_EQ(e.a, expected++);
    }
}

}  // namespace
