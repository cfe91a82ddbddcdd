#pragma once
// The scalar types, colour values, geometry records and handle types of the
// platform's drawing interface, as the panel code names them. Handles are
// opaque values into the tables of this layer (never pointers to objects):
// a stale or foreign handle is refused, never followed.

#include <algorithm>
#include <cstdint>

namespace vn::gdi {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;

// A colour value as the platform writes it: 0x00BBGGRR (red in the low byte).
using COLORREF = std::uint32_t;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

constexpr COLORREF RGB(int r, int g, int b) noexcept
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c) noexcept
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) noexcept
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) noexcept
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// A surface word 0x00RRGGBB from a colour value and back.
constexpr std::uint32_t ColorToPixel(COLORREF c) noexcept
{
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
constexpr COLORREF PixelToColor(std::uint32_t p) noexcept
{
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are outside the rectangle.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

// Rectangle helpers with the platform's rules: a rectangle with
// right <= left or bottom <= top is empty; PtInRect excludes the right and
// bottom edges.
constexpr bool IsRectEmpty(const RECT& r) noexcept
{
    return r.right <= r.left || r.bottom <= r.top;
}
constexpr bool PtInRect(const RECT& r, POINT p) noexcept
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
constexpr RECT MakeRect(LONG l, LONG t, LONG r, LONG b) noexcept
{
    return RECT{l, t, r, b};
}
constexpr LONG RectWidth(const RECT& r) noexcept
{
    return r.right - r.left;
}
constexpr LONG RectHeight(const RECT& r) noexcept
{
    return r.bottom - r.top;
}
constexpr RECT OffsetRectBy(RECT r, LONG dx, LONG dy) noexcept
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
constexpr RECT InflateRectBy(RECT r, LONG dx, LONG dy) noexcept
{
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}
// The common part; an empty result is (0, 0, 0, 0).
constexpr RECT IntersectRects(const RECT& a, const RECT& b) noexcept
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsRectEmpty(r) ? RECT{} : r;
}
// The bounding rectangle; empty inputs do not count.
constexpr RECT UnionRects(const RECT& a, const RECT& b) noexcept
{
    if (IsRectEmpty(a)) return IsRectEmpty(b) ? RECT{} : b;
    if (IsRectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Win32-style functions over the records (TRUE/FALSE as bool).
inline bool SetRect(RECT* r, int l, int t, int rr, int b) noexcept
{
    if (!r) return false;
    *r = RECT{l, t, rr, b};
    return true;
}
inline bool SetRectEmpty(RECT* r) noexcept
{
    return SetRect(r, 0, 0, 0, 0);
}
inline bool CopyRect(RECT* dst, const RECT* src) noexcept
{
    if (!dst || !src) return false;
    *dst = *src;
    return true;
}
inline bool OffsetRect(RECT* r, int dx, int dy) noexcept
{
    if (!r) return false;
    *r = OffsetRectBy(*r, dx, dy);
    return true;
}
inline bool InflateRect(RECT* r, int dx, int dy) noexcept
{
    if (!r) return false;
    *r = InflateRectBy(*r, dx, dy);
    return true;
}
inline bool IntersectRect(RECT* dst, const RECT* a, const RECT* b) noexcept
{
    if (!dst || !a || !b) return false;
    *dst = IntersectRects(*a, *b);
    return !IsRectEmpty(*dst);
}
inline bool UnionRect(RECT* dst, const RECT* a, const RECT* b) noexcept
{
    if (!dst || !a || !b) return false;
    *dst = UnionRects(*a, *b);
    return !IsRectEmpty(*dst);
}
inline bool EqualRect(const RECT* a, const RECT* b) noexcept
{
    return a && b && *a == *b;
}
inline bool IsRectEmpty(const RECT* r) noexcept
{
    return !r || IsRectEmpty(*r);
}
inline bool PtInRect(const RECT* r, POINT p) noexcept
{
    return r && PtInRect(*r, p);
}

// Handles. Each kind is its own type so that the compiler keeps them apart;
// HGDIOBJ takes any drawing object.
struct HDC__;
struct HPEN__;
struct HBRUSH__;
struct HFONT__;
struct HBITMAP__;
struct HRGN__;
struct HPALETTE__;
struct HICON__;
using HDC = HDC__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;
using HICON = HICON__*;
using HCURSOR = HICON;
using HGDIOBJ = void*;

}  // namespace vn::gdi
