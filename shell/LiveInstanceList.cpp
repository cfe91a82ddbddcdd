/*
 * Gives every live plug-in object its idle turn, driven by the host's idle calls. Tick checks the
 * running flag and the elapsed time, then calls TimerProc, which takes the same recursive lock
 * again. The list holds bare pointers, so a plug-in must be removed before it is destroyed.
 */
#include "shell/LiveInstanceList.h"

#include <algorithm>

#include "platform/win/Clock.h"
#include "shell/VnVst.h"

LiveInstanceList& LiveInstanceList::Instance()
{
    static LiveInstanceList list;
    return list;
}

void LiveInstanceList::Add(VnVst* plugin)
{
    const std::lock_guard lock(mutex_);
    instances_.push_back(plugin);
}

void LiveInstanceList::Remove(VnVst* plugin)
{
    const std::lock_guard lock(mutex_);
    const auto it = std::find(instances_.begin(), instances_.end(), plugin);
    if (it != instances_.end()) instances_.erase(it);
}

std::vector<VnVst*> LiveInstanceList::Instances() const
{
    const std::lock_guard lock(mutex_);
    return instances_;
}

void LiveInstanceList::StopTimer()
{
    const std::lock_guard lock(mutex_);
    running_ = false;
}

bool LiveInstanceList::IsTimerRunning() const
{
    const std::lock_guard lock(mutex_);
    return running_;
}

void LiveInstanceList::RestartTimer()
{
    const std::lock_guard lock(mutex_);
    running_ = true;
    // Forgetting the last tick lets the next Tick run at once.
    ticked_ = false;
}

void LiveInstanceList::Tick()
{
    Tick(vn::win::MonotonicMilliseconds());
}

void LiveInstanceList::Tick(uint64_t now_ms)
{
    const std::lock_guard lock(mutex_);
    if (!running_) return;
    // After a tick at 1000, a call at 1024 returns and one at 1025 runs.
    if (ticked_ && now_ms - last_tick_ < kTimerPeriodMs) return;
    ticked_ = true;
    // Stamped before the work, so a Tick made from inside an idle turn within the period returns
    // early.
    last_tick_ = now_ms;
    TimerProc();
}

void LiveInstanceList::TimerProc()
{
    const std::lock_guard lock(mutex_);
    // An idle turn may delete an instance's entry (not itself): index walk.
    for (size_t i = 0; i < instances_.size(); ++i) instances_[i]->GetApp().OnIdle();
}
