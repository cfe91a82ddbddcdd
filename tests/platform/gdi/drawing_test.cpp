/*
 * Checks lines, shapes, clipping and the lifetime of drawing objects on small canvases. Single
 * rules are tested by counting or reading pixels: which end points and edges are left out, how a
 * fill rule decides, what a clip lets through. Larger scenes are compared with stored pictures, so
 * any change to their coordinates or colours also changes the expected image. The last tests
 * follow handles and object counts after deletion. Pens and brushes are mostly held by a scoped
 * helper, which must end before its canvas does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/SystemColors.h"
#include "tests/platform/gdi/Canvas.h"

namespace {
using namespace vn::gdi;
using vn::gdi::test::Canvas;
using vn::gdi::test::Golden;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Selects a pen and brush for the scope of a test step.
class Tools {
public:
    // Takes over the pen and brush: the destructor puts the previous ones back and then deletes
    // these two, so a caller can pass freshly created handles and forget them. Other context
    // state, such as the fill mode or raster operation, is not restored.
    Tools(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        oldPen_ = SelectObject(dc, pen);
        oldBrush_ = SelectObject(dc, brush);
    }
    ~Tools()
    {
        // Both old tools go back before the deletes, so neither object is still selected when its
        // handle is given up. The context must still exist at this point.
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }

private:
    HDC dc_;
    HPEN pen_, oldPen_;
    HBRUSH brush_, oldBrush_;
};

TEST(Lines, EveryDirectionLeavesOutItsEndPoint)
{
    struct Case {
        int dx, dy;
    };
    const Case cases[] = {{10, 0},   {-10, 0},  {0, 10},  {0, -10}, {10, 10},  {-10, -10}, {10, -10},
                          {-10, 10}, {10, 3},   {-10, 3}, {10, -3}, {-10, -3}, {3, 10},    {-3, 10},
                          {3, -10},  {-3, -10}, {1, 0},   {0, 1},   {7, 5},    {-5, 7}};
    for (const Case& c : cases) {
        // A fresh canvas for each case, because the count below takes in the whole surface.
        Canvas canvas(40, 40);
        MoveToEx(canvas.dc(), 20, 20, nullptr);
        LineTo(canvas.dc(), 20 + c.dx, 20 + c.dy);
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(canvas.At(20, 20), kBlack);
        EXPECT_EQ(canvas.At(20 + c.dx, 20 + c.dy), kWhite);
        // One pixel for each step along the longer axis, with the start included and the end left
        // out: (7, 5) gives 7 pixels.
        EXPECT_EQ(canvas.Count(kBlack, RECT{0, 0, 40, 40}), std::max(std::abs(c.dx), std::abs(c.dy)));
        POINT pos;
        GetCurrentPositionEx(canvas.dc(), &pos);
        // The position moves to the end point although that pixel stays unpainted, so a following
        // LineTo starts by drawing it.
        EXPECT_EQ(pos, (POINT{20 + c.dx, 20 + c.dy}));
    }
}

TEST(Lines, AZeroLengthLineDrawsNothingAndPolylinesJoin)
{
    Canvas canvas(20, 20);
    MoveToEx(canvas.dc(), 5, 5, nullptr);
    LineTo(canvas.dc(), 5, 5);
    // Start and end coincide, and since the end is left out nothing remains to draw.
    EXPECT_EQ(canvas.Count(kBlack, RECT{0, 0, 20, 20}), 0);
    // A closed square path: each corner drawn once, as the start of a side.
    POINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
    Polyline(canvas.dc(), square, 5);
    // The fifth point repeats the first and closes the path: four sides of 6 pixels each make 24.
    EXPECT_EQ(canvas.Count(kBlack, RECT{0, 0, 20, 20}), 24);
}

TEST(Lines, StarGolden)
{
    Canvas canvas(160, 100);
    HDC dc = canvas.dc();
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * M_PI / 32;
        MoveToEx(dc, 50, 50, nullptr);
        LineTo(dc, 50 + static_cast<int>(std::lround(44 * std::cos(a))),
               50 + static_cast<int>(std::lround(44 * std::sin(a))));
    }
    {
        Tools wide(dc, CreatePen(PS_SOLID, 3, RGB(200, 0, 0)), CreateSolidBrush(0));
        POINT zigzag[] = {{105, 10}, {150, 20}, {110, 40}, {150, 60}, {120, 90}};
        Polyline(dc, zigzag, 5);
    }
    {
        Tools xorPen(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), CreateSolidBrush(0));
        // XOR with a white pen inverts what is underneath, so the line comes out black on the
        // white ground. The mode is set back by hand because Tools restores only the pen and
        // brush.
        SetROP2(dc, R2_XORPEN);
        MoveToEx(dc, 100, 95, nullptr);
        LineTo(dc, 159, 5);
        SetROP2(dc, R2_COPYPEN);
    }
    auto check = vn::testkit::CheckGolden(canvas.ToImage(), Golden("lines.png"));
    EXPECT_TRUE(check.ok) << check.message;
}

TEST(Shapes, RectangleEdgesAndFillAsThePlatformDrawsThem)
{
    Canvas canvas(20, 20);
    HDC dc = canvas.dc();
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(RGB(128, 128, 128)));
        Rectangle(dc, 2, 2, 10, 8);
    }
    // The box spans columns 2 to 9 and rows 2 to 7. Two rows of 8 and two columns of the remaining
    // 4 make the outline, which leaves 6 x 4 pixels for the fill.
    EXPECT_EQ(canvas.Count(kBlack, RECT{2, 2, 10, 8}), 2 * 8 + 2 * 4);
    EXPECT_EQ(canvas.Count(0x808080, RECT{3, 3, 9, 7}), 6 * 4);
    EXPECT_EQ(canvas.At(10, 5), kWhite);
    EXPECT_EQ(canvas.At(5, 8), kWhite);
    {
        // With a null pen the filled box loses its right column and bottom row.
        Tools t(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(RGB(0, 0, 255)));
        Rectangle(dc, 12, 12, 18, 18);
    }
    EXPECT_EQ(canvas.Count(0x0000FF, RECT{0, 0, 20, 20}), 5 * 5);
    EXPECT_EQ(canvas.At(17, 12), kWhite);
    // FillRect covers [left, right) x [top, bottom); reversed rectangles are empty.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT r{0, 12, 3, 14};
    FillRect(dc, &r, green);
    RECT reversed{9, 19, 5, 15};
    FillRect(dc, &reversed, green);
    // Only the first rectangle counts, 3 x 2 pixels; the reversed one adds none.
    EXPECT_EQ(canvas.Count(0x00FF00, RECT{0, 0, 20, 20}), 6);
    DeleteObject(green);
    // A system colour index plus one stands for its brush.
    RECT face{15, 0, 17, 1};
    FillRect(dc, &face, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(canvas.At(15, 0), ColorToPixel(GetSysColor(COLOR_BTNFACE)));
}

TEST(Shapes, EllipsesAndPolygonsAreSymmetricAndFilledByRule)
{
    Canvas canvas(40, 40);
    HDC dc = canvas.dc();
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(RGB(255, 0, 0)));
        Ellipse(dc, 0, 0, 20, 14);
    }
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The bounds are 20 x 14 with exclusive right and bottom edges, so column x mirrors to
            // 19 - x and row y to 13 - y.
            ASSERT_EQ(canvas.At(x, y), canvas.At(19 - x, y)) << x << "," << y;
            ASSERT_EQ(canvas.At(x, y), canvas.At(x, 13 - y)) << x << "," << y;
        }
    }
    EXPECT_EQ(canvas.At(10, 7), 0xFF0000u);
    EXPECT_EQ(canvas.At(0, 7), kBlack);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
    EXPECT_EQ(canvas.Count(kBlack, RECT{20, 0, 40, 40}), 0);

    // A five-pointed star: the centre is outside by the alternate rule and
    // inside by the winding rule.
    const POINT star[] = {{30, 20}, {36, 38}, {21, 27}, {39, 27}, {24, 38}};
    {
        Tools t(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(RGB(0, 0, 255)));
        Polygon(dc, star, 5);
        // The outline winds around the centre twice. The alternate rule sees an even number of
        // crossings and leaves it out; the winding rule sees a sum other than zero and fills it.
        // The alternate case must come first, as the second fill covers the same pixels.
        EXPECT_EQ(canvas.At(30, 30), kWhite);
        SetPolyFillMode(dc, WINDING);
        Polygon(dc, star, 5);
        EXPECT_EQ(canvas.At(30, 30), 0x0000FFu);
    }
    // A polygon's fill leaves its right and bottom edges out.
    Canvas box(12, 12);
    {
        Tools t(box.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(RGB(0, 0, 0)));
        const POINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
        Polygon(box.dc(), square, 4);
    }
    EXPECT_EQ(box.Count(kBlack, RECT{0, 0, 12, 12}), 36);
    // The same count as for the whole canvas, so nothing was painted outside the 6 x 6 square.
    // Rectangle with a null pen would fill only 5 x 5 here.
    EXPECT_EQ(box.Count(kBlack, RECT{2, 2, 8, 8}), 36);
}

TEST(Shapes, Golden)
{
    Canvas canvas(200, 120);
    HDC dc = canvas.dc();
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 128)), CreateSolidBrush(RGB(255, 220, 0)));
        Rectangle(dc, 5, 5, 45, 30);
        Ellipse(dc, 50, 5, 95, 30);
        // The next ellipses are narrow, flat or tiny, down to bounds of a single pixel, where
        // rounding matters more than in the large ones.
        Ellipse(dc, 100, 5, 108, 30);
        Ellipse(dc, 112, 5, 160, 9);
        Ellipse(dc, 165, 5, 168, 8);
        Ellipse(dc, 170, 5, 171, 6);
    }
    {
        Tools t(dc, CreatePen(PS_SOLID, 4, RGB(0, 128, 0)), CreateSolidBrush(RGB(200, 200, 255)));
        Rectangle(dc, 5, 40, 45, 70);
        Ellipse(dc, 50, 40, 95, 80);
        const POINT tri[] = {{110, 75}, {130, 40}, {150, 75}};
        Polygon(dc, tri, 3);
    }
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(RGB(255, 0, 255)));
        const POINT star[] = {{30, 85}, {42, 118}, {12, 96}, {48, 96}, {18, 118}};
        Polygon(dc, star, 5);
        SetPolyFillMode(dc, WINDING);
        const POINT star2[] = {{80, 85}, {92, 118}, {62, 96}, {98, 96}, {68, 118}};
        Polygon(dc, star2, 5);
        // Tools does not restore the fill mode, so it is set back here.
        SetPolyFillMode(dc, ALTERNATE);
    }
    RECT frame{110, 85, 190, 115};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FrameRect(dc, &frame, brush);
    DeleteObject(brush);
    RECT edge{115, 90, 150, 110};
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT sunken{155, 90, 185, 110};
    DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
    // Drawn last and on the same rectangle as the red frame, so the picture also records how the
    // focus pattern combines with colour already there.
    DrawFocusRect(dc, &frame);
    auto check = vn::testkit::CheckGolden(canvas.ToImage(), Golden("shapes.png"));
    EXPECT_TRUE(check.ok) << check.message;
}

TEST(Clipping, DrawingStaysInsideTheClipAndTheClipBoxIsLogical)
{
    Canvas canvas(100, 60);
    HDC dc = canvas.dc();
    HRGN region = CreateRectRgn(10, 10, 40, 40);
    HRGN hole = CreateRectRgn(20, 20, 30, 30);
    HRGN other = CreateRectRgn(60, 5, 90, 25);
    // The clip is a 30 x 30 square with a 10 x 10 hole, plus a separate box to its right, which
    // makes it a complex region.
    CombineRgn(region, region, hole, RGN_DIFF);
    CombineRgn(region, region, other, RGN_OR);
    EXPECT_EQ(SelectClipRgn(dc, region), COMPLEXREGION);
    // Cuts the right box down to columns 60 to 79.
    ExcludeClipRect(dc, 80, 0, 100, 60);
    SetViewportOrgEx(dc, 5, 5, nullptr);
    RECT box;
    GetClipBox(dc, &box);
    // In device pixels the clip spans (10, 5) to (80, 40). Moving the origin does not move the
    // clip, but the box is reported in logical units, 5 less each way.
    EXPECT_EQ(box, (RECT{5, 0, 75, 35}));
    RECT all{-5, -5, 95, 55};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, brush);
    {
        Tools t(dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
        Ellipse(dc, 0, 0, 90, 50);
    }
    // With the origin back at zero, logical and device coordinates agree for the checks that
    // follow.
    SetViewportOrgEx(dc, 0, 0, nullptr);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside =
                ((x >= 10 && x < 40 && y >= 10 && y < 40) && !(x >= 20 && x < 30 && y >= 20 && y < 30)) ||
                (x >= 60 && x < 80 && y >= 5 && y < 25);
            // The black fill reaches every pixel the clip admits and the ellipse only recolours
            // some of them, so a pixel differs from white exactly where the clip is open.
            ASSERT_EQ(canvas.At(x, y) != kWhite, inside) << x << "," << y;
        }
    }
    const RECT inHole{22, 22, 28, 28}, acrossHole{22, 22, 41, 28};
    EXPECT_FALSE(RectVisible(dc, &inHole));
    // This rectangle extends past the hole into columns 30 to 39, and a partial overlap is enough
    // to be visible.
    EXPECT_TRUE(RectVisible(dc, &acrossHole));
    auto check = vn::testkit::CheckGolden(canvas.ToImage(), Golden("clip.png"));
    EXPECT_TRUE(check.ok) << check.message;
    SelectClipRgn(dc, nullptr);
    GetClipBox(dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 100, 60}));
    DeleteObject(brush);
    DeleteObject(region);
    DeleteObject(hole);
    DeleteObject(other);
}

TEST(Clipping, SaveAndRestoreBringBackStateAndClip)
{
    Canvas canvas(20, 20);
    HDC dc = canvas.dc();
    SetTextColor(dc, RGB(1, 2, 3));
    const int level = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 5, 5);
    SetTextColor(dc, RGB(9, 9, 9));
    SetViewportOrgEx(dc, 3, 3, nullptr);
    EXPECT_TRUE(RestoreDC(dc, level));
    RECT box;
    GetClipBox(dc, &box);
    // Shows two things restored at once: a leftover clip would give a smaller box, and a leftover
    // origin would shift it to start at -3, -3.
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    // The first restore used up the saved level, so it cannot be restored again.
    EXPECT_FALSE(RestoreDC(dc, level));
}

TEST(Objects, StaleHandlesAreRefusedAndSelectedObjectsLiveOn)
{
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN old = SelectObject(dc, red);
    EXPECT_TRUE(DeleteObject(red));
    // The handle is gone, but the context still draws with the pen.
    EXPECT_EQ(GetObjectType(red), 0u);
    EXPECT_EQ(SelectObject(dc, red), nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 0);
    EXPECT_EQ(canvas.At(2, 0), 0xFF0000u);
    SelectObject(dc, old);
    // A new object never answers to the old handle.
    HPEN next = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    // The comparison comes after the old pen was deselected, so no use of it remains; even then
    // its handle value must not return, or a stale copy would reach the new pen.
    EXPECT_NE(next, red);
    EXPECT_EQ(GetObjectType(red), 0u);
    DeleteObject(next);
    // A bitmap sits in one memory context at a time.
    HDC second = CreateCompatibleDC(nullptr);
    // The canvas still has the bitmap selected in its own context, so the second one is refused
    // it.
    EXPECT_EQ(SelectObject(second, canvas.bitmap()), nullptr);
    DeleteDC(second);
    // Foreign values are not followed.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(std::uintptr_t{0xDEAD0000BEEF})));
    EXPECT_EQ(GetPixel(reinterpret_cast<HDC>(std::uintptr_t{12345}), 0, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(std::uintptr_t{77})));
}

TEST(Objects, DrawingLeavesNoObjectsBehind)
{
    // The stock objects are made on first use and live as long as the
    // process.
    {
        Canvas warm(1, 1);
    }
    // Counted after the warm-up, since stock objects made in between would otherwise look like
    // leftovers.
    const std::size_t before = LiveObjectCount();
    const std::size_t contexts = LiveContextCount();
    {
        Canvas canvas(16, 16);
        // Declared after the canvas and so destroyed before it, while the context can still take
        // its old tools back.
        Tools t(canvas.dc(), CreatePen(PS_SOLID, 2, 0), CreateSolidBrush(RGB(1, 1, 1)));
        Ellipse(canvas.dc(), 0, 0, 10, 10);
    }
    EXPECT_EQ(LiveObjectCount(), before);
    EXPECT_EQ(LiveContextCount(), contexts);
}

}  // namespace
