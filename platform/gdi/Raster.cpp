/*
 * Turns an ellipse's bounding box into one inclusive column range per pixel row by solving the
 * ellipse equation at each row's centre.
 */
#include "platform/gdi/Raster.h"

namespace vn::gdi::detail {

std::vector<RowExtent> EllipseRows(const RECT& box)
{
    std::vector<RowExtent> rows;
    const int height = box.bottom - box.top;
    const int width = box.right - box.left;
    if (height <= 0 || width <= 0) return rows;
    rows.resize(static_cast<std::size_t>(height));
    const double cx = (box.left + box.right) / 2.0;
    const double cy = (box.top + box.bottom) / 2.0;
    const double a = width / 2.0;
    const double b = height / 2.0;
    for (int i = 0; i < height; ++i) {
        const double dy = (box.top + i + 0.5 - cy) / b;
        const double q = 1.0 - dy * dy;
        if (q < 0) continue;
        const double half = a * std::sqrt(q);
        RowExtent& r = rows[static_cast<std::size_t>(i)];
        // Column x counts when x + 0.5 lies within half of cx, hence the 0.5 shifts. For box (0,
        // 0, 4, 4), row 0 has half 1.32 and gives columns 1 to 2.
        r.left = static_cast<int>(std::ceil(cx - half - 0.5));
        r.right = static_cast<int>(std::floor(cx + half - 0.5));
        // Each row keeps at least its middle pixel, so thin ellipses stay
        // connected.
        if (r.left > r.right) r.left = r.right = static_cast<int>(std::floor(cx));
        r.left = std::max<int>(r.left, box.left);
        r.right = std::min<int>(r.right, box.right - 1);
    }
    return rows;
}

}  // namespace vn::gdi::detail
