// The track bar: a thumb on a channel between a minimum and a maximum
// (vertical bars have the minimum at the top). Dragging the thumb, clicking
// the channel and the arrow and page keys move it; each move is reported to
// the parent as WM_VSCROLL or WM_HSCROLL (TB_... codes, the control as
// lParam) after the position changed, and TB_ENDTRACK ends every gesture.

#include <algorithm>

#include "platform/wnd/ControlCommon.h"

namespace vn::wnd::detail {
namespace {

// Odd, so that the thumb has a middle pixel with five on either side of it.
constexpr int kThumbLength = 11;  // along the channel
constexpr int kThumbMargin = 4;   // across, on each side
constexpr int kChannelWidth = 4;
constexpr int kTickLength = 3;

// State of one bar. The message handlers keep min <= max and pos between them, which std::clamp
// relies on, so code that changes a limit has to restore both.
struct TrackState final : ControlData {
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    int ticFrequency = 1;
    bool dragging = false;
    // Distance along the axis from the thumb's centre to the point where it was gripped. PosAt
    // subtracts it, so the thumb does not jump to centre itself under the pointer.
    int grab = 0;
    bool focused = false;
};

bool Vertical(HWND h)
{
    return (StyleOf(h) & TBS_VERT) != 0;
}

// Geometry worked out afresh from the client size and state by Place, so painting, hit testing and
// the rectangle queries agree and nothing has to be updated on a resize.
struct Layout {
    RECT channel{};  // client coordinates
    RECT thumb{};
    int start = 0;   // first pixel of the thumb's travel along the axis
    int length = 0;  // travel in pixels
};

Layout Place(HWND h, const TrackState& s)
{
    RECT c;
    GetClientRect(h, &c);
    Layout l;
    const bool v = Vertical(h);
    const int along = v ? c.bottom : c.right;
    const int across = v ? c.right : c.bottom;
    // Half a thumb plus two pixels stay free at either end, so the thumb fits inside the window at
    // both limits.
    l.start = kThumbLength / 2 + 2;
    l.length = std::max(1, along - 2 * l.start);
    // At least 1 here and for the travel above, so that neither this function nor PosAt divides by
    // zero on an empty range or a tiny window.
    const int range = std::max(1, s.max - s.min);
    // The thumb's centre. For a client width of 214 the start is 7 and the travel 200, so position
    // 50 of 0 to 100 gives 107 and a thumb from 102 to 113, the right edge excluded. The product
    // is taken in 64 bits because range times pixels can exceed an int.
    const int at =
        l.start + static_cast<int>(static_cast<long long>(std::clamp(s.pos, s.min, s.max) - s.min) * l.length / range);
    const int mid = across / 2;
    if (v) {
        l.channel = RECT{mid - kChannelWidth / 2, l.start, mid + kChannelWidth / 2, l.start + l.length};
        l.thumb = RECT{kThumbMargin, at - kThumbLength / 2, across - kThumbMargin, at + kThumbLength / 2 + 1};
    } else {
        l.channel = RECT{l.start, mid - kChannelWidth / 2, l.start + l.length, mid + kChannelWidth / 2};
        l.thumb = RECT{at - kThumbLength / 2, kThumbMargin, at + kThumbLength / 2 + 1, across - kThumbMargin};
    }
    return l;
}

// Sends synchronously, so the parent may destroy the control before this returns; callers check
// IsWindow before using the state again. The position travels in the high word, which has 16 bits,
// so larger ones have to be read with TBM_GETPOS.
void Notify(HWND h, UINT code, int pos)
{
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)),
                reinterpret_cast<LPARAM>(h));
}

// Stores the new position before reporting it, so a parent that asks with TBM_GETPOS in its
// handler gets the new value. The report goes out even when the position did not change, for
// instance at the end of the range.
void MoveTo(HWND h, TrackState& s, int pos, UINT code)
{
    pos = std::clamp(pos, s.min, s.max);
    if (pos != s.pos) {
        s.pos = pos;
        Redraw(h);
    }
    // Only the two thumb codes carry a position; for the others the parent has to ask.
    Notify(h, code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? pos : 0);
}

