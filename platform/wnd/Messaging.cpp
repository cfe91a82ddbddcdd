/*
 * Delivers messages to window procedures and supplies the default handling behind them.
 * SendMessage calls the procedure at once, while PostMessage only queues; RunIdleTurn later takes
 * the queue through DispatchMessage, which offers each message to the pre-translation hook before
 * sending it. The shared state is the WindowSystem from System(): the posted queue, the stack of
 * messages being handled, the hook and the clock. Handlers may send, post or destroy windows while
 * they run, so the code looks handles up again after calling out and takes a message off the queue
 * before delivering it.
 */
#include "platform/wnd/Messaging.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/PaintInternal.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemClasses.h"
#include "platform/wnd/Timers.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
using namespace detail;

namespace {

// Pushes the message being handled for GetCurrentMessage.
class CurrentMessage {
public:
    // Sends nest, so this is a stack: a message sent from inside a handler covers the outer one
    // until it returns.
    explicit CurrentMessage(const MSG& m) { System().current.push_back(m); }
    // Popping in the destructor keeps the stack balanced even if the procedure throws.
    ~CurrentMessage() { System().current.pop_back(); }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;
};

// The capacity counts the terminating zero: with "Hello" and a capacity of 4 it writes "Hel" and a
// zero, and reports 3.
void CopyText(const std::u16string& text, WPARAM capacity, LPARAM buffer, LRESULT& copied)
{
    copied = 0;
    // Zero must leave here, because capacity - 1 is unsigned and would wrap to a huge count.
    if (!buffer || capacity == 0) return;
    auto* out = reinterpret_cast<char16_t*>(buffer);
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
    copied = static_cast<LRESULT>(n);
}

// Works in window coordinates, with the frame's top left as origin. Inside the window, whatever is
// neither client area nor scroll bar counts as border.
LRESULT HitTest(WindowObject* w, POINT screen)
{
    RECT window;
    GetWindowRect(w->handle, &window);
    if (!vn::gdi::PtInRect(window, screen)) return HTNOWHERE;
    const POINT local{screen.x - window.left, screen.y - window.top};
    const RECT client = ClientInWindow(w);
    if (vn::gdi::PtInRect(client, local)) return HTCLIENT;
    const int part = detail::ScrollBarAt(w, local);
    if (part == SB_VERT) return HTVSCROLL;
    if (part == SB_HORZ) return HTHSCROLL;
    return HTBORDER;
}

}  // namespace

