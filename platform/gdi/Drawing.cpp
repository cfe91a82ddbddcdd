/*
 * Draws lines, shapes, fills, edges and single pixels on a device context. Each drawing call gets
 * a target from BeginDraw, shifts its logical coordinates by the target's offset and breaks the
 * shape into pixels or horizontal spans, which SpanWriter puts on the surface within the clip.
 * Outlines and shape interiors use the selected pen and brush with the context's mix mode, while
 * the rectangle and region fills take a brush and overwrite. A shape call on a valid context with
 * nothing to draw on succeeds without drawing; the pixel calls report CLR_INVALID then.
 */
#include "platform/gdi/Drawing.h"

#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/SystemColors.h"

namespace vn::gdi {
using namespace detail;

namespace {

RECT Normalized(int left, int top, int right, int bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return RECT{left, top, right, bottom};
}

// Filled disc of diameter `width` around the centre of pixel (x, y).
void AddDisc(SpanSet& set, int x, int y, int width)
{
    // A pixel belongs to the disc when its centre lies inside the circle. For x = 10 and width 3,
    // the middle row runs from ceil(8.5) = 9 to floor(11.5) = 11.
    const double r = width / 2.0;
    const double cx = x + 0.5, cy = y + 0.5;
    const int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    for (int row = y0; row <= y1; ++row) {
        const double dy = row + 0.5 - cy;
        // The row range is rounded outwards and can include rows beyond the circle, where the
        // square root below would get a negative number.
        if (std::abs(dy) > r) continue;
        const double half = std::sqrt(r * r - dy * dy);
        const int a = static_cast<int>(std::ceil(cx - half - 0.5));
        const int b = static_cast<int>(std::floor(cx + half - 0.5));
        // `b` is the last pixel inside, while spans end one past the last.
        set.Add(row, a, b + 1);
    }
}

// A round cap at each end plus a rectangle between them. Where segments of a polyline meet, the
// caps fill the gap at the corner.
void AddThickSegment(SpanSet& set, POINT a, POINT b, int width)
{
    AddDisc(set, a.x, a.y, width);
    AddDisc(set, b.x, b.y, width);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Both ends are the same point: the discs are enough, and the division by the length below
    // would fail.
    if (length == 0) return;
    // The vector across the line, half the pen width long. From (0, 0) to (10, 0) with width 4 it
    // is (0, 2), so the body reaches from y = -1.5 to 2.5 around the pixel centre at 0.5.
    const double nx = -dy / length * width / 2.0, ny = dx / length * width / 2.0;
    const double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
    std::vector<PointD> quad{{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}};
    PolygonSpans(quad, WINDING, [&](int y, int x0, int x1) { set.Add(y, x0, x1); });
}

// Strokes the polyline (surface coordinates) with the selected pen.
void Stroke(DrawTarget& t, const std::vector<POINT>& pts, bool closed)
{
    const PenObject* pen = t.dc->state.pen.get();
    if (!pen || pen->IsNull() || pts.empty()) return;
    SpanWriter writer(*t.surface, *t.clip, pen->pixel, t.dc->state.rop2);
    // Closing adds the segment from the last point to the first: three points give 3 segments, or
    // 2 when open. The check for no points above also keeps size() - 1 from wrapping round.
    const std::size_t segments = closed ? pts.size() : pts.size() - 1;
    if (pen->width <= 1) {
        for (std::size_t i = 0; i < segments; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % pts.size()];
            LinePixels(a.x, a.y, b.x, b.y, [&](int x, int y) { writer.Pixel(x, y); });
        }
        return;
    }
    // The pieces of a thick line overlap at the joints, so they are gathered before writing.
    // Written one by one, a mode such as R2_NOT would hit the shared pixels twice and undo itself.
    SpanSet set;
    // A single point has no segment and leaves a round dot.
    if (segments == 0) AddDisc(set, pts[0].x, pts[0].y, pen->width);
    for (std::size_t i = 0; i < segments; ++i) AddThickSegment(set, pts[i], pts[(i + 1) % pts.size()], pen->width);
    set.ForEach([&](int y, int x0, int x1) { writer.Span(y, x0, x1); });
}

// `count` must not be negative, since it becomes the size of the vector; the callers check this.
std::vector<POINT> ToSurface(const DrawTarget& t, const POINT* points, int count)
{
    std::vector<POINT> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = POINT{points[i].x + t.offset.x, points[i].y + t.offset.y};
    return out;
}

// For the selected brush only. On false, `pixel` stays unset and the interior is to be skipped.
bool BrushOf(const DrawTarget& t, std::uint32_t& pixel)
{
    const BrushObject* brush = t.dc->state.brush.get();
    if (!brush || brush->IsNull()) return false;
    pixel = brush->pixel;
    return true;
}

// Right and bottom are exclusive; if bottom is not below top, no row is written.
void FillSurfaceRect(DrawTarget& t, const RECT& r, std::uint32_t pixel, int rop2)
{
    SpanWriter writer(*t.surface, *t.clip, pixel, rop2);
    for (int y = r.top; y < r.bottom; ++y) writer.Span(y, r.left, r.right);
}

}  // namespace

