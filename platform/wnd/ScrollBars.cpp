/*
 * Keeps the range, page and position of a window's two bars and derives what is seen and hit from
 * them on demand. Measure turns one bar's numbers into pixels, and drawing, hit testing and
 * dragging each call it afresh, so no layout is cached that could go stale. The setters clamp the
 * numbers, then either repaint the frame or, when a bar comes or goes, tell the window its client
 * area changed. A press runs from BeginScrollBarTracking through TrackScrollBarMove or the Repeat
 * timer to EndScrollBarTracking, sharing one static TrackingState between all windows.
 */
#include "platform/wnd/ScrollBars.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/PaintInternal.h"
#include "platform/wnd/SystemMetrics.h"
#include "platform/wnd/Timers.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
using namespace detail;

namespace {

constexpr UINT kFirstRepeatDelay = 400;  // milliseconds before a held arrow repeats
constexpr UINT kRepeatPeriod = 50;
constexpr int kMinimumThumb = 8;

// None also stands for the track of a bar without a thumb, where a press does nothing.
enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// One bar's layout in pixels. The lengths and starts run along the bar, down or to the right, so
// most code need not care which way it lies.
struct Geometry {
    RECT bar{};  // window coordinates
    bool vertical = true;
    int arrow = 0;       // arrow button length
    int trackStart = 0;  // along the bar, from its start
    int trackLength = 0;
    int thumbStart = 0;
    int thumbLength = 0;  // 0: no thumb
    bool enabled = false;
};

// The window without its border but with the bars still inside. The insets count a shown bar, so
// its thickness is taken out of them again: at width 200 with a right inset of 18, of which 16 is
// the bar, the right edge is 198.
RECT BorderlessWindow(const WindowObject* w)
{
    const RECT in = NonClientInsets(w);
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    const int sbw = (w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int sbh = (w->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    return RECT{in.left, in.top, width - (in.right - sbw), height - (in.bottom - sbh)};
}

bool Shown(const WindowObject* w, int bar)
{
    return (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The highest position the thumb can take, where the last page ends at max: for 0 to 99 with a
// page of 10 it is 90. A page of 0 or 1 leaves max itself.
int MaxPos(const ScrollBarData& d)
{
    return d.max - std::max(d.page - 1, 0);
}

// Both ends of the range count, so 0 to 99 is 100 units: a page of 99 still needs a bar, a page of
// 100 shows everything and does not.
bool NeedsBar(const ScrollBarData& d)
{
    return d.max > d.min && (d.page == 0 || d.page <= d.max - d.min);
}

// With a length of 200, a thickness of 16, a range of 0 to 99, a page of 10 and position 45: the
// arrows take 16 each, the track is 168, the thumb 168 * 10 / 100 = 16, and it starts at 16 + 152
// * 45 / 90 = 92.
Geometry Measure(const WindowObject* w, int bar)
{
    Geometry g;
    g.vertical = bar == SB_VERT;
    const RECT inner = BorderlessWindow(w);
    const int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    // With both bars shown each stops short of the corner, so they never overlap.
    const bool both = Shown(w, SB_VERT) && Shown(w, SB_HORZ);
    if (g.vertical)
        g.bar = RECT{inner.right - sbw, inner.top, inner.right, inner.bottom - (both ? sbh : 0)};
    else
        g.bar = RECT{inner.left, inner.bottom - sbh, inner.right - (both ? sbw : 0), inner.bottom};
    const int length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    const int thickness = g.vertical ? sbw : sbh;
    // On a bar too short for two full buttons the arrows share its length and the track shrinks to
    // nothing.
    g.arrow = std::min(thickness, std::max(length, 0) / 2);
    g.trackStart = g.arrow;
    g.trackLength = std::max(0, length - 2 * g.arrow);
    const ScrollBarData& d = w->bars[static_cast<std::size_t>(bar)];
    g.enabled = !d.disabled && NeedsBar(d);
    if (!g.enabled) return g;
    const int range = d.max - d.min + 1;
    // The product is taken in 64 bits, since a large page times the track length could overflow an
    // int. Without a page the thumb is as long as the bar is thick.
    int thumb = d.page > 0 ? static_cast<int>(static_cast<long long>(g.trackLength) * d.page / range) : thickness;
    thumb = std::max(thumb, kMinimumThumb);
    // A thumb that would fill the track has no room to move and is left out; the bar stays
    // enabled, so its arrows still work.
    if (thumb >= g.trackLength) return g;
    g.thumbLength = thumb;
    const int span = MaxPos(d) - d.min;
    const int pos = std::clamp(d.pos, d.min, MaxPos(d));
    g.thumbStart =
        g.trackStart +
        (span > 0 ? static_cast<int>(static_cast<long long>(g.trackLength - thumb) * (pos - d.min) / span) : 0);
    return g;
}

// The tests run from the start of the bar to its end, each relying on the ones before it. The
// arrows come before the thumb test, so they are found even when there is no thumb.
Part PartAt(const Geometry& g, POINT p)
{
    if (!vn::gdi::PtInRect(g.bar, p)) return Part::None;
    const int along = g.vertical ? p.y - g.bar.top : p.x - g.bar.left;
    if (along < g.arrow) return Part::LineUp;
    if (along >= g.trackStart + g.trackLength) return Part::LineDown;
    if (g.thumbLength == 0) return Part::None;
    if (along < g.thumbStart) return Part::PageUp;
    if (along >= g.thumbStart + g.thumbLength) return Part::PageDown;
    return Part::Thumb;
}

// The bars lie outside the client area, so the frame must be marked dirty as well as the window
// invalidated.
void Redraw(WindowObject* w)
{
    w->frameDirty = true;
    InvalidateWhole(w, 0);
}

// Shows or hides the bar as its range asks; answers whether the client
// area changed.
bool FitVisibility(WindowObject* w, int bar, bool keepShown)
{
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const bool want = keepShown || NeedsBar(w->bars[static_cast<std::size_t>(bar)]);
    const bool has = (w->style & bit) != 0;
    if (want == has) return false;
    w->style = want ? (w->style | bit) : (w->style & ~bit);
    return true;
}

// WM_SIZE is sent, not posted, so the window's handler runs before this returns and may set scroll
// values again.
void ClientChanged(WindowObject* w)
{
    InvalidateWhole(w, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    SendMessage(w->handle, WM_SIZE, 0,
                MAKELPARAM(static_cast<unsigned>(ClientWidth(w)), static_cast<unsigned>(ClientHeight(w))));
}

// What is being held down. The window is kept as a handle and looked up at each step, because it
// may be destroyed while the button is down.
struct TrackingState {
    HWND hwnd = nullptr;
    int bar = SB_VERT;
    Part part = Part::None;
    int grab = 0;  // pointer offset into the thumb
    bool inside = true;
    UINT_PTR timer = 0;
    bool active = false;
};

TrackingState& Track()
{
    static TrackingState t;
    return t;
}

// The position shares the word with the code and is sixteen bits wide on the platform; a window
// with a larger range can read the whole value with SIF_TRACKPOS.
void SendCode(HWND hwnd, int bar, UINT code, int pos)
{
    SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)), 0);
}

// Only for arrows and the track: thumb presses never get here, as they start no timer and return
// early from BeginScrollBarTracking.
UINT CodeOf(Part part)
{
    switch (part) {
    case Part::LineUp:
        return SB_LINEUP;
    case Part::LineDown:
        return SB_LINEDOWN;
    case Part::PageUp:
        return SB_PAGEUP;
    default:
        return SB_PAGEDOWN;
    }
}

POINT WindowPoint(const WindowObject* w, POINT screen)
{
    const POINT o = WindowOriginOnScreen(w);
    return POINT{screen.x - o.x, screen.y - o.y};
}

void Repeat(HWND, UINT, UINT_PTR, DWORD)
{
    TrackingState& t = Track();
    WindowObject* w = Find(t.hwnd);
    if (!t.active || !w) return;
    // Each tick replaces the timer, which turns the long first delay into the short period. The
    // new id is stored before the code is sent, so a handler that ends the tracking kills the
    // right timer.
    KillTimer(nullptr, t.timer);
    t.timer = SetTimer(nullptr, 0, kRepeatPeriod, Repeat);
    // Repeats while the pointer stays on the pressed part, so a page press
    // stops once the thumb reaches the pointer.
    t.inside = PartAt(Measure(w, t.bar), WindowPoint(w, System().cursor)) == t.part;
    if (t.inside) SendCode(t.hwnd, t.bar, CodeOf(t.part), 0);
}

}  // namespace

// Answers the position after clamping. The range is taken first because the page is limited by it,
// and the position last because it is limited by both.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw)
{
    WindowObject* w = Find(hwnd);
    if (!w || !info || (bar != SB_VERT && bar != SB_HORZ)) return 0;
    ScrollBarData& d = w->bars[static_cast<std::size_t>(bar)];
    if (info->fMask & SIF_RANGE) {
        d.min = info->nMin;
        // A range given backwards collapses to the single value min.
        d.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        d.page = static_cast<int>(std::min<UINT>(info->nPage, static_cast<UINT>(d.max - d.min + 1)));
    if (info->fMask & SIF_POS) d.pos = info->nPos;
    // A new range without a new page can leave the page larger than the range: page 50 with 0 to 9
    // gives a MaxPos of -40. The inner max keeps the upper bound from falling below min, which
    // std::clamp requires.
    d.pos = std::clamp(d.pos, d.min, std::max(d.min, MaxPos(d)));
    bool changed = false;
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        const bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0;
        // A new range or page decides this flag anew, replacing what EnableScrollBar set.
        d.disabled = keep && !NeedsBar(d);
        changed = FitVisibility(w, bar, keep);
    }
    // A bar that came or went changes the client area, so the window is told even when redraw is
    // false.
    if (changed)
        ClientChanged(w);
    else if (redraw && Shown(w, bar))
        Redraw(w);
    return d.pos;
}

// Fills only the fields named in fMask; the others keep what the caller had in them.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    WindowObject* w = Find(hwnd);
    if (!w || !info || (bar != SB_VERT && bar != SB_HORZ)) return false;
    const ScrollBarData& d = w->bars[static_cast<std::size_t>(bar)];
    if (info->fMask & SIF_RANGE) {
        info->nMin = d.min;
        info->nMax = d.max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(d.page);
    if (info->fMask & SIF_POS) info->nPos = d.pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = d.track;
    return true;
}

// Sends no scroll message itself, so a window can call it from its WM_VSCROLL or WM_HSCROLL
// handler.
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw)
{
    WindowObject* w = Find(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_HORZ)) return 0;
    ScrollBarData& d = w->bars[static_cast<std::size_t>(bar)];
    const int old = d.pos;
    d.pos = std::clamp(pos, d.min, std::max(d.min, MaxPos(d)));
    if (redraw && Shown(w, bar) && d.pos != old) Redraw(w);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    WindowObject* w = Find(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_HORZ)) return 0;
    return w->bars[static_cast<std::size_t>(bar)].pos;
}

bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = min;
    info.nMax = max;
    // SetScrollInfo answers a position, which may well be 0, so the result is taken from the
    // handle lookup instead.
    return Find(hwnd) && (SetScrollInfo(hwnd, bar, &info, redraw), true);
}

bool GetScrollRange(HWND hwnd, int bar, int* min, int* max)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &info)) return false;
    if (min) *min = info.nMin;
    if (max) *max = info.nMax;
    return true;
}

// Sets the style bits whatever the range is; the next SetScrollInfo with a range or page decides
// the visibility again.
bool ShowScrollBar(HWND hwnd, int bar, bool show)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    const DWORD bits = bar == SB_BOTH ? (WS_VSCROLL | WS_HSCROLL) : bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const DWORD next = show ? (w->style | bits) : (w->style & ~bits);
    if (next != w->style) {
        w->style = next;
        ClientChanged(w);
    }
    return true;
}

bool EnableScrollBar(HWND hwnd, int bar, UINT arrows)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    for (int b : {SB_HORZ, SB_VERT}) {
        // There is one flag for the whole bar, so only ESB_DISABLE_BOTH disables it and other
        // values enable it.
        if (bar == b || bar == SB_BOTH) w->bars[static_cast<std::size_t>(b)].disabled = arrows == ESB_DISABLE_BOTH;
    }
    Redraw(w);
    return true;
}

