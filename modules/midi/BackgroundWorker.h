#pragma once
// A thread that does a module's file work beside the audio thread: it runs
// its work function about every period until stopped. The audio thread
// never talks to it except through the atomics the work function reads, so
// it never waits for it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/win/Thread.h"

class BackgroundWorker {
public:
    explicit BackgroundWorker(std::chrono::milliseconds period) : period_(period) {}
    ~BackgroundWorker() { Stop(); }
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Owner thread (the GUI thread while the engine opens). False when the
    // system gives no thread.
    bool Start(std::function<void()> work);
    // Owner thread: waits until the work function has returned for the last
    // time; nothing when not started.
    void Stop() noexcept;
    bool Running() const noexcept { return thread_.Joinable(); }

private:
    void Loop();

    std::chrono::milliseconds period_;
    std::function<void()> work_;
    std::mutex mutex_;  // guards stop_ for the wait; never taken by the audio thread
    std::condition_variable wake_;
    bool stop_ = false;
    vn::win::Thread thread_;
};
