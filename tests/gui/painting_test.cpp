// Painting: the tiles a dirty area is painted in, the repaints that
// placing, opening, closing and selecting ask for, the shared tile's
// lifetime, frames, poly-lines and the placeholder, and the property that
// a tree paints the same through any dirty rectangles as in one full paint.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gui/CBorder.h"
#include "gui/CGroup.h"
#include "gui/GroupLoose.h"
#include "gui/MultiLine.h"
#include "gui/PaintTile.h"
#include "gui/vnm_gui_placeholder.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/Windows.h"
#include "testkit/PanelRig.h"

using vn::testkit::Box;
using vn::testkit::PanelWindow;
using vn::testkit::WindowBox;

namespace {

constexpr vn::gdi::COLORREF kOrange = vn::gdi::RGB(230, 140, 20);
constexpr vn::gdi::COLORREF kTeal = vn::gdi::RGB(20, 150, 150);

// COLORREF has red in its low byte and a surface pixel has blue there, so the two can't be
// compared without this step.
std::uint32_t Pixel(vn::gdi::COLORREF c)
{
    return vn::gdi::ColorToPixel(c);
}

// Records each paint's tile origin and clip box, and each repaint asked of it.
class Probe final : public Box {
public:
    explicit Probe(vn::gdi::COLORREF colour) : Box(colour) {}
    // The tile's place is the negated viewport origin: an origin of (-132, 0) means the tile
    // starts at (132, 0). This reads as window coordinates because the probes sit at the window's
    // top-left corner. The base class still paints, so the picture stays right.
    void Paint(CDC& dc) override
    {
        const CPoint origin = dc.GetViewportOrg();
        CRect clip;
        dc.GetClipBox(&clip);
        tiles.push_back({CPoint(-origin.x, -origin.y), clip});
        Box::Paint(dc);
    }
    // Requests from children pass through their parent on the way to the window, so a probe used
    // as parent sees what its children ask for. Forwarding keeps the real update area in step.
    void InvalidateRect(CRect r) override
    {
        repaints.push_back(r);
        Box::InvalidateRect(r);
    }
    void OnChildRectChanged(CVisualOb* child) override
    {
        ++rect_changes;
        Box::OnChildRectChanged(child);
    }
    struct Tile {
        CPoint at;
        CRect clip;
    };
    std::vector<Tile> tiles;
    std::vector<CRect> repaints;
    int rect_changes = 0;
};

// Reads the window's pending area without validating it, so asking doesn't use the repaint up.
// With nothing pending the result is an empty rectangle.
CRect UpdateRect(vn::wnd::HWND window)
{
    CRect r;
    if (!vn::wnd::GetUpdateRect(window, &r, false)) return CRect();
    return r;
}

// Resets on both sides, so neither a test that ran before nor a failure inside one leaves its
// global state to the next.
struct PaintTest : ::testing::Test {
    void SetUp() override { vn::testkit::ResetGuiState(); }
    void TearDown() override { vn::testkit::ResetGuiState(); }
};

}  // namespace

TEST_F(PaintTest, ADirtyAreaIsPaintedInAlignedTilesClippedToIt)
{
    PanelWindow window(400, 100);
    auto* probe = new Probe(kOrange);
    window.AddOwnedChild(probe);
    probe->SetRect(CRect(0, 0, 400, 100));
    window.OpenChildren();
    window.PaintAll();
    // Forgets the tiles of the first full paint, so that just those of the dirty area are counted.
    probe->tiles.clear();

    vn::wnd::InvalidateRect(window.Root(), CRect(5, 3, 300, 40), false);
    window.PaintPending();
    ASSERT_EQ(probe->tiles.size(), 3u);
    // The dirty area starts at (5, 3), but the tiles start at (4, 0): the origin is moved back to
    // an aligned place. The next tiles follow 128 pixels apart, and the third reaches past the
    // right edge at 300.
    const int starts[] = {4, 132, 260};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(probe->tiles[i].at, CPoint(starts[i], 0));
        // The clip is where tile and dirty area overlap: 5 to 132, 132 to 260, then 260 to 300,
        // with rows 3 to 40 in each.
        const CRect expected(std::max(5, starts[i]), 3, std::min(300, starts[i] + kTileSize), 40);
        EXPECT_EQ(probe->tiles[i].clip, expected);
    }
}

