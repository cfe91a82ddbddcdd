#pragma once
// Mouse capture, keyboard focus, key state and the pointer position, and
// the entry through which the presenter (or a test) gives the window system
// what the user does. Injected input becomes the platform's messages:
//  - the mouse goes to the capture window, else to the deepest shown and
//    enabled window under the pointer (disabled ones swallow it); the
//    scroll bars we draw track presses themselves; classes with
//    CS_DBLCLKS get double clicks; a released right button becomes
//    WM_CONTEXTMENU in the default handling; the wheel goes to the window
//    under the pointer and climbs to its parents while unhandled;
//  - keys go to the focus window (the root when none has it) as
//    WM_KEYDOWN / WM_KEYUP (WM_SYSKEY... with Alt), each with its
//    characters as WM_CHAR after it; GetKeyState answers from the key
//    events given here.
// Every injected message passes the pre-translation hook first. GUI thread
// only.

#include <string_view>

#include "platform/wnd/WndTypes.h"

namespace vn::wnd {

HWND SetCapture(HWND hwnd);  // answers the previous capture window
bool ReleaseCapture();
HWND GetCapture() noexcept;

// Sends WM_KILLFOCUS to the old and WM_SETFOCUS to the new window; answers
// the old one. Null takes the focus away.
HWND SetFocus(HWND hwnd);
HWND GetFocus() noexcept;
HWND GetActiveWindow() noexcept;  // the root that holds the focus

// Bit 15 set while the key is down, bit 0 toggled (caps lock and kin).
SHORT GetKeyState(int virtualKey) noexcept;
SHORT GetAsyncKeyState(int virtualKey) noexcept;

bool GetCursorPos(POINT* screen) noexcept;
bool SetCursorPos(int x, int y) noexcept;
bool TrackMouseEvent(TRACKMOUSEEVENT* track) noexcept;

enum class MouseButton { Left, Right, Middle };

struct MouseEvent {
    enum Kind { Move, Press, Release, Wheel, HorizontalWheel, Leave };
    Kind kind = Move;
    MouseButton button = MouseButton::Left;
    POINT point{};       // in the root's window coordinates
    int wheelDelta = 0;  // multiples of 120; positive: away from the user (or to the right)
};

struct KeyEvent {
    bool down = true;
    int virtualKey = 0;
    int scanCode = 0;
    bool extended = false;
    bool repeat = false;       // a held key repeating
    std::u16string_view text;  // the characters the key gives (down only)
};

// The pointer or a key in the given root (which must be live).
void InjectMouse(HWND root, const MouseEvent& event);
void InjectKey(HWND root, const KeyEvent& event);
// The display gave the root the keyboard (it gets back the window that had
// the focus in it) or took it away (its focus window loses the focus).
void InjectFocus(HWND root, bool gained);
// The modifier keys as the display reports them with pointer events.
void SetModifierState(bool shift, bool control, bool alt) noexcept;

}  // namespace vn::wnd
