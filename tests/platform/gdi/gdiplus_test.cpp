/*
 * Draws lines, polygons, rectangles and ellipses through the Gdiplus classes and checks the pixels
 * that come out. Each case makes a Canvas, prepares its device context where needed, builds a
 * Graphics on that context and reads the result back from the same Canvas. The first two tests
 * look at single pixels or at the set of colours present, while the last compares a whole picture
 * with a stored golden within kSmoothTolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/gdi/Gdiplus.h"
#include "platform/gdi/Region.h"
#include "tests/platform/gdi/Canvas.h"

namespace {
using namespace vn::gdi;
using vn::gdi::test::Canvas;
using vn::gdi::test::Golden;

// Anti-aliased edges may move by a level between cairo versions.
constexpr vn::testkit::GoldenOptions kSmoothTolerance{16, 0.01};

// The right and bottom edges are exclusive. Equal pixels collapse in the set, so its size tells a
// hard-edged picture (two colours) from a blended one.
std::set<std::uint32_t> Colours(const Canvas& c, RECT r)
{
    std::set<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.insert(c.At(x, y));
    return out;
}

TEST(Gdiplus, PixelCentresLieOnWholeCoordinates)
{
    Canvas c(20, 12);
    Gdiplus::Graphics g(c.dc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen black(Gdiplus::Color(0, 0, 0), 1.0f);
    // With centres on whole coordinates a pen of width 1 at y = 5 spans 4.5 to 5.5, which is
    // exactly row 5. Were the centres at half coordinates, the line would straddle two rows and
    // leave both grey. The loop skips the columns at the two ends, where coverage may be partial.
    g.DrawLine(&black, 2, 5, 15, 5);
    // A one-pixel line along y = 5 covers row 5 and nothing above or below.
    for (int x = 3; x < 15; ++x) {
        EXPECT_EQ(c.At(x, 5), 0u) << x;
        EXPECT_EQ(c.At(x, 4), 0xFFFFFFu) << x;
        EXPECT_EQ(c.At(x, 6), 0xFFFFFFu) << x;
    }
}

TEST(Gdiplus, SmoothingModesAlphaAndTheContextsClipAndOrigin)
{
    const Gdiplus::Point zigzag[] = {{2, 30}, {20, 4}, {38, 30}, {56, 4}};
    // Without anti-aliasing only the pen's colour and the background show.
    {
        Canvas c(60, 34);
        Gdiplus::Graphics g(c.dc());
        Gdiplus::Pen pen(Gdiplus::Color(200, 0, 0), 2.0f);
        g.DrawLines(&pen, zigzag, 4);
        // 0xC80000 is red 200 in the 0xRRGGBB order that At returns. Comparing the whole set also
        // fails if nothing was drawn.
        EXPECT_EQ(Colours(c, RECT{0, 0, 60, 34}), (std::set<std::uint32_t>{0xFFFFFF, 0xC80000}));
    }
    // With it, the edges blend.
    {
        Canvas c(60, 34);
        Gdiplus::Graphics g(c.dc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Pen pen(Gdiplus::Color(200, 0, 0), 2.0f);
        g.DrawLines(&pen, zigzag, 4);
        // More than four colours means at least three blended shades besides the pen and the
        // background.
        EXPECT_GT(Colours(c, RECT{0, 0, 60, 34}).size(), 4u);
    }
    // A half-transparent fill blends with what is there.
    {
        Canvas c(20, 20, 0x000000FF);
        Gdiplus::Graphics g(c.dc());
        Gdiplus::SolidBrush half(Gdiplus::Color(128, 255, 0, 0));
        g.FillRectangle(&half, 0, 0, 20, 20);
        const std::uint32_t p = c.At(10, 10);
        // Alpha 128 of 255 takes about half of each side: red 255 * 128 / 255 = 128, and 255 * 127
        // / 255 = 127 of the blue background stays. The margin of 2 allows for rounding.
        EXPECT_NEAR(static_cast<int>((p >> 16) & 255), 128, 2);
        EXPECT_NEAR(static_cast<int>(p & 255), 127, 2);
    }
    // Through the clip region and at the viewport origin.
    {
        Canvas c(40, 40);
        HRGN clip = CreateRectRgn(0, 0, 20, 40);
        SelectClipRgn(c.dc(), clip);
        // The handle goes away before anything is drawn, so the clip has to outlive it for the
        // checks below to hold.
        DeleteObject(clip);
        SetViewportOrgEx(c.dc(), 5, 5, nullptr);
        Gdiplus::Graphics g(c.dc());
        Gdiplus::SolidBrush black(Gdiplus::Color(0, 0, 0));
        // The origin moves the rectangle to x 5..35 and y 5..15 on the canvas, but the clip stays
        // at x 0..20. What remains is columns 5 to 19 and rows 5 to 14, whose corners and
        // neighbours are probed below.
        g.FillRectangle(&black, 0, 0, 30, 10);
        EXPECT_EQ(c.At(4, 7), 0xFFFFFFu) << "left of the origin";
        EXPECT_EQ(c.At(5, 5), 0u);
        EXPECT_EQ(c.At(19, 14), 0u);
        EXPECT_EQ(c.At(20, 10), 0xFFFFFFu) << "outside the clip";
        EXPECT_EQ(c.At(10, 15), 0xFFFFFFu) << "below the rectangle";
    }
}

TEST(Gdiplus, Golden)
{
    Canvas c(160, 120, 0x00F0F0F0);
    Gdiplus::Graphics g(c.dc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // A curve of short segments, as the envelope and scope widgets draw.
    std::vector<Gdiplus::PointF> wave;
    // The 76 points run from x = 4 to x = 154 and cover about two periods of the sine, between y =
    // 8 and y = 52.
    for (int i = 0; i <= 75; ++i)
        wave.push_back({4.0f + 2.0f * static_cast<float>(i), 30.0f - 22.0f * std::sin(static_cast<float>(i) * 0.17f)});
    Gdiplus::Pen blue(Gdiplus::Color(0, 60, 200), 1.5f);
    g.DrawLines(&blue, wave.data(), static_cast<Gdiplus::INT>(wave.size()));
    // Joins of a wide pen.
    const Gdiplus::Point corner[] = {{10, 100}, {30, 60}, {50, 100}};
    int offset = 0;
    // Each join gets the same corner, 50 pixels further right. The pen is translucent, so segments
    // painted one over the other would show as a darker patch at the join.
    for (Gdiplus::LineJoin join : {Gdiplus::LineJoinMiter, Gdiplus::LineJoinBevel, Gdiplus::LineJoinRound}) {
        Gdiplus::Pen wide(Gdiplus::Color(180, 40, 40, 40), 7.0f);
        wide.SetLineJoin(join);
        Gdiplus::Point shifted[3];
        for (int i = 0; i < 3; ++i) shifted[i] = {corner[i].X + offset, corner[i].Y};
        g.DrawLines(&wide, shifted, 3);
        offset += 50;
    }
    // A filled, outlined polygon and an ellipse.
    const Gdiplus::Point star[] = {{120, 8},  {128, 30}, {152, 30}, {133, 44}, {140, 66},
                                   {120, 52}, {100, 66}, {107, 44}, {88, 30},  {112, 30}};
    Gdiplus::SolidBrush gold(Gdiplus::Color(230, 180, 20));
    g.FillPolygon(&gold, star, 10, Gdiplus::FillModeWinding);
    Gdiplus::Pen outline(Gdiplus::Color(90, 60, 0), 1.0f);
    g.DrawPolygon(&outline, star, 10);
    Gdiplus::SolidBrush green(Gdiplus::Color(160, 0, 160, 60));
    // The arguments are left, top, width and height. The ellipse lies partly over the second
    // corner, which puts blending over earlier drawing into the golden as well.
    g.FillEllipse(&green, 70, 70, 40, 30);
    auto check = vn::testkit::CheckGolden(c.ToImage(), Golden("gdiplus.png"), kSmoothTolerance);
    EXPECT_TRUE(check.ok) << check.message;
}

}  // namespace
