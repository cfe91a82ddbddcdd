#pragma once
#include <atomic>
#include <cstdint>

#include "engine/InterThreadQueBase.h"
#include "engine/MyLinkedBlockQue.h"
#include "engine/lock_free_fifo.h"

// Ring sizes of an instance's two queues: GUI to audio (the audio master's)
// and audio to GUI (the application's). Longer traffic waits in the writer's
// overflow queue.
inline constexpr int kGuiToDspQueueBytes = 32768;
inline constexpr int kDspToGuiQueueBytes = 10000;

class QueClient;
class interThreadQueUser;

// One direction of message traffic between the GUI thread and the audio
// thread: a lock-free ring for one writer and one reader, an unbounded
// overflow queue so that the writer never waits or loses bytes, and a side
// queue on the reader's side for messages longer than the ring.
//
// A message is a 12-byte header (int32 target handle, int32 id, int32 payload
// length) followed by exactly length payload bytes.
//
// Threads: the writer thread alone calls Push, Commit, Pump, ScheduleClient,
// IsEmpty and ReadableBytes and touches the overflow queue and the waiting
// list; the reader thread alone calls DispatchMessages and touches the side
// queue and the pending header. The ring's two published indices are the only
// words the two sides share; InFifoMode and RingFreeSpace may also be read
// from any thread for display. Reset and destruction: only while neither side
// runs.
class interThreadQue : public InterThreadQueBase {
public:
    static constexpr int kHeaderBytes = 12;
    // A waiting client is served only while the ring has more free bytes.
    static constexpr int kClientMinFreeBytes = 1000;

    explicit interThreadQue(int ring_size);
    ~interThreadQue() override;

    void Push(int count, const void* bytes) override;
    // Pops from the ring (reader thread).
    void Pop(int count, void* out) override;
    // Publishes the bytes pushed so far; in overflow mode only the pump does.
    void Commit() override;
    bool IsEmpty() const override;
    int ReadableBytes() const override;
    void Reset() override;

    // Writer thread. now: the client writes at once. Otherwise it joins the
    // waiting list (at most once) and is served by a later pump.
    void ScheduleClient(QueClient* client, bool now);

    // Writer thread. Moves overflow bytes into the ring and publishes them;
    // with no overflow, serves waiting clients while the ring has room.
    void Pump();

    // Reader thread. Hands every complete message to user; a message whose
    // payload has not fully arrived waits for the next call. Never throws.
    void DispatchMessages(interThreadQueUser& user) noexcept;

    // False while messages wait in the overflow queue. Exact on the writer
    // thread; any other thread may read it for display (the queue monitor).
    bool InFifoMode() const noexcept { return fifo_mode_.load(std::memory_order_relaxed); }
    int RingSize() const noexcept { return ring_.Size(); }
    int RingCapacity() const noexcept { return ring_.Capacity(); }
    // Exact on the writer thread; a snapshot for display on any other.
    int RingFreeSpace() const noexcept { return ring_.FreeSpace(); }

private:
    friend class QueClient;
    void WriteClient(QueClient* client);
    void RemoveWaiting(QueClient* client) noexcept;
    void ClearWaiting() noexcept;
    // The client's links once it is off the list: it may be scheduled again.
    static void MarkUnqueued(QueClient* client) noexcept;
    void Dispatch(InterThreadQueBase& source, interThreadQueUser& user) noexcept;

    void SetFifoMode(bool on) noexcept { fifo_mode_.store(on, std::memory_order_relaxed); }

    // Written by the writer only; atomic because the monitor reads it.
    std::atomic<bool> fifo_mode_{true};
    lock_free_fifo ring_;
    MyLinkedBlockQue overflow_;       // writer
    QueClient* wait_head_ = nullptr;  // writer
    QueClient* wait_tail_ = nullptr;
    MyLinkedBlockQue side_;  // reader
    bool pending_ = false;   // reader: header read, payload not yet complete
    int32_t msg_handle_ = 0;
    int32_t msg_id_ = 0;
    int32_t msg_length_ = 0;
};
