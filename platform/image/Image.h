#pragma once
// Decoded images: straight-alpha pixels 0xAARRGGBB (alpha 255 is opaque),
// rows top-down, no padding. What the decoders give and the PNG writer
// takes. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace vn::image {

// What the file held, after palettes and low bit depths are expanded.
enum class SourceKind { Grey, GreyAlpha, Rgb, Rgba };

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // width * height words
    SourceKind kind = SourceKind::Rgb;

    bool Empty() const noexcept { return width <= 0 || height <= 0; }
    std::uint32_t At(int x, int y) const noexcept
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    std::uint32_t& At(int x, int y) noexcept
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// An image or the reason there is none.
struct DecodeResult {
    Image image;
    std::string error;  // empty on success
    bool Ok() const noexcept { return error.empty(); }
};

// The largest side a decoder accepts; larger images are refused.
inline constexpr int kMaxImageSide = 16384;
// The most pixels a decoder accepts.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

}  // namespace vn::image
