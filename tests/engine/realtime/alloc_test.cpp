// Counts heap allocations and mutex locks while the engine processes: the
// steady-state audio path must do neither (the counters of testkit replace
// the global operator new and pthread_mutex_lock for this executable).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "platform/vst2/Opcodes.h"
#include "platform/vst2/VstEvents.h"
#include "shell/CVarnolaAppVST.h"
#include "shell/EmbeddedProject.h"
#include "shell/PluginProject.h"
#include "shell/VnVstEntry.h"
#include "testkit/AllocationCounter.h"
#include "testkit/DspPatchRig.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"
#include "testkit/TestProjects.h"
#include "testkit/VoiceRig.h"

namespace {

struct Counting : vn::testkit::CountingScope {
    long Count() const { return Allocations(); }
};

// Runs `warm_up` blocks (pools and queues reach their size), then expects
// `blocks` more to neither allocate nor lock.
template <class Block>
void ExpectSteadyState(Block&& block, int warm_up, int blocks)
{
    // Both loops count k from 0, so a block that derives its events from k replays in the counted
    // run what it did in the warm-up, then goes on to higher values.
    for (int k = 0; k < warm_up; ++k) block(k);
    long allocations, locks;
    {
        // The counts are copied out before the scope closes and checked after it, so whatever
        // gtest allocates to report a failure stays out of them.
        Counting c;
        for (int k = 0; k < blocks; ++k) block(k);
        allocations = c.Count();
        locks = c.Locks();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

// Proves that the counters work, since the zeros expected by the other tests would mean nothing
// with a dead counter. One new with its delete counts as 1, and so does one lock with its unlock:
// releases are not counted.
TEST(Realtime, CountersSeeAllocationsAndLocks)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    Counting c;
    void* volatile p = ::operator new(16);
    ::operator delete(p);
    EXPECT_EQ(c.Count(), 1);
    std::mutex m;
    m.lock();
    m.unlock();
    EXPECT_EQ(c.Locks(), 1);
}

TEST(Realtime, SteadyStateProcessingNeitherAllocatesNorLocks)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    constexpr int kFrames = 256;
    EngineHarness h(44100.0f, kFrames);
    auto* in = h.AddVstIn(2);
    auto* out = h.AddVstOut(1);
    auto* g1 = h.Add(new ug_test_gain(0.5f));
    auto* g2 = h.Add(new ug_test_gain(0.25f));
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, g1, ug_test_gain::PN_IN);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, g2, ug_test_gain::PN_IN);
    h.Connect(g1, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);  // fan-in: an adder
    h.Connect(g2, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.Start();

    // The buffers get their full size here, before any counting; the block passes only pointers to
    // them.
    std::vector<float> l(kFrames, 0.5f), r(kFrames, -0.25f), o(kFrames);
    float* ins[2] = {l.data(), r.data()};
    float* outs[1] = {o.data()};
    auto block = [&](int k) {
        out->SetHostBuffers(outs, 1);
        in->SetHostBuffers(ins, 2);
        // The status is in the lowest byte: 0x90 is note-on, 0x3C key 60 and 0x40 velocity 64. The
        // time stamp moves through the block one frame per call, from 0 to 255, and then wraps.
        in->GetMidiOutput().SendShortMsg(out->sample_clock + static_cast<uint32_t>(k % kFrames), 0x00403C90u);
        h.Master().Process(kFrames);
        MidiByteFifo& fifo = out->GetMidiFifo();
        // Emptied after each block, as a host would do, so the notes of more than 2000 blocks
        // don't pile up in the fifo.
        while (!fifo.IsEmpty()) {
            MidiByteFifo::Record rec;
            fifo.Skip(fifo.Read(rec));
        }
    };
    ExpectSteadyState(block, 50, 2000);
    // Both gains feed the same pin, so the output is their sum: 0.25 - 0.0625 = 0.1875. This also
    // shows that the counted blocks really carried audio.
    EXPECT_FLOAT_EQ(o[10], 0.5f * 0.5f + -0.25f * 0.25f);
}

