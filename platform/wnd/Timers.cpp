/*
 * Keeps the running timers in one list, keyed by window and id, with the time at which each is
 * next due. SetTimer adds or restarts an entry, and FireDueTimers collects the due ones, sets
 * their next time and then calls their handlers. ForgetTimersOf drops all entries of a window.
 */
#include "platform/wnd/Timers.h"

#include <algorithm>
#include <vector>

#include "platform/wnd/Messaging.h"
#include "platform/wnd/WindowTree.h"

namespace vn::wnd {
namespace {

using detail::Now;

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    std::uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

std::vector<TimerEntry>& Timers()
{
    static std::vector<TimerEntry> timers;
    return timers;
}

// A period of 0 would leave a timer due again at the very moment it fired, so AnyTimerDue would
// keep answering true.
constexpr UINT kMinimumPeriod = 1;

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc)
{
    if (hwnd && !detail::Find(hwnd)) return 0;
    auto& timers = Timers();
    // Without a window the caller's id is ignored and the next one from the shared counter is
    // used.
    if (!hwnd) id = detail::System().nextTimerId++;
    const UINT period = std::max(milliseconds, kMinimumPeriod);
    for (TimerEntry& t : timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = period;
            t.due = Now() + period;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    }
    timers.push_back(TimerEntry{hwnd, id, period, Now() + period, proc});
    return hwnd ? (id ? id : 1) : id;
}

bool KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = Timers();
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

namespace detail {

bool AnyTimerDue()
{
    const std::uint64_t now = Now();
    for (const TimerEntry& t : Timers()) {
        if (t.due <= now) return true;
    }
    return false;
}

bool FireDueTimers()
{
    const std::uint64_t now = Now();
    // A copy: handlers start and stop timers.
    std::vector<TimerEntry> due;
    for (TimerEntry& t : Timers()) {
        if (t.due <= now) {
            due.push_back(t);
            // Counted from now, not from the missed time: period 100, due at 1000, served at 1350
            // fires once and is next due at 1450.
            t.due = now + t.elapse;
        }
    }
    for (const TimerEntry& t : due) {
        auto& timers = Timers();
        // An earlier handler in this loop may have killed this timer, so it is looked up again
        // before it fires.
        const bool alive = std::any_of(timers.begin(), timers.end(),
                                       [&](const TimerEntry& x) { return x.hwnd == t.hwnd && x.id == t.id; });
        if (!alive) continue;
        if (t.hwnd && !Find(t.hwnd)) continue;
        if (t.proc)
            t.proc(t.hwnd, WM_TIMER, t.id, static_cast<DWORD>(now));
        else if (t.hwnd)
            SendMessage(t.hwnd, WM_TIMER, t.id, 0);
    }
    return !due.empty();
}

void ForgetTimersOf(HWND hwnd)
{
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TimerEntry& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

}  // namespace detail
}  // namespace vn::wnd
