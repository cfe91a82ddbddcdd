/*
 * Turns injected pointer, key and focus events into window messages, and keeps the state they
 * depend on in the shared System() object: capture, focus, hover window, cursor, key bytes and the
 * last press. An injected event updates the cursor or key state first, then picks a target window,
 * then dispatches, so handlers that ask GetKeyState or GetCursorPos see the state after the event.
 * Messages run handlers at once, and a handler may destroy windows or move focus and capture. That
 * is why the code holds handles across sends and looks them up again with Find.
 */
#include "platform/wnd/Input.h"

#include <cstdlib>

#include "platform/wnd/Messaging.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemMetrics.h"
#include "platform/wnd/WindowTree.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
using namespace detail;

namespace {

// Bits of a key's byte in System().keys: kDown while the key is held, kToggled flipped by each
// fresh press.
constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// Walks up the parent links from hwnd, so top itself counts as inside, and a handle that Find does
// not know gives false.
bool InSubtree(const WindowObject* top, HWND hwnd)
{
    for (WindowObject* w = Find(hwnd); w; w = w->parent) {
        if (w == top) return true;
    }
    return false;
}

bool KeyDown(int vk)
{
    // The mask keeps the index within 0 to 255 whatever key code is passed.
    return (System().keys[static_cast<std::size_t>(vk & 0xFF)] & kDown) != 0;
}

// Reads the key table, so a press or release must be stored there before this builds the wParam of
// its message.
WPARAM MouseKeyFlags()
{
    WPARAM f = 0;
    if (KeyDown(VK_LBUTTON)) f |= MK_LBUTTON;
    if (KeyDown(VK_RBUTTON)) f |= MK_RBUTTON;
    if (KeyDown(VK_MBUTTON)) f |= MK_MBUTTON;
    if (KeyDown(VK_SHIFT)) f |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

// The window found, and whether the point lies in its client area (true) or on its frame (false).
struct Hit {
    WindowObject* window = nullptr;
    bool client = false;
};

// The deepest shown window under a point in w's window coordinates.
Hit HitAt(WindowObject* w, POINT windowPoint)
{
    const RECT c = ClientInWindow(w);
    // A point on the frame belongs to w itself, because children are placed in the client area
    // only.
    if (!vn::gdi::PtInRect(c, windowPoint)) return Hit{w, false};
    // Child rectangles are relative to the parent's client origin. With the client area at (4,
    // 24), window point (30, 50) becomes client point (26, 26), and a child at (20, 10) is then
    // searched with (6, 16).
    const POINT client{windowPoint.x - c.left, windowPoint.y - c.top};
    // The first shown child that contains the point wins, so the order of the children decides
    // between overlapping siblings.
    for (WindowObject* child : w->children) {
        if (child->Visible() && vn::gdi::PtInRect(child->rect, client))
            return HitAt(child, POINT{client.x - child->rect.left, client.y - child->rect.top});
    }
    return Hit{w, true};
}

// Screen to client coordinates. The result may be negative or beyond the client area, which is
// normal while a window has the capture and the pointer is elsewhere.
POINT ClientPoint(const WindowObject* w, POINT screen)
{
    const POINT o = WindowOriginOnScreen(w);
    const RECT c = ClientInWindow(w);
    return POINT{screen.x - o.x - c.left, screen.y - o.y - c.top};
}

// Stamps the message with the time and the stored cursor, then delivers it directly instead of
// queueing it. The handler has finished when this returns, so hwnd may be gone by then.
void Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), System().cursor};
    DispatchMessage(&m);
}

void SetKey(int vk, bool down)
{
    BYTE& k = System().keys[static_cast<std::size_t>(vk & 0xFF)];
    if (down) {
        // Only the change from up to down flips the toggle; a held key that repeats leaves it
        // alone.
        if (!(k & kDown)) k ^= kToggled;
        k |= kDown;
    } else {
        k &= static_cast<BYTE>(~kDown);
    }
}

