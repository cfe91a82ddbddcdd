/*
 * Tests whether a point lies near a segment: a bounding box check first, then the length of the
 * perpendicular rest that ProjectOnto leaves.
 */
#include "gui/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace vn::gui {

Projection ProjectOnto(Vector2 a, Vector2 b)
{
    // (3, 4) onto (10, 0) gives 30 / 100 = 0.3, so p = (3, 0) and q = (0, 4).
    const double scale = (a.x * b.x + a.y * b.y) / (b.x * b.x + b.y * b.y);
    Projection r;
    r.px = b.x * scale;
    r.py = b.y * scale;
    r.qx = a.x - r.px;
    r.qy = a.y - r.py;
    r.p_length = std::hypot(r.px, r.py);
    r.q_length = std::hypot(r.qx, r.qy);
    return r;
}

double DistancePointToLine(IntPoint a, IntPoint b, IntPoint p)
{
    const Vector2 ap{static_cast<double>(p.x - a.x), static_cast<double>(p.y - a.y)};
    const Vector2 ab{static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)};
    return ProjectOnto(ap, ab).q_length;
}

bool HitLineSegment(int x1, int y1, int x2, int y2, int px, int py, int width)
{
    const int t = std::max(1, width / 2);
    // The box keeps out points near the infinite line but beyond the segment's ends.
    if (px < std::min(x1, x2) - t || px > std::max(x1, x2) + t) return false;
    if (py < std::min(y1, y2) - t || py > std::max(y1, y2) + t) return false;
    // Not a number for a zero-length segment: the comparison fails.
    return DistancePointToLine({x1, y1}, {x2, y2}, {px, py}) <= t;
}

}  // namespace vn::gui
