/*
 * Stores pixels in two memory layouts behind one top-down coordinate system. Both ways of making a
 * surface, with its own storage or over foreign memory, set size, format, bits and stride first
 * and then call Layout, which derives the start of row 0 and the signed step between rows. Pixel
 * and SetPixel go through these, so they need not know the row order.
 */
#include "platform/gdi/Surface.h"

#include <algorithm>

namespace vn::gdi {
namespace {

std::ptrdiff_t StrideFor(int width, PixelFormat format)
{
    if (format == PixelFormat::Rgb32) return static_cast<std::ptrdiff_t>(width) * 4;
    // Rounds up to a multiple of four: width 5 needs 15 bytes and gets 16.
    return (static_cast<std::ptrdiff_t>(width) * 3 + 3) & ~static_cast<std::ptrdiff_t>(3);
}

}  // namespace

Surface::Surface(int width, int height, PixelFormat format, bool bottomUp, bool monochrome)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), monochrome_(monochrome)
{
    stride_ = StrideFor(width_, format_);
    storage_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), 0);
    // Points into storage_; moving the vector keeps its buffer, so the defaulted moves leave this
    // pointer valid.
    bits_ = storage_.empty() ? nullptr : storage_.data();
    Layout(bottomUp);
}

Surface Surface::Wrap(int width, int height, PixelFormat format, void* bits, std::ptrdiff_t strideBytes, bool bottomUp)
{
    Surface s;
    s.width_ = std::max(width, 0);
    s.height_ = std::max(height, 0);
    s.format_ = format;
    // storage_ stays empty, so the memory remains the caller's and must outlive the surface.
    s.bits_ = static_cast<std::uint8_t*>(bits);
    s.stride_ = strideBytes;
    s.Layout(bottomUp);
    return s;
}

void Surface::Layout(bool bottomUp)
{
    bottomUp_ = bottomUp;
    if (!bits_ || height_ == 0) {
        rowZero_ = bits_;
        rowStep_ = stride_;
        return;
    }
    if (bottomUp) {
        // With height 3 and stride 16, row 0 starts at byte 32 and row 2 at byte 0.
        rowZero_ = bits_ + stride_ * (height_ - 1);
        rowStep_ = -stride_;
    } else {
        rowZero_ = bits_;
        rowStep_ = stride_;
    }
}

std::uint32_t Surface::Pixel(int x, int y) const noexcept
{
    if (format_ == PixelFormat::Rgb32) return Row32(y)[x];
    const std::uint8_t* p = Row(y) + 3 * x;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

void Surface::SetPixel(int x, int y, std::uint32_t word) noexcept
{
    if (format_ == PixelFormat::Rgb32) {
        Row32(y)[x] = word;
        return;
    }
    // The top byte of word has no place in this layout and is dropped.
    std::uint8_t* p = Row(y) + 3 * x;
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
}

std::uint32_t Surface::Representable(std::uint32_t rgb) const noexcept
{
    if (!monochrome_) return rgb;
    unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    // Compares the sum with 384 to avoid dividing: (255, 129, 0) turns white, (255, 128, 0) black.
    return sum >= 3 * 128 ? 0x00FFFFFFu : 0u;
}

void Surface::Fill(std::uint32_t word) noexcept
{
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) SetPixel(x, y, word);
    }
}

}  // namespace vn::gdi
