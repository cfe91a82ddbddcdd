#pragma once
// Transparency of skin bitmaps: a file "name.bmp" may have a companion
// "name_mask.bmp" whose red channel is the transparency of each pixel
// (white transparent, black opaque, greys partly); without one, a chosen
// pixel's colour may be transparent wherever it occurs. Any thread.

#include <filesystem>
#include <optional>

#include "platform/image/Image.h"

namespace vn::image {

// The companion of a file: the path without its extension plus
// "_mask.bmp".
std::filesystem::path MaskCompanionPath(const std::filesystem::path& image);

struct TransparentPixel {
    int x = -1;
    int y = -1;
};

enum class TransparencySource { None, MaskFile, KeyColour };

struct SkinBitmapResult {
    DecodeResult decoded;  // alpha as the rules below give it
    TransparencySource source = TransparencySource::None;
};

// Loads a BMP file and its transparency: the companion mask when it exists
// (alpha = 255 - mask red; pixels outside a smaller mask stay opaque), else
// the colour of the key pixel when one is given with x >= 0 (that colour
// becomes fully transparent; a key outside the image matches nothing),
// else opaque. A companion that cannot be read is an error.
SkinBitmapResult LoadBmpWithTransparency(const std::filesystem::path& file, std::optional<TransparentPixel> key);

}  // namespace vn::image
