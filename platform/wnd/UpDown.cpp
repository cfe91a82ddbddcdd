// The up-down control: two arrow buttons that step a position through a
// range (the range may run downwards). Each step asks the parent first
// (UDN_DELTAPOS; a non-zero answer refuses it), writes the number into the
// buddy window with UDS_SETBUDDYINT, and reports WM_VSCROLL (WM_HSCROLL for
// UDS_HORZ) with SB_THUMBPOSITION; the release reports SB_ENDSCROLL. A held
// button repeats. With UDS_ARROWKEYS the buddy's up and down keys step too.

#include <algorithm>
#include <map>
#include <string>

#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/Timers.h"

namespace vn::wnd::detail {
namespace {

constexpr UINT kFirstRepeat = 500;
constexpr UINT kRepeat = 100;
constexpr UINT_PTR kRepeatTimer = 1;
constexpr int kDefaultLower = 100;  // the platform's default range runs from 100 down to 0
constexpr int kDefaultUpper = 0;

struct UpDownState final : ControlData {
    // The two ends as they were given, not sorted: lower may be the larger number. Low and High
    // give the sorted bounds that clamping needs.
    int lower = kDefaultLower;
    int upper = kDefaultUpper;
    int pos = 0;
    HWND buddy = nullptr;
    int pressed = 0;  // +1 upper button, -1 lower button, 0 none
    // True from the press until the release or the loss of the capture; Repeat does nothing
    // without it.
    bool tracking = false;
};

// What BuddyProc needs for one hooked buddy: the procedure to pass messages on to, and the up-down
// control that its arrow keys step.
struct Subclass {
    WNDPROC original = nullptr;
    HWND updown = nullptr;
};

// Keyed by the buddy's window, since that handle is all BuddyProc receives. An entry exists from
// the hook in SetBuddy until Unhook or the buddy's WM_NCDESTROY.
std::map<HWND, Subclass>& Buddies()
{
    static std::map<HWND, Subclass> buddies;
    return buddies;
}

bool Horizontal(HWND h)
{
    return (StyleOf(h) & UDS_HORZ) != 0;
}

std::u16string Format(HWND h, int value)
{
    // Widened before the sign is dropped, because the smallest int has no positive counterpart in
    // 32 bits.
    const std::string ascii =
        std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    std::u16string digits(ascii.begin(), ascii.end());
    if (!(StyleOf(h) & UDS_NOTHOUSANDS)) {
        // Works from the right so that earlier insertions do not shift later ones: 1234567 gets a
        // comma at 4, then at 1, giving 1,234,567. The sign is added afterwards and so is not
        // counted as a digit.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), 1, u',');
    }
    return (value < 0 ? u"-" : u"") + digits;
}

// The buddy's number, when its text holds one.
bool ReadBuddy(HWND buddy, int& value)
{
    std::u16string text = GetWindowText(buddy);
    std::u16string digits;
    for (char16_t c : text) {
        // Skips the separators that Format inserts, and spaces, wherever they stand: 1,234 reads
        // as 1234.
        if (c == u',' || c == u' ') continue;
        digits.push_back(c);
    }
    if (digits.empty()) return false;
    long long v = 0;
    std::size_t i = 0;
    bool negative = false;
    if (digits[0] == u'-' || digits[0] == u'+') {
        negative = digits[0] == u'-';
        i = 1;
    }
    if (i >= digits.size()) return false;
    for (; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9') return false;
        v = v * 10 + (digits[i] - u'0');
        // Tested after each digit, so v cannot overflow however long the text is. On this and the
        // other failures value is left untouched.
        if (v > 0x7FFFFFFF) return false;
    }
    value = static_cast<int>(negative ? -v : v);
    return true;
}

int Low(const UpDownState& s)
{
    return std::min(s.lower, s.upper);
}
int High(const UpDownState& s)
{
    return std::max(s.lower, s.upper);
}

void SetBuddyText(HWND h, UpDownState& s)
{
    if ((StyleOf(h) & UDS_SETBUDDYINT) && IsWindow(s.buddy)) SetWindowText(s.buddy, Format(h, s.pos));
}

// One step: +1 towards the upper end, -1 towards the lower end.
void Step(HWND h, UpDownState& s, int direction)
{
    // The user may have typed into the buddy since the last step, so its number is taken first,
    // clamped to the range. Text that is not a number leaves the stored position in force.
    if ((StyleOf(h) & UDS_SETBUDDYINT) && IsWindow(s.buddy)) {
        int v;
        if (ReadBuddy(s.buddy, v)) s.pos = std::clamp(v, Low(s), High(s));
    }
    // Towards the upper end means downwards when the range is reversed: with the default 100 to 0,
    // the upper button takes 10 to 9.
    const int delta = (s.upper >= s.lower ? 1 : -1) * direction;
    NMUPDOWN nm;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = s.pos;
    nm.iDelta = delta;
    // The parent's handler may destroy the control, so s is not used again before this check. It
    // may also change iDelta, which is why the step below reads it back from the structure.
    if (NotifyParent(h, nm.hdr) != 0 || !IsWindow(h)) return;
    int next = s.pos + nm.iDelta;
    // With UDS_WRAP a step past one end lands on the other end itself, whatever the overshoot: in
    // 0 to 9, a step of 3 from 8 gives 0. Without it the position stops at the end.
    if (next < Low(s) || next > High(s)) {
        if (!(StyleOf(h) & UDS_WRAP))
            next = std::clamp(next, Low(s), High(s));
        else
            next = next < Low(s) ? High(s) : Low(s);
    }
    s.pos = next;
    SetBuddyText(h, s);
    HWND parent = GetParent(h);
    // Changing the buddy's text can run other code as well, so the window is checked once more
    // before s is read.
    if (parent && IsWindow(h))
        SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                    MAKEWPARAM(SB_THUMBPOSITION, static_cast<unsigned>(s.pos)), reinterpret_cast<LPARAM>(h));
}

void EndScroll(HWND h)
{
    HWND parent = GetParent(h);
    if (parent)
        SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                    reinterpret_cast<LPARAM>(h));
}

