#pragma once
// Windows bitmap files, decoded by us: 1, 4 and 8 bits per pixel with a
// colour table, 16 (5-5-5 or bit fields), 24 and 32 bits (no compression or
// bit fields), rows bottom-up or top-down, with any of the header versions
// (core, info, V4, V5). Run-length compressed files are refused with a
// message. A 32-bit image carries alpha only when its header names an alpha
// mask; otherwise every pixel is opaque, as the platform shows such files.
// Damaged data gives an error text, never a crash. Any thread.

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/image/Image.h"

namespace vn::image {

DecodeResult ReadBmp(std::span<const std::uint8_t> bytes);
DecodeResult ReadBmpFile(const std::filesystem::path& file);
// A bitmap without its file header (as icon resources hold them).
DecodeResult ReadDib(std::span<const std::uint8_t> bytes);

}  // namespace vn::image
