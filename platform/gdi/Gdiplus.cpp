/*
 * Draws antialiased or hard-edged strokes and fills on a device context. The Graphics methods
 * check their arguments and turn them into figures or a small drawing callback, which Render runs
 * through cairo into an 8-bit coverage mask before blending one colour through that mask and the
 * clip into the surface. Cairo thus never touches the target pixels itself. GraphicsPath gathers
 * lines into figures beforehand, with startNew_ deciding whether the next line extends the last
 * figure or begins another. Strokes use pixel centres as coordinates, while fills shift back by
 * half a pixel to use pixel edges.
 */
#include "platform/gdi/Gdiplus.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <cairo/cairo.h>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/KeepLoaded.h"

namespace Gdiplus {
namespace {

// Loaded with this file; see KeepLoaded.h.
[[maybe_unused]] const bool kLibrariesKept = vn::gdi::KeepLoaded({"libcairo.so.2", "libpixman-1.so.0"});

using vn::gdi::RECT;
using vn::gdi::detail::BeginDraw;
using vn::gdi::detail::DrawTarget;

// Starts inside out, so the first point added sets all four edges. A single point or a vertical
// line has left equal to right and is not empty; only a box without points is.
struct Bounds {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    void Add(double x, double y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool Empty() const { return left > right; }
};

// The most pixels of coverage rendered beyond the clip.
constexpr std::int64_t kMaxCoverageArea = std::int64_t{2048} * 2048;

// Renders coverage with cairo in a box around `bounds` (logical units, with
// `reach` pixels of room) and blends `color` through it into the target.
Status Render(vn::gdi::HDC hdc, const Bounds& bounds, double reach, bool antiAlias, Color color,
              const std::function<void(cairo_t*)>& draw)
{
    DrawTarget t = BeginDraw(hdc);
    // A known context that currently draws nowhere is no error, so the call succeeds without
    // effect; only an unknown handle is reported.
    if (!t) return vn::gdi::detail::FindDC(hdc) ? Ok : InvalidParameter;
    if (bounds.Empty() || color.GetA() == 0) return Ok;
    // Rounds outwards and adds one because right and bottom are exclusive. With bounds 10 to 20,
    // reach 4 and offset 100, the box runs from 106 to 125.
    const RECT wanted{static_cast<int>(std::floor(bounds.left - reach)) + t.offset.x,
                      static_cast<int>(std::floor(bounds.top - reach)) + t.offset.y,
                      static_cast<int>(std::ceil(bounds.right + reach)) + 1 + t.offset.x,
                      static_cast<int>(std::ceil(bounds.bottom + reach)) + 1 + t.offset.y};
    if (vn::gdi::IsRectEmpty(vn::gdi::IntersectRects(wanted, t.clip->Bounds()))) return Ok;
    // The coverage is rendered for the whole figure, wherever the clip
    // lies, so that painting it in parts gives the pixels of one paint;
    // only a figure too large for that is rendered inside the clip.
    const std::int64_t area = std::int64_t{wanted.right - wanted.left} * (wanted.bottom - wanted.top);
    // The limit is 4,194,304 pixels: a 3000 x 1000 box is rendered whole, a 3000 x 2000 box is cut
    // to the clip. The translation below uses the chosen box, so the figure keeps its place either
    // way.
    const RECT box = area <= kMaxCoverageArea ? wanted : vn::gdi::IntersectRects(wanted, t.clip->Bounds());
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    // Cairo may pad rows, for example 19 pixels to 20 bytes, so both the allocation and the row
    // steps below use the stride instead of the width.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, bw);
    std::vector<unsigned char> coverage(static_cast<std::size_t>(stride) * static_cast<std::size_t>(bh), 0);
    // The mask borrows the vector's memory, so the vector must outlive it and must not be resized
    // while cairo is using it.
    cairo_surface_t* mask = cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, bw, bh, stride);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Logical point (x, y) is the centre of pixel (x, y).
    cairo_translate(cr, t.offset.x - box.left + 0.5, t.offset.y - box.top + 0.5);
    // An A8 mask keeps only alpha; the real colour and its own alpha are applied in the blend
    // loop.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    draw(cr);
    // Cairo keeps the first error in the context, so one check here covers creation and each call
    // made by the callback. It must come before the context is destroyed. On failure the function
    // returns before any target pixel is written.
    const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    cairo_surface_destroy(mask);
    if (failed) return GenericError;

