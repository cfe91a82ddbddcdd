#pragma once
// What an X key means to the window system: the virtual key of a KeySym
// (the unshifted one of the key) and the character a KeySym types. Any
// thread.

namespace vn::x11 {

struct VirtualKey {
    int code = 0;           // 0: a key the window system has no name for
    bool extended = false;  // the platform's extended keys (arrows, keypad Enter, right Ctrl and Alt...)
};

VirtualKey VirtualKeyOf(unsigned long keysym) noexcept;

// The character of a KeySym: Latin-1 and the Unicode KeySyms, the keypad's
// digits and signs, and the control characters of Backspace, Tab, Enter
// and Escape; 0 for keys that type nothing.
char32_t CharacterOf(unsigned long keysym) noexcept;

}  // namespace vn::x11