// The position is kept in logical coordinates, so a later change of the origins also moves the
// start of the next line.
bool MoveToEx(HDC hdc, int x, int y, POINT* previous) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    if (previous) *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    return true;
}

bool GetCurrentPositionEx(HDC hdc, POINT* position) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !position) return false;
    *position = dc->state.position;
    return true;
}

bool LineTo(HDC hdc, int x, int y) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    // The start has to be read before the position is overwritten. The position then moves even
    // when there is nothing to draw on or the stroke fails.
    POINT pts[2] = {dc->state.position, POINT{x, y}};
    dc->state.position = POINT{x, y};
    DrawTarget t = BeginDraw(hdc);
    if (!t) return true;
    try {
        Stroke(t, ToSurface(t, pts, 2), false);
    } catch (...) {
        return false;
    }
    return true;
}

// Neither uses nor moves the current position, unlike PolylineTo.
bool Polyline(HDC hdc, const POINT* points, int count) noexcept
{
    if (!points || count < 2) return false;
    DrawTarget t = BeginDraw(hdc);
    // An empty target alone does not say why; only an unknown handle counts as failure.
    if (!t) return FindDC(hdc) != nullptr;
    try {
        Stroke(t, ToSurface(t, points, count), false);
    } catch (...) {
        return false;
    }
    return true;
}

bool PolylineTo(HDC hdc, const POINT* points, int count) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !points || count < 1) return false;
    try {
        std::vector<POINT> all;
        all.push_back(dc->state.position);
        all.insert(all.end(), points, points + count);
        // Moved only after the points are copied, so running out of memory there leaves the
        // position as it was.
        dc->state.position = points[count - 1];
        DrawTarget t = BeginDraw(hdc);
        if (t) Stroke(t, ToSurface(t, all.data(), static_cast<int>(all.size())), false);
    } catch (...) {
        return false;
    }
    return true;
}

bool Polygon(HDC hdc, const POINT* points, int count) noexcept
{
    if (!points || count < 2) return false;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    try {
        std::vector<POINT> pts = ToSurface(t, points, count);
        std::uint32_t fill;
        if (BrushOf(t, fill)) {
            // The corners go in without the half-pixel shift that thick pen lines get.
            std::vector<PointD> outline;
            outline.reserve(pts.size());
            for (const POINT& p : pts) outline.push_back(PointD{static_cast<double>(p.x), static_cast<double>(p.y)});
            SpanWriter writer(*t.surface, *t.clip, fill, t.dc->state.rop2);
            PolygonSpans(outline, t.dc->state.polyFillMode, [&](int y, int x0, int x1) { writer.Span(y, x0, x1); });
        }
        // The outline comes after the fill, so it lies on top where the two meet.
        Stroke(t, pts, true);
    } catch (...) {
        return false;
    }
    return true;
}

