/*
 * Checks the copying calls (plain, stretched, transparent and alpha-blended) and the memory layout
 * of DIB sections. Each blit test paints small source and target canvases, runs the call and
 * compares the target's words with values worked out by hand or by a formula; one test compares a
 * whole picture with a stored image. The section tests go both ways between a context and the raw
 * bits, which shows where a given pixel lies in memory.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Blit.h"
#include "tests/platform/gdi/Canvas.h"

namespace {
using namespace vn::gdi;
using vn::gdi::test::Canvas;
using vn::gdi::test::Golden;

// A 4 x 4 source: each pixel its own colour, 0x00RRGGBB = (x * 60, y * 60, 200).
void PaintSource(Canvas& c)
{
    // The factor 60 keeps each channel within a byte for coordinates up to 4, so larger canvases
    // need another pattern.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) SetPixel(c.dc(), x, y, RGB(x * 60, y * 60, 200));
}

// The word that PaintSource leaves at a pixel. Red is in the high byte here, while a COLORREF from
// RGB() has it in the low one: (2, 1) gives 0x783CC8.
std::uint32_t SourceWord(int x, int y)
{
    return (std::uint32_t(x * 60) << 16) | (std::uint32_t(y * 60) << 8) | 200;
}

TEST(BitBlt, CopiesWordsThroughTheClipAndWithinTheSource)
{
    Canvas src(4, 4);
    PaintSource(src);
    Canvas dst(10, 10);
    IntersectClipRect(dst.dc(), 0, 0, 5, 10);
    // Asks for 6 x 6 from a 4 x 4 source: what lies outside the source stays.
    EXPECT_TRUE(BitBlt(dst.dc(), 2, 3, 6, 6, src.dc(), 0, 0, SRCCOPY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The clip ends the copy at column 5 and the 4-row source ends it at row 7, so 3 x 4
            // pixels change. The last of them, (4, 6), comes from source pixel (2, 3).
            const bool copied = x >= 2 && x < 5 && y >= 3 && y < 7;
            ASSERT_EQ(dst.At(x, y), copied ? SourceWord(x - 2, y - 3) : 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST(BitBlt, OverlappingCopyInOneBitmapReadsTheOldPixels)
{
    Canvas c(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(c.dc(), x, y, RGB(x * 10, y * 10, 0));
    // Source and target overlap, shifted by one pixel both ways. A plain forward copy would read
    // pixels it has just written and drag (0, 0) down the diagonal, whereas (2, 2) must receive
    // the old (1, 1), which is 10, 10.
    BitBlt(c.dc(), 1, 1, 7, 7, c.dc(), 0, 0, SRCCOPY);
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) ASSERT_EQ(c.At(x, y), (std::uint32_t((x - 1) * 10) << 16) | ((y - 1) * 10 << 8));
}

TEST(BitBlt, RasterOperationsCombinePatternSourceAndDestination)
{
    struct Case {
        DWORD rop;
        std::uint32_t expected;
    };
    // Pattern, source and destination as pixel words, with bits chosen so that the operations give
    // different results: S & D is 0x005522, S & ~D is 0x00AA11.
    const std::uint32_t P = 0x0F0F0F, S = 0x00FF33, D = 0x3355AA;
    const Case cases[] = {
        {SRCCOPY, S},       {SRCAND, S & D},         {SRCPAINT, S | D},  {SRCINVERT, S ^ D},    {SRCERASE, S & ~D},
        {NOTSRCCOPY, ~S},   {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S}, {MERGEPAINT, ~S | D},  {PATCOPY, P},
        {PATINVERT, P ^ D}, {DSTINVERT, ~D},         {BLACKNESS, 0},     {WHITENESS, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        Canvas src(1, 1, S), dst(1, 1, D);
        HBRUSH brush = CreateSolidBrush(PixelToColor(P));
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
        // The complements in the table also set the top byte, which At never returns, so the
        // expected word is masked too.
        EXPECT_EQ(dst.At(0, 0), c.expected & 0xFFFFFF) << std::hex << c.rop;
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
    }
}

TEST(BitBlt, MonochromeBitmapsConvertByTheContextColours)
{
    // Colour to monochrome: the source background colour becomes white.
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 3, 1);  // monochrome: the context still has its 1 x 1 bitmap
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    Canvas colour(3, 1);
    SetPixel(colour.dc(), 0, 0, RGB(255, 0, 0));
    SetPixel(colour.dc(), 1, 0, RGB(0, 255, 0));
    SetPixel(colour.dc(), 2, 0, RGB(255, 0, 0));
    SetBkColor(colour.dc(), RGB(255, 0, 0));
    // Pixels 0 and 2 match the red background and turn white, while the green one turns black. The
    // white, black, white result is the mask for the second half of the test.
    BitBlt(monoDc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(0, 0, 0));
    // Monochrome over colour with AND: white takes the background colour
    // (black here) and black the text colour (white), so white pixels turn
    // the destination black and black ones keep it.
    Canvas target(3, 1, 0x123456);
    SetBkColor(target.dc(), RGB(0, 0, 0));
    SetTextColor(target.dc(), RGB(255, 255, 255));
    BitBlt(target.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCAND);
    EXPECT_EQ(target.At(0, 0), 0u);
    EXPECT_EQ(target.At(1, 0), 0x123456u);
    EXPECT_EQ(target.At(2, 0), 0u);
    // The old bitmap goes back first, so that mono is no longer selected when it is deleted.
    SelectObject(monoDc, oldMono);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(StretchBlt, NearestPixelsMirrorsAndHalftoneMeans)
{
    Canvas src(4, 4);
    PaintSource(src);
    Canvas big(8, 8);
    StretchBlt(big.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 4, 4, SRCCOPY);
    // At a scale of two, target columns 0 and 1 both take source column 0, and no colours are
    // mixed.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(big.At(x, y), SourceWord(x / 2, y / 2));
    // A negative destination width mirrors left to right.
    Canvas mirrored(4, 4);
    // The target starts at column 3 and runs left to column 0, so source column 0 lands at 3.
    StretchBlt(mirrored.dc(), 3, 0, -4, 4, src.dc(), 0, 0, 4, 4, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored.At(x, 1), SourceWord(3 - x, 1));
    // Halftone shrinking averages each 2 x 2 block.
    Canvas small(2, 2);
    // The mode is read from the target context; without it the pixels would not be averaged.
    SetStretchBltMode(small.dc(), HALFTONE);
    StretchBlt(small.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4, SRCCOPY);
    // Columns 0 and 1 hold 0 and 60, mean 30; columns 2 and 3 hold 120 and 180, mean 150. Rows
    // work alike, and blue is 200 throughout.
    EXPECT_EQ(small.At(0, 0), (std::uint32_t(30) << 16) | (30 << 8) | 200);
    EXPECT_EQ(small.At(1, 1), (std::uint32_t(150) << 16) | (150 << 8) | 200);
}

TEST(TransparentBlt, SkipsTheKeyColourAlsoWhenStretching)
{
    Canvas src(2, 2, 0xFF00FF);
    SetPixel(src.dc(), 1, 1, RGB(0, 0, 255));
    Canvas dst(4, 4, 0x00FF00);
    EXPECT_TRUE(TransparentBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, RGB(255, 0, 255)));
    // Each source pixel becomes a 2 x 2 block. Three of the four have the key colour and leave 12
    // target pixels green; the blue one fills the last block.
    EXPECT_EQ(dst.Count(0x00FF00, RECT{0, 0, 4, 4}), 12);
    EXPECT_EQ(dst.Count(0x0000FF, RECT{2, 2, 4, 4}), 4);
    // A negative width is refused here, whereas StretchBlt takes it as a mirror.
    EXPECT_FALSE(TransparentBlt(dst.dc(), 0, 0, -4, 4, src.dc(), 0, 0, 2, 2, 0));
}

TEST(AlphaBlend, PerPixelPremultipliedAndConstantAlpha)
{
    Canvas src(2, 1);
    // Premultiplied: half-transparent red (alpha 128, red 128) and opaque blue.
    auto* words = static_cast<std::uint32_t*>(SurfaceOfBitmap(src.bitmap())->Bits());
    words[0] = 0x80800000;
    words[1] = 0xFF0000FF;
    Canvas dst(2, 1, 0x00FFFFFF);
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, perPixel));
    // Over white, red is 128 + 255 * 127 / 255 = 255, while green and blue keep 127, or 0x7F.
    EXPECT_EQ(dst.At(0, 0), 0xFF7F7Fu);
    EXPECT_EQ(dst.At(1, 0), 0x0000FFu);
    Canvas dst2(1, 1, 0x000000);
    Canvas white(1, 1, 0xFFFFFF);
    BLENDFUNCTION constant{AC_SRC_OVER, 0, 64, 0};
    AlphaBlend(dst2.dc(), 0, 0, 1, 1, white.dc(), 0, 0, 1, 1, constant);
    // White at a constant alpha of 64 over black gives 64, or 0x40, in each channel. The format
    // field is 0, so the source's own top byte plays no part.
    EXPECT_EQ(dst2.At(0, 0), 0x404040u);
    // A source rectangle outside the source is refused.
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 1, 0, 2, 1, perPixel));
}

TEST(Blits, Golden)
{
    Canvas src(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            SetPixel(src.dc(), x, y, ((x / 4 + y / 4) % 2) ? RGB(255, 0, 255) : RGB(x * 16, 80, y * 16));
    Canvas dst(160, 60, 0x80C0FF);
    BitBlt(dst.dc(), 4, 4, 16, 16, src.dc(), 0, 0, SRCCOPY);
    StretchBlt(dst.dc(), 24, 4, 40, 24, src.dc(), 0, 0, 16, 16, SRCCOPY);
    StretchBlt(dst.dc(), 108, 4, -40, 24, src.dc(), 0, 0, 16, 16, SRCCOPY);
    TransparentBlt(dst.dc(), 112, 4, 32, 32, src.dc(), 0, 0, 16, 16, RGB(255, 0, 255));
    Canvas alpha(16, 16);
    auto* words = static_cast<std::uint32_t*>(SurfaceOfBitmap(alpha.bitmap())->Bits());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Alpha runs from 0 at column 0 to 255 at column 15. Red equals it, and green is
            // scaled by it to at most 240, so no channel exceeds its alpha, as premultiplied
            // pixels require.
            const std::uint32_t a = static_cast<std::uint32_t>(x * 17);
            words[y * 16 + x] = (a << 24) | (((a * 255) / 255) << 16) | ((a * y * 16 / 255) << 8);
        }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dst.dc(), 4, 30, 48, 24, alpha.dc(), 0, 0, 16, 16, blend);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    AlphaBlend(dst.dc(), 60, 30, 32, 24, src.dc(), 0, 0, 16, 16, half);
    auto check = vn::testkit::CheckGolden(dst.ToImage(), Golden("blits.png"));
    EXPECT_TRUE(check.ok) << check.message;
}

TEST(DibSections, BottomUpTileWordsFollowTheRowOrder)
{
    // The paint tile: 128 x 128, 32 bits, height +128 (rows bottom-up).
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 128;
    info.bmiHeader.biHeight = 128;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP tile = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(tile, nullptr);
    auto* words = static_cast<std::uint32_t*>(bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, tile);
    const struct {
        int x, y;
    } points[] = {{0, 0}, {127, 0}, {0, 127}, {5, 3}, {100, 77}};
    for (auto p : points) {
        SetPixel(dc, p.x, p.y, RGB(p.x, p.y, 7));
        // With a positive height the bottom row comes first in memory: point (5, 3) lies in row
        // 124, at word 124 * 128 + 5 = 15877.
        EXPECT_EQ(words[(127 - p.y) * 128 + p.x], (std::uint32_t(p.x) << 16) | (std::uint32_t(p.y) << 8) | 7u);
    }
    // Written through the memory, read through the context.
    words[(127 - 9) * 128 + 11] = 0x00123456;
    EXPECT_EQ(GetPixel(dc, 11, 9), RGB(0x12, 0x34, 0x56));
    DIBSECTION ds;
    ASSERT_EQ(GetObject(tile, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    // The height comes back with its sign, by which a caller can tell the row order.
    EXPECT_EQ(ds.dsBmih.biHeight, 128);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(tile);
}

TEST(DibSections, TopDownAndTwentyFourBitLayouts)
{
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    // With a negative height row 1 is the second in memory, so this pixel starts at byte 1 * 12 +
    // 2 * 3 = 18.
    SetPixel(dc, 2, 1, RGB(1, 2, 3));
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // Rows of 9 bytes padded to 12; blue, green, red.
    EXPECT_EQ(bytes[12 + 6], 3);
    EXPECT_EQ(bytes[12 + 7], 2);
    EXPECT_EQ(bytes[12 + 8], 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    // Depths and compressions that no panel uses are refused.
    info.bmiHeader.biBitCount = 8;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // The pointer still held the address of the deleted bitmap's memory; a refused call clears it.
    EXPECT_EQ(bits, nullptr);
}

}  // namespace
