// The tool-tip control: a popup that shows a tool's text when the pointer
// rests on it. Mouse messages relayed to it (TTM_RELAYEVENT) tell it where
// the pointer is; after the initial delay it shows, asking the tool's
// window for the text with TTN_GETDISPINFO when the tool was added with
// LPSTR_TEXTCALLBACK; a press or leaving the tool hides it, and so does the
// automatic pop delay.

#include <algorithm>
#include <vector>

#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/SystemMetrics.h"
#include "platform/wnd/Timers.h"

namespace vn::wnd::detail {
namespace {

constexpr UINT kInitialDelay = 500;
constexpr UINT kReshowDelay = 100;
constexpr UINT kAutoPopDelay = 5000;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
// Pixels between the tip's edge and its text. Show adds it on both sides when sizing the window
// and WM_PAINT takes it off again, so the two must use the same value.
constexpr int kPadding = 3;
constexpr int kBelowCursor = 20;

// What TTM_ADDTOOL passed, with its own copy of the text. When flags has TTF_IDISHWND, id holds a
// window handle and ToolAt does not look at rect.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    bool callback = false;
    std::u16string text;
    LPARAM lParam = 0;
};

struct TipState final : ControlData {
    std::vector<Tool> tools;
    // Index into tools of the tool last found under the pointer, -1 for none. It stays set when
    // the pop timer hides the tip, so further moves over the same tool do not bring the tip back.
    int current = -1;
    bool showing = false;
    bool active = true;
    // Above zero, text wraps at this many pixels; otherwise it is laid out on a single line.
    int maxWidth = -1;
    UINT initial = kInitialDelay;
    UINT reshow = kReshowDelay;
    UINT autoPop = kAutoPopDelay;
    // The text Show last measured. WM_PAINT draws this copy, so painting does not have to ask the
    // tool's window again.
    std::u16string text;
};

bool Matches(const Tool& t, const TOOLINFO& info)
{
    return t.hwnd == info.hwnd && t.id == info.uId;
}

// The tool under a relayed pointer message, -1 when none.
int ToolAt(const TipState& s, const MSG& m)
{
    const POINT p = LParamToPoint(m.lParam);
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        // Here the window as a whole is the tool, so the point is not tested. The other kind needs
        // the message's window to match and the point to lie inside rect. Where tools overlap, the
        // one added first wins.
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == m.hwnd) return static_cast<int>(i);
        } else if (t.hwnd == m.hwnd && vn::gdi::PtInRect(t.rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Stops both timers even when nothing is visible, which also cancels a tip still waiting for its
// initial delay. The current tool is left as it is; callers that need it forgotten reset it
// themselves.
void Hide(HWND h, TipState& s)
{
    KillTimer(h, kShowTimer);
    KillTimer(h, kPopTimer);
    if (s.showing) {
        s.showing = false;
        ShowWindow(h, SW_HIDE);
    }
}

// For a callback tool this sends a message to the tool's window and waits for the answer, so
// foreign code runs in the middle of it. An empty result means there is nothing to show, or that
// the tip window went away meanwhile.
std::u16string TextOf(HWND h, const Tool& t)
{
    if (!t.callback) return t.text;
    NMTTDISPINFO info;
    info.hdr.hwndFrom = h;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFO;
    info.uFlags = t.flags;
    info.lParam = t.lParam;
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    if (!IsWindow(h)) return {};
    // A string the handler pointed to comes first; otherwise the buffer inside the structure is
    // used.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK) return std::u16string(info.lpszText);
    return std::u16string(info.szText);
}

void Show(HWND h, TipState& s)
{
    if (!s.active || s.current < 0 || s.current >= static_cast<int>(s.tools.size())) return;
    // A copy, because the handler reached through TextOf may add or delete tools and so move or
    // destroy the vector's elements.
    const Tool tool = s.tools[static_cast<std::size_t>(s.current)];
    std::u16string text = TextOf(h, tool);
    // The handler may also have destroyed the tip, so the window is checked before s is touched
    // again.
    if (!IsWindow(h) || text.empty()) return;
    s.text = std::move(text);
    SetWindowText(h, s.text);
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, ControlFont(h));
    // DT_CALCRECT draws nothing and writes the needed size back into r. The width given here is
    // the wrapping limit, or simply a generous one for a single line.
    RECT r{0, 0, s.maxWidth > 0 ? s.maxWidth : 10000, 0};
    vn::gdi::DrawText(dc, s.text, &r,
                      vn::gdi::DT_CALCRECT | vn::gdi::DT_NOPREFIX |
                          (s.maxWidth > 0 ? vn::gdi::DT_WORDBREAK : vn::gdi::DT_SINGLELINE));
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int width = r.right - r.left + 2 * kPadding, height = r.bottom - r.top + 2 * kPadding;
    POINT at;
    GetCursorPos(&at);
    at.y += kBelowCursor;
    // Pushes the tip back onto the screen: 200 wide with the pointer at 1850 on a 1920 screen, it
    // lands at 1720. The inner max keeps the upper bound from going below 0, which clamp does not
    // allow, when the tip is larger than the screen.
    at.x = std::clamp(static_cast<int>(at.x), 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    at.y = std::clamp(static_cast<int>(at.y), 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(h, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE);
    s.showing = true;
    ShowWindow(h, SW_SHOWNA);
    InvalidateRect(h, nullptr, true);
    // Setting the same id again restarts the period, so a TTM_UPDATE on a visible tip gives it the
    // full display time once more.
    SetTimer(h, kPopTimer, s.autoPop, nullptr);
}

LRESULT TipProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    TipState* s = ControlOf<TipState>(h);
    if (!s) return 0;
    switch (m) {
    case WM_PAINT: {
        ControlPaint paint(h);
        if (!paint.dc()) return 0;
        RECT c = paint.client();
        FillSys(paint.dc(), c, vn::gdi::COLOR_INFOBK);
        vn::gdi::FrameRect(paint.dc(), &c, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_INFOTEXT));
        vn::gdi::SetBkMode(paint.dc(), vn::gdi::TRANSPARENT);
        vn::gdi::SetTextColor(paint.dc(), vn::gdi::GetSysColor(vn::gdi::COLOR_INFOTEXT));
        RECT text = vn::gdi::InflateRectBy(c, -kPadding, -kPadding);
        vn::gdi::DrawText(paint.dc(), s->text, &text,
                          vn::gdi::DT_NOPREFIX | (s->maxWidth > 0 ? vn::gdi::DT_WORDBREAK : vn::gdi::DT_SINGLELINE));
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (w == kShowTimer) {
            // Timers repeat until killed; this one must fire once per wait.
            KillTimer(h, kShowTimer);
            Show(h, *s);
        } else if (w == kPopTimer) {
            Hide(h, *s);
        }
        return 0;
    case TTM_ADDTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(l);
        if (!info) return 0;
        Tool t;
        t.flags = info->uFlags;
        t.hwnd = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        t.lParam = info->lParam;
        t.callback = info->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback && info->lpszText) t.text = info->lpszText;
        s->tools.push_back(std::move(t));
        return 1;
    }
    case TTM_DELTOOL: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(l);
        if (!info) return 0;
        auto it = std::find_if(s->tools.begin(), s->tools.end(), [&](const Tool& t) { return Matches(t, *info); });
        if (it == s->tools.end()) return 0;
        const int index = static_cast<int>(it - s->tools.begin());
        s->tools.erase(it);
        // Keeps current on the same tool after the erase: with current 2, deleting tool 0 makes it
        // 1. Deleting the current tool itself hides the tip and leaves none.
        if (s->current == index) {
            s->current = -1;
            Hide(h, *s);
        } else if (s->current > index) {
            --s->current;
        }
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        const auto* info = reinterpret_cast<const TOOLINFO*>(l);
        if (!info) return 0;
        for (Tool& t : s->tools)
            if (Matches(t, *info)) t.rect = info->rect;
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_SETMAXTIPWIDTH: {
        const int old = s->maxWidth;
        s->maxWidth = static_cast<int>(l);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_ACTIVATE:
        s->active = w != 0;
        if (!s->active) Hide(h, *s);
        return 0;
    case TTM_POP:
        Hide(h, *s);
        return 0;
    case TTM_UPDATE:
        if (s->showing) Show(h, *s);
        return 0;
    case TTM_SETDELAYTIME: {
        // Only the low word counts, so a delay is at most 65535 milliseconds.
        const UINT ms = static_cast<UINT>(LOWORD(static_cast<std::uintptr_t>(l)));
        switch (w) {
        case TTDT_INITIAL:
            s->initial = ms;
            break;
        case TTDT_RESHOW:
            s->reshow = ms;
            break;
        case TTDT_AUTOPOP:
            s->autoPop = ms;
            break;
        default:
            // Derives all three from one value: 500 gives a reshow of 100 and an automatic pop of
            // 5000, the same as the defaults, and 0 stands for 500.
            s->initial = ms ? ms : kInitialDelay;
            s->reshow = s->initial / 5;
            s->autoPop = s->initial * 10;
            break;
        }
        return 0;
    }
    case TTM_RELAYEVENT: {
        const auto* msg = reinterpret_cast<const MSG*>(l);
        if (!msg) return 0;
        if (msg->message != WM_MOUSEMOVE) {
            // The range takes in presses, releases and double clicks of the left, right and middle
            // buttons. Forgetting the tool means that the next move over it starts the wait
            // afresh.
            if ((msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK) || msg->message == WM_MOUSEWHEEL) {
                Hide(h, *s);
                s->current = -1;
            }
            return 0;
        }
        const int tool = ToolAt(*s, *msg);
        // Moves inside one tool change nothing, so they neither restart the wait nor hide a
        // visible tip.
        if (tool == s->current) return 0;
        // Read before Hide clears it: going straight from one visible tip to another tool uses the
        // shorter reshow delay.
        const bool wasShowing = s->showing;
        Hide(h, *s);
        s->current = tool;
        if (tool >= 0 && s->active) SetTimer(h, kShowTimer, wasShowing ? s->reshow : s->initial, nullptr);
        return 0;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterToolTipClass()
{
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = TipProc;
    wc.lpszClassName = TOOLTIPS_CLASS;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
