#pragma once
// A pixel surface: what a bitmap holds and what a device context draws
// into. Two layouts:
//  - Rgb32: one 32-bit word per pixel, 0x00RRGGBB (blue in the lowest byte);
//    the top byte is kept by copies and read as alpha by AlphaBlend, and the
//    drawing operations write it as 0.
//  - Bgr24: three bytes per pixel (blue, green, red), rows padded to four
//    bytes, as a 24-bit device-independent bitmap.
// Rows are stored top-down or bottom-up (the first row in memory is then the
// bottom row). A monochrome surface is an Rgb32 surface whose pixels are
// only ever black or white.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/WinTypes.h"

namespace vn::gdi {

enum class PixelFormat { Rgb32, Bgr24 };

class Surface {
public:
    Surface() = default;
    // A zeroed surface with its own storage.
    Surface(int width, int height, PixelFormat format = PixelFormat::Rgb32, bool bottomUp = false,
            bool monochrome = false);
    // A surface over memory owned by someone else; `bits` is the lowest
    // address, `strideBytes` the distance between rows in memory.
    static Surface Wrap(int width, int height, PixelFormat format, void* bits, std::ptrdiff_t strideBytes,
                        bool bottomUp);

    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    PixelFormat Format() const noexcept { return format_; }
    bool IsMonochrome() const noexcept { return monochrome_; }
    bool IsBottomUp() const noexcept { return bottomUp_; }
    bool IsEmpty() const noexcept { return width_ <= 0 || height_ <= 0; }
    RECT Bounds() const noexcept { return RECT{0, 0, width_, height_}; }
    int BitsPerPixel() const noexcept { return format_ == PixelFormat::Rgb32 ? 32 : 24; }

    // The memory as a device-independent bitmap sees it: lowest address and
    // the byte distance between rows in memory (always positive).
    void* Bits() noexcept { return bits_; }
    const void* Bits() const noexcept { return bits_; }
    std::ptrdiff_t StrideBytes() const noexcept { return stride_; }

    // Row y counted from the top.
    std::uint8_t* Row(int y) noexcept { return rowZero_ + rowStep_ * y; }
    const std::uint8_t* Row(int y) const noexcept { return rowZero_ + rowStep_ * y; }
    std::uint32_t* Row32(int y) noexcept { return reinterpret_cast<std::uint32_t*>(Row(y)); }
    const std::uint32_t* Row32(int y) const noexcept { return reinterpret_cast<const std::uint32_t*>(Row(y)); }

    // 0x00RRGGBB (Rgb32: the whole word); callers keep x, y inside.
    std::uint32_t Pixel(int x, int y) const noexcept;
    void SetPixel(int x, int y, std::uint32_t word) noexcept;

    // Maps a colour word to what this surface can hold (black or white on a
    // monochrome surface: white when the mean channel is at least 128).
    std::uint32_t Representable(std::uint32_t rgb) const noexcept;

    void Fill(std::uint32_t word) noexcept;

private:
    void Layout(bool bottomUp);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb32;
    bool monochrome_ = false;
    bool bottomUp_ = false;
    std::vector<std::uint8_t> storage_;
    std::uint8_t* bits_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    std::uint8_t* rowZero_ = nullptr;
    std::ptrdiff_t rowStep_ = 0;
};

}  // namespace vn::gdi
