/*
 * Resolves window handles to objects, recycles their slots, and works out where windows lie and
 * what they may paint. Lookups go through one process-wide table: AddWindow fills a slot,
 * ReleaseIfDone empties it, and a generation number in the handle keeps old handles from reaching
 * a later window. The geometry functions climb parent links, adding client offsets until they
 * reach the root, whose top-left is the surface's origin. VisibleRegion builds on them to cut a
 * window's area down to what is not covered. The root functions at the end let a presenter fetch
 * pixels, dirty areas and changes by handle.
 */
#include "platform/wnd/WindowTree.h"

#include <algorithm>

#include "platform/win/Clock.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd {
namespace detail {

WindowSystem& System()
{
    static WindowSystem system;
    return system;
}

namespace {

// The low half of the handle is the slot index plus one, so a null handle can never match a slot.
// For example, 0x0000000100000003 means generation 1 in slots[2]. The returned pointer is good
// only until AddWindow grows the vector, while the WindowObject behind it keeps its address.
WindowSystem::Slot* SlotOf(HWND hwnd) noexcept
{
    const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    const std::uintptr_t low = value & 0xFFFFFFFFu;
    WindowSystem& s = System();
    if (low == 0 || low > s.slots.size()) return nullptr;
    WindowSystem::Slot& slot = s.slots[low - 1];
    if (slot.generation != static_cast<std::uint32_t>(value >> 32) || !slot.window) return nullptr;
    return &slot;
}

}  // namespace

WindowObject* FindAny(HWND hwnd) noexcept
{
    WindowSystem::Slot* slot = SlotOf(hwnd);
    return slot ? slot->window.get() : nullptr;
}

WindowObject* Find(HWND hwnd) noexcept
{
    WindowObject* w = FindAny(hwnd);
    return (w && !w->destroyed) ? w : nullptr;
}

// Reuses the slot freed last, or appends one. The slot's generation was raised when it was freed,
// so slots[2] first gives (1 << 32) | 3 and after one reuse (2 << 32) | 3; the first handle then
// no longer resolves.
HWND AddWindow(std::unique_ptr<WindowObject> window)
{
    WindowSystem& s = System();
    std::uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    WindowSystem::Slot& slot = s.slots[index];
    HWND handle = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(slot.generation) << 32) |
                                         (static_cast<std::uintptr_t>(index) + 1));
    window->handle = handle;
    slot.window = std::move(window);
    return handle;
}

void ReleaseIfDone(WindowObject* w) noexcept
{
    // A running procedure call still uses the object. The CallGuard that brings depth back to 0
    // calls this function again and frees it then.
    if (!w->destroyed || w->depth > 0) return;
    WindowSystem::Slot* slot = SlotOf(w->handle);
    if (!slot) return;
    const std::uint32_t index =
        static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(w->handle) & 0xFFFFFFFFu) - 1);
    ++slot->generation;
    // The slot is emptied before the object dies: gone is destroyed at the end of the function, so
    // lookups made during that destruction already fail.
    std::unique_ptr<WindowObject> gone = std::move(slot->window);
    System().freeSlots.push_back(index);
}

// The pointers are borrowed from the table, and each is good only until ReleaseIfDone frees its
// window.
std::vector<WindowObject*> LiveWindows()
{
    std::vector<WindowObject*> out;
    for (WindowSystem::Slot& slot : System().slots) {
        if (slot.window && !slot.window->destroyed) out.push_back(slot.window.get());
    }
    return out;
}

std::uint64_t Now() noexcept
{
    WindowSystem& s = System();
    if (s.clock) return s.clock();
    return vn::win::MonotonicMilliseconds();
}

WindowObject* RootOf(WindowObject* w) noexcept
{
    while (w && w->parent) w = w->parent;
    return w;
}