bool Rectangle(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    RECT r = OffsetRectBy(Normalized(left, top, right, bottom), t.offset.x, t.offset.y);
    const PenObject* pen = t.dc->state.pen.get();
    const int rop2 = t.dc->state.rop2;
    std::uint32_t fill;
    const bool hasBrush = BrushOf(t, fill);
    if (!pen || pen->IsNull()) {
        // Without a pen the shape is one pixel smaller at the right and bottom: a 10 x 10 box
        // fills 9 x 9 pixels.
        if (hasBrush) FillSurfaceRect(t, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill, rop2);
        return true;
    }
    // The edge lies inside the box, `width` pixels thick.
    const int w = std::max(1, pen->width);
    // Only the part inside the edge is filled: (0, 0, 10, 10) with a pen of 2 leaves (2, 2, 8, 8).
    if (hasBrush) FillSurfaceRect(t, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, fill, rop2);
    try {
        SpanSet edge;
        for (int y = r.top; y < r.bottom; ++y) {
            if (y < r.top + w || y >= r.bottom - w) {
                edge.Add(y, r.left, r.right);
            } else {
                // The limits keep a pen wider than the box inside it. With width 10 and a pen of
                // 8, the strips 0 to 8 and 2 to 10 overlap, which is why the edge is gathered in a
                // set.
                edge.Add(y, r.left, std::min(r.left + w, r.right));
                edge.Add(y, std::max(r.right - w, r.left), r.right);
            }
        }
        SpanWriter writer(*t.surface, *t.clip, pen->pixel, rop2);
        edge.ForEach([&](int y, int x0, int x1) { writer.Span(y, x0, x1); });
    } catch (...) {
        return false;
    }
    return true;
}

