#pragma once
// Keys sent to a headless root window as the user would press them.
#include <string_view>

#include "platform/wnd/Input.h"

namespace vn::testkit {

// A key pressed and released; the characters go with the press.
inline void SendKey(vn::wnd::HWND root, int vk, std::u16string_view text = {})
{
    vn::wnd::KeyEvent k;
    k.virtualKey = vk;
    k.text = text;
    vn::wnd::InjectKey(root, k);
    k.down = false;
    k.text = {};
    vn::wnd::InjectKey(root, k);
}

// Ctrl+A: the edit box with the focus selects its whole text.
inline void SelectAll(vn::wnd::HWND root)
{
    vn::wnd::SetModifierState(false, true, false);
    SendKey(root, 'A', u"\x01");
    vn::wnd::SetModifierState(false, false, false);
}

}  // namespace vn::testkit
