/*
 * Checks Region's set operators, bounds, hit tests and span walk. The random test feeds the same
 * rectangles to a Region and to a Model, which stores one flag per pixel, and then compares the
 * two at every pixel of the model. The other tests use a few rectangles whose results can be
 * worked out by hand.
 */
#include "platform/gdi/Region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
using vn::gdi::RECT;
using vn::gdi::Region;

// The largest right or bottom edge is 39 + 15 = 54, so no rectangle is cut off by the model and a
// margin remains that must stay outside every region.
constexpr int kSide = 64;  // the model covers every random rectangle
constexpr int kRange = 40;

// A plain pixel set to check the banded form against.
struct Model {
    std::vector<bool> in = std::vector<bool>(kSide * kSide, false);
    // Edges are half-open and clamped to the model. An empty or reversed rectangle runs no
    // iteration and changes nothing.
    void Add(const RECT& r, bool value)
    {
        for (int y = std::max(0, r.top); y < std::min(kSide, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(kSide, r.right); ++x) in[y * kSide + x] = value;
    }
    bool At(int x, int y) const { return in[y * kSide + x]; }
};

RECT RandomRect(std::mt19937& rng)
{
    // A length of 0 is possible, so empty rectangles take part in the random rounds too.
    std::uniform_int_distribution<int> pos(0, kRange - 1), len(0, 15);
    int x = pos(rng), y = pos(rng);
    return RECT{x, y, x + len(rng), y + len(rng)};
}

TEST(Region, CombinationsMatchAPixelModel)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        Region a, b;
        Model ma, mb;
        for (int i = 0; i < 4; ++i) {
            RECT r = RandomRect(rng);
            a |= r;
            ma.Add(r, true);
            RECT s = RandomRect(rng);
            b |= s;
            mb.Add(s, true);
        }
        const Region u = a | b, n = a & b, d = a - b, x = a ^ b;
        for (int y = 0; y < kSide; ++y) {
            for (int xx = 0; xx < kSide; ++xx) {
                const bool pa = ma.At(xx, y), pb = mb.At(xx, y);
                ASSERT_EQ(a.Contains(xx, y), pa);
                ASSERT_EQ(u.Contains(xx, y), pa || pb);
                ASSERT_EQ(n.Contains(xx, y), pa && pb);
                ASSERT_EQ(d.Contains(xx, y), pa && !pb);
                ASSERT_EQ(x.Contains(xx, y), pa != pb);
            }
        }
        // The rectangles cover the region exactly once.
        Model fromRects;
        int area = 0;
        for (const RECT& r : u.Rects()) {
            fromRects.Add(r, true);
            // Overlapping rectangles would count their shared pixels twice here but only once in
            // the model. Two 2 by 2 squares sharing a pixel give an area of 8 against a count of
            // 7.
            area += (r.right - r.left) * (r.bottom - r.top);
        }
        int count = 0;
        for (int i = 0; i < kSide * kSide; ++i) count += fromRects.in[i];
        ASSERT_EQ(area, count);
        // Rebuilding from the rectangles must give an equal region, so the list loses nothing.
        ASSERT_EQ(u, Region::FromRects(u.Rects()));
    }
}

TEST(Region, EmptyRectanglesAddNothingAndBoundsAreTight)
{
    Region r;
    r |= RECT{5, 5, 5, 9};
    // The right edge lies left of the left edge; such a rectangle counts as empty and is not
    // turned round.
    r |= RECT{3, 3, 1, 8};
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(r.Bounds(), (RECT{0, 0, 0, 0}));
    r |= RECT{2, 3, 6, 4};
    r |= RECT{10, 8, 12, 20};
    EXPECT_EQ(r.Bounds(), (RECT{2, 3, 12, 20}));
    EXPECT_TRUE(r.Intersects(RECT{11, 19, 30, 30}));
    // This rectangle lies within the bounds and touches both parts at their edges, yet shares no
    // pixel with either. A test against the bounds alone would wrongly say yes.
    EXPECT_FALSE(r.Intersects(RECT{6, 3, 10, 8}));
    EXPECT_TRUE(r.ContainsRect(RECT{10, 10, 12, 12}));
    EXPECT_FALSE(r.ContainsRect(RECT{9, 10, 12, 12}));
}

TEST(Region, TouchingRectanglesMergeIntoOneBand)
{
    Region r(RECT{0, 0, 10, 10});
    r |= RECT{10, 0, 20, 10};
    // The first two join at x = 10 into one span 0..20. This one has the same span and starts at y
    // = 10 where they end, so the bands merge vertically as well.
    r |= RECT{0, 10, 20, 15};
    ASSERT_EQ(r.Rects().size(), 1u);
    EXPECT_EQ(r.Rects()[0], (RECT{0, 0, 20, 15}));
    r.Offset(-5, 3);
    EXPECT_EQ(r.Bounds(), (RECT{-5, 3, 15, 18}));
}

TEST(Region, SpanPartsFollowTheBands)
{
    Region r(RECT{0, 0, 4, 2});
    r |= RECT{6, 0, 9, 2};
    std::vector<std::pair<int, int>> parts;
    // Row 1 holds the spans 0..4 and 6..9. Cut to 2..8 they become 2..4 and 6..8.
    r.ForEachSpanPart(1, 2, 8, [&](int a, int b) { parts.emplace_back(a, b); });
    EXPECT_EQ(parts, (std::vector<std::pair<int, int>>{{2, 4}, {6, 8}}));
    parts.clear();
    // Row 2 is the exclusive bottom edge, so the callback must not run.
    r.ForEachSpanPart(2, 0, 10, [&](int a, int b) { parts.emplace_back(a, b); });
    EXPECT_TRUE(parts.empty());
}

}  // namespace