// The inverse of Place, rounded to the nearest position by adding half the travel. With start 7,
// travel 200 and range 0 to 100, pixel 108 gives (101 * 100 + 100) / 200 = 51. A point beyond the
// channel gives a value outside the range, which MoveTo clamps.
int PosAt(HWND h, const TrackState& s, POINT p, int grab)
{
    const Layout l = Place(h, s);
    const int along = (Vertical(h) ? p.y : p.x) - grab;
    const int range = s.max - s.min;
    return s.min + static_cast<int>((static_cast<long long>(along - l.start) * range + l.length / 2) / l.length);
}

void Paint(HWND h, TrackState& s)
{
    ControlPaint paint(h);
    HDC dc = paint.dc();
    if (!dc) return;
    HBRUSH back = ControlColors(h, dc, WM_CTLCOLORSTATIC);
    RECT c = paint.client();
    vn::gdi::FillRect(dc, &c, back);
    const Layout l = Place(h, s);
    RECT channel = l.channel;
    vn::gdi::DrawEdge(dc, &channel, vn::gdi::EDGE_SUNKEN, vn::gdi::BF_RECT);
    // Requiring max above min also keeps the division below away from zero.
    if ((StyleOf(h) & TBS_AUTOTICKS) && !(StyleOf(h) & TBS_NOTICKS) && s.ticFrequency > 0 && s.max > s.min) {
        HGDIOBJ pen = vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::BLACK_PEN));
        for (int v = s.min; v <= s.max; v += s.ticFrequency) {
            const int at = l.start + static_cast<int>(static_cast<long long>(v - s.min) * l.length / (s.max - s.min));
            if (Vertical(h)) {
                // Ticks start one pixel past the thumb's far edge: to the right of it on a
                // vertical bar, below it on a horizontal one.
                vn::gdi::MoveToEx(dc, l.thumb.right + 1, at, nullptr);
                vn::gdi::LineTo(dc, l.thumb.right + 1 + kTickLength, at);
            } else {
                vn::gdi::MoveToEx(dc, at, l.thumb.bottom + 1, nullptr);
                vn::gdi::LineTo(dc, at, l.thumb.bottom + 1 + kTickLength);
            }
        }
        vn::gdi::SelectObject(dc, pen);
    }
    RECT thumb = l.thumb;
    FillSys(dc, thumb, vn::gdi::COLOR_BTNFACE);
    vn::gdi::DrawEdge(dc, &thumb, vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT);
    if (s.focused) {
        RECT focus = c;
        vn::gdi::DrawFocusRect(dc, &focus);
    }
}

