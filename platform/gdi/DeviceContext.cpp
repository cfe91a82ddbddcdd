/*
 * Keeps the device contexts in a table keyed by handle; each call looks its context up, reads or
 * changes the state, and reports a bad handle by its own failure value. A memory context draws on
 * its selected bitmap, a surface context on a surface it does not own. The drawable area is the
 * bitmap bounds or the system clip, cut by the clip region of the state, and is cached in surface
 * coordinates. Code that changes an input of that area must call ClipChanged afterwards. Drawing
 * calls enter through BeginDraw, which hands them the surface, the clip and the coordinate offset.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/SystemColors.h"

#include <utility>

namespace vn::gdi {
using namespace detail;

namespace detail {

DeviceContext* FindDC(HDC hdc) noexcept
{
    return Contexts().Find(reinterpret_cast<std::uintptr_t>(hdc));
}

// The drawable area in device coordinates, built anew on each call. A memory context without a
// bitmap, or another context without a system clip, has an empty area. With a system clip of (0,
// 0, 100, 50) and a clip region of (80, 0, 200, 50), (80, 0, 100, 50) is left.
Region DeviceContext::DeviceArea()
{
    Region area;
    if (kind == DcKind::Memory) {
        if (bitmap) area = Region(bitmap->surface.Bounds());
    } else if (meta) {
        area = *meta;
    }
    if (state.clip) area &= *state.clip;
    return area;
}

// The same area in surface coordinates, rebuilt only after a change. With origin (10, 20), the
// device rectangle (0, 0, 100, 50) becomes (10, 20, 110, 70) before it is cut to the surface
// bounds, which keeps the writers inside the pixel memory.
const Region& DeviceContext::Clip()
{
    if (!clipValid_) {
        clipCache_ = DeviceArea();
        clipCache_.Offset(origin.x, origin.y);
        if (Surface* s = TargetSurface())
            clipCache_ &= s->Bounds();
        else
            clipCache_.Clear();
        // Set last, so that an exception while building leaves the cache marked invalid and the
        // next call starts again.
        clipValid_ = true;
    }
    // Tested outside the cached part, so a detached context has an empty clip even if the cache
    // was already valid.
    if (detached) clipCache_.Clear();
    return clipCache_;
}

// Returns an empty target for an unknown handle, for a missing or empty surface and when building
// the clip throws; callers use FindDC to tell the first case from the others. An empty clip still
// gives a usable target. The clip pointer refers to the cache inside the context, so use the
// target at once and do not keep it across a clip change.
DrawTarget BeginDraw(HDC hdc) noexcept
{
    DrawTarget t;
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return t;
    Surface* s = dc->TargetSurface();
    if (!s || s->IsEmpty()) return t;
    try {
        t.clip = &dc->Clip();
    } catch (...) {
        return t;
    }
    t.dc = dc;
    t.surface = s;
    t.offset = dc->LogicalToSurface();
    return t;
}

// Resolves a brush handle to a pixel value. On false, `pixel` is left unset and must not be read.
bool BrushPixel(HBRUSH brush, std::uint32_t& pixel) noexcept
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // Small handle values are not objects but a system colour index plus one: value 6 means index
    // 5. The offset keeps index 0 apart from the null handle. They have to be caught before the
    // object lookup.
    if (value >= 1 && value <= static_cast<std::uintptr_t>(kSystemColorCount)) {
        pixel = ColorToPixel(GetSysColor(static_cast<int>(value) - 1));
        return true;
    }
    BrushObject* b = FindObject<BrushObject>(brush, ObjectKind::Brush);
    if (!b || b->IsNull()) return false;
    pixel = b->pixel;
    return true;
}

}  // namespace detail

namespace {

void InitialState(DcState& st)
{
    st.pen = StockPen(BLACK_PEN);
    st.brush = StockBrush(WHITE_BRUSH);
    st.font = StockFont(SYSTEM_FONT);
    st.palette = StockPalette();
}

// The raw pointer is taken before the move, since `dc` is empty afterwards while the handle must
// still be stored in the context. DeleteDC needs that stored handle to remove the entry.
HDC AddContext(std::shared_ptr<DeviceContext> dc)
{
    DeviceContext* raw = dc.get();
    raw->handle = Contexts().Add(std::move(dc));
    return reinterpret_cast<HDC>(raw->handle);
}

}  // namespace

HDC CreateCompatibleDC(HDC) noexcept
{
    try {
        auto dc = std::make_shared<DeviceContext>();
        dc->kind = DcKind::Memory;
        InitialState(dc->state);
        // The stock bitmap is shared between contexts, so no owner is recorded in it.
        dc->bitmap = StockBitmap();
        return AddContext(std::move(dc));
    } catch (...) {
        return nullptr;
    }
}

// The context only borrows `target`; the owner has to call DetachSurfaceDC before the surface goes
// away. `origin` is where device point (0, 0) lies on the surface.
HDC CreateSurfaceDC(Surface* target, POINT origin, const Region& systemClip) noexcept
{
    try {
        auto dc = std::make_shared<DeviceContext>();
        dc->kind = DcKind::Surface;
        InitialState(dc->state);
        dc->target = target;
        dc->origin = origin;
        dc->meta = systemClip;
        return AddContext(std::move(dc));
    } catch (...) {
        return nullptr;
    }
}

// Refused for memory contexts, whose area comes from the bitmap.
bool SetSurfaceDCSystemClip(HDC hdc, const Region& systemClip) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || dc->kind != DcKind::Surface) return false;
    try {
        dc->meta = systemClip;
    } catch (...) {
        return false;
    }
    // The cached clip was built from the old system clip and must be dropped.
    dc->ClipChanged();
    return true;
}

// Cuts the tie to the surface but keeps the context in the table: the handle stays valid, state
// calls go on working, and drawing finds no target. The context still has to be deleted with
// DeleteDC.
void DetachSurfaceDC(HDC hdc) noexcept
{
    if (DeviceContext* dc = FindDC(hdc)) {
        dc->detached = true;
        dc->target = nullptr;
        dc->ClipChanged();
    }
}

Surface* SurfaceOfDC(HDC hdc) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    return dc ? dc->TargetSurface() : nullptr;
}

Surface* SurfaceOfBitmap(HBITMAP bitmap) noexcept
{
    BitmapObject* b = FindObject<BitmapObject>(bitmap, ObjectKind::Bitmap);
    return b ? &b->surface : nullptr;
}

bool DeleteDC(HDC hdc) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    // Frees the bitmap for selection into another context. This has to come before Remove, which
    // may destroy the context that `dc` points to.
    if (dc->bitmap && !dc->bitmap->stock && dc->bitmap->selectedInto == dc) dc->bitmap->selectedInto = nullptr;
    Contexts().Remove(dc->handle);
    return true;
}

// The context takes a share in the object, which keeps it alive while selected. The handle it
// returns is the one to select back later; a slot that held nothing gives null, just like a
// failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return nullptr;
    std::shared_ptr<GdiObject> o = Objects().Share(reinterpret_cast<std::uintptr_t>(object));
    if (!o) return nullptr;
    auto previous = [](const auto& held) { return reinterpret_cast<HGDIOBJ>(held ? held->handle : 0); };
    switch (o->kind) {
    case ObjectKind::Pen: {
        HGDIOBJ old = previous(dc->state.pen);
        dc->state.pen = std::static_pointer_cast<PenObject>(o);
        return old;
    }
    case ObjectKind::Brush: {
        HGDIOBJ old = previous(dc->state.brush);
        dc->state.brush = std::static_pointer_cast<BrushObject>(o);
        return old;
    }
    case ObjectKind::Font: {
        HGDIOBJ old = previous(dc->state.font);
        dc->state.font = std::static_pointer_cast<FontObject>(o);
        return old;
    }
    case ObjectKind::Bitmap: {
        if (dc->kind != DcKind::Memory) return nullptr;
        // The stock 1 x 1 bitmap may sit in many contexts; any other
        // bitmap in one at a time.
        auto bitmap = std::static_pointer_cast<BitmapObject>(o);
        // Selecting a bitmap again into the context that already holds it is allowed.
        if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
        HGDIOBJ old = previous(dc->bitmap);
        // The old bitmap is released before the new one is marked. When both are the same bitmap,
        // the mark is cleared and then set again, so it ends up correct; the other order would
        // lose it.
        if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedInto = nullptr;
        dc->bitmap = std::move(bitmap);
        if (!dc->bitmap->stock) dc->bitmap->selectedInto = dc;
        // A different bitmap means different bounds, so the cached clip is stale.
        dc->ClipChanged();
        return old;
    }
    case ObjectKind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    // Palettes are accepted only by SelectPalette.
    case ObjectKind::Palette:
        return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT objectType) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return nullptr;
    auto handleOf = [](const auto& held) { return reinterpret_cast<HGDIOBJ>(held ? held->handle : 0); };
    switch (objectType) {
    case OBJ_PEN:
        return handleOf(dc->state.pen);
    case OBJ_BRUSH:
        return handleOf(dc->state.brush);
    case OBJ_FONT:
        return handleOf(dc->state.font);
    case OBJ_BITMAP:
        return handleOf(dc->bitmap);
    case OBJ_PAL:
        return handleOf(dc->state.palette);
    default:
        return nullptr;
    }
}

// The last argument has no effect.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, bool) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    auto p = ShareObject<PaletteObject>(palette, ObjectKind::Palette);
    if (!dc || !p) return nullptr;
    HPALETTE old = reinterpret_cast<HPALETTE>(dc->state.palette ? dc->state.palette->handle : 0);
    dc->state.palette = std::move(p);
    return old;
}

// There is no hardware palette to fill, so a known context reports 0 entries changed.
UINT RealizePalette(HDC hdc) noexcept
{
    return FindDC(hdc) ? 0 : static_cast<UINT>(-1);
}

// Returns the new depth of the stack, which is the level RestoreDC takes to come back to this
// state. Only DcState is saved: the selected bitmap, the target and the system clip are outside it
// and survive a restore unchanged.
int SaveDC(HDC hdc) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return 0;
    try {
        dc->saved.push_back(dc->state);
    } catch (...) {
        return 0;
    }
    return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC hdc, int level) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    const int count = static_cast<int>(dc->saved.size());
    // Positive levels count from 1, negative ones back from the latest. With three saved states, 2
    // gives index 1 and -1 gives index 2; level 0 gives index 3 and is refused.
    int index = level > 0 ? level - 1 : count + level;
    if (index < 0 || index >= count) return false;
    dc->state = std::move(dc->saved[static_cast<std::size_t>(index)]);
    // Drops the restored state and those saved after it, so each can be restored once.
    dc->saved.resize(static_cast<std::size_t>(index));
    // The clip region is part of the restored state.
    dc->ClipChanged();
    return true;
}

namespace {

// Shared body of the simple setters: the member pointer picks the field, and the old value is
// returned. `fallback` is the answer for a bad handle; value checks are up to the caller.
template <class T>
T SetField(HDC hdc, T DcState::*field, T value, T fallback) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return fallback;
    return std::exchange(dc->state.*field, value);
}

template <class T>
T GetField(HDC hdc, T DcState::*field, T fallback) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    return dc ? dc->state.*field : fallback;
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c) noexcept
{
    return SetField(hdc, &DcState::textColor, c, CLR_INVALID);
}
COLORREF GetTextColor(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::textColor, CLR_INVALID);
}
COLORREF SetBkColor(HDC hdc, COLORREF c) noexcept
{
    return SetField(hdc, &DcState::bkColor, c, CLR_INVALID);
}
COLORREF GetBkColor(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::bkColor, CLR_INVALID);
}
int GetBkMode(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::bkMode, 0);
}
UINT SetTextAlign(HDC hdc, UINT a) noexcept
{
    // Zero is a valid alignment, so failure needs the all-ones value.
    return SetField(hdc, &DcState::textAlign, a, 0xFFFFFFFFu);
}
UINT GetTextAlign(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::textAlign, 0xFFFFFFFFu);
}
int GetROP2(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::rop2, 0);
}
int GetPolyFillMode(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::polyFillMode, 0);
}
int GetStretchBltMode(HDC hdc) noexcept
{
    return GetField(hdc, &DcState::stretchMode, 0);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c) noexcept
{
    return SetField(hdc, &DcState::dcBrushColor, c, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c) noexcept
{
    return SetField(hdc, &DcState::dcPenColor, c, CLR_INVALID);
}

// An unknown mode is refused before it reaches the state; 0 is not a mode, so it can signal
// failure.
int SetBkMode(HDC hdc, int mode) noexcept
{
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetField(hdc, &DcState::bkMode, mode, 0);
}

int SetROP2(HDC hdc, int mode) noexcept
{
    // The modes are consecutive numbers, which makes a range check enough.
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return SetField(hdc, &DcState::rop2, mode, 0);
}

int SetPolyFillMode(HDC hdc, int mode) noexcept
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return SetField(hdc, &DcState::polyFillMode, mode, 0);
}

int SetStretchBltMode(HDC hdc, int mode) noexcept
{
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return SetField(hdc, &DcState::stretchMode, mode, 0);
}

namespace {

// Sets or moves one of the origins. The old value goes out before the change, if the caller wants
// it. Relative: (10, 5) moved by (3, -2) becomes (13, 3).
bool SetPoint(HDC hdc, POINT DcState::*field, int x, int y, bool relative, POINT* previous) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    POINT& p = dc->state.*field;
    if (previous) *previous = p;
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return true;
}

bool GetPoint(HDC hdc, POINT DcState::*field, POINT* out) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !out) return false;
    *out = dc->state.*field;
    return true;
}

}  // namespace

bool SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept
{
    return SetPoint(hdc, &DcState::brushOrg, x, y, false, previous);
}
// No ClipChanged is needed here: the clip is kept in device coordinates, which do not depend on
// this origin.
bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept
{
    return SetPoint(hdc, &DcState::viewportOrg, x, y, false, previous);
}
bool OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) noexcept
{
    return SetPoint(hdc, &DcState::viewportOrg, dx, dy, true, previous);
}
bool GetViewportOrgEx(HDC hdc, POINT* origin) noexcept
{
    return GetPoint(hdc, &DcState::viewportOrg, origin);
}
bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) noexcept
{
    return SetPoint(hdc, &DcState::windowOrg, x, y, false, previous);
}
bool OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) noexcept
{
    return SetPoint(hdc, &DcState::windowOrg, dx, dy, true, previous);
}
bool GetWindowOrgEx(HDC hdc, POINT* origin) noexcept
{
    return GetPoint(hdc, &DcState::windowOrg, origin);
}

// A pure translation: with an offset of (10, -5), point (2, 8) becomes (12, 3). Null points are
// accepted when the count is zero or less, and nothing is touched then. DPtoLP is the exact
// inverse.
bool LPtoDP(HDC hdc, POINT* points, int count) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!points && count > 0)) return false;
    POINT d = dc->LogicalToDevice();
    for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x + d.x, points[i].y + d.y};
    return true;
}

bool DPtoLP(HDC hdc, POINT* points, int count) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || (!points && count > 0)) return false;
    POINT d = dc->LogicalToDevice();
    for (int i = 0; i < count; ++i) points[i] = POINT{points[i].x - d.x, points[i].y - d.y};
    return true;
}

namespace {

int ComplexityOf(const Region& r)
{
    if (r.IsEmpty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The clip as the platform reports it after a change: the complexity of
// the drawable area.
int ClipResult(DeviceContext& dc)
{
    // Drops the cached clip, then measures DeviceArea rather than Clip, so the bounds of a target
    // surface do not affect the answer.
    dc.ClipChanged();
    return ComplexityOf(dc.DeviceArea());
}

// Accepts the corners in any order: (30, 5, 10, 20) becomes (10, 5, 30, 20).
RECT Normalized(int left, int top, int right, int bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return RECT{left, top, right, bottom};
}

// The rectangle in device coordinates.
RECT ToDevice(DeviceContext& dc, RECT r)
{
    POINT d = dc.LogicalToDevice();
    return OffsetRectBy(r, d.x, d.y);
}

}  // namespace

int SelectClipRgn(HDC hdc, HRGN region) noexcept
{
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    try {
        // A null region means no clip region at all, which only makes sense as a replacement.
        if (!region) {
            if (mode != RGN_COPY) return ERROR;
            dc->state.clip.reset();
            return ClipResult(*dc);
        }
        const Region* r = RegionOf(region);
        if (!r) return ERROR;
        if (mode == RGN_COPY || !dc->state.clip) {
            // Intersecting with no clip gives the region itself, so RGN_AND can share the copy.
            if (mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR) {
                // Combining with "no clip" means combining with everything.
                if (mode == RGN_OR && !dc->state.clip) return ClipResult(*dc);
                dc->state.clip = *r;
                return ClipResult(*dc);
            }
            if (mode == RGN_DIFF) {
                // A difference needs something to subtract from, so the whole device area stands
                // in for the missing clip. For a 100 x 50 bitmap, removing (0, 0, 20, 50) leaves
                // (20, 0, 100, 50).
                Region all = dc->kind == DcKind::Memory && dc->bitmap ? Region(dc->bitmap->surface.Bounds())
                                                                      : (dc->meta ? *dc->meta : Region());
                dc->state.clip = all - *r;
                return ClipResult(*dc);
            }
        }
        Region& c = *dc->state.clip;
        switch (mode) {
        case RGN_AND:
            c &= *r;
            break;
        case RGN_OR:
            c |= *r;
            break;
        case RGN_XOR:
            c ^= *r;
            break;
        case RGN_DIFF:
            c -= *r;
            break;
        default:
            return ERROR;
        }
        return ClipResult(*dc);
    } catch (...) {
        return ERROR;
    }
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    try {
        // The corners arrive in logical coordinates, while the clip is kept in device coordinates.
        Region rect(ToDevice(*dc, Normalized(left, top, right, bottom)));
        if (dc->state.clip)
            *dc->state.clip &= rect;
        else
            dc->state.clip = std::move(rect);
        return ClipResult(*dc);
    } catch (...) {
        return ERROR;
    }
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    try {
        Region rect(ToDevice(*dc, Normalized(left, top, right, bottom)));
        // As with RGN_DIFF above, a missing clip is first replaced by the full area, so that there
        // is something to cut the hole from.
        if (!dc->state.clip) {
            Region all = dc->kind == DcKind::Memory && dc->bitmap ? Region(dc->bitmap->surface.Bounds())
                                                                  : (dc->meta ? *dc->meta : Region());
            dc->state.clip = std::move(all);
        }
        *dc->state.clip -= rect;
        return ClipResult(*dc);
    } catch (...) {
        return ERROR;
    }
}

// The distances are in device units. Without a clip region nothing moves, but the complexity is
// still reported.
int OffsetClipRgn(HDC hdc, int dx, int dy) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return ERROR;
    if (dc->state.clip) dc->state.clip->Offset(dx, dy);
    return ClipResult(*dc);
}

int GetClipBox(HDC hdc, RECT* box) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !box) return ERROR;
    try {
        Region area = dc->DeviceArea();
        // The area is in device coordinates, so the offset is subtracted to answer in logical
        // ones. An empty area gives the zero rectangle, not one shifted by the offset.
        POINT d = dc->LogicalToDevice();
        RECT b = area.Bounds();
        *box = area.IsEmpty() ? RECT{} : OffsetRectBy(b, -d.x, -d.y);
        return ComplexityOf(area);
    } catch (...) {
        return ERROR;
    }
}

int GetClipRgn(HDC hdc, HRGN region) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    // The region handle is checked first, so a bad one gives -1 even when there is no clip to
    // copy.
    if (!dc || !RegionOf(region)) return -1;
    // Only the clip region of the state counts here; the system clip is not part of the answer.
    if (!dc->state.clip) return 0;
    return SetRegionObject(region, *dc->state.clip) ? 1 : -1;
}

// True as soon as part of the rectangle overlaps the drawable area.
bool RectVisible(HDC hdc, const RECT* r) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc || !r) return false;
    try {
        RECT n = Normalized(r->left, r->top, r->right, r->bottom);
        return dc->DeviceArea().Intersects(ToDevice(*dc, n));
    } catch (...) {
        return false;
    }
}

bool PtVisible(HDC hdc, int x, int y) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    if (!dc) return false;
    POINT d = dc->LogicalToDevice();
    try {
        return dc->DeviceArea().Contains(x + d.x, y + d.y);
    } catch (...) {
        return false;
    }
}

int GetDeviceCaps(HDC hdc, int index) noexcept
{
    DeviceContext* dc = FindDC(hdc);
    // A bad handle is not an error here: without a surface the size is 0 and the depth is reported
    // as 32.
    Surface* s = dc ? dc->TargetSurface() : nullptr;
    switch (index) {
    case BITSPIXEL:
        return (s && s->IsMonochrome()) ? 1 : 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case HORZRES:
        return s ? s->Width() : 0;
    case VERTRES:
        return s ? s->Height() : 0;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0;  // no palette device
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}

}  // namespace vn::gdi
