/*
 * Gives the window layer its scalar widths, opaque handles, callback signatures and the plain
 * records that its calls and messages carry. Message parameters hold two 16-bit halves: the MAKE
 * helpers pack them, and the readers built on LOWORD and HIWORD take them apart, restoring the
 * sign for coordinates and wheel steps. The records start out null, zero or empty, except for size
 * fields that are preset.
 */
#pragma once
// Scalar types, handles and message records of the window layer, as the
// panel code names them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/WinTypes.h"

namespace vn::wnd {

using vn::gdi::BOOL;
using vn::gdi::BYTE;
using vn::gdi::COLORREF;
using vn::gdi::DWORD;
using vn::gdi::HBITMAP;
using vn::gdi::HBRUSH;
using vn::gdi::HCURSOR;
using vn::gdi::HDC;
using vn::gdi::HFONT;
using vn::gdi::HGDIOBJ;
using vn::gdi::HICON;
using vn::gdi::HRGN;
using vn::gdi::LONG;
using vn::gdi::POINT;
using vn::gdi::RECT;
using vn::gdi::SIZE;
using vn::gdi::UINT;
using vn::gdi::WORD;

// Declared but not defined here, so each handle is a distinct pointer type: passing an HMENU where
// an HWND is wanted does not compile.
struct HWND__;
struct HMENU__;
struct HINSTANCE__;
using HWND = HWND__*;
using HMENU = HMENU__*;
using HINSTANCE = HINSTANCE__*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using SHORT = std::int16_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = std::intptr_t (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr WORD LOWORD(std::uintptr_t v) noexcept
{
    return static_cast<WORD>(v & 0xFFFF);
}
// Bits above the low 32 are dropped: 0x00050003 gives 5 here and 3 from LOWORD.
constexpr WORD HIWORD(std::uintptr_t v) noexcept
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) noexcept
{
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
// The packed value stays unsigned until the last cast, so with 64-bit pointers a negative high
// half does not sign-extend: 3 and -2 give 0xFFFE0003, a positive LPARAM.
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) noexcept
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
// Each coordinate keeps its low 16 bits only, so values from -32768 to 32767 survive the round
// trip through LParamToPoint; 40000 comes back as -25536.
constexpr LPARAM PointToLParam(POINT p) noexcept
{
    return MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
}
// Signed coordinates of a point in a message parameter.
constexpr int GET_X_LPARAM(LPARAM l) noexcept
{
    // Narrowing to SHORT before widening to int restores the sign: 0xFFFB reads as -5, not 65531.
    return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l)));
}
constexpr int GET_Y_LPARAM(LPARAM l) noexcept
{
    return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(l)));
}
constexpr POINT LParamToPoint(LPARAM l) noexcept
{
    return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) noexcept
{
    // Signed for the same reason: a high half of 0xFF88 is -120.
    return static_cast<SHORT>(HIWORD(w));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) noexcept
{
    return LOWORD(w);
}

// Special window handles.
inline HWND HwndValue(std::intptr_t v) noexcept
{
    return reinterpret_cast<HWND>(v);
}
inline const HWND HWND_TOP = nullptr;
// Marker values rather than addresses of windows; they must not be dereferenced.
inline const HWND HWND_BOTTOM = HwndValue(1);
inline const HWND HWND_TOPMOST = HwndValue(-1);
inline const HWND HWND_NOTOPMOST = HwndValue(-2);
inline const HWND HWND_DESKTOP = nullptr;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};

// Height precedes width and y precedes x, so positional initialisation has to follow that order.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;  // the control id of a child window
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    // Both names are views: the strings behind them must outlive the record's use.
    std::u16string_view lpszName;
    std::u16string_view lpszClass;
    DWORD dwExStyle = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = 0;
    RECT rcPaint{};
};

struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem{};
    UINT_PTR itemData = 0;
};

}  // namespace vn::wnd