bool Ellipse(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    try {
        RECT box = OffsetRectBy(Normalized(left, top, right, bottom), t.offset.x, t.offset.y);
        const PenObject* pen = t.dc->state.pen.get();
        const bool nullPen = !pen || pen->IsNull();
        // The same reduction by one pixel as in Rectangle.
        if (nullPen) {
            box.right -= 1;
            box.bottom -= 1;
        }
        const int rop2 = t.dc->state.rop2;
        std::vector<RowExtent> outer = EllipseRows(box);
        const int rows = static_cast<int>(outer.size());
        // Rows above and below the shape read as a default RowExtent, which has to count as empty
        // (left greater than right) for the tests below.
        auto extentAt = [&](int i) { return (i >= 0 && i < rows) ? outer[static_cast<std::size_t>(i)] : RowExtent{}; };

        // Interior: per row the part not covered by the edge.
        std::vector<RowExtent> inner(outer.size());
        if (!nullPen && pen->width > 1) {
            // The inner ellipse starts pen->width rows further down, so its rows are shifted to
            // line up with the outer ones: with a pen of 3, its row 0 goes to row 3.
            std::vector<RowExtent> in = EllipseRows(InflateRectBy(box, -pen->width, -pen->width));
            for (std::size_t k = 0; k < in.size(); ++k) inner[k + static_cast<std::size_t>(pen->width)] = in[k];
        } else if (!nullPen) {
            // One-pixel edge: the pixels with a neighbour outside the shape.
            for (int i = 0; i < rows; ++i) {
                // With this row at 2 to 9, the one above at 4 to 7 and the one below at 1 to 10,
                // the interior is 4 to 7, and pixels 2, 3, 8 and 9 are edge. The first and last
                // rows have an empty neighbour and become edge as a whole.
                RowExtent cur = extentAt(i), up = extentAt(i - 1), down = extentAt(i + 1);
                if (cur.left > cur.right || up.left > up.right || down.left > down.right) continue;
                inner[static_cast<std::size_t>(i)] = RowExtent{std::max({cur.left + 1, up.left, down.left}),
                                                               std::min({cur.right - 1, up.right, down.right})};
            }
        } else {
            inner = outer;
        }
        std::uint32_t fill;
        if (BrushOf(t, fill)) {
            SpanWriter writer(*t.surface, *t.clip, fill, rop2);
            for (int i = 0; i < rows; ++i) {
                const RowExtent& in = inner[static_cast<std::size_t>(i)];
                // Only the interior is filled, since the edge is written separately. No pixel gets
                // both, which matters for mix modes that depend on what is already there. Extents
                // include their last pixel, hence the + 1.
                if (in.left <= in.right) writer.Span(box.top + i, in.left, in.right + 1);
            }
        }
        if (!nullPen) {
            SpanWriter writer(*t.surface, *t.clip, pen->pixel, rop2);
            for (int i = 0; i < rows; ++i) {
                const RowExtent& o = outer[static_cast<std::size_t>(i)];
                const RowExtent& in = inner[static_cast<std::size_t>(i)];
                if (o.left > o.right) continue;
                const int y = box.top + i;
                // A row without interior is all edge. Otherwise the edge is two pieces: outer 2 to
                // 9 around inner 4 to 7 writes pixels 2 to 3 and 8 to 9.
                if (in.left > in.right) {
                    writer.Span(y, o.left, o.right + 1);
                } else {
                    writer.Span(y, o.left, in.left);
                    writer.Span(y, in.right + 1, o.right + 1);
                }
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

// The edges are not put in order first, and the mix mode of the context is ignored.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept
{
    if (!rect) return 0;
    std::uint32_t pixel;
    if (!BrushPixel(brush, pixel)) return 0;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) ? 1 : 0;
    RECT r = OffsetRectBy(*rect, t.offset.x, t.offset.y);
    FillSurfaceRect(t, r, pixel, R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) noexcept
{
    if (!rect) return 0;
    std::uint32_t pixel;
    if (!BrushPixel(brush, pixel)) return 0;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) ? 1 : 0;
    RECT r = OffsetRectBy(*rect, t.offset.x, t.offset.y);
    if (IsRectEmpty(r)) return 1;
    // The top and bottom rows take the full width, and the sides leave those rows out. On a
    // rectangle one pixel high both rows are the same, which does no harm when overwriting.
    FillSurfaceRect(t, RECT{r.left, r.top, r.right, r.top + 1}, pixel, R2_COPYPEN);
    FillSurfaceRect(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel, R2_COPYPEN);
    FillSurfaceRect(t, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, pixel, R2_COPYPEN);
    FillSurfaceRect(t, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, pixel, R2_COPYPEN);
    return 1;
}

bool InvertRect(HDC hdc, const RECT* rect) noexcept
{
    if (!rect) return false;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    // R2_NOT flips what is on the surface and does not use the pixel argument. Inverting the same
    // rectangle twice restores it.
    FillSurfaceRect(t, OffsetRectBy(*rect, t.offset.x, t.offset.y), 0, R2_NOT);
    return true;
}

bool FillRgn(HDC hdc, HRGN region, HBRUSH brush) noexcept
{
    const Region* r = RegionOf(region);
    std::uint32_t pixel;
    if (!r || !BrushPixel(brush, pixel)) return false;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    // Region coordinates are logical.
    for (const RECT& rect : r->Rects())
        FillSurfaceRect(t, OffsetRectBy(rect, t.offset.x, t.offset.y), pixel, R2_COPYPEN);
    return true;
}

// Runs through FillRgn, so a null brush makes the call fail, and the fill overwrites whatever the
// mix mode is.
bool PaintRgn(HDC hdc, HRGN region) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !dc->state.brush) return false;
    return FillRgn(hdc, region, reinterpret_cast<HBRUSH>(dc->state.brush->handle));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) noexcept
{
    DrawTarget t = BeginDraw(hdc);
    if (!t) return CLR_INVALID;
    const int sx = x + t.offset.x, sy = y + t.offset.y;
    // The clip never reaches beyond the surface, so this is also the bounds check for the pixel
    // access.
    if (!t.clip->Contains(sx, sy)) return CLR_INVALID;
    // The answer is the colour the surface can really hold, which may differ from the one asked
    // for.
    const std::uint32_t pixel = t.surface->Representable(ColorToPixel(color));
    t.surface->SetPixel(sx, sy, pixel);
    return PixelToColor(pixel);
}

bool SetPixelV(HDC hdc, int x, int y, COLORREF color) noexcept
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y) noexcept
{
    DrawTarget t = BeginDraw(hdc);
    if (!t) return CLR_INVALID;
    const int sx = x + t.offset.x, sy = y + t.offset.y;
    // Pixels outside the clip cannot be read either.
    if (!t.clip->Contains(sx, sy)) return CLR_INVALID;
    return PixelToColor(t.surface->Pixel(sx, sy));
}