// Goes past the pre-translation hook, which only DispatchMessage runs. An unknown window or one
// without a procedure gives 0, the same as many real answers.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = Find(hwnd);
    if (!w || !w->proc) return 0;
    CallGuard keep(w);
    MSG m{hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), System().cursor};
    CurrentMessage current(m);
    return w->proc(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted; RunIdleTurn still dispatches such a message, so the hook can see
    // it.
    if (hwnd && !Find(hwnd)) return false;
    System().posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(Now()), System().cursor});
    return true;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the area as painted. Without it the window would stay invalid and
        // be asked to paint again on each idle turn.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls->background;
        if (!brush) return 0;
        RECT client{0, 0, ClientWidth(w), ClientHeight(w)};
        vn::gdi::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT:
        w->text = lParam ? std::u16string(reinterpret_cast<const char16_t*>(lParam)) : std::u16string();
        return 1;
    case WM_GETTEXT: {
        LRESULT copied;
        CopyText(w->text, wParam, lParam, copied);
        return copied;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The platform uses the low four bits of the command itself, so they are masked off:
        // 0xF063 still counts as SC_CLOSE.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOSIZE))
            SendMessage(hwnd, WM_SIZE, 0,
                        MAKELPARAM(static_cast<unsigned>(ClientWidth(w)), static_cast<unsigned>(ClientHeight(w))));
        // The WM_SIZE handler may have destroyed the window, so the handle is looked up again
        // before its rectangle is read.
        if (!(pos->flags & SWP_NOMOVE) && Find(hwnd)) {
            const RECT c = ClientInWindow(w);
            SendMessage(
                hwnd, WM_MOVE, 0,
                MAKELPARAM(static_cast<unsigned>(w->rect.left + c.left), static_cast<unsigned>(w->rect.top + c.top)));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent is asked first, and its own default asks its parent in turn, so the outermost
        // window decides before any inner one. The first nonzero answer ends the search.
        if (w->parent && SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return 1;
        const int hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        if (hit == HTCLIENT) {
            if (w->cls->cursor) SetCursor(w->cls->cursor);
            return w->cls->cursor ? 1 : 0;
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return 0;
    }
    case WM_NCHITTEST:
        return HitTest(w, LParamToPoint(lParam));
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
            detail::BeginScrollBarTracking(w, wParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                                           LParamToPoint(lParam));
        return 0;
    case WM_RBUTTONUP: {
        POINT p = LParamToPoint(lParam);
        // WM_RBUTTONUP carries client coordinates but WM_CONTEXTMENU carries screen coordinates.
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), PointToLParam(p));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (w->parent) SendMessage(w->parent->handle, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Climbs one parent at a time until a procedure keeps the message; a window without a
        // parent ends the climb with 0.
        if (w->parent) return SendMessage(w->parent->handle, message, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (System().capture == hwnd) ReleaseCapture();
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        vn::gdi::SetTextColor(hdc, vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOWTEXT));
        vn::gdi::SetBkColor(hdc, vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOW));
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        vn::gdi::SetTextColor(hdc, vn::gdi::GetSysColor(vn::gdi::COLOR_WINDOWTEXT));
        vn::gdi::SetBkColor(hdc, vn::gdi::GetSysColor(vn::gdi::COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(vn::gdi::GetSysColorBrush(vn::gdi::COLOR_BTNFACE));
    }
    case WM_TIMER:
        if (lParam) reinterpret_cast<TIMERPROC>(lParam)(hwnd, WM_TIMER, wParam, static_cast<DWORD>(Now()));
        return 0;
    default:
        return 0;
    }
}

// The queue is searched from the front, so the oldest match wins and the messages skipped keep
// their order.
bool PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    auto& q = System().posted;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (hwnd && it->hwnd != hwnd) continue;
        if ((first || last) && (it->message < first || it->message > last)) continue;
        if (msg) *msg = *it;
        // Erasing invalidates the iterator, which is harmless only because the function returns
        // straight after.
        if (remove & PM_REMOVE) q.erase(it);
        return true;
    }
    return false;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    // The hook takes a reference and may rewrite the message. The copy shields the caller's, and
    // the rewritten one is what gets delivered.
    MSG m = *msg;
    WindowSystem& s = System();
    if (s.preTranslate) {
        // A copy of the hook: it may be replaced while it runs.
        auto hook = s.preTranslate;
        if (hook(m)) return 0;
    }
    // A timer with a callback is called directly and never reaches a window procedure.
    if (m.message == WM_TIMER && m.lParam) {
        reinterpret_cast<TIMERPROC>(m.lParam)(m.hwnd, WM_TIMER, m.wParam, m.time);
        return 0;
    }
    return SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

bool TranslateMessage(const MSG*) noexcept
{
    return false;
}

bool RunIdleTurn()
{
    WindowSystem& s = System();
    bool did = false;
    // Messages posted while these run wait for the next turn.
    std::size_t count = s.posted.size();
    // The count is fixed beforehand, but a handler may shorten the queue through PeekMessage or a
    // nested turn, hence the second test.
    while (count-- > 0 && !s.posted.empty()) {
        MSG m = s.posted.front();
        // Removed before it is dispatched, so a nested turn started by the handler cannot deliver
        // it twice.
        s.posted.pop_front();
        // The window was destroyed while the message waited; a dropped message does not count as
        // work done.
        if (m.hwnd && !Find(m.hwnd)) continue;
        DispatchMessage(&m);
        did = true;
    }
    did |= FireDueTimers();
    // The compound assignment does not short-circuit, so painting runs even when messages or
    // timers already did something.
    did |= PaintInvalidWindows();
    // As the class library's idle time, which modal loops do not run: a
    // wrapper taken before a dialog or menu stays good until it ends.
    if (s.modalDepth == 0) {
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
        RunIdleCleanups();
    }
    return did;
}

// The final turn that finds nothing is counted too: work that takes one turn gives 2. The limit
// stops windows that keep making work for themselves.
int RunUntilIdle(int maxTurns)
{
    int turns = 0;
    while (turns < maxTurns) {
        ++turns;
        if (!RunIdleTurn()) break;
    }
    return turns;
}

bool HasPendingWork()
{
    return !System().posted.empty() || AnyTimerDue() || AnyInvalid();
}

std::function<bool(MSG&)> SetPreTranslateHook(std::function<bool(MSG&)> hook)
{
    return std::exchange(System().preTranslate, std::move(hook));
}

const MSG* GetCurrentMessage() noexcept
{
    const auto& c = System().current;
    // Points into the stack, so it is good only while that message is being handled; copy it to
    // keep it.
    return c.empty() ? nullptr : &c.back();
}

DWORD GetMessageTime() noexcept
{
    const MSG* m = GetCurrentMessage();
    return m ? m->time : static_cast<DWORD>(Now());
}

std::uint64_t CurrentTime() noexcept
{
    return Now();
}

void SetClockForTesting(std::function<std::uint64_t()> clock)
{
    System().clock = std::move(clock);
}

}  // namespace vn::wnd
