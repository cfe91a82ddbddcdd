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
    instances_.push_back(plugin);
}

void LiveInstanceList::Remove(VnVst* plugin)
{
    const auto it = std::find(instances_.begin(), instances_.end(), plugin);
    if (it != instances_.end()) instances_.erase(it);
}

void LiveInstanceList::RestartTimer()
{
    running_ = true;
    ticked_ = false;
}

void LiveInstanceList::Tick()
{
    Tick(vn::win::MonotonicMilliseconds());
}

void LiveInstanceList::Tick(uint64_t now_ms)
{
    if (!running_) return;
    if (ticked_ && now_ms - last_tick_ < kTimerPeriodMs) return;
    ticked_ = true;
    last_tick_ = now_ms;
    TimerProc();
}

void LiveInstanceList::TimerProc()
{
    // An idle turn may delete an instance's entry (not itself): index walk.
    for (size_t i = 0; i < instances_.size(); ++i) instances_[i]->GetApp().OnIdle();
}
