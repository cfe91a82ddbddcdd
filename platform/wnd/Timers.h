#pragma once
// Timers, served by the idle turn: a due timer sends WM_TIMER (or calls its
// procedure) once however late the turn comes, then waits its period again.
// GUI thread only.

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

// With a window: the id given (an existing timer of that id restarts).
// Without one: a new id. 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
bool KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace vn::wnd

namespace vn::wnd::detail {
// Fires the due timers; true when any fired.
bool FireDueTimers();
bool AnyTimerDue();
void ForgetTimersOf(HWND hwnd);
}  // namespace vn::wnd::detail