    vn::gdi::Surface& s = *t.surface;
    const int alpha = color.GetA();
    const int cr8 = color.GetR(), cg8 = color.GetG(), cb8 = color.GetB();
    const std::uint32_t solid = (std::uint32_t(cr8) << 16) | (std::uint32_t(cg8) << 8) | std::uint32_t(cb8);
    for (int row = 0; row < bh; ++row) {
        const unsigned char* cov = coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
        const int y = box.top + row;
        t.clip->ForEachSpanPart(y, box.left, box.right, [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                // Combines coverage with the colour's alpha, rounded: 128 and 128 give (16384 +
                // 127) / 255 = 64. Full coverage yields the alpha itself.
                const int c = (cov[x - box.left] * alpha + 127) / 255;
                if (c == 0) continue;
                // One-bit surfaces cannot hold a blend, so a pixel is set when the combined
                // coverage reaches 128 and left alone otherwise.
                if (s.IsMonochrome()) {
                    if (c >= 128) s.SetPixel(x, y, s.Representable(solid));
                    continue;
                }
                if (c == 255) {
                    s.SetPixel(x, y, solid);
                    continue;
                }
                const std::uint32_t d = s.Pixel(x, y);
                // Integer division truncates towards zero, so the rounding term takes the sign of
                // the difference. From 200 to 100 with c = 64: (-6400 - 127) / 255 = -25, giving
                // 175; adding 127 instead would give 176. The result stays between dst and src, so
                // no clamping is needed.
                auto mix = [c](int dst, int src) { return dst + ((src - dst) * c + (src >= dst ? 127 : -127)) / 255; };
                const int r = mix(static_cast<int>((d >> 16) & 0xFF), cr8);
                const int g = mix(static_cast<int>((d >> 8) & 0xFF), cg8);
                const int bl = mix(static_cast<int>(d & 0xFF), cb8);
                s.SetPixel(x, y, (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(bl));
            }
        });
    }
    return Ok;
}

// Copies width, join and cap to the cairo context. Joins and caps without a case of their own
// become mitre and butt.
void ApplyPen(cairo_t* cr, const Pen& pen)
{
    cairo_set_line_width(cr, std::max(0.0f, pen.GetWidth()));
    switch (pen.GetLineJoin()) {
    case LineJoinRound:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        break;
    case LineJoinBevel:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        break;
    default:
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        break;
    }
    // Cairo has one cap setting for both ends of a line, so the pen's end cap decides both.
    switch (pen.GetEndCap()) {
    case LineCapRound:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        break;
    case LineCapSquare:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        break;
    default:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        break;
    }
}

// Puts all figures into one cairo path, so a single fill rule spans them and an inner figure can
// cut a hole. In a stroke, overlapping lines share one coverage and a translucent colour is not
// applied twice. Closing a figure gives it a join at the start point instead of two caps.
void AddFigures(cairo_t* cr, const std::vector<GraphicsPath::Figure>& figures)
{
    for (const GraphicsPath::Figure& f : figures) {
        if (f.points.empty()) continue;
        cairo_move_to(cr, f.points[0].X, f.points[0].Y);
        for (std::size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].X, f.points[i].Y);
        if (f.closed) cairo_close_path(cr);
    }
}

// Covers the points alone; the width of the pen comes in through Render's reach. Without points
// the result stays empty and Render draws nothing.
Bounds BoundsOf(const std::vector<GraphicsPath::Figure>& figures)
{
    Bounds b;
    for (const GraphicsPath::Figure& f : figures) {
        for (const PointF& p : f.points) b.Add(p.X, p.Y);
    }
    return b;
}

// The common end of the stroking methods, and the place where a null pen is rejected for them. The
// callback may capture by reference because Render runs it before returning.
Status StrokeFigures(vn::gdi::HDC hdc, const Pen* pen, const std::vector<GraphicsPath::Figure>& figures, bool aa)
{
    if (!pen) return InvalidParameter;
    Color color;
    pen->GetColor(&color);
    const double reach = pen->GetWidth() * 2.0 + 2.0;  // room for joins
    return Render(hdc, BoundsOf(figures), reach, aa, color, [&](cairo_t* cr) {
        ApplyPen(cr, *pen);
        AddFigures(cr, figures);
        cairo_stroke(cr);
    });
}

// Reads count points without checking; callers reject null pointers and short counts first.
std::vector<GraphicsPath::Figure> FigureOf(const Point* points, INT count, bool closed)
{
    GraphicsPath::Figure f;
    for (INT i = 0; i < count; ++i)
        f.points.push_back(PointF{static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y)});
    f.closed = closed;
    return {f};
}

}  // namespace

// Finds the figure to extend, adding one when the path is empty, the last figure is closed or
// startNew_ is set. The reference points into figures_ and is valid only until the vector next
// changes.
GraphicsPath::Figure& GraphicsPath::Open()
{
    if (startNew_ || figures_.empty() || figures_.back().closed) {
        figures_.emplace_back();
        startNew_ = false;
    }
    return figures_.back();
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    Figure& f = Open();
    // A start equal to the last point is not stored again: (0,0)-(10,0) then (10,0)-(10,5) keeps
    // three points. A different start is appended, which connects it to the previous end by a
    // line.
    if (f.points.empty() || f.points.back().X != x1 || f.points.back().Y != y1) f.points.push_back(PointF{x1, y1});
    f.points.push_back(PointF{x2, y2});
    return Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count < 2) return InvalidParameter;
    for (INT i = 0; i + 1 < count; ++i) AddLine(points[i], points[i + 1]);
    return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count < 2) return InvalidParameter;
    for (INT i = 0; i + 1 < count; ++i) AddLine(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
    return Ok;
}

