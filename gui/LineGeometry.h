#pragma once
// Small plane geometry for hit-testing lines. Any thread, no state.

namespace vn::gui {

struct Vector2 {
    double x = 0;
    double y = 0;
};

// a split into its projection p onto b and the perpendicular rest q = a - p.
struct Projection {
    double px = 0;
    double py = 0;
    double qx = 0;
    double qy = 0;
    double p_length = 0;
    double q_length = 0;
};

Projection ProjectOnto(Vector2 a, Vector2 b);

struct IntPoint {
    int x = 0;
    int y = 0;
};

// The distance of p from the infinite line through a and b (not a number
// when a and b coincide).
double DistancePointToLine(IntPoint a, IntPoint b, IntPoint p);

// Whether (px, py) lies within width / 2 (at least 1) of the segment; a
// segment of zero length never hits.
bool HitLineSegment(int x1, int y1, int x2, int y2, int px, int py, int width);

}  // namespace vn::gui