namespace detail {

// The corner between two shown bars belongs to neither and gives -1.
int ScrollBarAt(const WindowObject* w, POINT p)
{
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (Shown(w, bar) && vn::gdi::PtInRect(Measure(w, bar).bar, p)) return bar;
    }
    return -1;
}

namespace {

void Fill(HDC hdc, RECT r, int colour)
{
    vn::gdi::FillRect(hdc, &r, vn::gdi::GetSysColorBrush(colour));
}

// A triangle pointing along the bar, in the middle of an arrow button.
void Arrow(HDC hdc, RECT r, bool vertical, bool forward, bool enabled)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // In a 16 by 16 button size is 4: a down arrow has its base at y 6 from x 4 to 12 and its tip
    // at 8, 10.
    const int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    vn::gdi::POINT pts[3];
    if (vertical) {
        const int d = forward ? 1 : -1;
        pts[0] = {cx - size, cy - d * size / 2};
        pts[1] = {cx + size, cy - d * size / 2};
        pts[2] = {cx, cy + d * (size + 1) / 2};
    } else {
        const int d = forward ? 1 : -1;
        pts[0] = {cx - d * size / 2, cy - size};
        pts[1] = {cx - d * size / 2, cy + size};
        pts[2] = {cx + d * (size + 1) / 2, cy};
    }
    const int colour = enabled ? vn::gdi::COLOR_BTNTEXT : vn::gdi::COLOR_GRAYTEXT;
    HBRUSH brush = vn::gdi::GetSysColorBrush(colour);
    HGDIOBJ oldBrush = vn::gdi::SelectObject(hdc, static_cast<HGDIOBJ>(brush));
    // Without a pen Polygon draws no outline, so the triangle is the brush colour alone.
    HGDIOBJ oldPen = vn::gdi::SelectObject(hdc, vn::gdi::GetStockObject(vn::gdi::NULL_PEN));
    vn::gdi::Polygon(hdc, pts, 3);
    vn::gdi::SelectObject(hdc, oldBrush);
    vn::gdi::SelectObject(hdc, oldPen);
}

