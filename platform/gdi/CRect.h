/*
 * Adds constructors, arithmetic and comparison to the plain SIZE, POINT and RECT records by
 * deriving from them, without fields of their own, so the classes and records convert to each
 * other freely. Subtracting two points gives a size, and adding a size to a point gives a point
 * again. CRect does its harder geometry by calling the free functions of vn::gdi and assigning the
 * result back to itself. Edges are kept as given: a rectangle may have left greater than right
 * until NormalizeRect is called.
 */
#pragma once
// The class library's value types over the drawing records: CPoint, CSize
// and CRect, with the operations the panel code uses. Any thread.

#include "platform/gdi/WinTypes.h"

class CSize : public vn::gdi::SIZE {
public:
    constexpr CSize() noexcept : vn::gdi::SIZE{0, 0} {}
    constexpr CSize(int cx_, int cy_) noexcept : vn::gdi::SIZE{cx_, cy_} {}
    constexpr CSize(vn::gdi::SIZE s) noexcept : vn::gdi::SIZE(s) {}
    friend constexpr bool operator==(const CSize& a, const CSize& b) noexcept { return a.cx == b.cx && a.cy == b.cy; }
    constexpr CSize operator+(CSize o) const noexcept { return CSize(cx + o.cx, cy + o.cy); }
    constexpr CSize operator-(CSize o) const noexcept { return CSize(cx - o.cx, cy - o.cy); }
    constexpr CSize operator-() const noexcept { return CSize(-cx, -cy); }
    CSize& operator+=(CSize o) noexcept
    {
        cx += o.cx;
        cy += o.cy;
        return *this;
    }
    CSize& operator-=(CSize o) noexcept
    {
        cx -= o.cx;
        cy -= o.cy;
        return *this;
    }
};

class CPoint : public vn::gdi::POINT {
public:
    constexpr CPoint() noexcept : vn::gdi::POINT{0, 0} {}
    constexpr CPoint(int x_, int y_) noexcept : vn::gdi::POINT{x_, y_} {}
    constexpr CPoint(vn::gdi::POINT p) noexcept : vn::gdi::POINT(p) {}
    // Explicit, so a size turns into a point only where the caller writes the conversion out.
    constexpr explicit CPoint(vn::gdi::SIZE s) noexcept : vn::gdi::POINT{s.cx, s.cy} {}
    void Offset(int dx, int dy) noexcept
    {
        x += dx;
        y += dy;
    }
    void Offset(vn::gdi::POINT p) noexcept { Offset(p.x, p.y); }
    void SetPoint(int x_, int y_) noexcept
    {
        x = x_;
        y = y_;
    }
    friend constexpr bool operator==(const CPoint& a, const CPoint& b) noexcept { return a.x == b.x && a.y == b.y; }
    constexpr CPoint operator+(vn::gdi::POINT p) const noexcept { return CPoint(x + p.x, y + p.y); }
    constexpr CPoint operator+(vn::gdi::SIZE s) const noexcept { return CPoint(x + s.cx, y + s.cy); }
    // The distance between two positions is a size: (10, 8) minus (4, 3) gives (6, 5). Subtracting
    // a SIZE instead moves the point and keeps the type.
    constexpr CSize operator-(vn::gdi::POINT p) const noexcept { return CSize(x - p.x, y - p.y); }
    constexpr CPoint operator-(vn::gdi::SIZE s) const noexcept { return CPoint(x - s.cx, y - s.cy); }
    constexpr CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint& operator+=(vn::gdi::POINT p) noexcept
    {
        Offset(p.x, p.y);
        return *this;
    }
    CPoint& operator+=(vn::gdi::SIZE s) noexcept
    {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator-=(vn::gdi::POINT p) noexcept
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint& operator-=(vn::gdi::SIZE s) noexcept
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
};

class CRect : public vn::gdi::RECT {
public:
    constexpr CRect() noexcept : vn::gdi::RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) noexcept : vn::gdi::RECT{l, t, r, b} {}
    constexpr CRect(const vn::gdi::RECT& r) noexcept : vn::gdi::RECT(r) {}
    // A null pointer gives the all-zero rectangle here, while CopyRect with null leaves the old
    // value alone.
    CRect(const vn::gdi::RECT* r) noexcept : vn::gdi::RECT(r ? *r : vn::gdi::RECT{}) {}
    // The far edges are derived from the extent: point (10, 20) with size (30, 40) gives right 40
    // and bottom 60, so Width() returns 30 again.
    constexpr CRect(vn::gdi::POINT topLeft, vn::gdi::SIZE size) noexcept
        : vn::gdi::RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    {}
    constexpr CRect(vn::gdi::POINT topLeft, vn::gdi::POINT bottomRight) noexcept
        : vn::gdi::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {}

