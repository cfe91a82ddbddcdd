/*
 * Runs the work on its own thread with the mutex released, so Stop can set the flag while work is
 * under way.
 */
#include "modules/midi/BackgroundWorker.h"

bool BackgroundWorker::Start(std::function<void()> work)
{
    if (thread_.Joinable()) return false;
    work_ = std::move(work);
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
    }
    return thread_.Start([this] { Loop(); });
}

void BackgroundWorker::Stop() noexcept
{
    if (!thread_.Joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.Join();
}

void BackgroundWorker::Loop()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        work_();
        lock.lock();
        // The predicate catches a stop set while work_ ran, whose notification came before this
        // wait began.
        wake_.wait_for(lock, period_, [this] { return stop_; });
    }
}