// Which button a point is on: +1 the upper (top or right), -1 the lower.
int ButtonAt(HWND h, POINT p)
{
    RECT c;
    GetClientRect(h, &c);
    // Splits at the same middle as Paint, so the button pressed is the one drawn under the
    // pointer. On an odd size the extra pixel belongs to the right or bottom half.
    if (Horizontal(h)) return p.x >= c.right / 2 ? 1 : -1;
    return p.y < c.bottom / 2 ? 1 : -1;
}

// Replaces the window procedure of a buddy hooked for UDS_ARROWKEYS. Up and down keys are used up
// here, the press as a step and the release as the end of scrolling; everything else goes to the
// original procedure.
LRESULT BuddyProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    auto it = Buddies().find(h);
    if (it == Buddies().end()) return DefWindowProc(h, m, w, l);
    // A copy, because the entry may be erased before the original procedure is called, as happens
    // below on WM_NCDESTROY.
    const Subclass sub = it->second;
    if (m == WM_KEYDOWN && (w == static_cast<WPARAM>(VK_UP) || w == static_cast<WPARAM>(VK_DOWN))) {
        if (UpDownState* s = ControlOf<UpDownState>(sub.updown)) {
            Step(sub.updown, *s, w == static_cast<WPARAM>(VK_UP) ? 1 : -1);
            return 0;
        }
    }
    if (m == WM_KEYUP && (w == static_cast<WPARAM>(VK_UP) || w == static_cast<WPARAM>(VK_DOWN)) &&
        IsWindow(sub.updown)) {
        EndScroll(sub.updown);
        return 0;
    }
    if (m == WM_NCDESTROY) Buddies().erase(h);
    return CallWindowProc(sub.original, h, m, w, l);
}

// Gives a hooked buddy its own procedure back and forgets it. A buddy without an entry, set when
// UDS_ARROWKEYS was off, is left alone.
void Unhook(HWND buddy)
{
    auto it = Buddies().find(buddy);
    if (it == Buddies().end()) return;
    if (IsWindow(buddy)) SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
    Buddies().erase(it);
}

void SetBuddy(HWND h, UpDownState& s, HWND buddy)
{
    // Must come before the current procedure is read below. If the same buddy were set again while
    // hooked, BuddyProc would be saved as its own original and would call itself without end.
    if (s.buddy) Unhook(s.buddy);
    s.buddy = IsWindow(buddy) ? buddy : nullptr;
    if (s.buddy && (StyleOf(h) & UDS_ARROWKEYS)) {
        Subclass sub;
        sub.original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(s.buddy, GWLP_WNDPROC));
        sub.updown = h;
        // Stored before the procedure is switched, so that BuddyProc finds its entry from the
        // first message on.
        Buddies()[s.buddy] = sub;
        SetWindowLongPtr(s.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
    }
}

void Paint(HWND h, UpDownState& s)
{
    ControlPaint paint(h);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT c = paint.client();
    RECT upper = c, lower = c;
    if (Horizontal(h)) {
        lower.right = c.right / 2;
        upper.left = c.right / 2;
    } else {
        upper.bottom = c.bottom / 2;
        lower.top = c.bottom / 2;
    }
    for (int button : {1, -1}) {
        RECT r = button > 0 ? upper : lower;
        FillSys(dc, r, vn::gdi::COLOR_BTNFACE);
        RECT edge = r;
        vn::gdi::DrawEdge(dc, &edge, s.pressed == button ? vn::gdi::EDGE_SUNKEN : vn::gdi::EDGE_RAISED,
                          vn::gdi::BF_RECT);
        DrawArrow(dc, r, button > 0, IsWindowEnabled(h));
    }
}

