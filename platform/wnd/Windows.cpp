/*
 * Implements the window calls: classes, creation and destruction, position and order, hit testing,
 * text and per-window values. Nearly every function first resolves its handle with Find and gives
 * a neutral result if that fails. Sending a message runs window procedures, which may destroy the
 * very window being worked on, so code that goes on afterwards looks the handle up again or holds
 * a CallGuard. Changes to what is shown follow a pattern: ExposeInParent while the old place is
 * still recorded, then the change, then InvalidateWhole for the new state. Listeners hear about
 * roots only.
 */
#include "platform/wnd/Windows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text/CString.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/PaintInternal.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/SystemClasses.h"
#include "platform/wnd/Timers.h"
#include "platform/wnd/WindowTree.h"

namespace vn::wnd {
using namespace detail;

namespace {

// CreateWindowEx replaces this value with 0 in x or y, and with the sizes below in width or
// height.
constexpr int kUseDefault = static_cast<int>(0x80000000u);
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 200;

// Compares one UTF-16 unit at a time without regard to case, so "BUTTON" and "Button" name the
// same class.
bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (vn::text::ToLower(a[i]) != vn::text::ToLower(b[i])) return false;
    }
    return true;
}

// Makes sure the built-in classes exist before searching. The shared pointer keeps the record
// alive for the caller even if the class is unregistered meanwhile.
std::shared_ptr<ClassInfo> FindClass(std::u16string_view name)
{
    EnsureSystemClasses();
    for (const auto& c : System().classes) {
        if (SameName(c->name, name)) return c;
    }
    return nullptr;
}

struct CreationHook {
    void (*hook)(HWND, void*) = nullptr;
    void* context = nullptr;
};
// Holds at most one hook, for the next CreateWindowEx call only.
CreationHook g_creationHook;

// Negative sizes become zero, so right and bottom never lie before left and top: (10, 10, -5, 20)
// gives {10, 10, 10, 30}.
RECT Sized(int x, int y, int w, int h)
{
    return RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)};
}

// Changes only the parent's list. w->parent still points to the old parent, and the caller must
// reset it.
void Unlink(WindowObject* w)
{
    if (!w->parent) return;
    auto& siblings = w->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
}

// Parents come before their children in the result, so w itself is the first entry.
void CollectSubtree(WindowObject* w, std::vector<WindowObject*>& out)
{
    out.push_back(w);
    for (WindowObject* c : std::vector<WindowObject*>(w->children)) CollectSubtree(c, out);
}

// Climbs from hwnd towards the top, so the cost depends on depth and not on the size of the
// subtree. The root of the subtree counts as inside; a handle that does not resolve counts as
// outside.
bool InSubtree(const WindowObject* root, HWND hwnd)
{
    for (WindowObject* w = FindAny(hwnd); w; w = w->parent) {
        if (w == root) return true;
    }
    return false;
}

// WM_DESTROY runs from the top down: a parent hears it while its children still exist. The child
// list is copied because a handler may change it.
void SendDestroy(WindowObject* w)
{
    const HWND h = w->handle;
    SendMessage(h, WM_DESTROY);
    if (!FindAny(h)) return;
    for (WindowObject* c : std::vector<WindowObject*>(w->children)) {
        if (FindAny(c->handle) && !c->destroyed) SendDestroy(c);
    }
}

// WM_NCDESTROY runs from the bottom up, so it is the last of the two messages a parent gets, after
// its children have finished. For P with child C the full order is WM_DESTROY to P, WM_DESTROY to
// C, WM_NCDESTROY to C, WM_NCDESTROY to P.
void SendNcDestroy(WindowObject* w)
{
    for (WindowObject* c : std::vector<WindowObject*>(w->children)) {
        if (!c->destroyed) SendNcDestroy(c);
    }
    SendMessage(w->handle, WM_NCDESTROY);
}

}  // namespace

