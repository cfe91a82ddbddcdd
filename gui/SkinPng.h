#pragma once
// PNG images of skins in the skin bitmaps' own pixel forms: colour images
// as words 0xTTRRGGBB (T the transparency, 0 opaque), mask images as one
// coverage byte per pixel. Read through libpng with palettes, low depths
// and 16-bit samples expanded to 8 bits; by the colour type after that:
//  - grey: colour grey * 0x010101, mask the grey;
//  - RGB: colour 0x00RRGGBB, mask the blue sample;
//  - RGB with alpha: colour with T = 255 - alpha, mask the green sample;
//  - grey with alpha: colour grey with T = 255 - alpha, mask the grey.
// A PNG that cannot be decoded gives no pixels and no message. The writers
// make exactly what the readers take (RGB with alpha, or grey). Any thread.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class CFile;

// Pixels of either form; empty when there are none.
struct SkinPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colour;  // colour form
    std::vector<std::uint8_t> mask;     // mask form
    bool Empty() const { return colour.empty() && mask.empty(); }
};

SkinPixels ReadPngFile(const std::filesystem::path& file, bool mask);
SkinPixels ReadPngMemory(std::span<const std::uint8_t> bytes, bool mask);

// Empty on failure (no size).
std::vector<std::uint8_t> EncodeSkinPng(const SkinPixels& pixels, bool mask);
bool WritePngFile(const std::filesystem::path& file, const SkinPixels& pixels, bool mask);
// Writes the PNG to the file object; false when there was nothing to write.
bool WritePngMemory(CFile& file, const SkinPixels& pixels, bool mask);