TEST_F(PaintTest, OnlyTheDirtyPartOfEachTileReachesTheWindow)
{
    PanelWindow window(400, 100);
    Box* box = new Box(kOrange);
    window.AddOwnedChild(box);
    box->SetRect(CRect(0, 0, 400, 100));
    window.OpenChildren();
    window.PaintAll();
    // Taken before the cover exists, as the measure for the pixels that must not change.
    const std::vector<std::uint32_t> before = window.Pixels();
    // Paint over the tile's pixels in another colour: only the dirty area
    // may show it.
    ASSERT_NE(GetSharedTile().bits, nullptr);
    vn::wnd::InvalidateRect(window.Root(), CRect(5, 3, 300, 40), false);
    // Fills its whole client area and ignores the clip, so the tile's surface holds teal beyond
    // the dirty area too. Copying a full tile to the window would show it.
    struct Overpaint final : CPaintObject {
        void Draw(CDC& dc) override
        {
            CRect r = GetClientRect();
            dc.FillSolidRect(&r, kTeal);
        }
    };
    auto* cover = new Overpaint;
    box->AddOwnedChild(cover);
    cover->SetRect(CRect(0, 0, 400, 100));
    // Open() would invalidate the full 400 by 100, and the test would then have no clean part left
    // to check.
    cover->SetFlag(VOF_OPEN, true);  // open without asking for a repaint of its own
    window.PaintPending();
    const std::vector<std::uint32_t> after = window.Pixels();
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 400; ++x) {
            // Right and bottom edges are outside: column 299 is dirty, column 300 is not.
            const bool dirty = x >= 5 && x < 300 && y >= 3 && y < 40;
            // Pixels lie row by row, 400 to a row. The assertions end the test at the first wrong
            // pixel, which keeps a failure from printing thousands of lines.
            const std::uint32_t p = after[static_cast<size_t>(y * 400 + x)];
            if (dirty)
                ASSERT_EQ(p, Pixel(kTeal)) << x << "," << y;
            else
                ASSERT_EQ(p, before[static_cast<size_t>(y * 400 + x)]) << x << "," << y;
        }
    }
}