bool RegisterClass(const WNDCLASS& wc)
{
    if (wc.lpszClassName.empty() || !wc.lpfnWndProc) return false;
    // FindClass loads the built-in classes first, so a program cannot take one of their names, in
    // any letter case.
    if (FindClass(wc.lpszClassName)) return false;
    auto c = std::make_shared<ClassInfo>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->icon = wc.hIcon;
    System().classes.push_back(std::move(c));
    return true;
}

void detail::RegisterSystemClass(const WNDCLASS& wc)
{
    // Repeated registration leaves the first record in place. FindClass would start
    // EnsureSystemClasses here, so the check uses the variant that only reads the list.
    if (FindClassNoInit(wc.lpszClassName)) return;
    auto c = std::make_shared<ClassInfo>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->system = true;
    System().classes.push_back(std::move(c));
}

bool detail::FindClassNoInit(std::u16string_view name)
{
    for (const auto& c : System().classes) {
        if (SameName(c->name, name)) return true;
    }
    return false;
}

bool UnregisterClass(std::u16string_view className, HINSTANCE)
{
    auto& classes = System().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (SameName((*it)->name, className)) {
            if ((*it)->system) return false;
            // Windows of the class keep their shared class record.
            classes.erase(it);
            return true;
        }
    }
    return false;
}

bool GetClassInfo(HINSTANCE, std::u16string_view className, WNDCLASS* wc)
{
    std::shared_ptr<ClassInfo> c = FindClass(className);
    if (!c || !wc) return false;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbWndExtra = c->wndExtra;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->hIcon = c->icon;
    wc->lpszClassName = c->name;
    return true;
}

// Gives the spelling used at registration, which may differ in case from the name passed to
// CreateWindowEx.
std::u16string GetClassName(HWND hwnd)
{
    WindowObject* w = Find(hwnd);
    return w ? w->cls->name : std::u16string();
}

void SetCreationHook(void (*hook)(HWND, void*), void* context) noexcept
{
    g_creationHook = CreationHook{hook, context};
}

// Builds the object, puts it in the table and the tree, and then lets the window procedure accept
// or refuse it. The messages come in a fixed order: WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, and
// then those of ShowWindow. After each one the handle is looked up again before w is touched,
// since the procedure may have destroyed the window.
HWND CreateWindowEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parentHandle, UINT_PTR id, HINSTANCE instance, void* param)
{
    std::shared_ptr<ClassInfo> cls = FindClass(className);
    // The hook is taken out before anything can fail or send a message. A failed creation
    // therefore uses it up too, and windows created inside this one's handlers do not inherit it.
    const CreationHook hook = std::exchange(g_creationHook, CreationHook{});
    if (!cls) return nullptr;
    WindowObject* parent = nullptr;
    if (style & WS_CHILD) {
        parent = Find(parentHandle);
        if (!parent) return nullptr;
    }
    if (x == kUseDefault) x = 0;
    if (y == kUseDefault) y = 0;
    if (width == kUseDefault) width = kDefaultWidth;
    if (height == kUseDefault) height = kDefaultHeight;

    auto window = std::make_unique<WindowObject>();
    WindowObject* w = window.get();
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden whatever the caller asked. ShowWindow at the end then sees a real
    // change, and sends WM_SHOWWINDOW and invalidates the window. Handlers can still read the
    // requested style in cs.style.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->id = (style & WS_CHILD) ? id : 0;
    w->parent = parent;
    // For a window that is not a child, the parent argument means the owner. An owner that does
    // not resolve is dropped, whereas a child without a valid parent is refused above.
    w->owner = (!parent && Find(parentHandle)) ? parentHandle : nullptr;
    w->rect = Sized(x, y, width, height);
    w->text = std::u16string(windowName);
    // The byte count is rounded up to whole 8-byte words: 12 extra bytes give (12 + 7) / 8 = 2
    // words, all zero.
    w->extra.assign(static_cast<std::size_t>((cls->wndExtra + 7) / 8), 0);
    if (!parent) {
        w->root = std::make_unique<RootData>();
        // The surface has at least one pixel each way, even when the window's rect is empty.
        w->root->surface = vn::gdi::Surface(std::max(width, 1), std::max(height, 1));
    }
    const HWND handle = AddWindow(std::move(window));
    if (parent) parent->children.push_back(w);  // new children start at the bottom
    if (!parent) NotifyRootCreated(w);
    // Runs before the first message, so whatever the hook attaches to the handle is in place when
    // WM_NCCREATE arrives.
    if (hook.hook) hook.hook(handle, hook.context);

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = reinterpret_cast<HMENU>(id);
    cs.hwndParent = parentHandle;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = cls->name;
    cs.dwExStyle = exStyle;
    // A zero answer to WM_NCCREATE refuses the window, while WM_CREATE below refuses with -1. If
    // the handler has already destroyed the window, DestroyWindow finds no live handle and does
    // nothing.
    if (!SendMessage(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !Find(handle)) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !Find(handle)) {
        DestroyWindow(handle);
        return nullptr;
    }
    SendMessage(handle, WM_SIZE, 0,
                MAKELPARAM(static_cast<unsigned>(ClientWidth(w)), static_cast<unsigned>(ClientHeight(w))));
    if (!Find(handle)) return nullptr;
    SendMessage(handle, WM_MOVE, 0,
                MAKELPARAM(static_cast<unsigned>(w->rect.left), static_cast<unsigned>(w->rect.top)));
    if (!Find(handle)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOWNA);
    return Find(handle) ? handle : nullptr;
}

