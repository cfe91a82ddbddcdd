#pragma once
// A painted poly-line (the leader lines from a rotary switch to its
// labels): drawn anti-aliased and half transparent, twice as wide and
// opaque while selected; hit along its segments. It lies below every other
// child of its parent and is owned by it. GUI thread only.

#include <vector>

#include "gui/CPaintObject.h"

// Whether the anti-aliased drawing interface started (the application
// starts it; without it poly-lines are drawn with a plain pen).
bool IsGdiplusStarted() noexcept;
void SetGdiplusStarted(bool started) noexcept;

class MultiLine : public CPaintObject {
public:
    // Room around the points: left and right, above and below.
    static constexpr int kMarginX = 3;
    static constexpr int kMarginY = 7;
    static constexpr int kAlpha = 0x8F;
    static constexpr int kSelectedAlpha = 255;

    MultiLine();
    // Repaints where it was.
    ~MultiLine() override;

    // Drops every point; (x, y) becomes the only one.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void SetColor(vn::gdi::COLORREF color) { color_ = color; }
    void SetLineWidth(int width) { line_width_ = width; }

    // The first time: fits the rectangle around the points (with margins)
    // and makes the points its own coordinates.
    void Open() override;
    void Draw(CDC& dc) override;
    bool HitTestLocal(CPoint point) override;
    int GetZOrder() const override { return 0; }

    const std::vector<CPoint>& Points() const { return points_; }

private:
    std::vector<CPoint> points_;
    vn::gdi::COLORREF color_ = 0;
    int line_width_ = 1;
    bool fitted_ = false;
};
