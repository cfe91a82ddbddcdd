#pragma once
// PNG reading and writing through libpng. Reading takes every colour type
// and bit depth libpng reads (grey, grey with alpha, palette with or
// without transparency, RGB, RGBA, 16-bit, interlaced) and gives 8-bit
// straight-alpha words; damaged data gives an error text, never a crash.
// Writing makes 8-bit RGBA or 8-bit grey files. Any thread.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace vn::image {

DecodeResult ReadPng(std::span<const std::uint8_t> bytes);
DecodeResult ReadPngFile(const std::filesystem::path& file);

// 8-bit RGBA with the image's alpha. Empty with `error` set on failure.
std::vector<std::uint8_t> WritePng(const Image& image, std::string* error = nullptr);
// 8-bit grey from one byte per pixel, rows top-down.
std::vector<std::uint8_t> WriteGreyPng(int width, int height, std::span<const std::uint8_t> grey,
                                       std::string* error = nullptr);
bool WritePngFile(const std::filesystem::path& file, const Image& image, std::string* error = nullptr);

}  // namespace vn::image
