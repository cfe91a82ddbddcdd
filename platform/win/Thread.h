#pragma once
// Threads, thread ids and sleep.

#include <cstdint>
#include <functional>
#include <thread>

namespace vn::win {

// The operating system's id of a thread (never 0 for a live thread).
using ThreadId = std::uint32_t;

// Id of the calling thread. Any thread; no allocation.
ThreadId GetCurrentThreadId() noexcept;

// Sleeps at least `milliseconds`; 0 only yields the processor.
void Sleep(std::uint32_t milliseconds) noexcept;

// A joinable thread that knows its id. The destructor joins, so a Thread must
// not outlive what its body uses. Owner thread only (start, join, move).
class Thread {
public:
    Thread() = default;
    ~Thread();
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `body` on a new thread; false when one is still attached or the
    // system refused to create it. When it returns true, Id() is valid.
    bool Start(std::function<void()> body);
    // Waits for the body to return; nothing when no thread is attached.
    void Join() noexcept;
    bool Joinable() const noexcept { return thread_.joinable(); }
    ThreadId Id() const noexcept { return id_; }

private:
    std::thread thread_;
    ThreadId id_ = 0;
};

}  // namespace vn::win