namespace {

// One bevel: top and left in one colour, bottom and right in another.
void Bevel(DrawTarget& t, const RECT& r, UINT flags, COLORREF topLeft, COLORREF bottomRight)
{
    // Bottom and right are drawn last, so with all sides on, the top-right and bottom-left corner
    // pixels take the second colour.
    const std::uint32_t tl = ColorToPixel(topLeft), br = ColorToPixel(bottomRight);
    if (flags & BF_TOP) FillSurfaceRect(t, RECT{r.left, r.top, r.right, r.top + 1}, tl, R2_COPYPEN);
    if (flags & BF_LEFT) FillSurfaceRect(t, RECT{r.left, r.top, r.left + 1, r.bottom}, tl, R2_COPYPEN);
    if (flags & BF_BOTTOM) FillSurfaceRect(t, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br, R2_COPYPEN);
    if (flags & BF_RIGHT) FillSurfaceRect(t, RECT{r.right - 1, r.top, r.right, r.bottom}, br, R2_COPYPEN);
}

// Moves in only the sides that were drawn, so the next bevel still touches the border where a side
// is left out.
RECT Shrink(RECT r, UINT flags)
{
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
    return r;
}

}  // namespace

bool DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) noexcept
{
    if (!rect) return false;
    DrawTarget t = BeginDraw(hdc);
    RECT logical = *rect;
    if (t) {
        RECT r = OffsetRectBy(logical, t.offset.x, t.offset.y);
        // If both outer styles are set, raised wins; the inner pair works the same way.
        if (edge & BDR_RAISEDOUTER)
            Bevel(t, r, flags, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else if (edge & BDR_SUNKENOUTER)
            Bevel(t, r, flags, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        // The inner bevel goes inside the outer one, and BF_MIDDLE later fills what the two leave.
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) r = Shrink(r, flags);
        if (edge & BDR_RAISEDINNER)
            Bevel(t, r, flags, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        else if (edge & BDR_SUNKENINNER)
            Bevel(t, r, flags, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) r = Shrink(r, flags);
        if (flags & BF_MIDDLE) FillSurfaceRect(t, r, ColorToPixel(GetSysColor(COLOR_BTNFACE)), R2_COPYPEN);
    } else if (!FindDC(hdc)) {
        return false;
    }
    // Repeats the shrinking on the logical rectangle, since `r` is in surface coordinates, and
    // does so even when nothing was drawn. Two bevels on all sides turn (0, 0, 20, 20) into (2, 2,
    // 18, 18).
    if (flags & BF_ADJUST) {
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) logical = Shrink(logical, flags);
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) logical = Shrink(logical, flags);
        *rect = logical;
    }
    return true;
}

bool DrawFocusRect(HDC hdc, const RECT* rect) noexcept
{
    if (!rect) return false;
    DrawTarget t = BeginDraw(hdc);
    if (!t) return FindDC(hdc) != nullptr;
    RECT r = OffsetRectBy(*rect, t.offset.x, t.offset.y);
    if (IsRectEmpty(r)) return true;
    // Dots are inverted, so drawing the same rectangle a second time removes the frame.
    SpanWriter writer(*t.surface, *t.clip, 0, R2_NOT);
    // Every other pixel along the frame, counted from the top-left corner.
    int k = 0;
    for (int x = r.left; x < r.right; ++x, ++k)
        if (k % 2 == 0) writer.Pixel(x, r.top);
    // The count runs on round the corner instead of starting again. With a width of 5 the top uses
    // 0 to 4, so the first pixel down the right side has count 5 and is skipped.
    for (int y = r.top + 1; y < r.bottom; ++y, ++k)
        if (k % 2 == 0) writer.Pixel(r.right - 1, y);
    // The height test keeps a frame one pixel high from going over its only row twice, which would
    // invert dots back. The left side has the same test for the width.
    for (int x = r.right - 2; x >= r.left && r.bottom - 1 > r.top; --x, ++k)
        if (k % 2 == 0) writer.Pixel(x, r.bottom - 1);
    for (int y = r.bottom - 2; y > r.top && r.right - 1 > r.left; --y, ++k)
        if (k % 2 == 0) writer.Pixel(r.left, y);
    return true;
}

}  // namespace vn::gdi