TEST_F(PaintTest, PlacingOpeningClosingAndSelectingAskForTheRightRepaints)
{
    PanelWindow window(200, 100);
    auto* parent = new Probe(kOrange);
    window.AddOwnedChild(parent);
    parent->SetRect(CRect(0, 0, 200, 100));
    auto* child = new Box(kTeal);
    parent->AddOwnedChild(child);
    child->SetRect(CRect(10, 10, 30, 30));
    window.OpenChildren();
    window.PaintAll();
    // Placing and opening have already asked for repaints; the counts below start from zero.
    parent->repaints.clear();
    parent->rect_changes = 0;

    // Moving an open object repaints the union of its places, once.
    child->MoveBy(CPoint(40, 5));
    ASSERT_EQ(parent->repaints.size(), 1u);
    EXPECT_EQ(parent->repaints[0], CRect(10, 10, 70, 35));
    EXPECT_EQ(UpdateRect(window.Root()), CRect(10, 10, 70, 35));
    EXPECT_EQ(parent->rect_changes, 1);
    // Painting empties the pending area, so later checks of it see just what came after.
    window.PaintPending();

    // The same rectangle: no repaint, no report.
    child->SetRect(CRect(50, 15, 70, 35));
    EXPECT_EQ(parent->repaints.size(), 1u);
    EXPECT_EQ(parent->rect_changes, 1);

    // Selecting repaints it without VOF_PICK_REDRAW; a second time nothing.
    child->SetSelected(true);
    ASSERT_EQ(parent->repaints.size(), 2u);
    EXPECT_EQ(parent->repaints[1], CRect(50, 15, 70, 35));
    child->SetSelected(true);
    EXPECT_EQ(parent->repaints.size(), 2u);
    window.PaintPending();

    // Closed: the area it left is repainted; a new place is only
    // remembered, and opening repaints it.
    child->Close();
    ASSERT_EQ(parent->repaints.size(), 3u);
    EXPECT_EQ(parent->repaints[2], CRect(50, 15, 70, 35));
    window.PaintPending();
    // The object is closed, so neither its old nor its new place is on show and nothing needs
    // painting yet.
    child->SetRect(CRect(100, 50, 120, 70));
    EXPECT_EQ(parent->repaints.size(), 3u);
    EXPECT_EQ(UpdateRect(window.Root()), CRect());
    child->Open();
    ASSERT_EQ(parent->repaints.size(), 4u);
    EXPECT_EQ(parent->repaints[3], CRect(100, 50, 120, 70));
    window.PaintPending();

    // Under a closed parent nothing reaches the window.
    parent->Close();
    window.PaintPending();
    // The flags are set by hand to get a child that counts itself open under a closed parent,
    // without the repaints Open() and Close() would ask for. Both ways of asking that follow,
    // moving and invalidating, must then stop before the window.
    parent->SetFlag(VOF_OPEN, false);
    child->SetFlag(VOF_OPEN, true);
    child->MoveBy(CPoint(5, 5));
    child->Invalidate(true);
    EXPECT_EQ(UpdateRect(window.Root()), CRect());
}

TEST_F(PaintTest, TheLastWindowBackedObjectTakesTheTileWithIt)
{
    {
        // What the first window of the process makes for good (its class,
        // cursor, system brushes).
        PanelWindow warm_up(10, 10);
        warm_up.PaintAll();
    }
    // Counted after the warm-up, so lasting objects made once per process are in the number and
    // any difference at the end is a leak.
    const size_t objects = vn::gdi::LiveObjectCount();
    EXPECT_EQ(GetSharedTile().bitmap, nullptr);
    {
        PanelWindow first(50, 50);
        EXPECT_EQ(GetSharedTile().bitmap, nullptr) << "made when a window first paints";
        first.PaintAll();
        const vn::gdi::HBITMAP tile = GetSharedTile().bitmap;
        ASSERT_NE(tile, nullptr);
        // Counts the window-backed objects alive, which decides when the tile may go.
        EXPECT_EQ(GetSharedTile().instances, 1);
        {
            PanelWindow second(50, 50);
            second.PaintAll();
            EXPECT_EQ(GetSharedTile().bitmap, tile) << "one tile for every window";
            EXPECT_EQ(GetSharedTile().instances, 2);
            // Goes before the second window, without having painted. Its end must lower the count
            // by as much as its making raised it, or the tile would be freed too early or kept too
            // long.
            PanelWindow never_painted(50, 50);
        }
        // The first window is still there, so the tile must be the same one and not a new one.
        EXPECT_EQ(GetSharedTile().bitmap, tile);
        EXPECT_EQ(GetSharedTile().instances, 1);
    }
    // With the count at 0 the bitmap is freed, and the pointer is cleared so that the next window
    // knows to make another.
    EXPECT_EQ(GetSharedTile().bitmap, nullptr);
    EXPECT_EQ(GetSharedTile().instances, 0);
    EXPECT_EQ(vn::gdi::LiveObjectCount(), objects);
    // And the next one makes it again, drawing as before.
    PanelWindow again(50, 50);
    again.PaintAll();
    ASSERT_NE(GetSharedTile().bitmap, nullptr);
    EXPECT_EQ(again.PixelAt(10, 10), Pixel(PanelWindow::kBackground));
}

