#pragma once
// What a user does, as the presenter would give it: presses, drags and keys
// at points of a window, turned into injected input of its root.

#include <string_view>

#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd::test {

// A point of a window's client area in its root's window coordinates.
inline POINT InRoot(HWND h, POINT client)
{
    ClientToScreen(h, &client);
    HWND root = RootWindow(h);
    RECT r;
    GetWindowRect(root, &r);
    return POINT{client.x - r.left, client.y - r.top};
}

inline POINT CentreOf(HWND h)
{
    RECT c;
    GetClientRect(h, &c);
    return POINT{c.right / 2, c.bottom / 2};
}

inline void Mouse(HWND h, MouseEvent::Kind kind, POINT client, MouseButton button = MouseButton::Left)
{
    MouseEvent e;
    e.kind = kind;
    e.button = button;
    e.point = InRoot(h, client);
    InjectMouse(RootWindow(h), e);
}

inline void Press(HWND h, POINT client, MouseButton b = MouseButton::Left)
{
    Mouse(h, MouseEvent::Press, client, b);
}
inline void Release(HWND h, POINT client, MouseButton b = MouseButton::Left)
{
    Mouse(h, MouseEvent::Release, client, b);
}
inline void MoveTo(HWND h, POINT client)
{
    Mouse(h, MouseEvent::Move, client);
}

inline void Click(HWND h, POINT client, MouseButton b = MouseButton::Left)
{
    MoveTo(h, client);
    Press(h, client, b);
    Release(h, client, b);
    RunUntilIdle();
}
inline void Click(HWND h)
{
    Click(h, CentreOf(h));
}

inline void Wheel(HWND h, POINT client, int delta)
{
    MouseEvent e;
    e.kind = MouseEvent::Wheel;
    e.point = InRoot(h, client);
    e.wheelDelta = delta;
    InjectMouse(RootWindow(h), e);
}

// A key pressed and released in the root that holds `anyWindow`.
inline void Key(HWND anyWindow, int virtualKey, std::u16string_view text = {})
{
    HWND root = RootWindow(anyWindow);
    KeyEvent down;
    down.virtualKey = virtualKey;
    down.text = text;
    InjectKey(root, down);
    KeyEvent up;
    up.down = false;
    up.virtualKey = virtualKey;
    InjectKey(root, up);
}

// Characters typed one key each.
inline void Type(HWND anyWindow, std::u16string_view text)
{
    for (char16_t c : text) {
        constexpr int kOemKey = 0xBA;  // punctuation keys: never a command key
        int vk = kOemKey;
        if (c >= u'a' && c <= u'z')
            vk = c - u'a' + 'A';
        else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            vk = c;
        Key(anyWindow, vk, std::u16string_view(&c, 1));
    }
}

}  // namespace vn::wnd::test