LRESULT TrackProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    TrackState* s = ControlOf<TrackState>(h);
    if (!s) return 0;
    auto redrawIf = [&](WPARAM flag) {
        if (flag) Redraw(h);
    };
    switch (m) {
    case WM_PAINT:
        Paint(h, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case TBM_GETPOS:
        return s->pos;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETPOS:
        s->pos = std::clamp(static_cast<int>(l), s->min, s->max);
        redrawIf(w);
        return 0;
    case TBM_SETRANGE:
        // Both limits are signed 16-bit halves of lParam, minimum in the low word. The casts to
        // SHORT keep the sign, so 0xFFFF is read as -1.
        s->min = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l)));
        s->max = std::max(s->min, static_cast<int>(static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(l)))));
        s->pos = std::clamp(s->pos, s->min, s->max);
        // A page becomes a fifth of the range, 20 for 0 to 100, and at least 1 so that a small
        // range such as 0 to 3 can still be paged.
        s->page = std::max(1, (s->max - s->min) / 5);
        redrawIf(w);
        return 0;
    case TBM_SETRANGEMIN:
        s->min = static_cast<int>(l);
        // A minimum above the maximum pulls the maximum up with it. This comes before the clamp,
        // which needs its bounds in order.
        s->max = std::max(s->max, s->min);
        s->pos = std::clamp(s->pos, s->min, s->max);
        redrawIf(w);
        return 0;
    case TBM_SETRANGEMAX:
        // The minimum wins here: a maximum below it is raised to it.
        s->max = std::max(static_cast<int>(l), s->min);
        s->pos = std::clamp(s->pos, s->min, s->max);
        redrawIf(w);
        return 0;
    case TBM_SETTICFREQ:
        // At least 1, because TBM_GETNUMTICS divides by it and the tick loop in Paint advances by
        // it.
        s->ticFrequency = std::max(1, static_cast<int>(w));
        Redraw(h);
        return 0;
    case TBM_CLEARTICS:
        return 0;
    case TBM_GETNUMTICS:
        // Counts the ticks at both ends, matching the loop in Paint for a range that is not empty:
        // 0 to 100 at frequency 10 gives 11.
        return s->max > s->min ? (s->max - s->min) / s->ticFrequency + 1 : 2;
    case TBM_SETPAGESIZE: {
        const int old = s->page;
        s->page = static_cast<int>(l);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        const int old = s->line;
        s->line = static_cast<int>(l);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case TBM_GETTHUMBRECT:
        if (l) *reinterpret_cast<RECT*>(l) = Place(h, *s).thumb;
        return 0;
    case TBM_GETCHANNELRECT:
        if (l) *reinterpret_cast<RECT*>(l) = Place(h, *s).channel;
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // SetFocus sends messages whose handlers may destroy this window, and its state with it.
        if (!IsWindow(h)) return 0;
        const POINT p = LParamToPoint(l);
        const Layout lay = Place(h, *s);
        if (vn::gdi::PtInRect(lay.thumb, p)) {
            s->dragging = true;
            const int centre =
                Vertical(h) ? (lay.thumb.top + lay.thumb.bottom) / 2 : (lay.thumb.left + lay.thumb.right) / 2;
            s->grab = (Vertical(h) ? p.y : p.x) - centre;
            // With the capture, moves and the release still arrive here when the pointer leaves
            // the bar.
            SetCapture(h);
            return 0;
        }
        // A click on the channel moves a page towards the click.
        const bool before = Vertical(h) ? p.y < lay.thumb.top : p.x < lay.thumb.left;
        MoveTo(h, *s, s->pos + (before ? -s->page : s->page), before ? TB_PAGEUP : TB_PAGEDOWN);
        // A click on the channel is a whole gesture, so its end is reported at once, provided the
        // parent's handler left the window alive.
        if (IsWindow(h)) Notify(h, TB_ENDTRACK, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->dragging) MoveTo(h, *s, PosAt(h, *s, LParamToPoint(l), s->grab), TB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP:
        if (s->dragging) {
            // Cleared before the capture is released, so that the WM_CAPTURECHANGED this brings
            // finds the drag already over.
            s->dragging = false;
            ReleaseCapture();
            if (!IsWindow(h)) return 0;
            Notify(h, TB_THUMBPOSITION, s->pos);
            if (IsWindow(h)) Notify(h, TB_ENDTRACK, 0);
        }
        return 0;
    // Capture taken by another window ends the drag too; the position stays where the last move
    // put it.
    case WM_CAPTURECHANGED:
        s->dragging = false;
        return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(w)) {
        case VK_UP:
        case VK_LEFT:
            MoveTo(h, *s, s->pos - s->line, TB_LINEUP);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            MoveTo(h, *s, s->pos + s->line, TB_LINEDOWN);
            return 0;
        case VK_PRIOR:
            MoveTo(h, *s, s->pos - s->page, TB_PAGEUP);
            return 0;
        case VK_NEXT:
            MoveTo(h, *s, s->pos + s->page, TB_PAGEDOWN);
            return 0;
        case VK_HOME:
            MoveTo(h, *s, s->min, TB_TOP);
            return 0;
        case VK_END:
            MoveTo(h, *s, s->max, TB_BOTTOM);
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
        }
    // A held key repeats WM_KEYDOWN and moves the thumb each time; the single WM_KEYUP closes the
    // gesture. The keys listed must stay the same as those handled above.
    case WM_KEYUP:
        switch (static_cast<int>(w)) {
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            Notify(h, TB_ENDTRACK, 0);
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
        }
    case WM_SETFOCUS:
        s->focused = true;
        Redraw(h);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        Redraw(h);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog code to leave the arrow keys to the bar instead of using them to move
        // the focus.
        return DLGC_WANTARROWS;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterTrackBarClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TrackProc;
    wc.lpszClassName = TRACKBAR_CLASS;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
