#pragma once
// The pictures of tests/data/images (see make_images.py there): the same
// formulas, so that every decoded pixel can be checked.

#include <cstdint>
#include <filesystem>
#include <string>

namespace vn::image::test {

inline constexpr int kWidth = 7;
inline constexpr int kHeight = 5;

inline std::uint32_t Word(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline std::uint32_t Colour(int x, int y, unsigned a = 255)
{
    return Word(a, (37 * x + 91 * y) & 255, (53 * x + 17 * y + 40) & 255, (11 * x + 71 * y + 90) & 255);
}
inline unsigned Alpha(int x, int y)
{
    return (36 * x + 50 * y + 5) & 255;
}
inline unsigned GreyLevel(int x, int y, int depth)
{
    return static_cast<unsigned>((x + 2 * y) % (1 << depth));
}
// The high byte of a 16-bit sample, as 16-bit images are read.
inline unsigned Wide(int x, int y, int channel)
{
    return ((9000 * x + 3000 * y + 123 + 7000 * channel) & 0xFFFF) >> 8;
}
inline std::uint32_t PaletteEntry(int i, unsigned a = 255)
{
    return Word(a, (i * 40) & 255, (255 - i * 30) & 255, (i * 70) & 255);
}
inline int PaletteIndex(int x, int y, int count)
{
    return (x + 2 * y) % count;
}

inline std::filesystem::path ImageFile(const std::string& name)
{
    return std::filesystem::path(VN_SOURCE_DIR) / "tests" / "data" / "images" / name;
}

}  // namespace vn::image::test