void Button(HDC hdc, RECT r)
{
    Fill(hdc, r, vn::gdi::COLOR_BTNFACE);
    vn::gdi::DrawEdge(hdc, &r, vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT);
}

void DrawBar(WindowObject* w, HDC hdc, int bar)
{
    const Geometry g = Measure(w, bar);
    const RECT b = g.bar;
    Fill(hdc, b, vn::gdi::COLOR_SCROLLBAR);
    RECT first = b, last = b;
    if (g.vertical) {
        first.bottom = b.top + g.arrow;
        last.top = b.bottom - g.arrow;
    } else {
        first.right = b.left + g.arrow;
        last.left = b.right - g.arrow;
    }
    Button(hdc, first);
    Button(hdc, last);
    Arrow(hdc, first, g.vertical, false, g.enabled);
    Arrow(hdc, last, g.vertical, true, g.enabled);
    if (g.thumbLength > 0) {
        RECT thumb = b;
        if (g.vertical) {
            thumb.top = b.top + g.thumbStart;
            thumb.bottom = thumb.top + g.thumbLength;
        } else {
            thumb.left = b.left + g.thumbStart;
            thumb.right = thumb.left + g.thumbLength;
        }
        Button(hdc, thumb);
    }
}

}  // namespace

void DrawScrollBars(WindowObject* w, HDC hdc)
{
    if (Shown(w, SB_VERT)) DrawBar(w, hdc, SB_VERT);
    if (Shown(w, SB_HORZ)) DrawBar(w, hdc, SB_HORZ);
    // Neither bar paints the corner where they meet, so it is filled here.
    if (Shown(w, SB_VERT) && Shown(w, SB_HORZ)) {
        const RECT inner = BorderlessWindow(w);
        Fill(hdc,
             RECT{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.bottom - GetSystemMetrics(SM_CYHSCROLL),
                  inner.right, inner.bottom},
             vn::gdi::COLOR_BTNFACE);
    }
}

