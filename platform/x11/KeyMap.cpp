/*
 * Translates X KeySyms in two independent ways: VirtualKeyOf names the key, and CharacterOf names
 * what it types. Both are pure functions over constant data. Contiguous KeySym ranges are handled
 * by arithmetic and the rest by a table or a switch, with zero for what is not found.
 */
#include "platform/x11/KeyMap.h"

#include <array>

#include "platform/wnd/Messages.h"

#include <X11/keysym.h>

namespace vn::x11 {
namespace {

using namespace vn::wnd;

// One row of the table that VirtualKeyOf searches from the top. The flag tells apart keys that
// share a virtual key: the Home key is extended and Home on the keypad is not, while for Enter it
// is the other way round.
struct Entry {
    unsigned long keysym;
    int code;
    bool extended;
};

// The keys that are not letters, digits or function keys.
constexpr std::array kTable{
    Entry{XK_BackSpace, VK_BACK, false},
    Entry{XK_Tab, VK_TAB, false},
    Entry{XK_ISO_Left_Tab, VK_TAB, false},
    Entry{XK_Return, VK_RETURN, false},
    Entry{XK_KP_Enter, VK_RETURN, true},
    Entry{XK_Escape, VK_ESCAPE, false},
    Entry{XK_space, VK_SPACE, false},
    Entry{XK_Pause, VK_PAUSE, false},
    Entry{XK_Caps_Lock, VK_CAPITAL, false},
    Entry{XK_Num_Lock, VK_NUMLOCK, true},
    Entry{XK_Scroll_Lock, VK_SCROLL, false},
    Entry{XK_Print, VK_SNAPSHOT, true},
    Entry{XK_Prior, VK_PRIOR, true},
    Entry{XK_Next, VK_NEXT, true},
    Entry{XK_End, VK_END, true},
    Entry{XK_Home, VK_HOME, true},
    Entry{XK_Left, VK_LEFT, true},
    Entry{XK_Up, VK_UP, true},
    Entry{XK_Right, VK_RIGHT, true},
    Entry{XK_Down, VK_DOWN, true},
    Entry{XK_Insert, VK_INSERT, true},
    Entry{XK_Delete, VK_DELETE, true},
    Entry{XK_Help, VK_HELP, false},
    Entry{XK_Menu, VK_APPS, true},
    Entry{XK_Shift_L, VK_SHIFT, false},
    Entry{XK_Shift_R, VK_SHIFT, false},
    Entry{XK_Control_L, VK_CONTROL, false},
    Entry{XK_Control_R, VK_CONTROL, true},
    Entry{XK_Alt_L, VK_MENU, false},
    Entry{XK_Alt_R, VK_MENU, true},
    Entry{XK_Meta_L, VK_MENU, false},
    Entry{XK_Meta_R, VK_MENU, true},
    Entry{XK_ISO_Level3_Shift, VK_MENU, true},
    Entry{XK_Super_L, VK_LWIN, true},
    Entry{XK_Super_R, VK_RWIN, true},
    // The keypad with Num Lock off, then its signs.
    Entry{XK_KP_Home, VK_HOME, false},
    Entry{XK_KP_End, VK_END, false},
    Entry{XK_KP_Prior, VK_PRIOR, false},
    Entry{XK_KP_Next, VK_NEXT, false},
    Entry{XK_KP_Left, VK_LEFT, false},
    Entry{XK_KP_Right, VK_RIGHT, false},
    Entry{XK_KP_Up, VK_UP, false},
    Entry{XK_KP_Down, VK_DOWN, false},
    Entry{XK_KP_Insert, VK_INSERT, false},
    Entry{XK_KP_Delete, VK_DELETE, false},
    Entry{XK_KP_Begin, VK_CLEAR, false},
    Entry{XK_KP_Multiply, VK_MULTIPLY, false},
    Entry{XK_KP_Add, VK_ADD, false},
    Entry{XK_KP_Separator, VK_SEPARATOR, false},
    Entry{XK_KP_Subtract, VK_SUBTRACT, false},
    Entry{XK_KP_Decimal, VK_DECIMAL, false},
    Entry{XK_KP_Divide, VK_DIVIDE, true},
    // The punctuation keys of a US layout.
    Entry{XK_semicolon, VK_OEM_1, false},
    Entry{XK_equal, VK_OEM_PLUS, false},
    Entry{XK_comma, VK_OEM_COMMA, false},
    Entry{XK_minus, VK_OEM_MINUS, false},
    Entry{XK_period, VK_OEM_PERIOD, false},
    Entry{XK_slash, VK_OEM_2, false},
    Entry{XK_grave, VK_OEM_3, false},
    Entry{XK_bracketleft, VK_OEM_4, false},
    Entry{XK_backslash, VK_OEM_5, false},
    Entry{XK_bracketright, VK_OEM_6, false},
    Entry{XK_apostrophe, VK_OEM_7, false},
    Entry{XK_less, VK_OEM_102, false},
};

// KeySyms from this base up carry a Unicode code point as their offset.
constexpr unsigned long kUnicodeKeysyms = 0x01000000;
constexpr char32_t kLastUnicode = 0x10FFFF;

}  // namespace

VirtualKey VirtualKeyOf(unsigned long k) noexcept
{
    // Letters give the capital's code in either case: XK_c is 'A' + 2 = 'C'. Shift is a modifier,
    // not another key.
    if (k >= XK_a && k <= XK_z) return {static_cast<int>('A' + (k - XK_a)), false};
    if (k >= XK_A && k <= XK_Z) return {static_cast<int>('A' + (k - XK_A)), false};
    if (k >= XK_0 && k <= XK_9) return {static_cast<int>('0' + (k - XK_0)), false};
    // Keypad digits keep codes of their own: XK_KP_7 gives VK_NUMPAD0 + 7, not '7'.
    if (k >= XK_KP_0 && k <= XK_KP_9) return {static_cast<int>(VK_NUMPAD0 + (k - XK_KP_0)), false};
    if (k >= XK_F1 && k <= XK_F24) return {static_cast<int>(VK_F1 + (k - XK_F1)), false};
    for (const Entry& e : kTable)
        if (e.keysym == k) return {e.code, e.extended};
    // Code 0; the presenter still passes such a key on when it types text.
    return {};
}

char32_t CharacterOf(unsigned long k) noexcept
{
    // In these ranges the KeySym equals its Latin-1 character; the codes from 0x7F to 0x9F between
    // them are controls and left out.
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return static_cast<char32_t>(k);
    // 0x010020AC gives U+20AC, the euro sign. Testing against the base first keeps the unsigned
    // subtraction from wrapping.
    if (k >= kUnicodeKeysyms && k - kUnicodeKeysyms <= kLastUnicode) return static_cast<char32_t>(k - kUnicodeKeysyms);
    if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<char32_t>(U'0' + (k - XK_KP_0));
    switch (k) {
    case XK_BackSpace:
        return U'\b';
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return U'\t';
    // Both Enter keys type a carriage return, as the platform's character messages do, not a line
    // feed.
    case XK_Return:
    case XK_KP_Enter:
        return U'\r';
    case XK_Escape:
        return 0x1B;
    case XK_KP_Space:
        return U' ';
    case XK_KP_Multiply:
        return U'*';
    case XK_KP_Add:
        return U'+';
    case XK_KP_Subtract:
        return U'-';
    case XK_KP_Decimal:
        return U'.';
    case XK_KP_Divide:
        return U'/';
    case XK_KP_Equal:
        return U'=';
    default:
        // Arrows, function keys, modifiers and also Delete end here.
        return 0;
    }
}

}  // namespace vn::x11
