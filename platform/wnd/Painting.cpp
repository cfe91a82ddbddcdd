/*
 * Tracks which parts of each window need painting and turns that into frame drawing, WM_PAINT
 * messages and clipped drawing contexts. Invalidation adds to a window's invalid region, its
 * pending erase and its frame flag, passing overlaps down to children; the idle turn or PaintNow
 * later consumes them through PaintOne. All windows under a root share that root's surface, so
 * regions are shifted between client, window and surface coordinates throughout. A context opened
 * over a window is listed with its root until EndPaint or ReleaseDC closes it, and only then does
 * its area join the root's dirty region. Painting sends messages whose handlers may destroy
 * windows, so the tree walks keep handles and look them up again.
 */
#include "platform/wnd/Painting.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/PaintInternal.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd {
using namespace detail;
using vn::gdi::Region;

namespace {

RECT ClientBox(const WindowObject* w)
{
    return RECT{0, 0, ClientWidth(w), ClientHeight(w)};
}

// A child's window rectangle in its parent's client coordinates, and the
// offset from there to the child's client coordinates.
POINT ChildClientOffset(const WindowObject* c)
{
    // For a child at left 30 with a left inset of 2 the offset is 32, so x = 40 in the parent is x
    // = 8 in the child. Subtract the offset to go from parent to child.
    const RECT in = ClientInWindow(c);
    return POINT{c->rect.left + in.left, c->rect.top + in.top};
}

bool HasFrame(const WindowObject* w)
{
    const RECT in = NonClientInsets(w);
    return in.left || in.top || in.right || in.bottom;
}

// With whole set, the origin and the visible region are those of the full window, else those of
// the client area. useClip separates "no clip" from an empty clip, which must let nothing be
// drawn.
HDC OpenWindowContext(WindowObject* w, bool whole, const Region& clientClip, bool useClip)
{
    WindowObject* root = RootOf(w);
    if (!root->root) return nullptr;
    const POINT origin = whole ? WindowOriginInSurface(w) : ClientOriginInSurface(w);
    Region area = VisibleRegion(w, !whole);
    if (useClip) {
        // The clip arrives in client coordinates while the visible region is in surface
        // coordinates. With the origin at (10, 20), a clip of (0, 0)-(5, 5) becomes (10, 20)-(15,
        // 25) before the two are intersected.
        Region clip = clientClip;
        clip.Offset(origin.x, origin.y);
        area &= clip;
    }
    // The context wants its clip relative to its own origin, but the list entry keeps the surface
    // version, which CloseContext adds to the dirty region as it is.
    Region device = area;
    device.Offset(-origin.x, -origin.y);
    HDC hdc = vn::gdi::CreateSurfaceDC(&root->root->surface, origin, device);
    if (hdc) root->root->contexts.push_back(detail::OpenContext{hdc, std::move(area)});
    return hdc;
}

// Returns false for a context that this root did not hand out, and leaves it undeleted; ReleaseDC
// relies on that to try a plain delete.
bool CloseContext(WindowObject* root, HDC hdc)
{
    if (!root || !root->root) return false;
    auto& list = root->root->contexts;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->hdc == hdc) {
            // The whole area that could be drawn on counts as dirty, since nothing here records
            // what was really drawn.
            root->root->dirty |= it->area;
            list.erase(it);
            vn::gdi::DeleteDC(hdc);
            return true;
        }
    }
    return false;
}

// A context for measuring when there is no window: draws nowhere.
vn::gdi::Surface& ScreenSurface()
{
    static vn::gdi::Surface s(1, 1);
    return s;
}