// Only sets the flag; the figure is made by the next line, so repeated calls leave no empty
// figures behind.
Status GraphicsPath::StartFigure()
{
    startNew_ = true;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    if (!figures_.empty()) figures_.back().closed = true;
    startNew_ = true;
    return Ok;
}

Status GraphicsPath::Reset()
{
    figures_.clear();
    startNew_ = true;
    return Ok;
}

INT GraphicsPath::GetPointCount() const
{
    INT n = 0;
    for (const Figure& f : figures_) n += static_cast<INT>(f.points.size());
    return n;
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!path) return InvalidParameter;
    return StrokeFigures(hdc_, pen, path->Figures(), AntiAlias());
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    Point pts[2] = {{x1, y1}, {x2, y2}};
    return StrokeFigures(hdc_, pen, FigureOf(pts, 2, false), AntiAlias());
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    GraphicsPath::Figure f;
    f.points = {PointF{x1, y1}, PointF{x2, y2}};
    return StrokeFigures(hdc_, pen, {f}, AntiAlias());
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count)
{
    if (!points || count < 2) return InvalidParameter;
    return StrokeFigures(hdc_, pen, FigureOf(points, count, false), AntiAlias());
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    if (!points || count < 2) return InvalidParameter;
    GraphicsPath::Figure f;
    f.points.assign(points, points + count);
    return StrokeFigures(hdc_, pen, {f}, AntiAlias());
}

// Two points are enough for an outline, whereas FillPolygon needs three to enclose an area.
Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    if (!points || count < 2) return InvalidParameter;
    return StrokeFigures(hdc_, pen, FigureOf(points, count, true), AntiAlias());
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode)
{
    if (!brush || !points || count < 3) return InvalidParameter;
    auto figures = FigureOf(points, count, true);
    // Fills cover pixel areas: no half-pixel shift for the edges.
    return Render(hdc_, BoundsOf(figures), 2.0, AntiAlias(), brush->GetColorValue(), [&](cairo_t* cr) {
        cairo_translate(cr, -0.5, -0.5);
        cairo_set_fill_rule(cr, mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        AddFigures(cr, figures);
        cairo_fill(cr);
    });
}

// Open figures are filled as if closed, since cairo joins each one's end to its start for filling.
Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!brush || !path) return InvalidParameter;
    return Render(hdc_, BoundsOf(path->Figures()), 2.0, AntiAlias(), brush->GetColorValue(), [&](cairo_t* cr) {
        cairo_translate(cr, -0.5, -0.5);
        cairo_set_fill_rule(
            cr, path->GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        AddFigures(cr, path->Figures());
        cairo_fill(cr);
    });
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    if (!brush || width < 0 || height < 0) return InvalidParameter;
    Bounds b;
    b.Add(x, y);
    b.Add(x + width, y + height);
    return Render(hdc_, b, 2.0, AntiAlias(), brush->GetColorValue(), [&](cairo_t* cr) {
        cairo_translate(cr, -0.5, -0.5);
        // A flat ellipse has to leave before the scaling: a zero scale puts the context into an
        // error state, and Render would then return GenericError instead of Ok.
        if (width == 0 || height == 0) return;
        cairo_save(cr);
        // Draws a unit circle through a scaled matrix: x = 10 and width 5 give centre 12.5 and
        // radius 2.5, spanning 10 to 15. The path survives cairo_restore, which only brings the
        // matrix back.
        cairo_translate(cr, x + width / 2.0, y + height / 2.0);
        cairo_scale(cr, width / 2.0, height / 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
    });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    if (!brush || width < 0 || height < 0) return InvalidParameter;
    Bounds b;
    b.Add(x, y);
    b.Add(x + width, y + height);
    return Render(hdc_, b, 1.0, AntiAlias(), brush->GetColorValue(), [&](cairo_t* cr) {
        // Undoes the half pixel added in Render so that whole coordinates lie on pixel edges: x =
        // 2 with width 3 fully covers pixels 2, 3 and 4. Without it the borders would be half
        // covered.
        cairo_translate(cr, -0.5, -0.5);
        cairo_rectangle(cr, x, y, width, height);
        cairo_fill(cr);
    });
}

// Keeps no state: any non-null token receives the same value 1, and shutdown has nothing to
// release.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*)
{
    if (token) *token = 1;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
