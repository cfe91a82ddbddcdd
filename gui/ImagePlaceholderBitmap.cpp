/*
 * Generates a small picture as a BMP file in memory and draws it as a bitmap resource. Drawing
 * first tries to load the resource; if it is missing, the generated file is registered and loading
 * is tried once more. A second failure draws nothing.
 */
#include "gui/ImagePlaceholderBitmap.h"

#include <cstdint>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/wnd/Resources.h"

namespace {

// A 24-bit bottom-up BMP file of the picture: a dark frame round a sky
// with a sun over a green hill.
std::vector<std::uint8_t> PlaceholderFile()
{
    constexpr int kW = kImagePlaceholderWidth;
    constexpr int kH = kImagePlaceholderHeight;
    // BMP rows fill whole groups of four bytes: 14 * 3 = 42 becomes 44, so two padding bytes end
    // each row.
    constexpr int kRowBytes = (kW * 3 + 3) & ~3;
    constexpr int kHeaderBytes = 14 + 40;
    constexpr int kFileBytes = kHeaderBytes + kRowBytes * kH;
    std::vector<std::uint8_t> file;
    file.reserve(kFileBytes);
    // BMP fields are little-endian, so the low byte goes first.
    auto put16 = [&file](int v) {
        file.push_back(static_cast<std::uint8_t>(v & 0xFF));
        file.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    };
    auto put32 = [&put16](int v) {
        put16(v & 0xFFFF);
        put16((v >> 16) & 0xFFFF);
    };
    file.push_back('B');
    file.push_back('M');
    put32(kFileBytes);
    put32(0);
    put32(kHeaderBytes);
    put32(40);
    put32(kW);
    put32(kH);
    put16(1);
    put16(24);
    put32(0);
    put32(kRowBytes * kH);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // A positive height in the header means that the bottom row is stored first.
    for (int row = kH - 1; row >= 0; --row) {
        for (int x = 0; x < kW; ++x) {
            std::uint32_t rgb = 0xB4D2F0;  // sky
            const int sun_dx = x - 9;
            const int sun_dy = row - 4;
            if (sun_dx * sun_dx + sun_dy * sun_dy <= 4) rgb = 0xF0D040;
            // The hill's edge is a parabola with its top at x = 5: row 10 there, row 14 at x = 11
            // (36 / 8 = 4). Later tests paint over earlier ones, so the frame wins.
            const int hill = 10 + (x - 5) * (x - 5) / 8;
            if (row >= hill) rgb = 0x50A040;
            if (x == 0 || row == 0 || x == kW - 1 || row == kH - 1) rgb = 0x404040;
            // BMP stores blue, green, red.
            file.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
            file.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
            file.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        }
        for (int pad = kW * 3; pad < kRowBytes; ++pad) file.push_back(0);
    }
    return file;
}

}  // namespace

void RegisterImagePlaceholderBitmap()
{
    vn::wnd::RegisterBitmapResource(kImagePlaceholderBitmapId, PlaceholderFile());
}

void DrawImagePlaceholderBitmap(CDC& dc, int x, int y)
{
    vn::gdi::HBITMAP bitmap = vn::wnd::LoadBitmap(nullptr, kImagePlaceholderBitmapId);
    if (!bitmap) {
        RegisterImagePlaceholderBitmap();
        bitmap = vn::wnd::LoadBitmap(nullptr, kImagePlaceholderBitmapId);
    }
    if (!bitmap) return;
    CDC memory;
    if (memory.CreateCompatibleDC(&dc)) {
        const vn::gdi::HGDIOBJ old = memory.SelectObject(bitmap);
        dc.BitBlt(x, y, kImagePlaceholderWidth, kImagePlaceholderHeight, &memory, 0, 0, vn::gdi::SRCCOPY);
        // The bitmap must be out of the context before DeleteObject can free it.
        memory.SelectObject(old);
    }
    vn::gdi::DeleteObject(bitmap);
}
