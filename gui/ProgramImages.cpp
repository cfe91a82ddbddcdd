/*
 * Draws an icon from a character pattern, encodes it as a complete icon file in memory and
 * registers that under a number. The bytes are appended strictly in file order: directory, entry,
 * bitmap header, colour rows, mask rows. The sizes and the offset are written before the data they
 * describe, so they must agree with what the loops append later.
 */
#include "gui/ProgramImages.h"

#include <array>
#include <string_view>

#include "platform/wnd/Resources.h"

namespace {

// 16 x 16: a red ring with a bar across it, clear outside.
constexpr std::array<std::string_view, 16> kDisabledIcon = {
    "................", ".....xxxxxx.....", "...xxxxxxxxxx...", "..xxxx....xxxx..",
    "..xxx......xxx..", ".xxx........xxx.", ".xx..........xx.", ".xxoooooooooooo.",
    ".xxoooooooooooo.", ".xx..........xx.", ".xxx........xxx.", "..xxx......xxx..",
    "..xxxx....xxxx..", "...xxxxxxxxxx...", ".....xxxxxx.....", "................",
};

// 0xAARRGGBB of a pattern character.
std::uint32_t Colour(char c)
{
    switch (c) {
    case 'x':
        return 0xFFC81E1E;  // red
    case 'o':
        return 0xFFF0F0F0;  // white bar
    default:
        return 0x00000000;  // clear
    }
}

// Low byte first, as icon files need: 0x1234 is appended as 34 12. Put32 relies on the same order
// for its two halves.
void Put16(std::vector<std::uint8_t>& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER for a bottom-up image (height as given).
void PutInfoHeader(std::vector<std::uint8_t>& b, int width, int height, int bits, std::uint32_t image_size)
{
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bits));
    Put32(b, 0);  // BI_RGB
    Put32(b, image_size);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
}

}  // namespace

std::vector<std::uint8_t> DisabledModuleIconFile()
{
    constexpr int kSide = 16;
    constexpr std::uint32_t kColourBytes = kSide * kSide * 4;
    constexpr std::uint32_t kMaskStride = 4;  // 16 bits padded to 32
    constexpr std::uint32_t kMaskBytes = kMaskStride * kSide;
    // 40 header bytes, 1024 of colour and 64 of mask make 1128.
    constexpr std::uint32_t kEntryBytes = 40 + kColourBytes + kMaskBytes;
    std::vector<std::uint8_t> b;
    // Directory: reserved, type 1 (icon), one entry.
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.push_back(kSide);
    b.push_back(kSide);
    b.push_back(0);  // no palette
    b.push_back(0);
    Put16(b, 1);   // planes
    Put16(b, 32);  // bits
    Put32(b, kEntryBytes);
    // The image starts right after the 6 byte directory and its single 16 byte entry, at offset
    // 22.
    Put32(b, 6 + 16);
    // An icon's header counts the colour rows and the mask rows together, so the height given is
    // 32 for a 16 pixel image.
    PutInfoHeader(b, kSide, 2 * kSide, 32, kColourBytes + kMaskBytes);
    // Bottom row first, which a positive height in the header calls for.
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; ++x) {
            const char c = kDisabledIcon[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const std::uint32_t argb = c == '.' ? 0 : Colour(c);
            Put32(b, argb);
        }
    // A set mask bit means clear. The leftmost pixel is bit 15, so the row ".....xxxxxx....."
    // gives 0xF81F.
    for (int y = kSide - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < kSide; ++x)
            if (kDisabledIcon[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.') bits |= 1u << (15 - x);
        // High byte first here, unlike Put16, because the first byte holds the leftmost pixels.
        // The two zero bytes pad the row to kMaskStride.
        b.push_back(static_cast<std::uint8_t>(bits >> 8));
        b.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

void RegisterPanelResources()
{
    vn::wnd::RegisterIconResource(kDisabledModuleIcon, DisabledModuleIconFile());
}
