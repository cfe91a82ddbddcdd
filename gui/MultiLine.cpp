/*
 * Builds a line from points given relative to its rectangle's top-left corner. MoveTo and LineTo
 * collect them, the first Open sizes the rectangle around them and shifts them to match, and Draw
 * and HitTestLocal then use the shifted points. Points added after that Open are taken as already
 * local, and the rectangle is not fitted again.
 */
#include "gui/MultiLine.h"

#include <algorithm>

#include "gui/LineGeometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Gdiplus.h"

namespace {

bool gdiplus_started = true;

}  // namespace

bool IsGdiplusStarted() noexcept
{
    return gdiplus_started;
}

void SetGdiplusStarted(bool started) noexcept
{
    gdiplus_started = started;
}

MultiLine::MultiLine()
{
    SetFlag(VOF_OWNED, true);
}

MultiLine::~MultiLine()
{
    RepaintPainted();
}

void MultiLine::MoveTo(int x, int y)
{
    points_.assign(1, CPoint(x, y));
}

void MultiLine::LineTo(int x, int y)
{
    points_.emplace_back(x, y);
}

void MultiLine::Open()
{
    // An empty line stays unfitted, so a later Open can still fit it. Example: points (10, 20) and
    // (40, 20) with the rectangle at (100, 50) give the box 7, 13, 43, 27 after the margins; the
    // points become (3, 7) and (33, 7), and the rectangle 107, 63, 143, 77.
    if (!fitted_ && !points_.empty()) {
        fitted_ = true;
        CRect box(points_.front(), points_.front());
        for (const CPoint& p : points_) {
            box.left = std::min(box.left, p.x);
            box.top = std::min(box.top, p.y);
            box.right = std::max(box.right, p.x);
            box.bottom = std::max(box.bottom, p.y);
        }
        box.InflateRect(kMarginX, kMarginY);
        for (CPoint& p : points_) p -= CSize(box.left, box.top);
        box.OffsetRect(GetRect().TopLeft());
        SetRect(box);
    }
    CPaintObject::Open();
}

void MultiLine::Draw(CDC& dc)
{
    if (points_.size() < 2) return;
    const bool selected = IsSelected();
    const int width = selected ? 2 * line_width_ : line_width_;
    if (IsGdiplusStarted()) {
        const int alpha = selected ? kSelectedAlpha : kAlpha;
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Pen pen(Gdiplus::Color(static_cast<Gdiplus::BYTE>(alpha), vn::gdi::GetRValue(color_),
                                        vn::gdi::GetGValue(color_), vn::gdi::GetBValue(color_)),
                         static_cast<Gdiplus::REAL>(width));
        pen.SetLineJoin(Gdiplus::LineJoinRound);
        Gdiplus::GraphicsPath path;
        // All segments go into one path stroked once; separate half-transparent strokes would
        // darken where they overlap at the joints.
        for (std::size_t i = points_.size() - 1; i > 0; --i)
            path.AddLine(points_[i].x, points_[i].y, points_[i - 1].x, points_[i - 1].y);
        graphics.DrawPath(&pen, &path);
        return;
    }
    CPen pen(vn::gdi::PS_SOLID, width, color_);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(points_.back());
    for (std::size_t i = points_.size() - 1; i > 0; --i) dc.LineTo(points_[i - 1]);
    // The old pen goes back before the local one is destroyed, since a pen still selected into a
    // device context must not be deleted.
    dc.SelectObject(old);
}

bool MultiLine::HitTestLocal(CPoint point)
{
    // The segment test gets line_width_ + 2, so 3 for the default width, whether or not the line
    // is selected.
    if (!GetClientRect().PtInRect(point)) return false;
    for (std::size_t i = 1; i < points_.size(); ++i)
        if (vn::gui::HitLineSegment(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y, point.x, point.y,
                                    line_width_ + 2))
            return true;
    return false;
}