TEST_F(PaintTest, AFrameDrawsItsEdgesAndPlacesItsInnerVisualInside)
{
    for (const bool sizable : {false, true}) {
        SCOPED_TRACE(sizable ? "sizable" : "plain");
        PanelWindow window(100, 60);
        auto* frame = new CBorder;
        frame->SetFlag(VOF_SIZABLE_Y, sizable);
        window.AddOwnedChild(frame);
        auto* inner = new Box(kTeal);
        inner->SetNaturalSize(CSize(30, 20));
        frame->AddOwnedChild(inner);
        // The frame's edge takes 1 pixel on each side, or 3 when it can be sized. For the 30 by 20
        // box that gives 32 by 22 or 36 by 26.
        const int inset = sizable ? 3 : 1;
        EXPECT_EQ(frame->Measure(100, 60), CSize(30 + 2 * inset, 20 + 2 * inset));
        frame->SetRect(CRect(10, 10, 50, 40));
        // In the frame's own coordinates: the frame is 40 by 30, so the box gets (1, 1, 39, 29) or
        // (3, 3, 37, 27), whatever its natural size.
        EXPECT_EQ(inner->GetRect(), CRect(inset, inset, 40 - inset, 30 - inset));
        window.OpenChildren();
        window.PaintAll();
        const std::uint32_t shadow = vn::gdi::GetSysColor(vn::gdi::COLOR_BTNSHADOW);
        // The frame covers columns 10 to 49 and rows 10 to 39, so the shadow is on its last column
        // and last row and the light edge on its first ones.
        EXPECT_EQ(window.PixelAt(49, 15), vn::gdi::ColorToPixel(shadow));
        EXPECT_EQ(window.PixelAt(20, 39), vn::gdi::ColorToPixel(shadow));
        EXPECT_EQ(window.PixelAt(10, 20), Pixel(CBorder::kLightEdge));
        EXPECT_EQ(window.PixelAt(20, 10), Pixel(CBorder::kLightEdge));
        EXPECT_EQ(window.PixelAt(50, 20), Pixel(PanelWindow::kBackground));
        // A frame that fits its child follows the child's size.
        frame->SetFlag(VOF_FIT_CHILD, true);
        // The change now runs from child to frame: a 50 by 5 box makes the frame 52 by 7, or 56 by
        // 11 when sizable. Its top-left corner stays at (10, 10).
        inner->SetRect(CRect(inset, inset, inset + 50, inset + 5));
        EXPECT_EQ(frame->GetRect(), CRect(10, 10, 10 + 50 + 2 * inset, 10 + 5 + 2 * inset));
    }
}

TEST_F(PaintTest, ThePlaceholderIsATwentyPixelGreenBoxWhateverItIsOffered)
{
    PanelWindow window(80, 60);
    auto* placeholder = new vnm_gui_placeholder;
    window.AddOwnedChild(placeholder);
    EXPECT_EQ(placeholder->GetFlags() & 0x832u, 0x832u);
    // Rooms smaller, equal, larger and empty: unlike the faces measured to the room, this one may
    // come out bigger than what it was offered.
    for (const CSize room : {CSize(5, 5), CSize(20, 20), CSize(300, 7), CSize(0, 0)})
        EXPECT_EQ(placeholder->Measure(room.cx, room.cy), CSize(20, 20));
    EXPECT_EQ(placeholder->GetUG(), nullptr);
    placeholder->SetRect(CRect(10, 10, 30, 30));
    window.OpenChildren();
    window.PaintAll();
    // Green where the text leaves it, and nothing of it outside the box.
    EXPECT_EQ(window.PixelAt(29, 29), Pixel(vnm_gui_placeholder::kColour));
    EXPECT_EQ(window.PixelAt(10, 29), Pixel(vnm_gui_placeholder::kColour));
    // How many pixels the text covers depends on the font, so the test just asks for more than
    // none.
    int other = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) other += window.PixelAt(x, y) != Pixel(vnm_gui_placeholder::kColour);
    EXPECT_GT(other, 0) << "the text shows";
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(window.PixelAt(x, 30), Pixel(PanelWindow::kBackground)) << x;
        EXPECT_EQ(window.PixelAt(x, 9), Pixel(PanelWindow::kBackground)) << x;
    }
    // Column 30 is the first one right of the box, where a text too wide for it would show.
    for (int y = 0; y < 60; ++y) EXPECT_EQ(window.PixelAt(30, y), Pixel(PanelWindow::kBackground)) << y;
}