// Takes down a window with its whole subtree. The handles stay valid while handlers and listeners
// are told, then all die together, and only after that is memory freed.
bool DestroyWindow(HWND hwnd)
{
    WindowObject* w = Find(hwnd);
    if (!w || w->destroying) return false;
    // Keeps w allocated to the end of this function, whatever the handlers do. Its destructor also
    // makes the final ReleaseIfDone call for w.
    CallGuard keep(w);
    std::vector<WindowObject*> subtree;
    CollectSubtree(w, subtree);
    // The whole subtree is marked before any message goes out. A handler that calls DestroyWindow
    // on one of these windows gets false and does not start a second teardown.
    for (WindowObject* x : subtree) x->destroying = true;

    WindowSystem& s = System();
    // Needs the parent link and the rectangle, so it comes before the window is unlinked.
    if (w->parent && w->Visible()) ExposeInParent(w);
    if (s.capture && InSubtree(w, s.capture)) ReleaseCapture();
    if (s.focus && InSubtree(w, s.focus)) {
        const HWND old = s.focus;
        // Cleared before the message, so a WM_KILLFOCUS handler that asks for the focus no longer
        // finds the dying window.
        s.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0);
    }
    if (s.hover && InSubtree(w, s.hover)) s.hover = nullptr;
    // Popups owned by this window go with it.
    for (WindowObject* other : LiveWindows()) {
        if (other->IsRoot() && !other->destroying && other->owner && InSubtree(w, other->owner))
            DestroyWindow(other->handle);
    }
    SendDestroy(w);
    SendNcDestroy(w);
    if (w->IsRoot()) {
        // The root's handle still resolves at this point, so a listener can query it one last
        // time.
        NotifyRootDestroyed(w);
        DetachRootContexts(w);
    }
    Unlink(w);
    for (WindowObject* x : subtree) {
        ForgetTimersOf(x->handle);
        // From here on Find rejects the handle, while FindAny still reaches the object until it is
        // released. Clearing the links keeps an object that outlives its relatives from pointing
        // at them.
        x->destroyed = true;
        x->children.clear();
        x->parent = nullptr;
    }
    auto& q = s.posted;
    // Drops queued messages for the dead windows. This must come before the objects are released,
    // because afterwards FindAny returns null and such messages could not be told from those
    // without a window, which are kept.
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const MSG& m) {
                               WindowObject* target = FindAny(m.hwnd);
                               return target && target->destroyed;
                           }),
            q.end());
    for (WindowObject* x : subtree) {
        // A window with a procedure call still running is not freed here, but by the last
        // CallGuard on it. w is left to the guard above.
        if (x != w) ReleaseIfDone(x);
    }
    return true;
}

