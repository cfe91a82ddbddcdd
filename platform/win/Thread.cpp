/*
 * Wraps std::thread so that the owner knows the system's thread id as soon as Start returns. The
 * new thread sends its id through a promise before it runs the body, and Start waits for that.
 * Join, also used by the destructor and by move assignment, waits for the body and sets the id
 * back to 0.
 */
#include "platform/win/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <future>

namespace vn::win {

ThreadId GetCurrentThreadId() noexcept
{
    // Cached per thread, so each thread makes the system call once.
    thread_local const ThreadId id = static_cast<ThreadId>(::syscall(SYS_gettid));
    return id;
}

void Sleep(std::uint32_t milliseconds) noexcept
{
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

Thread::~Thread()
{
    Join();
}

Thread::Thread(Thread&& other) noexcept : thread_(std::move(other.thread_)), id_(other.id_)
{
    other.id_ = 0;
}

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        // Assigning over a joinable std::thread ends the process, so the old body is waited for
        // first.
        Join();
        thread_ = std::move(other.thread_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

bool Thread::Start(std::function<void()> body)
{
    if (thread_.joinable() || !body) return false;
    try {
        std::promise<ThreadId> started;
        // The future must be taken before the promise moves into the lambda.
        std::future<ThreadId> id = started.get_future();
        thread_ = std::thread([started = std::move(started), body = std::move(body)]() mutable {
            started.set_value(GetCurrentThreadId());
            // An exception must not end the host process; the body reports
            // its own failures.
            try {
                body();
            } catch (...) {}
        });
        id_ = id.get();
        return true;
    } catch (...) {
        return false;
    }
}

void Thread::Join() noexcept
{
    if (thread_.joinable()) {
        try {
            thread_.join();
        } catch (...) {}
    }
    id_ = 0;
}

}  // namespace vn::win
