#pragma once
// Inside the drawing layer: the objects behind the handles and the tables
// that hand them out. Not for use outside platform/gdi.
//
// A handle is (generation << 32) | (slot + 1); a slot's generation grows
// when its object goes, so an old handle never finds a newer object.
// Objects are shared: a device context keeps what is selected into it
// alive, so deleting a selected object only retires its handle and the
// object goes when the last context lets it go.
// Drawing runs on the GUI thread only; the tables take no lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiRecords.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace vn::gdi::detail {

class DeviceContext;
struct RealizedFont;

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Palette };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    ObjectKind kind;
    std::uintptr_t handle = 0;
    bool stock = false;
};

struct PenObject final : GdiObject {
    PenObject() : GdiObject(ObjectKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    std::uint32_t pixel = 0;  // 0x00RRGGBB
    COLORREF color = 0;
    bool IsNull() const { return (style & PS_STYLE_MASK) == PS_NULL; }
};

struct BrushObject final : GdiObject {
    BrushObject() : GdiObject(ObjectKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    std::uint32_t pixel = 0;
    bool IsNull() const { return style == BS_NULL; }
};

struct FontObject final : GdiObject {
    FontObject() : GdiObject(ObjectKind::Font) {}
    LOGFONTW log;
    std::shared_ptr<RealizedFont> realized;  // made on first use
};

struct BitmapObject final : GdiObject {
    BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
    Surface surface;
    bool dibSection = false;
    DeviceContext* selectedInto = nullptr;
};

struct RegionObject final : GdiObject {
    RegionObject() : GdiObject(ObjectKind::Region) {}
    Region region;
};

struct PaletteObject final : GdiObject {
    PaletteObject() : GdiObject(ObjectKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

template <class T>
class HandleTable {
public:
    std::uintptr_t Add(std::shared_ptr<T> object)
    {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        return (static_cast<std::uintptr_t>(slot.generation) << 32) | (static_cast<std::uintptr_t>(index) + 1);
    }
    T* Find(std::uintptr_t handle) const noexcept
    {
        const Slot* slot = SlotOf(handle);
        return slot ? slot->object.get() : nullptr;
    }
    std::shared_ptr<T> Share(std::uintptr_t handle) const noexcept
    {
        const Slot* slot = SlotOf(handle);
        return slot ? slot->object : nullptr;
    }
    // Retires the handle; returns the object so that the caller decides
    // when it goes.
    std::shared_ptr<T> Remove(std::uintptr_t handle)
    {
        Slot* slot = const_cast<Slot*>(SlotOf(handle));
        if (!slot) return nullptr;
        std::shared_ptr<T> object = std::move(slot->object);
        slot->object.reset();
        ++slot->generation;
        free_.push_back(static_cast<std::uint32_t>((handle & 0xFFFFFFFFu) - 1));
        return object;
    }
    std::size_t LiveCount() const noexcept { return slots_.size() - free_.size(); }

private:
    struct Slot {
        std::uint32_t generation = 1;
        std::shared_ptr<T> object;
    };
    const Slot* SlotOf(std::uintptr_t handle) const noexcept
    {
        std::uintptr_t low = handle & 0xFFFFFFFFu;
        if (low == 0 || low > slots_.size()) return nullptr;
        const Slot& slot = slots_[low - 1];
        if (slot.generation != static_cast<std::uint32_t>(handle >> 32) || !slot.object) return nullptr;
        return &slot;
    }
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

HandleTable<GdiObject>& Objects();
HandleTable<DeviceContext>& Contexts();

template <class T>
T* FindObject(const void* handle, ObjectKind kind) noexcept
{
    GdiObject* o = Objects().Find(reinterpret_cast<std::uintptr_t>(handle));
    return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
template <class T>
std::shared_ptr<T> ShareObject(const void* handle, ObjectKind kind) noexcept
{
    std::shared_ptr<GdiObject> o = Objects().Share(reinterpret_cast<std::uintptr_t>(handle));
    if (!o || o->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(o);
}
template <class H, class T>
H Register(std::shared_ptr<T> object)
{
    T* raw = object.get();
    raw->handle = Objects().Add(std::move(object));
    return reinterpret_cast<H>(raw->handle);
}

std::shared_ptr<PenObject> StockPen(int id);
std::shared_ptr<BrushObject> StockBrush(int id);
std::shared_ptr<FontObject> StockFont(int id);
std::shared_ptr<PaletteObject> StockPalette();
// The stock 1 x 1 monochrome bitmap that a new memory context starts with.
std::shared_ptr<BitmapObject> StockBitmap();

struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<PaletteObject> palette;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0x000000;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT position{};
    POINT viewportOrg{};
    POINT windowOrg{};
    POINT brushOrg{};
    std::optional<Region> clip;  // device coordinates; none: no clip region
};

enum class DcKind { Memory, Surface };

// A device context. Logical point p is device point p - windowOrg +
// viewportOrg; device point d is surface point d + origin.
class DeviceContext {
public:
    DcKind kind = DcKind::Memory;
    std::uintptr_t handle = 0;
    DcState state;
    std::vector<DcState> saved;

    // Memory contexts draw into their selected bitmap.
    std::shared_ptr<BitmapObject> bitmap;
    // Surface contexts draw into a surface of the window layer (not owned).
    Surface* target = nullptr;
    POINT origin{};
    // The system part of the clip (device coordinates); surface contexts
    // always have one, memory contexts clip to their bitmap only.
    std::optional<Region> meta;
    // Bumped by the window layer when the surface goes away.
    bool detached = false;

    Surface* TargetSurface() noexcept
    {
        if (detached) return nullptr;
        if (kind == DcKind::Memory) return bitmap ? &bitmap->surface : nullptr;
        return target;
    }
    // Device to surface offset of logical coordinates.
    POINT LogicalToSurface() const noexcept
    {
        return POINT{state.viewportOrg.x - state.windowOrg.x + origin.x,
                     state.viewportOrg.y - state.windowOrg.y + origin.y};
    }
    POINT LogicalToDevice() const noexcept
    {
        return POINT{state.viewportOrg.x - state.windowOrg.x, state.viewportOrg.y - state.windowOrg.y};
    }
    // Everything that may be drawn, in surface coordinates.
    const Region& Clip();
    // The drawable area in device coordinates (before the surface bounds).
    Region DeviceArea();
    void ClipChanged() noexcept { clipValid_ = false; }

private:
    Region clipCache_;
    bool clipValid_ = false;
};

DeviceContext* FindDC(HDC hdc) noexcept;

}  // namespace vn::gdi::detail

namespace vn::gdi::detail {

// What a drawing call works on: the surface, the clip in surface
// coordinates and the logical-to-surface offset. False when the context is
// unknown or draws nowhere.
struct DrawTarget {
    DeviceContext* dc = nullptr;
    Surface* surface = nullptr;
    const Region* clip = nullptr;
    POINT offset{};
    explicit operator bool() const noexcept { return surface != nullptr; }
};
DrawTarget BeginDraw(HDC hdc) noexcept;

// The colour of a brush handle: a brush object, or a system colour index
// plus one. Empty for a null brush or an unknown handle.
bool BrushPixel(HBRUSH brush, std::uint32_t& pixel) noexcept;

}  // namespace vn::gdi::detail