bool IsWindow(HWND hwnd) noexcept
{
    return Find(hwnd) != nullptr;
}

bool IsWindowVisible(HWND hwnd) noexcept
{
    WindowObject* w = Find(hwnd);
    return w && ReallyVisible(w);
}

// Looks at the window's own bit only. A disabled ancestor does not count, unlike hidden ancestors
// in IsWindowVisible.
bool IsWindowEnabled(HWND hwnd) noexcept
{
    WindowObject* w = Find(hwnd);
    return w && w->Enabled();
}

bool IsChild(HWND parent, HWND hwnd) noexcept
{
    WindowObject* p = Find(parent);
    WindowObject* w = Find(hwnd);
    if (!p || !w) return false;
    for (w = w->parent; w; w = w->parent) {
        if (w == p) return true;
    }
    return false;
}

// Returns whether the window was disabled before the call, not whether the call succeeded. If the
// state already matches, nothing is sent or redrawn.
bool EnableWindow(HWND hwnd, bool enable)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    const bool wasDisabled = !w->Enabled();
    if (wasDisabled == !enable) return wasDisabled;
    if (!enable) {
        WindowSystem& s = System();
        // A disabled window must not keep the focus or the capture, and neither may its
        // descendants.
        if (s.focus && InSubtree(w, s.focus)) SetFocus(nullptr);
        if (s.capture && InSubtree(w, s.capture)) ReleaseCapture();
    }
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0);
    if (Find(hwnd)) InvalidateWhole(w, RDW_ERASE | RDW_FRAME);
    return wasDisabled;
}

// Returns the previous state of the window's own visible bit. SW_HIDE and SW_MINIMIZE both hide;
// any other command shows. A call that changes nothing sends no message.
bool ShowWindow(HWND hwnd, int command)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    const bool was = w->Visible();
    const bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (was == show) return was;
    // Sent before the bit changes, so the handler still sees the old state.
    SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0);
    if (!Find(hwnd)) return was;
    if (!show && w->parent) ExposeInParent(w);
    w->style = show ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    if (show) InvalidateWhole(w, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    if (w->IsRoot()) NotifyRootChanged(w);
    return was;
}