void DrawFrame(WindowObject* w)
{
    // Cleared before the early returns, so a window without a frame or out of sight does not stay
    // pending.
    w->frameDirty = false;
    if (!HasFrame(w) || !ReallyVisible(w)) return;
    WindowObject* root = RootOf(w);
    const POINT origin = WindowOriginInSurface(w);
    Region area = VisibleRegion(w, false);
    RECT client = ClientInWindow(w);
    // Taking out the client area keeps the frame and scroll bars from drawing over the client's
    // pixels.
    area -= vn::gdi::OffsetRectBy(client, origin.x, origin.y);
    if (area.IsEmpty()) return;
    Region device = area;
    device.Offset(-origin.x, -origin.y);
    // This context lives only within this function, so it is not listed with the root; the dirty
    // area is added by hand below.
    HDC hdc = vn::gdi::CreateSurfaceDC(&root->root->surface, origin, device);
    if (!hdc) return;
    const int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    RECT r{0, 0, width, height};
    // WS_BORDER wins over the dialog frame when both are set. Each step shrinks r, so the client
    // or static edge that follows is drawn inside the border and not over it.
    if (w->style & WS_BORDER) {
        vn::gdi::FrameRect(hdc, &r, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOWFRAME));
        vn::gdi::InflateRect(&r, -1, -1);
    } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        vn::gdi::DrawEdge(hdc, &r, vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT | vn::gdi::BF_ADJUST);
    }
    if (w->exStyle & WS_EX_CLIENTEDGE)
        vn::gdi::DrawEdge(hdc, &r, vn::gdi::EDGE_SUNKEN, vn::gdi::BF_RECT | vn::gdi::BF_ADJUST);
    if (w->exStyle & WS_EX_STATICEDGE)
        vn::gdi::DrawEdge(hdc, &r, vn::gdi::BDR_SUNKENOUTER, vn::gdi::BF_RECT | vn::gdi::BF_ADJUST);
    DrawScrollBars(w, hdc);
    vn::gdi::DeleteDC(hdc);
    root->root->dirty |= area;
}

void PaintOne(WindowObject* w)
{
    // The handle is taken first because the WM_PAINT handler may destroy the window, after which w
    // must not be touched.
    const HWND h = w->handle;
    if (w->frameDirty) DrawFrame(w);
    if (!w->invalid.IsEmpty()) {
        SendMessage(h, WM_PAINT);
        // A window that does not validate would be asked forever.
        if (WindowObject* again = Find(h)) {
            again->invalid.Clear();
            again->erasePending = false;
        }
    }
}

void PaintTree(WindowObject* w, bool& did)
{
    // A hidden window ends the walk for its whole subtree; invalid areas below it stay recorded
    // until it is shown.
    if (!w->Visible()) return;
    const HWND h = w->handle;
    if (w->frameDirty || !w->invalid.IsEmpty()) {
        PaintOne(w);
        did = true;
    }
    // Painting may have destroyed the window, so its child list is read only after a new lookup.
    WindowObject* still = Find(h);
    if (!still) return;
    // Lower siblings first, so that higher ones paint over them.
    std::vector<HWND> children;
    // The list runs from the topmost sibling down, hence the reverse order. Handles are collected
    // up front because a child's handler may change the list during the loop.
    for (auto it = still->children.rbegin(); it != still->children.rend(); ++it) children.push_back((*it)->handle);
    for (HWND c : children) {
        if (WindowObject* child = Find(c)) PaintTree(child, did);
    }
}

// Uses the same tests as PaintTree, including the stop at hidden windows, so it reports work only
// where a paint walk would find some.
bool AnyInvalidIn(const WindowObject* w)
{
    if (!w->Visible()) return false;
    if (w->frameDirty || !w->invalid.IsEmpty()) return true;
    for (const WindowObject* c : w->children) {
        if (AnyInvalidIn(c)) return true;
    }
    return false;
}

// A region handle takes precedence over the rectangle. A handle that names no region gives an
// empty area, while passing neither gives the whole client area.
Region RegionOf(WindowObject* w, const RECT* rect, HRGN rgn)
{
    if (rgn) {
        const Region* r = vn::gdi::RegionOf(rgn);
        return r ? *r : Region();
    }
    return Region(rect ? *rect : ClientBox(w));
}

