/*
 * Does set arithmetic and hit tests on pixel regions stored as sorted bands of rows. The operators
 * settle empty operands themselves and pass the rest to Combine, which cuts both inputs into
 * common horizontal strips and has CombineSpans merge the columns of each strip. Combine's output
 * is again sorted, disjoint and merged, and the queries rely on that order to search or stop
 * early.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

namespace vn::gdi {
namespace {

// The numbers follow the order of Region::Op, which Combine casts to int; reordering that enum
// changes the results here. The default case is Xor.
bool Inside(bool a, bool b, int op)
{
    switch (op) {
    case 0:
        return a || b;
    case 1:
        return a && b;
    case 2:
        return a && !b;
    default:
        return a != b;
    }
}

// Combines two sorted span lists by sweeping their edges.
void CombineSpans(const std::vector<int>* a, const std::vector<int>* b, int op, std::vector<int>& out)
{
    // A null list means the region has no pixels in this strip.
    out.clear();
    static const std::vector<int> kNone;
    const std::vector<int>& sa = a ? *a : kNone;
    const std::vector<int>& sb = b ? *b : kNone;
    std::size_t ia = 0, ib = 0;
    bool inA = false, inB = false, inOut = false;
    while (ia < sa.size() || ib < sb.size()) {
        int x;
        if (ib >= sb.size() || (ia < sa.size() && sa[ia] <= sb[ib]))
            x = sa[ia];
        else
            x = sb[ib];
        // Both lists take all their edges at x before the result is tested, so touching spans
        // join: the union of [0, 5) and [5, 9) emits only 0 and 9.
        while (ia < sa.size() && sa[ia] == x) {
            inA = !inA;
            ++ia;
        }
        while (ib < sb.size() && sb[ib] == x) {
            inB = !inB;
            ++ib;
        }
        bool now = Inside(inA, inB, op);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
}

}  // namespace

Region::Region(const RECT& r)
{
    // An empty rectangle adds no band, which keeps IsEmpty a plain test of the list.
    if (!IsRectEmpty(r)) bands_.push_back(Band{r.top, r.bottom, {r.left, r.right}});
}

Region Region::FromRects(std::span<const RECT> rects)
{
    Region result;
    for (const RECT& r : rects) result |= Region(r);
    return result;
}

RECT Region::Bounds() const noexcept
{
    if (bands_.empty()) return RECT{};
    // Band order gives top and bottom directly, but any band may reach furthest left or right, so
    // those need the scan.
    RECT r{bands_.front().xs.front(), bands_.front().top, bands_.front().xs.back(), bands_.back().bottom};
    for (const Band& b : bands_) {
        r.left = std::min(r.left, b.xs.front());
        r.right = std::max(r.right, b.xs.back());
    }
    return r;
}

const Region::Band* Region::FindBand(int y) const noexcept
{
    // Finds the first band starting below y; only the one before it can hold y, and y may still
    // fall in the gap after that band.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.top; });
    if (it == bands_.begin()) return nullptr;
    --it;
    return y < it->bottom ? &*it : nullptr;
}

bool Region::Contains(int x, int y) const noexcept
{
    const Band* band = FindBand(y);
    if (!band) return false;
    for (std::size_t i = 0; i + 1 < band->xs.size(); i += 2) {
        if (x < band->xs[i]) return false;
        if (x < band->xs[i + 1]) return true;
    }
    return false;
}

bool Region::Intersects(const RECT& r) const noexcept
{
    if (IsRectEmpty(r)) return false;
    for (const Band& b : bands_) {
        if (b.bottom <= r.top) continue;
        // Bands are sorted by top, so no later one can reach r. Edges that merely touch do not
        // count as an intersection.
        if (b.top >= r.bottom) break;
        for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) {
            if (b.xs[i] < r.right && b.xs[i + 1] > r.left) return true;
        }
    }
    return false;
}

bool Region::ContainsRect(const RECT& r) const noexcept
{
    // An empty rectangle counts as contained, even in an empty region. Otherwise r is contained
    // when subtracting the region leaves nothing.
    if (IsRectEmpty(r)) return true;
    Region rest(r);
    rest -= *this;
    return rest.IsEmpty();
}

std::vector<RECT> Region::Rects() const
{
    std::vector<RECT> out;
    for (const Band& b : bands_) {
        for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) out.push_back(RECT{b.xs[i], b.top, b.xs[i + 1], b.bottom});
    }
    return out;
}

void Region::Offset(int dx, int dy) noexcept
{
    // Shifting everything equally keeps order and gaps, so no bands need merging again.
    for (Band& b : bands_) {
        b.top += dy;
        b.bottom += dy;
        for (int& x : b.xs) x += dx;
    }
}

Region Region::Combine(const Region& a, const Region& b, Op op)
{
    std::vector<int> ys;
    ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
    for (const Band& band : a.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const Band& band : b.bands_) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    // No band starts or ends between two neighbouring values of ys, so within a strip each input
    // has one fixed span list or none.
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region out;
    std::vector<int> spans;
    // Strips are visited in ascending order, so these cursors only move forward through the bands.
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        int y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
        const std::vector<int>* sa = (ia < a.bands_.size() && a.bands_[ia].top <= y0) ? &a.bands_[ia].xs : nullptr;
        const std::vector<int>* sb = (ib < b.bands_.size() && b.bands_[ib].top <= y0) ? &b.bands_[ib].xs : nullptr;
        CombineSpans(sa, sb, static_cast<int>(op), spans);
        if (spans.empty()) continue;
        // Extending an adjoining band with equal spans keeps the form unique, which the memberwise
        // operator== needs. Rows 0-10 and 5-15 over the same columns make three strips but one
        // band, 0-15.
        if (!out.bands_.empty() && out.bands_.back().bottom == y0 && out.bands_.back().xs == spans) {
            out.bands_.back().bottom = y1;
        } else {
            out.bands_.push_back(Band{y0, y1, spans});
        }
    }
    return out;
}

Region& Region::operator|=(const Region& other)
{
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return *this = other;
    // Combine fills a separate region before the assignment, so other may be *this.
    return *this = Combine(*this, other, Op::Union);
}

Region& Region::operator&=(const Region& other)
{
    if (IsEmpty()) return *this;
    if (other.IsEmpty()) {
        bands_.clear();
        return *this;
    }
    return *this = Combine(*this, other, Op::Intersect);
}

Region& Region::operator&=(const RECT& r)
{
    // An empty r clears the region.
    return *this &= Region(r);
}

Region& Region::operator-=(const Region& other)
{
    if (IsEmpty() || other.IsEmpty()) return *this;
    return *this = Combine(*this, other, Op::Subtract);
}

Region& Region::operator^=(const Region& other)
{
    if (other.IsEmpty()) return *this;
    if (IsEmpty()) return *this = other;
    return *this = Combine(*this, other, Op::Xor);
}

}  // namespace vn::gdi