    // Signed: with left 80 and right 50 the width is -30, so normalize first if the edges may be
    // swapped.
    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr CSize Size() const noexcept { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const noexcept { return CPoint(left, top); }
    constexpr CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // Integer division drops the half: left 1 and right 4 give x = 2.
    constexpr CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    constexpr bool IsRectEmpty() const noexcept { return vn::gdi::IsRectEmpty(*this); }
    // Stricter than having no area: a zero-size rectangle at (5, 5) is not null.
    constexpr bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(vn::gdi::POINT p) const noexcept { return vn::gdi::PtInRect(*this, p); }

    void SetRect(int l, int t, int r, int b) noexcept { *this = CRect(l, t, r, b); }
    void SetRectEmpty() noexcept { *this = CRect(); }
    void CopyRect(const vn::gdi::RECT* r) noexcept
    {
        if (r) *this = CRect(*r);
    }
    void OffsetRect(int dx, int dy) noexcept { *this = vn::gdi::OffsetRectBy(*this, dx, dy); }
    void OffsetRect(vn::gdi::POINT p) noexcept { OffsetRect(p.x, p.y); }
    void OffsetRect(vn::gdi::SIZE s) noexcept { OffsetRect(s.cx, s.cy); }
    void InflateRect(int dx, int dy) noexcept { *this = vn::gdi::InflateRectBy(*this, dx, dy); }
    // Positive amounts push each side outwards: (10, 10, 20, 20) with 1, 2, 3, 4 becomes (9, 8,
    // 23, 24).
    void InflateRect(int l, int t, int r, int b) noexcept
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) noexcept { InflateRect(-dx, -dy); }
    // Nothing stops the sides from crossing: left 0 and right 10 deflated by 6 on both sides end
    // as left 6, right 4.
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect() noexcept
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The right edge must move first, because the shift is measured from the old left. With left
    // 10, right 30 and x = 15, right becomes 35, then left 15, and the width stays 20.
    void MoveToX(int x) noexcept
    {
        right += x - left;
        left = x;
    }
    void MoveToY(int y) noexcept
    {
        bottom += y - top;
        top = y;
    }
    void MoveToXY(int x, int y) noexcept
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(vn::gdi::POINT p) noexcept { MoveToXY(p.x, p.y); }
    bool IntersectRect(const vn::gdi::RECT* a, const vn::gdi::RECT* b) noexcept
    {
        return vn::gdi::IntersectRect(this, a, b);
    }
    bool UnionRect(const vn::gdi::RECT* a, const vn::gdi::RECT* b) noexcept { return vn::gdi::UnionRect(this, a, b); }
    // A null pointer compares as unequal.
    bool EqualRect(const vn::gdi::RECT* r) const noexcept { return r && *this == CRect(*r); }

    // Lets a CRect be passed where a RECT pointer is expected. The pointer is to this very object,
    // so writes through it change the rectangle, and it is valid only as long as the object lives.
    operator vn::gdi::RECT*() noexcept { return this; }
    operator const vn::gdi::RECT*() const noexcept { return this; }

    // Compares the edges exactly, so two rectangles without area at different places are unequal.
    friend constexpr bool operator==(const CRect& a, const CRect& b) noexcept
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    CRect& operator+=(vn::gdi::POINT p) noexcept
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(vn::gdi::POINT p) noexcept
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect operator+(vn::gdi::POINT p) const noexcept { return vn::gdi::OffsetRectBy(*this, p.x, p.y); }
    CRect operator-(vn::gdi::POINT p) const noexcept { return vn::gdi::OffsetRectBy(*this, -p.x, -p.y); }
    CRect operator&(const vn::gdi::RECT& r) const noexcept { return vn::gdi::IntersectRects(*this, r); }
    CRect operator|(const vn::gdi::RECT& r) const noexcept { return vn::gdi::UnionRects(*this, r); }
    CRect& operator&=(const vn::gdi::RECT& r) noexcept { return *this = *this & r; }
    CRect& operator|=(const vn::gdi::RECT& r) noexcept { return *this = *this | r; }
};