void Validate(WindowObject* w, const Region& region, bool children)
{
    w->invalid -= region;
    // A pending erase belongs to the invalid area, so it ends when nothing of that area is left.
    if (w->invalid.IsEmpty()) w->erasePending = false;
    if (!children) return;
    for (WindowObject* c : w->children) {
        const POINT off = ChildClientOffset(c);
        Region part = region;
        part.Offset(-off.x, -off.y);
        Validate(c, part, true);
    }
}

void PaintNow(WindowObject* w, bool children)
{
    const HWND h = w->handle;
    if (w->Visible()) PaintOne(w);
    if (!children) return;
    WindowObject* still = Find(h);
    if (!still) return;
    std::vector<HWND> list;
    for (auto it = still->children.rbegin(); it != still->children.rend(); ++it) list.push_back((*it)->handle);
    for (HWND c : list) {
        if (WindowObject* child = Find(c)) PaintNow(child, true);
    }
}

}  // namespace

namespace detail {

// The region is in w's client coordinates and is cut to the client area. The frame flag is set
// even when that leaves nothing, because a region touching only a child's border still needs its
// frame redrawn.
void Invalidate(WindowObject* w, const Region& region, UINT flags)
{
    Region part = region & ClientBox(w);
    if (flags & RDW_FRAME) w->frameDirty = HasFrame(w) || w->frameDirty;
    if (!part.IsEmpty()) {
        w->invalid |= part;
        if (flags & RDW_ERASE) w->erasePending = true;
    }
    // RDW_ALLCHILDREN beats RDW_NOCHILDREN. With neither, the window's own style decides: children
    // are included unless it has WS_CLIPCHILDREN.
    const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (!children || part.IsEmpty()) return;
    for (WindowObject* c : w->children) {
        if (!c->Visible() || !part.Intersects(c->rect)) continue;
        // For a child at (100, 50) with insets of 2 and a region (90, 40)-(110, 60), the overlap
        // (100, 50)-(110, 60) becomes (-2, -2)-(8, 8) in the child, and the recursive call cuts it
        // to (0, 0)-(8, 8).
        Region inChild = part & c->rect;
        const POINT off = ChildClientOffset(c);
        inChild.Offset(-off.x, -off.y);
        // Painting the parent covers the child's frame and its whole
        // subtree, whatever the child's own clipping.
        Invalidate(c, inChild, flags | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void InvalidateWhole(WindowObject* w, UINT flags)
{
    Invalidate(w, Region(ClientBox(w)), flags);
    // Invalidate can only raise the flag; setting it outright here also drops one left from a
    // frame the window no longer has.
    if (flags & RDW_FRAME) w->frameDirty = HasFrame(w);
}

// Reads child->rect, so it must be called while that still holds the area to expose. Does nothing
// for a window without a parent.
void ExposeInParent(WindowObject* child)
{
    WindowObject* p = child->parent;
    if (!p) return;
    Invalidate(p, Region(child->rect), RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void ResizeRootSurface(WindowObject* root)
{
    // Must come before the surface is replaced, as open contexts draw into it. They stay in the
    // list, so their owners can still close them. The root needs its root data here.
    DetachRootContexts(root);
    // At least one pixel each way, so that an empty window still has a surface.
    const int width = std::max(1, static_cast<int>(root->rect.right - root->rect.left));
    const int height = std::max(1, static_cast<int>(root->rect.bottom - root->rect.top));
    root->root->surface = vn::gdi::Surface(width, height);
    root->root->dirty = Region(RECT{0, 0, width, height});
    InvalidateWhole(root, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void DetachRootContexts(WindowObject* root)
{
    if (!root->root) return;
    for (OpenContext& c : root->root->contexts) vn::gdi::DetachSurfaceDC(c.hdc);
}

bool PaintInvalidWindows()
{
    bool did = false;
    for (WindowObject* w : LiveWindows()) {
        // Only roots start a walk, since PaintTree reaches their descendants itself.
        if (w->IsRoot() && Find(w->handle)) PaintTree(w, did);
    }
    return did;
}

bool AnyInvalid()
{
    for (WindowObject* w : LiveWindows()) {
        if (w->IsRoot() && AnyInvalidIn(w)) return true;
    }
    return false;
}

}  // namespace detail

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    // Passing erase as false does not cancel an erase that an earlier call asked for.
    Invalidate(w, Region(rect ? *rect : ClientBox(w)), erase ? RDW_ERASE : 0);
    return true;
}

bool InvalidateRgn(HWND hwnd, HRGN region, bool erase)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    Invalidate(w, RegionOf(w, nullptr, region), erase ? RDW_ERASE : 0);
    return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    Validate(w, Region(rect ? *rect : ClientBox(w)), false);
    return true;
}

bool ValidateRgn(HWND hwnd, HRGN region)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    Validate(w, RegionOf(w, nullptr, region), false);
    return true;
}

bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    // The area is worked out once, then invalidating, validating and painting follow in that
    // order, so a call with several flags paints what the first two steps left.
    const Region area = RegionOf(w, rect, region);
    if (flags & RDW_INVALIDATE) Invalidate(w, area, flags);
    if (flags & RDW_VALIDATE) Validate(w, area, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(w, (flags & RDW_ALLCHILDREN) != 0);
    return true;
}

bool UpdateWindow(HWND hwnd)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    // Only this window is painted; invalid children wait for the idle turn. PaintOne does nothing
    // when neither frame nor client area is pending.
    PaintNow(w, false);
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool)
{
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    // The rectangle is written even when nothing is invalid. This only asks: the invalid area and
    // the pending erase stay as they are.
    if (rect) *rect = w->invalid.Bounds();
    return !w->invalid.IsEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN region, bool)
{
    WindowObject* w = Find(hwnd);
    if (!w || !vn::gdi::SetRegionObject(region, w->invalid)) return vn::gdi::ERROR;
    if (w->invalid.IsEmpty()) return vn::gdi::NULLREGION;
    return w->invalid.Rects().size() == 1 ? vn::gdi::SIMPLEREGION : vn::gdi::COMPLEXREGION;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    WindowObject* w = Find(hwnd);
    if (!w || !paint) return nullptr;
    // The invalid area and erase flag are copied before they are cleared, as the clip, the paint
    // rectangle and the erase message need them.
    const Region update = w->invalid & ClientBox(w);
    const bool erase = w->erasePending;
    w->invalid.Clear();
    w->erasePending = false;
    HDC hdc = OpenWindowContext(w, false, update, true);
    paint->hdc = hdc;
    paint->rcPaint = update.Bounds();
    paint->fErase = 0;
    // Sent only once the context exists, since the handler draws into it. fErase ends as 1 only
    // when an erase was due and the handler returned 0, which leaves the background to the
    // painter.
    if (hdc && erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc)) ? 0 : 1;
    return hdc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint) return false;
    WindowObject* w = FindAny(hwnd);
    return CloseContext(w ? RootOf(w) : nullptr, paint->hdc);
}

HDC GetDC(HWND hwnd)
{
    // The empty clip keeps all drawing out. No root lists this context, so ReleaseDC with a null
    // window simply deletes it.
    if (!hwnd) return vn::gdi::CreateSurfaceDC(&ScreenSurface(), POINT{0, 0}, Region());
    WindowObject* w = Find(hwnd);
    return w ? OpenWindowContext(w, false, Region(), false) : nullptr;
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd) return GetDC(nullptr);
    WindowObject* w = Find(hwnd);
    return w ? OpenWindowContext(w, true, Region(), false) : nullptr;
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (!hwnd) return vn::gdi::DeleteDC(hdc) ? 1 : 0;
    WindowObject* w = FindAny(hwnd);
    if (CloseContext(w ? RootOf(w) : nullptr, hdc)) return 1;
    // A context whose window went away: it draws nothing any more.
    return vn::gdi::DeleteDC(hdc) ? 1 : 0;
}