// A root gets no border or edge widths here, only room for its scroll bars. For a child, WS_BORDER
// takes precedence over the dialog frame, and the edge styles add to either. A child with
// WS_BORDER and WS_VSCROLL has insets of 1 on the left, top and bottom, and 1 plus the scroll bar
// width on the right.
RECT NonClientInsets(const WindowObject* w) noexcept
{
    RECT in{};
    int edge = 0;
    if (!w->IsRoot()) {
        if (w->style & WS_BORDER)
            edge += 1;
        else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME))
            edge += GetSystemMetrics(SM_CXDLGFRAME);
        if (w->exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
        if (w->exStyle & WS_EX_STATICEDGE) edge += 1;
    }
    in = RECT{edge, edge, edge, edge};
    if (w->style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

RECT ClientInWindow(const WindowObject* w) noexcept
{
    const RECT in = NonClientInsets(w);
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT c{in.left, in.top, width - in.right, height - in.bottom};
    // A window smaller than its insets gets an empty client area, not a negative one: width 10
    // with insets 1 and 18 gives right = -8, which is raised to left = 1.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

int ClientWidth(const WindowObject* w) noexcept
{
    const RECT c = ClientInWindow(w);
    return c.right - c.left;
}

int ClientHeight(const WindowObject* w) noexcept
{
    const RECT c = ClientInWindow(w);
    return c.bottom - c.top;
}

// Works in turns with ClientOriginInSurface, one step up the tree per pair of calls, ending at the
// root. With a root that has no scroll bars, a bordered child at x = 10 has its client at 11, and
// a grandchild at x = 5 starts at 16.
POINT WindowOriginInSurface(const WindowObject* w) noexcept
{
    if (w->IsRoot()) return POINT{0, 0};
    const POINT p = ClientOriginInSurface(w->parent);
    return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOriginInSurface(const WindowObject* w) noexcept
{
    const POINT o = WindowOriginInSurface(w);
    const RECT c = ClientInWindow(w);
    return POINT{o.x + c.left, o.y + c.top};
}

// Only the root's rect is in screen coordinates, so the position is first found within the surface
// and then shifted by the root's corner.
POINT WindowOriginOnScreen(const WindowObject* w) noexcept
{
    const WindowObject* root = w;
    while (root->parent) root = root->parent;
    const POINT o = WindowOriginInSurface(w);
    return POINT{root->rect.left + o.x, root->rect.top + o.y};
}

bool ReallyVisible(const WindowObject* w) noexcept
{
    for (; w; w = w->parent) {
        if (!w->Visible()) return false;
    }
    return true;
}

bool ReallyEnabled(const WindowObject* w) noexcept
{
    for (; w; w = w->parent) {
        if (!w->Enabled()) return false;
    }
    return true;
}

namespace {

RECT WindowRectInSurface(const WindowObject* w)
{
    const POINT o = WindowOriginInSurface(w);
    return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT ClientRectInSurface(const WindowObject* w)
{
    const POINT o = ClientOriginInSurface(w);
    return RECT{o.x, o.y, o.x + ClientWidth(w), o.y + ClientHeight(w)};
}

}  // namespace

// Starts with the window's own rectangle and climbs to the root, cutting at each level. A hidden
// window, or one with a hidden ancestor, gets an empty region.
vn::gdi::Region VisibleRegion(const WindowObject* w, bool clientOnly)
{
    vn::gdi::Region region;
    if (!ReallyVisible(w)) return region;
    region = vn::gdi::Region(clientOnly ? ClientRectInSurface(w) : WindowRectInSurface(w));
    if (clientOnly && (w->style & WS_CLIPCHILDREN)) {
        for (const WindowObject* c : w->children) {
            if (c->Visible()) region -= WindowRectInSurface(c);
        }
    }
    const WindowObject* node = w;
    while (node->parent) {
        const WindowObject* p = node->parent;
        // Clipping to the parent's client area also keeps children off the parent's borders and
        // scroll bars.
        region &= ClientRectInSurface(p);
        // Siblings are always clipped: a sibling above hides this window.
        for (const WindowObject* sibling : p->children) {
            // The list runs from topmost to lowest, so everything before node covers it and
            // everything after lies beneath. With children A, B, C, window B loses A's area but
            // not C's.
            if (sibling == node) break;
            if (sibling->Visible()) region -= WindowRectInSurface(sibling);
        }
        node = p;
    }
    // node is now the root; nothing may reach past its own size.
    region &= RECT{0, 0, node->rect.right - node->rect.left, node->rect.bottom - node->rect.top};
    return region;
}

void NotifyRootCreated(WindowObject* root)
{
    // A callback may add or remove listeners, which would invalidate iteration over the live list.
    // The copy means such a change counts from the next notification on.
    const std::vector<RootListener*> listeners = System().listeners;
    for (RootListener* l : listeners) l->OnRootCreated(root->handle);
}

void NotifyRootDestroyed(WindowObject* root)
{
    const std::vector<RootListener*> listeners = System().listeners;
    for (RootListener* l : listeners) l->OnRootDestroyed(root->handle);
}

void NotifyRootChanged(WindowObject* root)
{
    const std::vector<RootListener*> listeners = System().listeners;
    for (RootListener* l : listeners) l->OnRootChanged(root->handle);
}

}  // namespace detail

using namespace detail;

void AddRootListener(RootListener* listener)
{
    if (listener) System().listeners.push_back(listener);
}

void RemoveRootListener(RootListener* listener)
{
    auto& l = System().listeners;
    // A listener added twice is called twice per event; this removes all of its entries at once.
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

HWND RootWindow(HWND hwnd) noexcept
{
    WindowObject* w = FindAny(hwnd);
    return w ? RootOf(w)->handle : nullptr;
}

// Only windows created without a parent have RootData, so a child's handle gives null. The surface
// belongs to the window, and the pointer must not be kept beyond its life.
const vn::gdi::Surface* RootSurface(HWND root) noexcept
{
    WindowObject* w = FindAny(root);
    return (w && w->root) ? &w->root->surface : nullptr;
}

vn::gdi::Region TakeRootDirty(HWND root)
{
    WindowObject* w = FindAny(root);
    if (!w || !w->root) return {};
    vn::gdi::Region dirty = std::move(w->root->dirty);
    // A moved-from region is not assumed to be empty; clearing it starts the next round of
    // painting from nothing.
    w->root->dirty.Clear();
    return dirty;
}

bool RootGrabsPointer(HWND root) noexcept
{
    WindowObject* w = Find(root);
    return w && w->root && w->root->grabsPointer;
}

void SetRootGrabsPointer(HWND root, bool grabs) noexcept
{
    WindowObject* w = Find(root);
    if (w && w->root) w->root->grabsPointer = grabs;
}

// Records a position without sending a window message or notifying listeners. The size stays the
// same.
void SetRootScreenPosition(HWND root, POINT topLeft) noexcept
{
    WindowObject* w = Find(root);
    if (!w || !w->IsRoot()) return;
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    w->rect = RECT{topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height};
}

// Alternates two steps: climb to the root, then jump to that root's owner. For a button in a popup
// owned by a main window, it goes from the button to the popup to the main window, which has no
// owner and is returned. An owner that no longer resolves ends the chain too.
HWND RootOwnerRoot(HWND root) noexcept
{
    WindowObject* w = FindAny(root);
    // Owner chains are short; the bound keeps a cycle from hanging.
    for (int guard = 0; w && guard < 64; ++guard) {
        w = RootOf(w);
        WindowObject* owner = FindAny(w->owner);
        if (!owner) return w->handle;
        w = owner;
    }
    return w ? RootOf(w)->handle : nullptr;
}

}  // namespace vn::wnd