bool ScrollBarTracking() noexcept
{
    return Track().active;
}

void BeginScrollBarTracking(WindowObject* w, int bar, POINT screen)
{
    const Geometry g = Measure(w, bar);
    const POINT p = WindowPoint(w, screen);
    // A disabled bar ignores presses, its arrows included.
    const Part part = g.enabled ? PartAt(g, p) : Part::None;
    if (part == Part::None) return;
    TrackingState& t = Track();
    t = TrackingState{};
    t.hwnd = w->handle;
    t.bar = bar;
    t.part = part;
    t.active = true;
    if (part == Part::Thumb) {
        const int along = g.vertical ? p.y - g.bar.top : p.x - g.bar.left;
        // Remembering where the thumb was gripped keeps it from jumping to put its start under the
        // pointer. Nothing is sent until the pointer moves.
        t.grab = along - g.thumbStart;
        w->bars[static_cast<std::size_t>(bar)].track = w->bars[static_cast<std::size_t>(bar)].pos;
        return;
    }
    SendCode(t.hwnd, bar, CodeOf(part), 0);
    // The first step has just been sent, and its handler may have ended the tracking; a timer
    // started then would have no release to stop it.
    if (Track().active) t.timer = SetTimer(nullptr, 0, kFirstRepeatDelay, Repeat);
}

void TrackScrollBarMove(POINT screen)
{
    TrackingState& t = Track();
    WindowObject* w = Find(t.hwnd);
    if (!t.active || !w) return;
    const Geometry g = Measure(w, t.bar);
    const POINT p = WindowPoint(w, screen);
    // Held arrows and track presses are followed by Repeat, which reads the cursor itself.
    if (t.part != Part::Thumb) return;
    ScrollBarData& d = w->bars[static_cast<std::size_t>(t.bar)];
    const int along = (g.vertical ? p.y - g.bar.top : p.x - g.bar.left) - t.grab;
    const int room = g.trackLength - g.thumbLength;
    const int span = MaxPos(d) - d.min;
    const int offset = std::clamp(along - g.trackStart, 0, std::max(room, 0));
    // The reverse of Measure, rounded to the nearest position: with 152 pixels of room and a span
    // of 90, offset 76 gives (6840 + 76) / 152 = 45.
    const int pos =
        d.min + (room > 0 ? static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room) : 0);
    if (pos == d.track) return;
    // Only the tracked value changes here; d.pos waits for the window to set it.
    d.track = pos;
    SendCode(t.hwnd, t.bar, SB_THUMBTRACK, pos);
}

void EndScrollBarTracking()
{
    TrackingState t = Track();
    if (!t.active) return;
    // Cleared before anything is sent, so handlers already see the tracking as over; the copy
    // keeps what is still needed.
    Track() = TrackingState{};
    if (t.timer) KillTimer(nullptr, t.timer);
    WindowObject* w = Find(t.hwnd);
    if (!w) return;
    if (t.part == Part::Thumb)
        SendCode(t.hwnd, t.bar, SB_THUMBPOSITION, w->bars[static_cast<std::size_t>(t.bar)].track);
    // The handler of SB_THUMBPOSITION may destroy the window, so the handle is looked up again.
    if (Find(t.hwnd)) SendCode(t.hwnd, t.bar, SB_ENDSCROLL, 0);
}

}  // namespace detail
}  // namespace vn::wnd