TEST_F(PaintTest, APolyLineFitsItsPointsOnceAndIsDrawnWiderWhenSelected)
{
    PanelWindow window(120, 80);
    auto* line = new MultiLine;
    EXPECT_TRUE(line->TestFlag(VOF_OWNED));
    line->SetColor(vn::gdi::RGB(0, 0, 200));
    line->SetLineWidth(2);
    line->MoveTo(20, 30);
    line->LineTo(80, 30);
    line->LineTo(80, 50);
    window.AddChild(line);
    // The rectangle is empty; just its corner (5, 5) counts, as the origin the points are measured
    // from.
    line->SetRect(CRect(5, 5, 5, 5));
    line->Open();
    const CRect fitted = line->GetRect();
    // Works out to (22, 28, 88, 62): the points' bounds moved by (5, 5), with 3 pixels added left
    // and right and 7 above and below for the thickness of the line.
    EXPECT_EQ(fitted, CRect(5 + 20 - 3, 5 + 30 - 7, 5 + 80 + 3, 5 + 50 + 7));
    line->Close();
    // A second opening must not fit again, or the margins would be added once more each time.
    line->Open();
    EXPECT_EQ(line->GetRect(), fitted);
    // Fitting also moves the points into the new rectangle: (20, 30) from the corner (5, 5) is
    // (25, 35) in the window, and less (22, 28) that leaves (3, 7).
    EXPECT_EQ(line->Points().front(), CPoint(3, 7));
    // Hit along its segments, within (width + 2) / 2 pixels.
    EXPECT_TRUE(line->HitTestLocal(CPoint(30, 7)));
    // With a width of 2 the reach is (2 + 2) / 2 = 2 pixels. Row 9 is 2 away from the segment at
    // row 7 and hits; row 11 is 4 away and misses.
    EXPECT_TRUE(line->HitTestLocal(CPoint(30, 9)));
    EXPECT_FALSE(line->HitTestLocal(CPoint(30, 11)));
    // On the vertical segment, which lies at 80 + 5 - 22 = 63.
    EXPECT_TRUE(line->HitTestLocal(CPoint(63, 20)));

    // Half transparent and two wide; selected: opaque and four wide.
    const int y = 5 + 30;  // the horizontal segment's row
    // Counts the pixels that differ from the background over nine rows across the line, so it
    // measures thickness whatever the shade at the edges.
    auto column = [&](int x) {
        int covered = 0;
        for (int dy = -4; dy <= 4; ++dy) covered += window.PixelAt(x, y + dy) != Pixel(PanelWindow::kBackground);
        return covered;
    };
    window.PaintAll();
    const int thin = column(50);
    const std::uint32_t plain = window.PixelAt(50, y);
    line->SetSelected(true);
    // Painting just what is pending also proves that selecting asked for a repaint.
    window.PaintPending();
    EXPECT_GT(column(50), thin);
    EXPECT_NE(window.PixelAt(50, y), plain);
    // The low byte of a pixel is blue. A half-transparent line would mix in the background and
    // miss the full 200.
    EXPECT_EQ(window.PixelAt(50, y) & 0xFF, 200u) << "opaque blue in the middle of the line";
    // Without the anti-aliased interface: a plain pen.
    SetGdiplusStarted(false);
    line->SetSelected(false);
    window.PaintPending();
    EXPECT_EQ(window.PixelAt(50, y), Pixel(vn::gdi::RGB(0, 0, 200)));
    SetGdiplusStarted(true);
    delete line;
    // The last paint left nothing pending, so this area comes from the deletion alone.
    EXPECT_EQ(UpdateRect(window.Root()), fitted) << "a poly-line repaints where it was when it goes";
}