// Timer procedure of a held button, called in place of a WM_TIMER message. The first call comes
// after kFirstRepeat and sets the timer to the shorter kRepeat.
void Repeat(HWND h, UINT, UINT_PTR, DWORD)
{
    UpDownState* s = ControlOf<UpDownState>(h);
    if (!s || !s->tracking || s->pressed == 0) return;
    KillTimer(h, kRepeatTimer);
    SetTimer(h, kRepeatTimer, kRepeat, Repeat);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(h, &p);
    RECT c;
    GetClientRect(h, &c);
    // Moving off the pressed button pauses the stepping while the timer runs on, so coming back to
    // it resumes. Step comes last because it may destroy the window.
    if (vn::gdi::PtInRect(c, p) && ButtonAt(h, p) == s->pressed) Step(h, *s, s->pressed);
}

LRESULT UpDownProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    UpDownState* s = ControlOf<UpDownState>(h);
    if (!s) return 0;
    switch (m) {
    case WM_CREATE:
        // The buddy is the previous sibling at the moment of creation, so it has to exist before
        // the up-down control does.
        if (StyleOf(h) & UDS_AUTOBUDDY) SetBuddy(h, *s, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        // Without this the buddy would go on sending its arrow keys to a control that no longer
        // exists.
        if (s->buddy) Unhook(s->buddy);
        s->buddy = nullptr;
        return 0;
    case WM_PAINT:
        Paint(h, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        s->pressed = ButtonAt(h, LParamToPoint(l));
        s->tracking = true;
        SetCapture(h);
        Redraw(h);
        // The first step is taken on the press itself; the timer adds the later ones, and is
        // started only if the parent's handlers left the window alive.
        Step(h, *s, s->pressed);
        if (IsWindow(h)) SetTimer(h, kRepeatTimer, kFirstRepeat, Repeat);
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            // The state is cleared before the capture is released, so the WM_CAPTURECHANGED that
            // follows does not handle the same ending twice.
            s->tracking = false;
            s->pressed = 0;
            KillTimer(h, kRepeatTimer);
            ReleaseCapture();
            if (!IsWindow(h)) return 0;
            Redraw(h);
            EndScroll(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. When that is this control itself, the
        // press goes on.
        if (s->tracking && reinterpret_cast<HWND>(l) != h) {
            s->tracking = false;
            s->pressed = 0;
            KillTimer(h, kRepeatTimer);
            Redraw(h);
        }
        return 0;
    case UDM_SETRANGE:
        // The upper end is in the low word and the lower end in the high word, both signed 16-bit.
        // The position is clamped to the new range, but the buddy's text is not rewritten.
        s->upper = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l)));
        s->lower = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(l)));
        s->pos = std::clamp(s->pos, Low(*s), High(*s));
        return 0;
    case UDM_GETRANGE:
        return MAKELPARAM(static_cast<unsigned>(s->upper), static_cast<unsigned>(s->lower));
    case UDM_SETRANGE32:
        s->lower = static_cast<int>(static_cast<std::intptr_t>(w));
        s->upper = static_cast<int>(l);
        s->pos = std::clamp(s->pos, Low(*s), High(*s));
        return 0;
    case UDM_GETRANGE32:
        if (w) *reinterpret_cast<int*>(w) = s->lower;
        if (l) *reinterpret_cast<int*>(l) = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = s->pos;
        const int value =
            m == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l))) : static_cast<int>(l);
        // A value out of range is clamped, not refused, and the buddy shows the clamped number.
        // The answer is the previous position.
        s->pos = std::clamp(value, Low(*s), High(*s));
        SetBuddyText(h, *s);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        bool error = false;
        // The buddy's text is the authority when it is kept in step: a readable number within the
        // range becomes the position. Otherwise the last good position is returned and the error
        // flag set.
        if ((StyleOf(h) & UDS_SETBUDDYINT) && IsWindow(s->buddy)) {
            int v;
            if (ReadBuddy(s->buddy, v) && v >= Low(*s) && v <= High(*s))
                s->pos = v;
            else
                error = true;
        }
        if (m == UDM_GETPOS32) {
            if (l) *reinterpret_cast<BOOL*>(l) = error ? 1 : 0;
            return s->pos;
        }
        // The 16-bit form packs the error flag into the high word, above the low 16 bits of the
        // position; UDM_GETPOS32 returns the full position and writes the flag through lParam.
        return MAKELPARAM(static_cast<unsigned>(s->pos), error ? 1u : 0u);
    }
    case UDM_SETBUDDY: {
        const HWND old = s->buddy;
        SetBuddy(h, *s, reinterpret_cast<HWND>(w));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddy);
    case UDM_SETBASE:
        // Format and ReadBuddy work in decimal, so the base stays 10 whatever was asked for.
        return 10;
    case UDM_GETBASE:
        return 10;
    case UDM_SETACCEL:
        return 1;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterUpDownClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = UpDownProc;
    wc.lpszClassName = UPDOWN_CLASS;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
