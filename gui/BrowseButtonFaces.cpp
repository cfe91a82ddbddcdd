/*
 * Draws the two button faces as grids of palette indices, encodes each as a complete BMP file in
 * memory and registers it under its bitmap number. The data goes one way, from DrawFace through
 * EncodeBmp to the resource table, on the first call only.
 */
#include "gui/BrowseButtonFaces.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/wnd/Resources.h"

namespace {

constexpr int kSize = kBrowseButtonFaceSize;
// Indices into the standard 16-colour palette.
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kSilver = 7;
constexpr std::uint8_t kGrey = 8;
constexpr std::uint8_t kWhite = 15;
constexpr std::array<std::uint32_t, 16> kPalette = {  // 0x00RRGGBB
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

using Face = std::array<std::array<std::uint8_t, kSize>, kSize>;  // [row from the top][column]

// A raised (or pressed) button face with three dots: "choose a file ...".
Face DrawFace(bool pressed)
{
    Face face{};
    for (auto& row : face) row.fill(kSilver);
    const int last = kSize - 1;
    for (int i = 0; i < kSize; ++i) {
        // The top and left edges take one colour, the bottom and right edges the other; pressing
        // swaps them. At i = 20 this line runs over the top right and bottom left corners, so both
        // end in the top and left colour.
        face[0][i] = face[i][0] = pressed ? kBlack : kWhite;
        face[last][i] = face[i][last] = pressed ? kWhite : kBlack;
        // The inner ring covers indices 1 to 19 and so stays off the outer edge.
        if (i > 0 && i < last) {
            face[1][i] = face[i][1] = pressed ? kGrey : kSilver;
            face[last - 1][i] = face[i][last - 1] = pressed ? kSilver : kGrey;
        }
    }
    // The dots are 2 x 2 pixels at columns 5, 9 and 13 in row 12. Pressed, they move one pixel
    // right and down, to columns 6, 10 and 14 in row 13.
    const int shift = pressed ? 1 : 0;
    for (const int left : {5, 9, 13})
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) face[12 + y + shift][left + x + shift] = kBlack;
    return face;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Low byte first, as BMP requires: 0x1234 is written as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 4-bit BMP file of the face, rows bottom-up.
std::vector<std::uint8_t> EncodeBmp(const Face& face)
{
    // BMP rows are padded to whole 4-byte units: 21 pixels take 84 bits, (84 + 31) / 32 gives 3
    // units, so 12 bytes.
    constexpr std::uint32_t kRowBytes = ((kSize * 4 + 31) / 32) * 4;
    // File header, info header and 16 palette entries of 4 bytes: 118 bytes, which is also the
    // offset of the pixels. With 252 pixel bytes the file has 370.
    constexpr std::uint32_t kHeaderBytes = 14 + 40 + 16 * 4;
    constexpr std::uint32_t kPixelBytes = kRowBytes * kSize;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, kHeaderBytes + kPixelBytes);
    Put32(out, 0);
    Put32(out, kHeaderBytes);
    Put32(out, 40);
    Put32(out, kSize);
    Put32(out, kSize);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // no compression
    Put32(out, kPixelBytes);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 16);
    Put32(out, 0);
    for (const std::uint32_t rgb : kPalette) Put32(out, rgb);  // blue, green, red, 0
    for (int row = kSize - 1; row >= 0; --row) {
        std::vector<std::uint8_t> bytes(kRowBytes, 0);
        // Two pixels share a byte, the even column in the high half. Column 20 fills the high half
        // of byte 10, and byte 11 stays zero as padding.
        for (int x = 0; x < kSize; ++x)
            bytes[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(
                face[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] << (x % 2 ? 0 : 4));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

}  // namespace

void RegisterBrowseButtonFaces()
{
    // The initialiser of a static local runs once, so later calls register nothing.
    static const bool registered = [] {
        vn::wnd::RegisterBitmapResource(kBrowseButtonUpBitmap, EncodeBmp(DrawFace(false)));
        vn::wnd::RegisterBitmapResource(kBrowseButtonDownBitmap, EncodeBmp(DrawFace(true)));
        return true;
    }();
    (void)registered;
}