TEST_F(PaintTest, ATreeOfGroupsAndWindowsPaintsAlikeThroughAnyDirtyRectangles)
{
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // A fixed seed per round lets a failure be repeated, and the trace names the round.
        std::mt19937 rng(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
        // The order in which the three picks are made is up to the compiler, so a seed may give
        // other colours elsewhere. That does no harm, since a tree is compared with itself and not
        // with a stored image.
        auto colour = [&] { return vn::gdi::RGB(pick(0, 255), pick(0, 255), pick(0, 255)); };
        PanelWindow window(300, 200);
        // A grid of boxes, stacks and frames.
        auto* grid = new CGroup;
        window.AddOwnedChild(grid);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                CVisualOb* cell = nullptr;
                switch (pick(0, 2)) {
                case 0: {
                    auto* box = new Box(colour());
                    box->SetNaturalSize(CSize(pick(10, 60), pick(10, 40)));
                    box->SetFlag(VOF_FILL_X, pick(0, 3) == 0);
                    box->SetFlag(VOF_CENTER_X, pick(0, 1) == 1);
                    cell = box;
                    break;
                }
                case 1: {
                    auto* stack = new CGroupStack;
                    // The count is drawn once, at the start of the loop, giving one to three
                    // boxes.
                    for (int i = pick(1, 3); i > 0; --i) {
                        auto* box = new Box(colour());
                        box->SetNaturalSize(CSize(pick(8, 40), pick(6, 20)));
                        stack->AddOwnedChild(box);
                    }
                    cell = stack;
                    break;
                }
                default: {
                    auto* frame = new CBorder;
                    auto* box = new Box(colour());
                    box->SetNaturalSize(CSize(pick(10, 50), pick(10, 30)));
                    frame->AddOwnedChild(box);
                    cell = frame;
                    break;
                }
                }
                // AddItem is told the place and nothing about ownership, so the flag is what makes
                // the grid delete the cell.
                cell->SetFlag(VOF_OWNED, true);
                grid->AddItem(cell, row, column);
            }
        }
        grid->SetRowLines(true);
        // The grid is given the size its cells ask for, so it has to be measured after the last
        // one is in.
        const CSize size = grid->Measure(300, 200);
        grid->SetRect(CRect(CPoint(pick(0, 20), pick(0, 20)), size));
        // Loose boxes and windows lying over each other and the grid.
        auto* loose = new GroupLoose;
        window.AddOwnedChild(loose);
        loose->BringToFront();
        for (int i = 0; i < 6; ++i) {
            // May run off the window: the right edge can reach 250 + 90 = 340 in a width of 300,
            // and the bottom 230 in 200. Clipping at the window's border is thereby tested too.
            const CRect r(CPoint(pick(0, 250), pick(0, 160)), CSize(pick(15, 90), pick(15, 70)));
            if (pick(0, 1) == 0) {
                auto* box = new Box(colour());
                box->SetNaturalSize(r.Size());
                loose->AddOwnedChild(box);
                box->SetRect(r);
            } else {
                auto* win = new WindowBox(colour());
                loose->AddOwnedChild(win);
                win->SetRect(r);
                auto* inside = new Box(colour());
                win->AddOwnedChild(inside);
                // Can start up to 5 pixels outside its window and be larger than it, so the window
                // must cut it off on any side.
                inside->SetRect(CRect(CPoint(pick(-5, 20), pick(-5, 20)), CSize(pick(10, 60), pick(10, 40))));
            }
        }
        auto* line = new MultiLine;
        line->MoveTo(pick(0, 280), pick(0, 180));
        for (int i = 0; i < 3; ++i) line->LineTo(pick(0, 280), pick(0, 180));
        line->SetColor(colour());
        line->SetLineWidth(pick(1, 3));
        window.AddOwnedChild(line);
        // Opened once the tree is complete, so the check starts with everything in place.
        window.OpenChildren();
        EXPECT_EQ(vn::testkit::PaintsAlikeThroughDirtyRects(window, seed), "");
    }
}