// Works out the wanted rectangle, lets the window adjust it, changes the order among siblings,
// stores the result, and reports it with WM_WINDOWPOSCHANGED. Showing or hiding comes last and
// goes through ShowWindow.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    CallGuard keep(w);
    const RECT old = w->rect;
    RECT next = old;
    if (!(flags & SWP_NOMOVE)) next = Sized(x, y, old.right - old.left, old.bottom - old.top);
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(width, 0);
        next.bottom = next.top + std::max(height, 0);
    }
    // WM_WINDOWPOSCHANGING is sent only when the rectangle would differ from the present one; a
    // pure change of order skips it.
    if ((next.left != old.left || next.top != old.top || next.right != old.right || next.bottom != old.bottom)) {
        // The window may change what it gets (a combo box keeps its height).
        WINDOWPOS asked{hwnd, insertAfter, next.left, next.top, next.right - next.left, next.bottom - next.top, flags};
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&asked));
        if (!Find(hwnd)) return false;
        // The answer counts only for what the caller allowed to change: with SWP_NOMOVE a new x or
        // y from the handler is ignored, and with SWP_NOSIZE a new cx or cy. Sizes are clamped
        // again because the handler may have written negative ones.
        if (!(flags & SWP_NOMOVE)) next = Sized(asked.x, asked.y, next.right - next.left, next.bottom - next.top);
        if (!(flags & SWP_NOSIZE)) {
            next.right = next.left + std::max(asked.cx, 0);
            next.bottom = next.top + std::max(asked.cy, 0);
        }
    }
    bool reordered = false;
    // Only child windows have an order to change here. w is taken out and put back just below
    // insertAfter: in A, B, C, moving C after A gives A, C, B. A handle that is not among the
    // siblings puts w on top.
    if (!(flags & SWP_NOZORDER) && w->parent) {
        auto& siblings = w->parent->children;
        const auto before = siblings;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            siblings.insert(siblings.begin(), w);
        } else if (insertAfter == HWND_BOTTOM) {
            siblings.push_back(w);
        } else {
            WindowObject* after = Find(insertAfter);
            auto it = std::find(siblings.begin(), siblings.end(), after);
            siblings.insert(it == siblings.end() ? siblings.begin() : it + 1, w);
        }
        // Comparing with the saved list avoids redrawing when the window lands where it already
        // was.
        reordered = siblings != before;
    }
    const bool moved = next.left != old.left || next.top != old.top;
    const bool sized =
        (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    const bool redraw = !(flags & SWP_NOREDRAW);
    // Must run before w->rect is overwritten, since the area to expose is the one being left.
    if ((moved || sized || reordered) && w->parent && w->Visible() && redraw) ExposeInParent(w);
    w->rect = next;
    if (w->IsRoot() && sized) ResizeRootSurface(w);
    if ((moved || sized || reordered || (flags & SWP_FRAMECHANGED)) && w->Visible() && redraw) {
        // A root that only moved keeps its pixels: surface coordinates start at its own corner, so
        // nothing inside has shifted.
        if (!w->IsRoot() || sized) InvalidateWhole(w, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (moved || sized) {
        WINDOWPOS pos{hwnd, insertAfter, next.left, next.top, next.right - next.left, next.bottom - next.top, flags};
        // The flags report what really happened. If the caller asked for a size the window already
        // had, SWP_NOSIZE is added and the handler can skip its layout.
        if (!moved) pos.flags |= SWP_NOMOVE;
        if (!sized) pos.flags |= SWP_NOSIZE;
        SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    // The move was made before the handler destroyed the window, so the call still counts as a
    // success.
    if (!Find(hwnd)) return true;
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    // ShowWindow above runs handlers too, hence another lookup before the listeners are told.
    if (w->IsRoot() && (moved || sized) && Find(hwnd)) NotifyRootChanged(w);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool GetWindowRect(HWND hwnd, RECT* rect) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w || !rect) return false;
    const POINT o = WindowOriginOnScreen(w);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w || !rect) return false;
    *rect = RECT{0, 0, ClientWidth(w), ClientHeight(w)};
    return true;
}

namespace {

POINT ClientOriginOnScreen(const WindowObject* w)
{
    const POINT o = WindowOriginOnScreen(w);
    const RECT c = ClientInWindow(w);
    return POINT{o.x + c.left, o.y + c.top};
}

}  // namespace

bool ClientToScreen(HWND hwnd, POINT* point) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w || !point) return false;
    const POINT o = ClientOriginOnScreen(w);
    point->x += o.x;
    point->y += o.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w || !point) return false;
    const POINT o = ClientOriginOnScreen(w);
    point->x -= o.x;
    point->y -= o.y;
    return true;
}

// Either handle may be null, meaning the screen. With client origins at (100, 50) and (30, 20),
// each point shifts by (70, 30), and the return value packs 70 in the low word and 30 in the high
// word. Zero is returned for a bad handle, but also when both origins coincide.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) noexcept
{
    POINT a{}, b{};
    if (from) {
        WindowObject* w = Find(from);
        if (!w) return 0;
        a = ClientOriginOnScreen(w);
    }
    if (to) {
        WindowObject* w = Find(to);
        if (!w) return 0;
        b = ClientOriginOnScreen(w);
    }
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count && points; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELPARAM(static_cast<unsigned>(dx), static_cast<unsigned>(dy)));
}