bool ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != vn::gdi::ERROR;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clipRect, HRGN update, RECT* updateRect,
                   UINT flags)
{
    WindowObject* w = Find(hwnd);
    if (!w) return vn::gdi::ERROR;
    WindowObject* root = RootOf(w);
    const RECT client = ClientBox(w);
    const RECT area = vn::gdi::IntersectRects(scroll ? *scroll : client, clipRect ? *clipRect : client);
    const POINT origin = ClientOriginInSurface(w);
    Region visible = VisibleRegion(w, true);
    visible.Offset(-origin.x, -origin.y);
    // From here on everything is in client coordinates; the origin is added back wherever pixels
    // are read or written.
    visible &= area;
    // Only pixels that are right may move; what was invalid stays to paint.
    Region source = visible - w->invalid;
    Region moved = source;
    moved.Offset(dx, dy);
    // In a fully valid 100 by 100 client area with dy = -10, the source rows 0-100 move to -10-90
    // and are cut to 0-90. Rows 90-100 are then uncovered.
    moved &= visible;
    if (!moved.IsEmpty() && (dx || dy)) {
        vn::gdi::Surface& s = root->root->surface;
        const RECT box = moved.Bounds();
        const RECT from = vn::gdi::OffsetRectBy(box, -dx, -dy);
        const int bw = box.right - box.left, bh = box.bottom - box.top;
        // Source and destination usually overlap, so the pixels are read into a buffer before any
        // is written.
        std::vector<std::uint32_t> copy(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh));
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x) {
                const int sx = from.left + x + origin.x, sy = from.top + y + origin.y;
                if (sx >= 0 && sy >= 0 && sx < s.Width() && sy < s.Height())
                    copy[static_cast<std::size_t>(y) * static_cast<std::size_t>(bw) + static_cast<std::size_t>(x)] =
                        s.Pixel(sx, sy);
            }
        }
        // The buffer covers the bounding box, but only the rectangles of the moved region are
        // written, so other pixels in the box are left alone.
        for (const RECT& r : moved.Rects()) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    s.SetPixel(x + origin.x, y + origin.y,
                               copy[static_cast<std::size_t>(y - box.top) * static_cast<std::size_t>(bw) +
                                    static_cast<std::size_t>(x - box.left)]);
                }
            }
        }
        Region dirty = moved;
        dirty.Offset(origin.x, origin.y);
        root->root->dirty |= dirty;
    }
    // The shifted area may reach past the client area; BeginPaint cuts it back.
    if (!scroll) w->invalid.Offset(dx, dy);
    // Besides the strip left behind, this holds places whose source was invalid or not visible,
    // since no good pixels arrived there.
    const Region uncovered = Region(area) - moved;
    if (flags & SW_SCROLLCHILDREN) {
        // Works on a copy of the list, as WM_MOVE handlers may change the original.
        for (WindowObject* c : std::vector<WindowObject*>(w->children)) {
            if (!scroll || vn::gdi::IntersectRects(c->rect, area) != RECT{}) {
                c->rect = vn::gdi::OffsetRectBy(c->rect, dx, dy);
                if (c->Visible()) InvalidateWhole(c, RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
                const RECT in = ClientInWindow(c);
                SendMessage(c->handle, WM_MOVE, 0,
                            MAKELPARAM(static_cast<unsigned>(c->rect.left + in.left),
                                       static_cast<unsigned>(c->rect.top + in.top)));
            }
        }
    }
    // The messages above may have destroyed the window, so it is looked up again before w is used.
    if (Find(hwnd) && (flags & SW_INVALIDATE)) Invalidate(w, uncovered, (flags & SW_ERASE) ? RDW_ERASE : 0);
    if (update) vn::gdi::SetRegionObject(update, uncovered);
    if (updateRect) *updateRect = uncovered.Bounds();
    return uncovered.IsEmpty() ? vn::gdi::NULLREGION : vn::gdi::COMPLEXREGION;
}

}  // namespace vn::wnd
