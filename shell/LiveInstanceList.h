#pragma once
// The process-wide list of live plug-in objects and the shared 25 ms timer
// that gives each one its idle turn. There is no window-less thread timer
// on this platform: the host's GUI-thread idle calls (effIdle, effEditIdle)
// drive it through Tick, which runs the timer work when a period has passed.
// Hosts make and close instances on more than one thread: the list is
// locked (never on the audio thread). An idle turn may remove an instance's
// entry from inside TimerProc, so the lock is recursive.
#include <cstdint>
#include <mutex>
#include <vector>

class VnVst;

class LiveInstanceList {
public:
    static constexpr uint64_t kTimerPeriodMs = 25;

    static LiveInstanceList& Instance();

    void Add(VnVst* plugin);
    void Remove(VnVst* plugin);
    void StopTimer();
    void RestartTimer();
    bool IsTimerRunning() const;

    // A host idle call at `now_ms` (monotonic): runs TimerProc when the
    // timer runs and a period has passed since the last tick.
    void Tick(uint64_t now_ms);
    void Tick();
    // One timer period's work: every instance's idle turn, in order.
    void TimerProc();

    std::vector<VnVst*> Instances() const;

private:
    LiveInstanceList() = default;

    mutable std::recursive_mutex mutex_;
    std::vector<VnVst*> instances_;  // not owned, in order of entry
    uint64_t last_tick_ = 0;
    bool running_ = true;
    bool ticked_ = false;
};
