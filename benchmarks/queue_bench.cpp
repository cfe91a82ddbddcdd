// Throughput of the inter-thread message queue: messages and bytes per second
// for payloads from a header-only message to one longer than the ring.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"

namespace {

class Sink : public interThreadQueUser {
public:
    void OnQueMessage(int32_t, int32_t, my_input_stream& stream) override
    {
        const int n = stream.Remaining();
        if (static_cast<int>(buffer.size()) < n) buffer.resize(static_cast<size_t>(n));
        stream.Read(buffer.data(), n);
        received.fetch_add(1, std::memory_order_release);
    }
    std::vector<uint8_t> buffer;
    std::atomic<int64_t> received{0};
};

void Send(interThreadQue& q, const std::vector<uint8_t>& payload)
{
    my_msg_que_output_stream s(q, 7, "sdk");
    s << static_cast<int32_t>(payload.size());
    s.Write(payload.data(), static_cast<int>(payload.size()));
    s.Send();
}

// One thread writes, pumps and reads: the cost of the queue operations alone.
void BM_QueueSameThread(benchmark::State& state)
{
    const auto payload_bytes = static_cast<int>(state.range(0));
    interThreadQue q(32768);
    Sink sink;
    const std::vector<uint8_t> payload(static_cast<size_t>(payload_bytes), 0x5A);
    for (auto _ : state) {
        Send(q, payload);
        while (!q.IsEmpty()) {
            q.Pump();
            q.DispatchMessages(sink);
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (payload_bytes + interThreadQue::kHeaderBytes));
}
BENCHMARK(BM_QueueSameThread)->Arg(0)->Arg(16)->Arg(256)->Arg(4096)->Arg(40000);

// A writer thread (the GUI side: sends and pumps) and the benchmark thread as
// reader (the audio side: dispatches), batches of messages per iteration.
void BM_QueueTwoThreads(benchmark::State& state)
{
    const auto payload_bytes = static_cast<int>(state.range(0));
    constexpr int kBatch = 256;
    interThreadQue q(32768);
    Sink sink;
    std::atomic<int64_t> requested{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::vector<uint8_t> payload(static_cast<size_t>(payload_bytes), 0x5A);
        int64_t sent = 0;
        while (!stop.load(std::memory_order_acquire)) {
            const int64_t want = requested.load(std::memory_order_acquire);
            while (sent < want) {
                Send(q, payload);
                ++sent;
                if ((sent & 7) == 0) q.Pump();
            }
            q.Pump();
        }
    });
    int64_t expected = 0;
    for (auto _ : state) {
        expected += kBatch;
        requested.store(expected, std::memory_order_release);
        while (sink.received.load(std::memory_order_acquire) < expected) q.DispatchMessages(sink);
    }
    stop.store(true, std::memory_order_release);
    writer.join();
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * (payload_bytes + interThreadQue::kHeaderBytes));
}
BENCHMARK(BM_QueueTwoThreads)->Arg(0)->Arg(16)->Arg(256)->Arg(4096)->Arg(40000)->UseRealTime();

}  // namespace