TEST(Realtime, PlayingVoicesNeitherAllocatesNorLocks)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    // Notes, steals, waiting notes, sustain, bend and voice retirement.
    VoiceRig rig(3, 1);
    rig.Start();
    ug_vst_in* in = rig.h.VstIn();
    ug_vst_out* out = rig.h.VstOut();
    std::vector<float> o(VoiceRig::kBlock);
    float* outs[1] = {o.data()};
    // The periods 7, 3, 11 and 13 share no factor, so the mix of notes, releases, sustain and
    // all-notes-off repeats only after 3003 blocks, which the 4000 counted ones cover. Within a
    // block the messages are sent in rising time order.
    auto block = [&](int k) {
        out->SetHostBuffers(outs, 1);
        in->SetHostBuffers(nullptr, 0);
        const midi_output& midi = in->GetMidiOutput();
        const uint32_t t = out->sample_clock;
        // Keys run from 48 to 66 in steps of 3.
        const uint32_t key = 48 + static_cast<uint32_t>(k % 7) * 3;
        midi.SendShortMsg(t + 1, 0x00600090u | key << 8);
        // Releases the key three steps lower: at k = 3 the new key is 57 and key 48 is let go.
        // When k % 7 is below 3 the result is under 48, a note-off for a key that was never
        // started.
        if (k % 3 == 0) midi.SendShortMsg(t + 5, 0x00000080u | (key - 9) << 8);
        // Controller 64 goes to 127 here and back to 0 five blocks later, so notes released in
        // between are held by the pedal.
        if (k % 11 == 0) midi.SendShortMsg(t + 7, 0x007F40B0u);
        if (k % 11 == 5) midi.SendShortMsg(t + 7, 0x000040B0u);
        if (k % 13 == 0) midi.SendShortMsg(t + 9, 0x000000B0u | 123u << 8);
        // Only the high seven bits of the bend are set, so k % 128 = 64 gives 64 * 128 = 8192, the
        // centre position.
        midi.SendShortMsg(t + 20, 0x000000E0u | static_cast<uint32_t>(k % 128) << 16);
        rig.h.Master().Process(VoiceRig::kBlock);
    };
    ExpectSteadyState(block, 200, 4000);
}

}  // namespace

namespace {

TEST(Realtime, MidiDrivenParametersNeitherAllocateNorLock)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    // Controllers through the patch automator into parameters, their module
    // pin, their MIDI echo of panel values and their reports to the GUI side.
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, MakeAutomationId(AT_CONTROL_CHANGE, 7));
    rig.AddFloat(501, MakeAutomationId(AT_PITCH_BEND), 128, false);
    rig.Start();
    // Counts the messages without reading or storing them, so the receiver adds no allocation of
    // its own.
    struct Drop : interThreadQueUser {
        void OnQueMessage(int32_t, int32_t, my_input_stream&) override { ++messages; }
        long messages = 0;
    } drop;
    interThreadQue& to_gui = rig.h.Host().GetDspToGuiQueue();
    std::vector<float> o(DspPatchRig::kBlock);
    float* outs[1] = {o.data()};
    auto block = [&](int k) {
        rig.vst_out->SetHostBuffers(outs, 1);
        rig.vst_in->SetHostBuffers(nullptr, 0);
        const uint32_t t = rig.vst_out->sample_clock;
        const midi_output& midi = rig.vst_in->GetMidiOutput();
        // Controller 7 with a value that changes on each block, so the parameter has something new
        // to pass on; k = 5 gives 0x000507B0.
        midi.SendShortMsg(t + static_cast<uint32_t>(k % DspPatchRig::kBlock),
                          0xB0u | 7u << 8 | static_cast<uint32_t>(k % 128) << 16);
        midi.SendShortMsg(t + 1, 0xE0u | static_cast<uint32_t>(k % 128) << 16);
        twin->SetNormalized(static_cast<float>(k % 100) / 100.0f);  // a host change on the audio thread
        rig.h.Master().Process(DspPatchRig::kBlock);
        MidiByteFifo& fifo = rig.vst_out->GetMidiFifo();
        while (!fifo.IsEmpty()) {
            MidiByteFifo::Record rec;
            fifo.Skip(fifo.Read(rec));
        }
        // The GUI side is played on this same thread, inside the counted loop, so taking the
        // reports out of the queue must not allocate or lock either.
        to_gui.Pump();
        to_gui.DispatchMessages(drop);
        rig.probe->log.clear();  // the test module's own record keeps its capacity
    };
    for (int k = 0; k < 200; ++k) block(k);

    long allocations, locks;
    {
        Counting c;
        for (int k = 0; k < 2000; ++k) block(k);
        allocations = c.Count();
        locks = c.Locks();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // Without this, a parameter path that did nothing would pass with two zeros. The sum includes
    // the warm-up blocks.
    EXPECT_GT(drop.messages, 100);  // the reports did travel
}

}  // namespace

