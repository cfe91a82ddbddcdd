#pragma once
// A set of pixels made of rectangles, kept as horizontal bands: each band is
// a run of rows that share one sorted list of disjoint column spans. Clip
// regions, invalid regions and visible regions of windows are all this.
// A value type; any thread, one thread per object.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/gdi/WinTypes.h"

namespace vn::gdi {

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);
    static Region FromRects(std::span<const RECT> rects);

    bool IsEmpty() const noexcept { return bands_.empty(); }
    // The smallest rectangle holding the region; (0, 0, 0, 0) when empty.
    RECT Bounds() const noexcept;
    bool Contains(int x, int y) const noexcept;
    bool Intersects(const RECT& r) const noexcept;
    // Whether every pixel of r is in the region.
    bool ContainsRect(const RECT& r) const noexcept;
    // Disjoint rectangles, top to bottom, left to right.
    std::vector<RECT> Rects() const;
    std::size_t BandCount() const noexcept { return bands_.size(); }

    void Clear() noexcept { bands_.clear(); }
    void Offset(int dx, int dy) noexcept;

    Region& operator|=(const Region& other);
    Region& operator&=(const Region& other);
    Region& operator-=(const Region& other);
    Region& operator^=(const Region& other);
    Region& operator|=(const RECT& r) { return *this |= Region(r); }
    Region& operator&=(const RECT& r);
    Region& operator-=(const RECT& r) { return *this -= Region(r); }
    friend Region operator|(Region a, const Region& b) { return a |= b; }
    friend Region operator&(Region a, const Region& b) { return a &= b; }
    friend Region operator-(Region a, const Region& b) { return a -= b; }
    friend Region operator^(Region a, const Region& b) { return a ^= b; }
    friend Region operator&(Region a, const RECT& r) { return a &= r; }
    friend Region operator|(Region a, const RECT& r) { return a |= r; }
    friend Region operator-(Region a, const RECT& r) { return a -= r; }
    friend bool operator==(const Region& a, const Region& b) = default;

    // Calls fn(x0, x1) for each part [x0, x1) of row y's span [x0, x1) that
    // lies in the region, left to right.
    template <class Fn>
    void ForEachSpanPart(int y, int x0, int x1, Fn&& fn) const
    {
        const Band* band = FindBand(y);
        if (!band) return;
        for (std::size_t i = 0; i + 1 < band->xs.size(); i += 2) {
            int a = band->xs[i] > x0 ? band->xs[i] : x0;
            int b = band->xs[i + 1] < x1 ? band->xs[i + 1] : x1;
            if (a < b) fn(a, b);
            if (band->xs[i] >= x1) break;
        }
    }

private:
    struct Band {
        int top = 0;
        int bottom = 0;
        std::vector<int> xs;  // pairs [x0, x1), sorted, disjoint, not touching
        friend bool operator==(const Band&, const Band&) = default;
    };
    enum class Op { Union, Intersect, Subtract, Xor };

    const Band* FindBand(int y) const noexcept;
    static Region Combine(const Region& a, const Region& b, Op op);

    std::vector<Band> bands_;  // sorted by top, disjoint, no empty band, equal neighbours merged
};

}  // namespace vn::gdi
