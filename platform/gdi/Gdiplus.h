/*
 * Holds drawing settings as plain values and hands them to a graphics object that paints. A caller
 * fills a pen or solid brush, gathers points in an array or a GraphicsPath, and passes pointers to
 * a Graphics built on a device context. Pens, brushes and paths hold no reference to a Graphics,
 * so one of them can serve several calls and several targets. The Graphics itself carries only the
 * context handle and the smoothing mode, so the mode has to be set before the drawing it should
 * affect. Results come back as a Status, with Ok as zero.
 */
#pragma once
// The anti-aliased drawing the panels ask of the platform's second drawing
// interface: a graphics object on a device context, pens with an alpha
// colour, width and line join, paths of straight segments, and filled
// polygons. Drawn through cairo into the context's surface, through its
// clip and at its origin; pixel centres lie on whole coordinates (the
// interface's default pixel offset). GUI thread only.

#include <cstdint>
#include <vector>

#include "platform/gdi/WinTypes.h"

namespace Gdiplus {

using vn::gdi::BYTE;
using INT = int;
using REAL = float;
using ARGB = std::uint32_t;
using ULONG_PTR = std::uintptr_t;

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6 };

enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// Four channels packed into one 32-bit value, alpha highest and blue lowest. Color(128, 255, 0, 0)
// packs to 0x80FF0000; GetA shifts that down by 24 and gets 128, while the other getters rely on
// the narrowing to BYTE to drop the channels above theirs. A default-built colour is opaque black.
class Color {
public:
    Color() = default;
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_((ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | b) {}
    // Three channels mean a fully opaque colour, as alpha is filled in with 255.
    Color(BYTE r, BYTE g, BYTE b) : Color(255, r, g, b) {}
    // Explicit, so that a plain integer does not turn into a colour unnoticed. A COLORREF does not
    // fit here: it keeps red in the lowest byte, where this layout has blue.
    explicit Color(ARGB argb) : argb_(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(argb_); }
    ARGB GetValue() const { return argb_; }

private:
    ARGB argb_ = 0xFF000000;
};

struct Point {
    INT X = 0;
    INT Y = 0;
};

struct PointF {
    REAL X = 0;
    REAL Y = 0;
};

// A plain set of stroke settings. The setters store what they are given and answer Ok; GetColor is
// the one member that can answer anything else, when its output pointer is null. A new pen is one
// unit wide, with mitred joins and flat caps.
class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
    Status SetLineJoin(LineJoin join)
    {
        join_ = join;
        return Ok;
    }
    Status SetStartCap(LineCap cap)
    {
        startCap_ = cap;
        return Ok;
    }
    Status SetEndCap(LineCap cap)
    {
        endCap_ = cap;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }
    Status SetWidth(REAL width)
    {
        width_ = width;
        return Ok;
    }
    LineJoin GetLineJoin() const { return join_; }
    LineCap GetStartCap() const { return startCap_; }
    LineCap GetEndCap() const { return endCap_; }
    Status GetColor(Color* color) const
    {
        if (!color) return InvalidParameter;
        *color = color_;
        return Ok;
    }
    REAL GetWidth() const { return width_; }

private:
    Color color_;
    REAL width_;
    LineJoin join_ = LineJoinMiter;
    LineCap startCap_ = LineCapFlat;
    LineCap endCap_ = LineCapFlat;
};

class Brush {
public:
    // Virtual, so that a brush held by a Brush pointer can be deleted through it.
    virtual ~Brush() = default;
    // Lets a fill that takes a Brush pointer ask for the colour without knowing the concrete
    // class.
    virtual Color GetColorValue() const = 0;
};

class SolidBrush final : public Brush {
public:
    explicit SolidBrush(const Color& color) : color_(color) {}
    Color GetColorValue() const override { return color_; }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }

private:
    Color color_;
};

// Figures of straight segments. A line added to an open figure joins its
// last point to the line's start when they differ.
class GraphicsPath {
public:
    struct Figure {
        std::vector<PointF> points;
        bool closed = false;
    };

    explicit GraphicsPath(FillMode mode = FillModeAlternate) : fillMode_(mode) {}
    Status AddLine(INT x1, INT y1, INT x2, INT y2)
    {
        // The casts choose the REAL overload. Without them the four INT arguments would match this
        // same overload and the call would recurse without end.
        return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
    }
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const Point& a, const Point& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLines(const Point* points, INT count);
    Status AddLines(const PointF* points, INT count);
    Status StartFigure();
    Status CloseFigure();
    Status Reset();
    INT GetPointCount() const;
    FillMode GetFillMode() const { return fillMode_; }
    // A reference to the path's own list, not a copy: it must not outlive the path, and later
    // changes to the path show through it.
    const std::vector<Figure>& Figures() const { return figures_; }

private:
    Figure& Open();
    std::vector<Figure> figures_;
    bool startNew_ = true;
    FillMode fillMode_;
};

// Borrows the device context: the handle is stored and there is no destructor to release it, so
// the context's owner still has to do that. Copying is disabled.
class Graphics {
public:
    explicit Graphics(vn::gdi::HDC hdc) : hdc_(hdc) {}
    // Allocated with new; the caller owns the result and must delete it.
    static Graphics* FromHDC(vn::gdi::HDC hdc) { return new Graphics(hdc); }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status SetSmoothingMode(SmoothingMode mode)
    {
        // A refused mode leaves the earlier one in force.
        if (mode == SmoothingModeInvalid) return InvalidParameter;
        smoothing_ = mode;
        return Ok;
    }
    SmoothingMode GetSmoothingMode() const { return smoothing_; }

    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);

private:
    // Two modes count as smoothed, AntiAlias and HighQuality. Default, HighSpeed and None do not,
    // so a new Graphics, which starts with None, is unsmoothed until one of those two is set.
    bool AntiAlias() const { return smoothing_ == SmoothingModeAntiAlias || smoothing_ == SmoothingModeHighQuality; }
    vn::gdi::HDC hdc_;
    SmoothingMode smoothing_ = SmoothingModeNone;
};

// A default-built value asks for interface version 1 with no debug callback and suppresses
// nothing.
struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    bool SuppressBackgroundThread = false;
    bool SuppressExternalCodecs = false;
};

// Always available here: startup succeeds and shutdown does nothing.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

}  // namespace Gdiplus
