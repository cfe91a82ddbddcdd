/*
 * Checks that repainting only the damaged parts of a window tree ends at the same pixels as
 * painting all of it. One test scribbles on random parts of a random tree and invalidates them;
 * the other moves, resizes, hides, shows and raises windows, then compares with a forced repaint.
 * Both let RunUntilIdle deliver the pending paints before they read the root's surface, which
 * holds the pixels of the whole tree. The seeds are fixed, so the round in a failure message names
 * a case that comes back in the same build.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/DeviceContext.h"
#include "platform/wnd/ScrollBars.h"
#include "tests/platform/wnd/TestWindows.h"

namespace {
using namespace vn::wnd;
using namespace vn::wnd::test;
using vn::gdi::COLORREF;

constexpr int kRootWidth = 200;
constexpr int kRootHeight = 150;

// Goes row by row from the top, the order FirstDifference needs to turn an index back into x and
// y.
std::vector<std::uint32_t> Pixels(HWND root)
{
    const vn::gdi::Surface* s = RootSurface(root);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) out.push_back(s->Pixel(x, y));
    return out;
}

// Draws garbage into part of a window through its own context (clipped to
// what it shows) and invalidates that part.
void Damage(HWND h, RECT r, std::uint32_t garbage)
{
    HDC dc = GetDC(h);
    HBRUSH brush = vn::gdi::CreateSolidBrush(garbage);
    vn::gdi::FillRect(dc, &r, brush);
    vn::gdi::DeleteObject(brush);
    ReleaseDC(h, dc);
    // The lowest bit of the colour picks the erase flag, so both kinds of invalidation occur:
    // 0xFF00FF is odd and erases, while the caller's k = 1, damage = 0 flips the bit (977 is odd)
    // and does not.
    InvalidateRect(h, &r, (garbage & 1) != 0);
}

// Where two paints differ first, for the failure message.
std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    // With rows of 200 pixels, index 450 is reported as 50,2. Differing sizes are reported only
    // when the common part is equal.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i])
            return "first difference at " + std::to_string(i % kRootWidth) + "," + std::to_string(i / kRootWidth);
    }
    return a.size() == b.size() ? "equal" : "sizes differ";
}

struct Tree {
    HWND root = nullptr;
    std::vector<HWND> windows;  // the root first
};

Tree BuildRandomTree(TestWindows& tw, std::mt19937& rng)
{
    std::uniform_int_distribution<int> percent(0, 99);
    Tree t;
    t.root = tw.Create(nullptr, RECT{0, 0, kRootWidth, kRootHeight}, WS_POPUP | WS_VISIBLE, Painter(0x203040));
    t.windows.push_back(t.root);
    for (int i = 0; i < 14; ++i) {
        HWND parent = t.windows[std::uniform_int_distribution<std::size_t>(0, t.windows.size() - 1)(rng)];
        RECT pc;
        GetClientRect(parent, &pc);
        // A parent this small gets no child and the turn is lost, so a tree can end up with fewer
        // than 15 windows.
        if (pc.right < 8 || pc.bottom < 8) continue;
        std::uniform_int_distribution<int> px(-10, pc.right), py(-10, pc.bottom);
        const int x = px(rng), y = py(rng);
        // The floor of 12 keeps the upper bound above 6 in narrow parents: a client width of 9
        // would otherwise give 6. Heights are drawn from this range too.
        std::uniform_int_distribution<int> size(6, std::max(12, pc.right * 2 / 3));
        DWORD style = WS_CHILD;
        if (percent(rng) < 85) style |= WS_VISIBLE;
        if (percent(rng) < 50) style |= WS_CLIPCHILDREN;
        if (percent(rng) < 30) style |= WS_BORDER;
        if (percent(rng) < 15) style |= WS_VSCROLL;
        const DWORD ex = percent(rng) < 15 ? WS_EX_CLIENTEDGE : 0;
        const COLORREF colour = vn::gdi::RGB(40 + 13 * i, 200 - 11 * i, (i * 53) & 255);
        // Braces evaluate their elements left to right, so the width is drawn before the height.
        HWND w = tw.Create(parent, RECT{x, y, x + size(rng), y + size(rng)}, style, Painter(colour), ex);
        if (style & WS_VSCROLL) {
            SCROLLINFO si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMax = 100;
            si.nPage = 30;
            si.nPos = 20 + i;
            SetScrollInfo(w, SB_VERT, &si, false);
        }
        t.windows.push_back(w);
    }
    return t;
}

TEST(PaintProperty, RepaintingAnyDirtyRectanglesGivesTheFullPaint)
{
    std::mt19937 rng(20240611);
    for (int round = 0; round < 30; ++round) {
        TestWindows tw;
        Tree t = BuildRandomTree(tw, rng);
        RunUntilIdle();
        const std::vector<std::uint32_t> full = Pixels(t.root);
        for (int damage = 0; damage < 6; ++damage) {
            const int count = std::uniform_int_distribution<int>(1, 4)(rng);
            // Up to four damages, possibly in overlapping windows, pile up before one idle run has
            // to repair them together.
            for (int k = 0; k < count; ++k) {
                HWND h = t.windows[std::uniform_int_distribution<std::size_t>(0, t.windows.size() - 1)(rng)];
                RECT c;
                GetClientRect(h, &c);
                std::uniform_int_distribution<int> x(-5, c.right + 5), y(-5, c.bottom + 5);
                int x0 = x(rng), x1 = x(rng), y0 = y(rng), y1 = y(rng);
                // The corners come in any order and may coincide; sorting them and adding 1 keeps
                // the rectangle from being empty, so 7 and 7 become 7 to 8.
                Damage(h, RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1},
                       0xFF00FF ^ static_cast<std::uint32_t>(k * 977 + damage));
            }
            RunUntilIdle();
            const std::vector<std::uint32_t> now = Pixels(t.root);
            ASSERT_TRUE(now == full) << "round " << round << ", damage " << damage << ": "
                                     << FirstDifference(now, full);
        }
    }
}

TEST(PaintProperty, MovingShowingAndHidingRepaintsAsAFullPaintWould)
{
    std::mt19937 rng(777);
    for (int round = 0; round < 30; ++round) {
        TestWindows tw;
        Tree t = BuildRandomTree(tw, rng);
        RunUntilIdle();
        for (int change = 0; change < 5; ++change) {
            // Starts at 1 to leave the root alone, so its surface keeps the size that the
            // comparison relies on.
            HWND h = t.windows[std::uniform_int_distribution<std::size_t>(1, t.windows.size() - 1)(rng)];
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
                ShowWindow(h, IsWindowVisible(h) ? SW_HIDE : SW_SHOW);
                break;
            case 1:
                SetWindowPos(h, nullptr, std::uniform_int_distribution<int>(-10, 120)(rng),
                             std::uniform_int_distribution<int>(-10, 90)(rng), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                break;
            case 2:
                SetWindowPos(h, nullptr, 0, 0, std::uniform_int_distribution<int>(4, 90)(rng),
                             std::uniform_int_distribution<int>(4, 70)(rng), SWP_NOMOVE | SWP_NOZORDER);
                break;
            default:
                SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                break;
            }
        }
        RunUntilIdle();
        const std::vector<std::uint32_t> incremental = Pixels(t.root);
        // The same tree painted from nothing.
        HDC all = GetWindowDC(t.root);
        // Garbage over the whole root makes a pixel that the full repaint misses show up as a
        // difference, instead of keeping its incremental value.
        RECT everything{0, 0, kRootWidth, kRootHeight};
        HBRUSH garbage = vn::gdi::CreateSolidBrush(0x00FF00);
        vn::gdi::FillRect(all, &everything, garbage);
        vn::gdi::DeleteObject(garbage);
        ReleaseDC(t.root, all);
        // Borders and scroll bars lie outside the client areas, so RDW_FRAME is needed to have
        // them painted over the garbage, and RDW_ALLCHILDREN to reach the windows below the root.
        RedrawWindow(t.root, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        RunUntilIdle();
        const std::vector<std::uint32_t> again = Pixels(t.root);
        ASSERT_TRUE(incremental == again) << "round " << round << ": " << FirstDifference(incremental, again);
    }
}

}  // namespace
