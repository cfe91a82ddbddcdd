/*
 * Creates and deletes the shared bitmap and palette by counting calls, so each acquire needs one
 * matching release.
 */
#include "gui/PaintTile.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Objects.h"

namespace {

SharedTile tile;

void InitSharedTile() noexcept
{
    vn::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = kTileSize;
    info.bmiHeader.biHeight = kTileSize;  // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = vn::gdi::BI_RGB;
    void* bits = nullptr;
    tile.bitmap = vn::gdi::CreateDIBSection(nullptr, &info, vn::gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    tile.bits = static_cast<std::uint32_t*>(bits);
    // This device context serves only to create the palette and is deleted at once.
    vn::gdi::HDC screen = vn::gdi::CreateCompatibleDC(nullptr);
    tile.palette = vn::gdi::CreateHalftonePalette(screen);
    vn::gdi::DeleteDC(screen);
}

}  // namespace

const SharedTile& GetSharedTile() noexcept
{
    return tile;
}

void AcquireSharedTile() noexcept
{
    if (tile.instances++ == 0) InitSharedTile();
}

void ReleaseSharedTile() noexcept
{
    // A release without an acquire is ignored. With two holders the first release only lowers the
    // count to 1; the second reaches 0 and deletes.
    if (tile.instances <= 0 || --tile.instances > 0) return;
    vn::gdi::DeleteObject(tile.bitmap);
    vn::gdi::DeleteObject(tile.palette);
    tile.bitmap = nullptr;
    // The pixel memory belongs to the bitmap and went with it.
    tile.bits = nullptr;
    tile.palette = nullptr;
}
