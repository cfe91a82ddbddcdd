/*
 * Gives a test a bitmap to draw on through a device context and to read back from the same memory,
 * as single words, as a pixel count or as an image for comparison with a stored one.
 */
#pragma once
// A memory context over a top-down 32-bit DIB section, filled white, for
// drawing tests.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SurfaceDC.h"
#include "testkit/GoldenImage.h"

namespace vn::gdi::test {

class Canvas {
public:
    Canvas(int width, int height, std::uint32_t fill = 0x00FFFFFF) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, which the index y * width + x in At
        // relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        for (int i = 0; i < width * height; ++i) bits_[i] = fill;
    }
    ~Canvas()
    {
        // The bitmap must leave the context before either is deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // Drops the top byte, so results compare as 0x00RRGGBB whatever alpha was written. The point
    // must lie inside the canvas.
    std::uint32_t At(int x, int y) const { return bits_[y * width_ + x] & 0x00FFFFFF; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    vn::image::Image ToImage() const { return vn::testkit::ImageOfSurface(*SurfaceOfBitmap(bitmap_)); }
    // Pixels of one colour in a rectangle.
    int Count(std::uint32_t word, RECT r) const
    {
        int n = 0;
        // Right and bottom are exclusive: {2, 2, 4, 4} covers 4 pixels.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) == word;
        return n;
    }

private:
    int width_, height_;
    HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

inline std::filesystem::path Golden(const std::string& name)
{
    return std::filesystem::path(VN_SOURCE_DIR) / "tests" / "data" / "golden" / "gdi" / name;
}

}  // namespace vn::gdi::test
