// Counts heap allocations while the engine processes: the steady-state audio
// path must not allocate. Global operator new is replaced for this whole test
// executable; it counts only while a test has switched counting on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t n)
{
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counting {
    Counting() { g_allocations = 0; g_counting = true; }
    ~Counting() { g_counting = false; }
    long Count() const { return g_allocations.load(); }
};

TEST(Realtime, CounterSeesAllocations)
{
    Counting c;
    void* volatile p = ::operator new(16);
    ::operator delete(p);
    EXPECT_EQ(c.Count(), 1);
}

TEST(Realtime, SteadyStateProcessingDoesNotAllocate)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "events are not pooled under the address sanitizer";
#endif
    constexpr int kFrames = 256;
    EngineHarness h(44100.0f, kFrames);
    auto* in = h.AddVstIn(2);
    auto* out = h.AddVstOut(1);
    auto* g1 = h.Add(new ug_test_gain(0.5f));
    auto* g2 = h.Add(new ug_test_gain(0.25f));
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO, g1, ug_test_gain::PN_IN);
    h.Connect(in, ug_vst_in::PN_FIRST_AUDIO + 1, g2, ug_test_gain::PN_IN);
    h.Connect(g1, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);   // fan-in: an adder
    h.Connect(g2, ug_test_gain::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, out, ug_vst_out::PN_MIDI_IN);
    h.Start();

    std::vector<float> l(kFrames, 0.5f), r(kFrames, -0.25f), o(kFrames);
    float* ins[2] = {l.data(), r.data()};
    float* outs[1] = {o.data()};
    auto block = [&](int k) {
        out->SetHostBuffers(outs, 1);
        in->SetHostBuffers(ins, 2);
        in->GetMidiOutput().SendShortMsg(out->sample_clock + static_cast<uint32_t>(k % kFrames), 0x00403C90u);
        h.Master().Process(kFrames);
        MidiByteFifo& fifo = out->GetMidiFifo();
        while (!fifo.IsEmpty()) {
            MidiByteFifo::Record rec;
            fifo.Skip(fifo.Read(rec));
        }
    };
    for (int k = 0; k < 50; ++k) block(k);   // warm-up: pools and queues reach their size

    long allocations;
    {
        Counting c;
        for (int k = 0; k < 2000; ++k) block(k);
        allocations = c.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FLOAT_EQ(o[10], 0.5f * 0.5f + -0.25f * 0.25f);
}

}  // namespace