// The reverse of ClientInWindow: grows a client rectangle by the insets a window of this style
// would have. A child with only WS_BORDER turns {0, 0, 100, 20} into {-1, -1, 101, 21}.
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool, DWORD exStyle) noexcept
{
    if (!rect) return false;
    WindowObject probe, parent;
    probe.style = style;
    probe.exStyle = exStyle;
    // NonClientInsets gives borders only to windows with a parent, so a child style needs this
    // dummy to be measured as one.
    probe.parent = (style & WS_CHILD) ? &parent : nullptr;
    const RECT in = NonClientInsets(&probe);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return true;
}

// A popup reports its owner here; other windows without a parent report null. GetAncestor with
// GA_PARENT never gives the owner.
HWND GetParent(HWND hwnd) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w) return nullptr;
    if (w->parent) return w->parent->handle;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// Moves only windows that already have a parent, and only to a live one; a root is refused. The
// rectangle's numbers stay and now count from the new parent's client area. The window ends up
// above its new siblings.
HWND SetParent(HWND hwnd, HWND parentHandle)
{
    WindowObject* w = Find(hwnd);
    WindowObject* p = Find(parentHandle);
    // The InSubtree test also covers w itself. Without it a window could become its own ancestor,
    // and every climb to the root would loop forever.
    if (!w || !p || !w->parent || InSubtree(w, parentHandle)) return nullptr;
    const HWND old = w->parent->handle;
    if (w->Visible()) ExposeInParent(w);
    Unlink(w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    if (w->Visible()) InvalidateWhole(w, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return old;
}

// Siblings are ordered from the top down, so GW_HWNDNEXT is the one just below and GW_HWNDPREV the
// one just above. Roots have no siblings here and answer only GW_CHILD and GW_OWNER.
HWND GetWindow(HWND hwnd, UINT relation) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
    if (relation == GW_OWNER) return w->IsRoot() ? w->owner : nullptr;
    if (!w->parent) return nullptr;
    const auto& s = w->parent->children;
    const auto it = std::find(s.begin(), s.end(), w);
    switch (relation) {
    case GW_HWNDFIRST:
        return s.front()->handle;
    case GW_HWNDLAST:
        return s.back()->handle;
    case GW_HWNDNEXT:
        return (it + 1 != s.end()) ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV:
        return (it != s.begin()) ? (*(it - 1))->handle : nullptr;
    default:
        return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT:
        return RootOf(w)->handle;
    case GA_ROOTOWNER:
        return RootOwnerRoot(hwnd);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) noexcept
{
    return GetWindow(hwnd, GW_CHILD);
}
// Null stands for the screen, which is also how MapWindowPoints reads it.
HWND GetDesktopWindow() noexcept
{
    return nullptr;
}

namespace {

// The deepest shown child at a point in w's client coordinates, or w.
WindowObject* DeepestAt(WindowObject* w, POINT client)
{
    // The first match is the topmost one, and windows beneath it are not considered.
    for (WindowObject* c : w->children) {
        if (!c->Visible() || !vn::gdi::PtInRect(c->rect, client)) continue;
        const RECT in = ClientInWindow(c);
        const POINT inner{client.x - c->rect.left - in.left, client.y - c->rect.top - in.top};
        // The point is on the child's border or scroll bar, so the child itself is hit and its own
        // children are not asked. For a bordered child at x = 10, a client x of 10 gives an inner
        // x of -1.
        if (inner.x < 0 || inner.y < 0 || inner.x >= ClientWidth(c) || inner.y >= ClientHeight(c)) return c;
        return DeepestAt(c, inner);
    }
    return w;
}

}  // namespace

// Searches all levels, not just direct children. A point with no child beneath it gives the parent
// itself; one outside its client area gives null.
HWND ChildWindowFromPoint(HWND parent, POINT point) noexcept
{
    WindowObject* p = Find(parent);
    if (!p || point.x < 0 || point.y < 0 || point.x >= ClientWidth(p) || point.y >= ClientHeight(p)) return nullptr;
    return DeepestAt(p, point)->handle;
}

HWND WindowFromPoint(POINT screen) noexcept
{
    std::vector<WindowObject*> all = LiveWindows();
    // Newer roots lie above older ones.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        WindowObject* r = *it;
        // A root's rect is in screen coordinates, so the point can be tested as it is and is
        // turned into client coordinates only for the descent.
        if (!r->IsRoot() || !r->Visible() || !vn::gdi::PtInRect(r->rect, screen)) continue;
        const RECT in = ClientInWindow(r);
        return DeepestAt(r, POINT{screen.x - r->rect.left - in.left, screen.y - r->rect.top - in.top})->handle;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) noexcept
{
    WindowObject* w = Find(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) noexcept
{
    WindowObject* d = Find(dialog);
    if (!d) return nullptr;
    for (WindowObject* c : d->children) {
        // Looks at direct children only, and the topmost wins if an id occurs twice. Comparing as
        // int lets an id of -1 match however wide it was stored.
        if (static_cast<int>(c->id) == id) return c->handle;
    }
    return nullptr;
}

bool SetWindowText(HWND hwnd, std::u16string_view text)
{
    if (!Find(hwnd)) return false;
    // The view need not end in a zero, but WM_SETTEXT passes only a pointer, so a terminated copy
    // is made. It has to live until SendMessage returns.
    std::u16string zero(text);
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(zero.c_str())) != 0;
}

std::u16string GetWindowText(HWND hwnd)
{
    if (!Find(hwnd)) return {};
    const LRESULT length = SendMessage(hwnd, WM_GETTEXTLENGTH);
    if (length <= 0) return {};
    // One unit more than the text, for the terminator: a length of 5 gives a buffer of 6.
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT got = SendMessage(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    // The count comes from a window procedure and may be negative or too large; clamping keeps the
    // result within the announced length and cuts the terminator off.
    buffer.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, length)));
    return buffer;
}