// The generic modifier keys follow their left and right keys.
void SetKeyWithSides(int vk, bool down)
{
    SetKey(vk, down);
    auto both = [&](int generic, int left, int right) {
        // Releasing one side keeps the generic key down while the other is still held.
        if (vk == left || vk == right) SetKey(generic, KeyDown(left) || KeyDown(right));
        // An event that names only the generic key is booked on the left side, and the right side
        // is cleared.
        if (vk == generic) {
            SetKey(left, down);
            SetKey(right, false);
        }
    };
    both(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    both(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    both(VK_MENU, VK_LMENU, VK_RMENU);
}

int ButtonKey(MouseButton b)
{
    return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

UINT DownMessage(MouseButton b)
{
    return b == MouseButton::Left ? WM_LBUTTONDOWN : b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

// Records the window under the pointer and tells the one it left, if that window asked for it
// through TrackMouseEvent.
void UpdateHover(WindowObject* target)
{
    WindowSystem& s = System();
    const HWND next = target ? target->handle : nullptr;
    if (s.hover == next) return;
    const HWND old = s.hover;
    // Stored before the message goes out, so a handler that causes another hover update compares
    // against the new window.
    s.hover = next;
    if (WindowObject* o = Find(old); o && o->trackLeave) {
        // A leave request serves once; the window must call TrackMouseEvent again to get another
        // WM_MOUSELEAVE.
        o->trackLeave = false;
        SendMessage(old, WM_MOUSELEAVE);
    }
}

}  // namespace

// An unknown handle changes nothing and returns null, which is also the answer when no window had
// the capture before.
HWND SetCapture(HWND hwnd)
{
    if (!Find(hwnd)) return nullptr;
    WindowSystem& s = System();
    const HWND old = s.capture;
    s.capture = hwnd;
    // The new owner is already stored, so GetCapture in the old window's handler answers the new
    // one. Setting the same window again sends nothing.
    if (old && old != hwnd && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

bool ReleaseCapture()
{
    WindowSystem& s = System();
    const HWND old = s.capture;
    s.capture = nullptr;
    if (old && Find(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

// Drops a capture window that no longer exists, so callers get either a live window or null.
HWND GetCapture() noexcept
{
    WindowSystem& s = System();
    if (s.capture && !Find(s.capture)) s.capture = nullptr;
    return s.capture;
}

// Null also comes back when hwnd is unknown, in which case the focus stays where it was.
HWND SetFocus(HWND hwnd)
{
    if (hwnd && !Find(hwnd)) return nullptr;
    WindowSystem& s = System();
    HWND old = s.focus;
    if (old && !Find(old)) old = nullptr;
    if (old == hwnd) return old;
    // Stored before WM_KILLFOCUS, so the old window's handler sees the new focus and may itself
    // call SetFocus; the check after the send then stops this call from announcing a focus that
    // has moved on.
    s.focus = hwnd;
    if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd));
    // The handler may have moved the focus on already.
    if (s.focus != hwnd) return old;
    // Looked up only now, because the WM_KILLFOCUS handler may have destroyed the window.
    if (WindowObject* w = Find(hwnd)) {
        // The root remembers the window inside it that had the focus.
        if (!w->IsRoot()) RootOf(w)->root->lastFocus = hwnd;
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
    }
    return old;
}

HWND GetFocus() noexcept
{
    WindowSystem& s = System();
    if (s.focus && !Find(s.focus)) s.focus = nullptr;
    return s.focus;
}

HWND GetActiveWindow() noexcept
{
    WindowObject* w = Find(GetFocus());
    return w ? RootOf(w)->handle : nullptr;
}

// The high byte is filled so that a held key reads as negative: held and toggled gives 0xFF81,
// toggled alone gives 1.
SHORT GetKeyState(int virtualKey) noexcept
{
    const BYTE k = System().keys[static_cast<std::size_t>(virtualKey & 0xFF)];
    return static_cast<SHORT>(((k & kDown) ? 0xFF80 : 0) | (k & kToggled));
}

// Answers from the same injected table as GetKeyState, but without the toggle bit.
SHORT GetAsyncKeyState(int virtualKey) noexcept
{
    const BYTE k = System().keys[static_cast<std::size_t>(virtualKey & 0xFF)];
    return static_cast<SHORT>((k & kDown) ? 0x8000 : 0);
}

bool GetCursorPos(POINT* screen) noexcept
{
    if (!screen) return false;
    *screen = System().cursor;
    return true;
}

// Moves only the stored position; no mouse message results and the hover window stays as it is.
bool SetCursorPos(int x, int y) noexcept
{
    System().cursor = POINT{x, y};
    return true;
}

bool TrackMouseEvent(TRACKMOUSEEVENT* track) noexcept
{
    if (!track) return false;
    WindowObject* w = Find(track->hwndTrack);
    if (!w) return false;
    // Leave tracking is the only request acted on; TME_LEAVE with TME_CANCEL withdraws it.
    if (track->dwFlags & TME_LEAVE) w->trackLeave = !(track->dwFlags & TME_CANCEL);
    return true;
}

void SetModifierState(bool shift, bool control, bool alt) noexcept
{
    auto set = [](int vk, bool down) {
        BYTE& k = System().keys[static_cast<std::size_t>(vk)];
        // Changes only the held bit, so syncing the modifiers with a pointer event never flips a
        // toggle.
        k = down ? static_cast<BYTE>(k | kDown) : static_cast<BYTE>(k & ~kDown);
    };
    set(VK_SHIFT, shift);
    set(VK_CONTROL, control);
    set(VK_MENU, alt);
}

// Works in stages: store the cursor, let a scroll bar drag take the event, choose the target,
// update the button state, then dispatch by kind.
void InjectMouse(HWND rootHandle, const MouseEvent& event)
{
    WindowObject* root = Find(rootHandle);
    if (!root || !root->IsRoot()) return;
    WindowSystem& s = System();
    // The event's point counts from the root's top left corner, so adding the root's position
    // gives screen coordinates.
    const POINT screen{root->rect.left + event.point.x, root->rect.top + event.point.y};
    s.cursor = screen;
    if (event.kind == MouseEvent::Leave) {
        UpdateHover(nullptr);
        return;
    }
    // While a scroll bar is dragged it takes all pointer input except Leave. The left release must
    // clear the key here, since the code that normally does so is not reached.
    if (ScrollBarTracking()) {
        if (event.kind == MouseEvent::Move) TrackScrollBarMove(screen);
        if (event.kind == MouseEvent::Release && event.button == MouseButton::Left) {
            SetKey(VK_LBUTTON, false);
            EndScrollBarTracking();
        }
        return;
    }
    WindowObject* target = nullptr;
    bool client = true;
    // A capture window gets the event wherever the pointer is, and the point counts as being in
    // its client area.
    if (WindowObject* cap = Find(GetCapture())) {
        target = cap;
    } else {
        Hit hit = HitAt(root, event.point);
        target = hit.window;
        client = hit.client;
    }
    if (!target) return;
    const HWND h = target->handle;
    const POINT local = ClientPoint(target, screen);
    // Done before the flags are built, so a press message includes its own button and a release
    // does not. It also comes before the disabled check, so the button state stays right when the
    // event is swallowed.
    if (event.kind == MouseEvent::Press) SetKey(ButtonKey(event.button), true);
    if (event.kind == MouseEvent::Release) SetKey(ButtonKey(event.button), false);
    // A disabled window (or one inside a disabled one) swallows the pointer.
    if (!ReallyEnabled(target) && !GetCapture()) return;
    switch (event.kind) {
    case MouseEvent::Move: {
        UpdateHover(target);
        if (!GetCapture()) {
            // Only points on the frame need to ask the window which part was hit.
            const LRESULT hit = client ? HTCLIENT : SendMessage(h, WM_NCHITTEST, 0, PointToLParam(screen));
            SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                        MAKELPARAM(static_cast<unsigned>(hit), WM_MOUSEMOVE));
        }
        // The leave, hit test and cursor handlers have run by now, and one of them may have
        // destroyed the window.
        if (!Find(h)) return;
        if (client || GetCapture())
            Dispatch(h, WM_MOUSEMOVE, MouseKeyFlags(), PointToLParam(local));
        else
            Dispatch(h, WM_NCMOUSEMOVE, 0, PointToLParam(screen));
        return;
    }
    case MouseEvent::Press: {
        if (!client && !GetCapture()) {
            if (event.button == MouseButton::Left) {
                const LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, PointToLParam(screen));
                Dispatch(h, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), PointToLParam(screen));
            }
            return;
        }
        UINT message = DownMessage(event.button);
        const std::uint64_t now = Now();
        // A second press makes a double click when the class allows it and the window, button,
        // time and distance all match the press before.
        const bool dbl = (target->cls->style & CS_DBLCLKS) && s.lastPressWindow == h && s.lastPressMessage == message &&
                         now - s.lastPressTime <= GetDoubleClickTime() &&
                         std::abs(screen.x - s.lastPressPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                         std::abs(screen.y - s.lastPressPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
        if (dbl) {
            // The down and double click messages lie equally far apart for each button: 0x201
            // becomes 0x203 for the left, 0x204 becomes 0x206 for the right.
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            // Forgetting the press makes a third quick click start a new pair instead of another
            // double click.
            s.lastPressWindow = nullptr;
        } else {
            s.lastPressWindow = h;
            s.lastPressMessage = message;
            s.lastPressTime = now;
            s.lastPressPoint = screen;
        }
        Dispatch(h, message, MouseKeyFlags(), PointToLParam(local));
        return;
    }
    case MouseEvent::Release: {
        // Each up message follows its down message by one, as 0x202 follows 0x201.
        const UINT message = DownMessage(event.button) + 1;
        Dispatch(h, message, MouseKeyFlags(), PointToLParam(local));
        return;
    }
    case MouseEvent::Wheel:
    case MouseEvent::HorizontalWheel: {
        const UINT message = event.kind == MouseEvent::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // The low word holds the keys and the high word the signed delta. Unlike the button
        // messages, the wheel carries screen coordinates.
        Dispatch(h, message,
                 MAKEWPARAM(static_cast<unsigned>(MouseKeyFlags()), static_cast<unsigned>(event.wheelDelta)),
                 PointToLParam(screen));
        return;
    }
    case MouseEvent::Leave:
        return;
    }
}

void InjectKey(HWND rootHandle, const KeyEvent& event)
{
    WindowObject* root = Find(rootHandle);
    if (!root) return;
    // Must be read before the table is updated, as it feeds the "previously down" bit below.
    const bool wasDown = KeyDown(event.virtualKey);
    SetKeyWithSides(event.virtualKey, event.down);
    WindowObject* target = Find(GetFocus());
    if (!target) target = RootOf(root);
    if (!ReallyEnabled(target)) return;
    const HWND h = target->handle;
    const bool alt = KeyDown(VK_MENU);
    const UINT message = event.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // The lParam holds a repeat count of 1, the scan code in bits 16 to 23, extended in 24, Alt in
    // 29, previously down in 30 and release in 31. Scan code 0x1E gives 0x001E0001 on first press
    // and 0xC01E0001 on release.
    std::uint32_t l = 1u | (static_cast<std::uint32_t>(event.scanCode & 0xFF) << 16);
    if (event.extended) l |= 1u << 24;
    if (alt) l |= 1u << 29;
    if ((event.down && (wasDown || event.repeat)) || !event.down) l |= 1u << 30;
    if (!event.down) l |= 1u << 31;
    Dispatch(h, message, static_cast<WPARAM>(event.virtualKey), static_cast<LPARAM>(l));
    if (!event.down) return;
    // One message goes out per UTF-16 unit, so a character outside the basic plane arrives as two.
    // The window is checked each time because the previous message may have destroyed it.
    for (char16_t c : event.text) {
        if (!Find(h)) return;
        Dispatch(h, alt ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(c), static_cast<LPARAM>(l & 0xFFFFu));
    }
}

void InjectFocus(HWND rootHandle, bool gained)
{
    WindowObject* root = Find(rootHandle);
    if (!root || !root->root) return;
    const HWND focus = GetFocus();
    if (gained) {
        // The focus is already inside this root, so a repeated notice does not disturb it.
        if (focus && InSubtree(root, focus)) return;
        const HWND back = root->root->lastFocus;
        WindowObject* w = Find(back);
        // The remembered window may have been destroyed, moved to another root, hidden or disabled
        // since. Then nothing gets the focus, and InjectKey falls back to the root.
        if (w && InSubtree(root, back) && ReallyVisible(w) && ReallyEnabled(w)) SetFocus(back);
        return;
    }
    if (focus && InSubtree(root, focus)) {
        // Saved here because SetFocus(nullptr) records nothing, and SetFocus never records the
        // root itself.
        root->root->lastFocus = focus;
        SetFocus(nullptr);
    }
}

}  // namespace vn::wnd