namespace {

// Plays the host: it reports version 2400 and answers 0 to every other opcode. It uses neither
// heap nor mutex, so it adds nothing to the counts.
intptr_t QuietHost(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(RealtimeThreads, ThePlugInsHostCallsNeitherAllocateNorLock)
{
    if (!vn::testkit::CanCountAllocations()) GTEST_SKIP() << "the sanitizers own the allocator";
    // The level project through the entry points a host's audio thread
    // calls: parameter changes (queued for the audio side), MIDI events and
    // processing with MIDI going back to the host.
    static const std::vector<uint8_t> bytes = vn::testkit::ReadTestProject("level");
    // The opener is needed only while VnVstMain runs. It is taken back before the assertion below,
    // so a failed start can't leave it set for later tests.
    CVarnolaAppVST::SetProjectOpener([](CVarnolaAppBase*, std::u16string& error) -> std::unique_ptr<PluginProject> {
        return OpenProjectBytes(bytes, nullptr, error);
    });
    AEffect* e = VnVstMain(&QuietHost);
    CVarnolaAppVST::SetProjectOpener({});
    ASSERT_NE(e, nullptr);
    constexpr int32_t kFrames = 128;
    // Rate and block size are set while the plug-in is still off; effMainsChanged with 1 then
    // switches it on.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> l(kFrames, 0.5f), r(kFrames, -0.25f), ol(kFrames), orr(kFrames);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    // Has the layout of the SDK's event list with room for two pointers. It lives on the stack and
    // always points to the same note, which the block rewrites before it sends the list.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[2];
    } events{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    auto block = [&](int k) {
        note.deltaFrames = k % kFrames;
        note.midiData[0] = static_cast<char>(k % 2 ? 0x80 : 0x90);
        note.midiData[1] = static_cast<char>(40 + k % 30);
        note.midiData[2] = 100;
        e->setParameter(e, 0, static_cast<float>(k % 10) / 10.0f);
        // Events go in before the audio call because their deltaFrames, 0 to 127 here, count from
        // the start of the block processed next.
        e->dispatcher(e, effProcessEvents, 0, 0, &events, 0.0f);
        e->processReplacing(e, ins, outs, kFrames);
    };
    // Starting at -1 means that the checks for 0 can pass only if the audio thread stored its
    // counts.
    long allocations = -1, locks = -1;
    // Not the thread that made the instance: the host's audio thread, while
    // the GUI thread changes the parameter too (its messages reach the audio
    // side's queue).
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int k = 0; k < 300; ++k) block(k);
        {
            Counting c;
            for (int k = 0; k < 3000; ++k) block(k);
            allocations = c.Count();
            locks = c.Locks();
        }
        done = true;
    });
    // Keeps changing the parameter through warm-up and counting alike, until the audio thread
    // reports that it is done.
    for (int k = 0; !done.load(); ++k) {
        e->setParameter(e, 0, static_cast<float>(k % 7) / 7.0f);
        std::this_thread::yield();
    }
    // The counts and the output buffer are plain memory written by the other thread, so they may
    // be read only after the join.
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    // Two threads set the parameter in no fixed order, so the exact level can't be predicted.
    EXPECT_TRUE(std::isfinite(ol[10]));
    // Closing destroys the instance, so it comes last, when no other thread can still call into
    // it.
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