int GetWindowTextLength(HWND hwnd)
{
    if (!Find(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH));
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWLP_HINSTANCE:
        return 0;
    default:
        break;
    }
    // Only dialog classes have a result slot at this index. For other classes the same index goes
    // on to the extra words below.
    if (index == DWLP_MSGRESULT && IsDialogClass(w->cls->name)) return w->dialogResult;
    // The index counts bytes while storage is in 8-byte words: index 8 is word 1, and so is
    // anything up to 15. An index outside the class's extra bytes reads as 0.
    if (index < 0 || static_cast<std::size_t>(index) / 8 >= w->extra.size()) return 0;
    return w->extra[static_cast<std::size_t>(index) / 8];
}

// Returns the previous value, and 0 for a bad handle or index, so 0 alone does not tell failure
// from an old value of zero. Style changes are stored without redrawing; SetWindowPos with
// SWP_FRAMECHANGED repaints a shown child.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) noexcept
{
    WindowObject* w = Find(hwnd);
    if (!w) return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is ignored, so the window keeps one that can be called.
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_STYLE:
        // Showing and hiding go through ShowWindow; the bit stays as it was.
        w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        return old;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWLP_ID:
        w->id = static_cast<UINT_PTR>(value);
        return old;
    case GWLP_USERDATA:
        w->userData = value;
        return old;
    default:
        break;
    }
    if (index == DWLP_MSGRESULT && IsDialogClass(w->cls->name)) {
        w->dialogResult = value;
        return old;
    }
    if (index < 0 || static_cast<std::size_t>(index) / 8 >= w->extra.size()) return 0;
    w->extra[static_cast<std::size_t>(index) / 8] = value;
    return old;
}

// Calls the given procedure directly instead of the window's current one. A replacement procedure
// can thus pass a message on to the one it replaced without being called again itself.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}

void* GetWindowObject(HWND hwnd) noexcept
{
    // FindAny also reaches a window already marked destroyed, so a call still finishing in it can
    // get at its attached object.
    WindowObject* w = FindAny(hwnd);
    return w ? w->object : nullptr;
}

void SetWindowObject(HWND hwnd, void* object) noexcept
{
    if (WindowObject* w = FindAny(hwnd)) w->object = object;
}

std::size_t LiveWindowCount() noexcept
{
    return LiveWindows().size();
}

}  // namespace vn::wnd
