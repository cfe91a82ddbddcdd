#pragma once
// Messages: sent at once to a window's procedure, or posted to the one
// queue that the idle turn drains. The idle turn is the window system's
// heartbeat, called from the host's GUI-thread idle (through the presenter)
// or by tests: it delivers the posted messages, fires due timers, lets
// windows with an invalid area paint, and ends the temporary class-library
// wrappers. GUI thread only.

#include <cstdint>
#include <functional>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// False for a dead window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// The platform's default handling of a message (painting, erasing, text,
// cursor, context menu and wheel passed up to the parent, closing, ...).
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// The oldest posted message for the window (null: any) in the range (0, 0:
// any); removes it with PM_REMOVE.
bool PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Runs the pre-translation hook (the class library's PreTranslateMessage
// chain), then the window procedure.
LRESULT DispatchMessage(const MSG* msg);
// Characters come already translated from the presenter; nothing to do.
bool TranslateMessage(const MSG* msg) noexcept;

// One idle turn; true when it did anything.
bool RunIdleTurn();
// Idle turns until one does nothing (at most maxTurns); the number run.
int RunUntilIdle(int maxTurns = 100);
// Whether posted messages, due timers or invalid windows wait.
bool HasPendingWork();

// The hook that sees every dispatched message first (true: handled).
// Answers the hook it replaces (to put back afterwards).
std::function<bool(MSG&)> SetPreTranslateHook(std::function<bool(MSG&)> hook);
// The innermost message being handled, or null.
const MSG* GetCurrentMessage() noexcept;
DWORD GetMessageTime() noexcept;

// Milliseconds of the window system's clock (timers, double clicks). Tests
// may drive it by hand; an empty function restores the monotonic clock.
std::uint64_t CurrentTime() noexcept;
void SetClockForTesting(std::function<std::uint64_t()> clock);

}  // namespace vn::wnd
