#pragma once
// Inside the drawing layer: the pixel rules. Lines, ellipse rows and polygon
// spans are computed in surface coordinates and written through a clip
// region with a mix mode. Not for use outside platform/gdi.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace vn::gdi::detail {

// Mix of pen p and destination d by a mix mode (R2_...); the truth table of
// mode - 1 is indexed by (p << 1) | d, bit by bit.
inline std::uint32_t ApplyRop2(int rop2, std::uint32_t p, std::uint32_t d) noexcept
{
    if (rop2 == R2_COPYPEN) return p;
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (table & (1u << i)) r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
    }
    return r & 0x00FFFFFF;
}

// Raster operation code (the third byte of a ROP3 value) over pattern,
// source and destination, indexed by (p << 2) | (s << 1) | d.
inline std::uint32_t ApplyRop3(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) noexcept
{
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r & 0x00FFFFFF;
}

// Writes spans and pixels of one colour through a clip with a mix mode.
class SpanWriter {
public:
    SpanWriter(Surface& surface, const Region& clip, std::uint32_t pixel, int rop2) noexcept
        : s_(surface), clip_(clip), pixel_(surface.Representable(pixel & 0x00FFFFFF)), rop2_(rop2)
    {}

    // Row y, columns [x0, x1).
    void Span(int y, int x0, int x1) const noexcept
    {
        if (x0 >= x1) return;
        clip_.ForEachSpanPart(y, x0, x1, [&](int a, int b) { Write(y, a, b); });
    }
    void Pixel(int x, int y) const noexcept { Span(y, x, x + 1); }

private:
    void Write(int y, int a, int b) const noexcept
    {
        if (rop2_ == R2_NOP) return;
        if (s_.Format() == PixelFormat::Rgb32 && rop2_ == R2_COPYPEN) {
            std::uint32_t* row = s_.Row32(y);
            for (int x = a; x < b; ++x) row[x] = pixel_;
            return;
        }
        for (int x = a; x < b; ++x)
            s_.SetPixel(x, y, s_.Representable(ApplyRop2(rop2_, pixel_, s_.Pixel(x, y) & 0x00FFFFFF)));
    }

    Surface& s_;
    const Region& clip_;
    std::uint32_t pixel_;
    int rop2_;
};

// The pixels of a one-pixel line from (x0, y0) towards (x1, y1), the end
// point left out: one pixel per step along the major axis, the minor
// coordinate of step i being the start plus (2 i d + D) / (2 D) in whole
// numbers (halves round away from the start).
template <class Plot>
void LinePixels(int x0, int y0, int x1, int y1, Plot&& plot)
{
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    if (dx >= dy) {
        if (dx == 0) return;
        long long num = dx;  // 2 i dy + dx
        int y = y0;
        for (long long i = 0; i < dx; ++i) {
            plot(static_cast<int>(x0 + sx * i), y);
            num += 2 * dy;
            while (num >= 2 * dx) {
                num -= 2 * dx;
                y += sy;
            }
        }
    } else {
        long long num = dy;
        int x = x0;
        for (long long i = 0; i < dy; ++i) {
            plot(x, static_cast<int>(y0 + sy * i));
            num += 2 * dx;
            while (num >= 2 * dy) {
                num -= 2 * dy;
                x += sx;
            }
        }
    }
}

// One row of a filled ellipse: columns [left, right], empty when left > right.
struct RowExtent {
    int left = 1;
    int right = 0;
};

// The pixels whose centres lie inside the ellipse that touches the edges of
// box (right and bottom outside), row by row from box.top.
std::vector<RowExtent> EllipseRows(const RECT& box);

struct PointD {
    double x = 0;
    double y = 0;
};

// Pixel rows of a polygon: calls span(y, x0, x1) for each run of pixels
// whose centres are inside (x0 inclusive, x1 exclusive), by the fill mode.
// Vertices are in pixel-edge coordinates: the pixel (x, y) has its centre
// at (x + 0.5, y + 0.5), so integer vertices give the platform's rule that
// right and bottom edges stay outside.
template <class SpanFn>
void PolygonSpans(const std::vector<PointD>& pts, int fillMode, SpanFn&& span)
{
    const std::size_t count = pts.size();
    if (count < 3) return;
    double top = pts[0].y, bottom = pts[0].y;
    for (const PointD& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> xs;
    const int yFirst = static_cast<int>(std::floor(top - 0.5)) + 1;
    const int yLast = static_cast<int>(std::ceil(bottom - 0.5));
    for (int y = yFirst; y < yLast + 1; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const PointD& a = pts[i];
            const PointD& b = pts[(i + 1) % count];
            if (a.y == b.y) continue;
            const bool down = b.y > a.y;
            const double ya = down ? a.y : b.y, yb = down ? b.y : a.y;
            if (yc < ya || yc >= yb) continue;
            const double t = (yc - a.y) / (b.y - a.y);
            xs.push_back(Crossing{a.x + t * (b.x - a.x), down ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            winding += xs[k].dir;
            const bool inside = fillMode == WINDING ? winding != 0 : (k % 2) == 0;
            if (!inside) continue;
            // Pixel x is inside when its centre x + 0.5 lies in [xa, xb).
            const int x0 = static_cast<int>(std::ceil(xs[k].x - 0.5));
            const int x1 = static_cast<int>(std::ceil(xs[k + 1].x - 0.5));
            if (x0 < x1) span(y, x0, x1);
        }
    }
}

// Spans gathered per row and merged, so that overlapping parts of one shape
// are written once (a mix mode other than copy must not apply twice).
class SpanSet {
public:
    void Add(int y, int x0, int x1)
    {
        if (x0 >= x1) return;
        rows_[y].emplace_back(x0, x1);
    }
    template <class SpanFn>
    void ForEach(SpanFn&& fn)
    {
        for (auto& [y, spans] : rows_) {
            std::sort(spans.begin(), spans.end());
            int a = spans.front().first, b = spans.front().second;
            for (std::size_t i = 1; i < spans.size(); ++i) {
                if (spans[i].first <= b) {
                    b = std::max(b, spans[i].second);
                } else {
                    fn(y, a, b);
                    a = spans[i].first;
                    b = spans[i].second;
                }
            }
            fn(y, a, b);
        }
    }

private:
    std::map<int, std::vector<std::pair<int, int>>> rows_;
};

}  // namespace vn::gdi::detail
