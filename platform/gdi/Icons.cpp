/*
 * Keeps icons as private copies of their bitmaps behind handles, and paints them scaled into a
 * device context. Creation copies the colour and mask surfaces, notes whether the colour carries
 * alpha, and enters the icon in a table; the other calls look the handle up there and fail softly
 * when it is unknown. Drawing goes row by row through the target's clip and picks the nearest
 * source pixel. Copying an icon goes through temporary bitmaps, using the same two calls that
 * callers use.
 */
#include "platform/gdi/Icons.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SurfaceDC.h"

namespace vn::gdi {
using namespace detail;

namespace {

constexpr int kDefaultIconSize = 32;

struct IconObject {
    std::uintptr_t handle = 0;
    Surface color;  // Rgb32; empty for a mask-only icon
    Surface mask;   // monochrome, may be empty when alpha is used
    bool hasAlpha = false;
    bool isIcon = true;
    POINT hotspot{};
    int Width() const { return color.IsEmpty() ? mask.Width() : color.Width(); }
    // A mask-only icon stacks two halves in one bitmap, so its height is half the mask's: a 32 x
    // 64 mask makes a 32 x 32 icon.
    int Height() const { return color.IsEmpty() ? mask.Height() / 2 : color.Height(); }
};

// Built on the first call, so the table exists even if an icon is made while other statics are
// still being initialised.
HandleTable<IconObject>& Icons()
{
    static HandleTable<IconObject> table;
    return table;
}

IconObject* FindIcon(HICON icon)
{
    return Icons().Find(reinterpret_cast<std::uintptr_t>(icon));
}

// Makes an Rgb32 surface whatever layout the source has, by going through Pixel and SetPixel. With
// mono set, any non-zero colour becomes white and the top byte is ignored; otherwise the whole
// value is kept, top byte included, because the alpha search needs it.
Surface Copy(const Surface& from, bool mono)
{
    Surface to(from.Width(), from.Height(), PixelFormat::Rgb32, false, mono);
    for (int y = 0; y < from.Height(); ++y) {
        for (int x = 0; x < from.Width(); ++x) {
            std::uint32_t p = from.Pixel(x, y);
            to.SetPixel(x, y, mono ? ((p & 0x00FFFFFF) ? 0x00FFFFFF : 0) : p);
        }
    }
    return to;
}

HBITMAP NewBitmap(const Surface& from, bool mono)
{
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = Copy(from, mono);
    return Register<HBITMAP>(bitmap);
}

}  // namespace

HICON CreateIconIndirect(const ICONINFO* info) noexcept
{
    if (!info) return nullptr;
    try {
        Surface* mask = SurfaceOfBitmap(info->hbmMask);
        Surface* color = SurfaceOfBitmap(info->hbmColor);
        // One bitmap is enough: without a colour bitmap the icon is mask-only, without a mask it
        // is drawn from its colour alone.
        if (!mask && !color) return nullptr;
        auto icon = std::make_shared<IconObject>();
        if (color) {
            icon->color = Copy(*color, false);
            // One pixel with a non-zero top byte marks the whole icon as alpha-blended. The break
            // leaves only the inner loop, so the outer condition tests the flag too.
            for (int y = 0; y < icon->color.Height() && !icon->hasAlpha; ++y) {
                for (int x = 0; x < icon->color.Width(); ++x) {
                    if (icon->color.Pixel(x, y) >> 24) {
                        icon->hasAlpha = true;
                        break;
                    }
                }
            }
        }
        if (mask) icon->mask = Copy(*mask, true);
        icon->isIcon = info->fIcon;
        icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
        // The raw pointer is taken first because the move empties the shared pointer, and the
        // handle is only known after Add returns.
        IconObject* raw = icon.get();
        raw->handle = Icons().Add(std::move(icon));
        return reinterpret_cast<HICON>(raw->handle);
    } catch (...) {
        return nullptr;
    }
}

bool DestroyIcon(HICON icon) noexcept
{
    return Icons().Remove(reinterpret_cast<std::uintptr_t>(icon)) != nullptr;
}

bool GetIconInfo(HICON icon, ICONINFO* info) noexcept
{
    IconObject* o = FindIcon(icon);
    if (!o || !info) return false;
    try {
        info->fIcon = o->isIcon;
        info->xHotspot = static_cast<DWORD>(o->hotspot.x);
        info->yHotspot = static_cast<DWORD>(o->hotspot.y);
        // A missing surface is reported as a null handle. That matches what CreateIconIndirect
        // accepts, so a mask-only icon survives CopyIcon.
        info->hbmColor = o->color.IsEmpty() ? nullptr : NewBitmap(o->color, false);
        info->hbmMask = o->mask.IsEmpty() ? nullptr : NewBitmap(o->mask, true);
        return true;
    } catch (...) {
        return false;
    }
}

HICON CopyIcon(HICON icon) noexcept
{
    ICONINFO info;
    if (!GetIconInfo(icon, &info)) return nullptr;
    HICON copy = CreateIconIndirect(&info);
    // The bitmaps from GetIconInfo belong to this function, and the new icon has its own copies,
    // so they are deleted whether or not the creation worked.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return copy;
}

SIZE IconSize(HICON icon) noexcept
{
    IconObject* o = FindIcon(icon);
    return o ? SIZE{o->Width(), o->Height()} : SIZE{};
}

bool DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) noexcept
{
    IconObject* o = FindIcon(icon);
    if (!o) return false;
    DrawTarget t = BeginDraw(hdc);
    // A known context with nothing to draw on counts as success; an unknown handle is a failure.
    if (!t) return FindDC(hdc) != nullptr;
    const int iw = o->Width(), ih = o->Height();
    if (iw <= 0 || ih <= 0) return true;
    // Width and height are defaulted separately, so a caller may fix one and leave the other at 0.
    if (width == 0) width = (flags & DI_DEFAULTSIZE) ? kDefaultIconSize : iw;
    if (height == 0) height = (flags & DI_DEFAULTSIZE) ? kDefaultIconSize : ih;
    if (width <= 0 || height <= 0) return false;
    Surface& s = *t.surface;
    const int left = x + t.offset.x, top = y + t.offset.y;
    const bool useMask = (flags & DI_MASK) && !o->mask.IsEmpty();
    const bool useImage = (flags & DI_IMAGE) && !o->color.IsEmpty();
    for (int j = 0; j < height; ++j) {
        // Samples at the centre of each target row, which keeps the index within 0 to ih - 1.
        // Shrinking 32 rows to 16, j = 0 gives 1 * 32 / 32 = 1 and j = 15 gives 31 * 32 / 32 = 31.
        // The long long arithmetic keeps the products from overflowing.
        const int sy = static_cast<int>((2LL * j + 1) * ih / (2LL * height));
        const int py = top + j;
        t.clip->ForEachSpanPart(py, left, left + width, [&](int a, int b) {
            for (int px = a; px < b; ++px) {
                const int sx = static_cast<int>((2LL * (px - left) + 1) * iw / (2LL * width));
                std::uint32_t d = s.Pixel(px, py) & 0x00FFFFFF;
                // With alpha present the mask is not consulted, even if DI_MASK is set.
                if (o->hasAlpha && useImage) {
                    const std::uint32_t c = o->color.Pixel(sx, sy);
                    const std::uint32_t a = c >> 24;
                    std::uint32_t out = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const std::uint32_t sc = (c >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                        // Straight-alpha blend, where adding 127 rounds to nearest. Source 200,
                        // target 100, alpha 128: (25600 + 12700 + 127) / 255 = 150.
                        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                    }
                    s.SetPixel(px, py, s.Representable(out));
                    continue;
                }
                // The mask must be applied before the image. A white mask pixel keeps the target
                // and a black one clears it, so the XOR then either combines with the target or
                // simply writes the image. White mask with black image therefore leaves the target
                // as it was.
                if (useMask) d &= (o->mask.Pixel(sx, sy) & 0x00FFFFFF);
                if (useImage) d ^= (o->color.Pixel(sx, sy) & 0x00FFFFFF);
                s.SetPixel(px, py, s.Representable(d));
            }
        });
    }
    return true;
}

bool DrawIcon(HDC hdc, int x, int y, HICON icon) noexcept
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

}  // namespace vn::gdi
