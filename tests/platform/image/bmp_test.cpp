/*
 * Checks that bitmap files decode to the exact pixel words that the formulas in ImagePattern.h
 * give, and that damaged input yields an error text instead of an image. ReadBmpFile and ReadBmp
 * take a complete file from disk or memory, and ReadDib takes the same data without the file
 * header. LoadBmpWithTransparency adds alpha from a companion mask file or from a key pixel.
 * Several tests patch header bytes of a good file in memory to reach cases that have no file of
 * their own.
 */
#include "platform/image/BmpDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/image/MaskCompanion.h"
#include "platform/win/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/image/ImagePattern.h"

namespace {
using namespace vn::image;
using namespace vn::image::test;

std::vector<std::uint8_t> Bytes(const char* name)
{
    return *vn::win::ReadWholeFile(ImageFile(name));
}

TEST(Bmp, EveryDepthInBothRowOrdersGivesTheExpectedWords)
{
    // The expected word is a function of the pixel position, so one loop can check palette,
    // true-colour and alpha files alike.
    struct Case {
        const char* name;
        SourceKind kind;
        std::function<std::uint32_t(int, int)> expected;
    };
    const Case cases[] = {
        {"bmp1", SourceKind::Rgb, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"bmp4", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 16)); }},
        {"bmp8", SourceKind::Rgb, [](int x, int y) { return Colour(x, y); }},
        {"bmp24", SourceKind::Rgb, [](int x, int y) { return Colour(x, y); }},
        {"bmp32_alpha", SourceKind::Rgba, [](int x, int y) { return Colour(x, y, Alpha(x, y)); }},
    };
    for (const Case& c : cases) {
        for (const char* order : {"", "_topdown"}) {
            // Both row orders share one expected function, so row 0 of the decoded image has to be
            // the top row whichever way the file stores it.
            const std::string file = std::string(c.name) + order + ".bmp";
            SCOPED_TRACE(file);
            DecodeResult r = ReadBmpFile(ImageFile(file));
            ASSERT_TRUE(r.Ok()) << r.error;
            ASSERT_EQ(r.image.width, kWidth);
            ASSERT_EQ(r.image.height, kHeight);
            EXPECT_EQ(r.image.kind, c.kind);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) ASSERT_EQ(r.image.At(x, y), c.expected(x, y)) << x << "," << y;
        }
    }
}

TEST(Bmp, ThirtyTwoBitsWithoutAnAlphaMaskAreOpaque)
{
    // bmp24 rewritten as a 32-bit info-header file, the spare byte set.
    const std::vector<std::uint8_t> src = Bytes("bmp24.bmp");
    // The pixels follow a 14-byte file header and a 40-byte info header. A row of 7 * 3 = 21 bytes
    // is padded to 24, as rows end on a multiple of four.
    const std::size_t offset = 54, stride24 = 24;
    std::vector<std::uint8_t> out(src.begin(), src.begin() + 54);
    // Byte 28 is the low byte of the bit depth. The size fields keep their 24-bit values, so
    // decoding must not depend on them.
    out[28] = 32;
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p =
                src.data() + offset + stride24 * static_cast<std::size_t>(row) + 3 * static_cast<std::size_t>(x);
            // Rows of 7 * 4 = 28 bytes need no padding. If the spare 0x7F were taken for alpha,
            // the comparison with the opaque colour below would fail.
            out.insert(out.end(), {p[0], p[1], p[2], 0x7F});
        }
    DecodeResult r = ReadBmp(out);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.image.kind, SourceKind::Rgb);
    EXPECT_EQ(r.image.At(3, 2), Colour(3, 2));
}

TEST(Bmp, DamagedFilesGiveClearErrors)
{
    const std::vector<std::uint8_t> good = Bytes("bmp4.bmp");
    // Tries every shorter length, from no bytes at all to just the last one missing.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        DecodeResult r = ReadBmp(std::span(good.data(), cut));
        EXPECT_FALSE(r.Ok()) << cut;
    }
    // Overwrites bytes of a fresh copy at a file offset, so the cases do not affect each other.
    // Numbers are given low byte first, and the patch must fit inside the file.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> value) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(b.data() + at, value.data(), value.size());
        return ReadBmp(b);
    };
    EXPECT_EQ(patched(18, {0, 0, 0, 0}).error, "the bitmap has no size or is too large");
    EXPECT_EQ(patched(18, {0xFF, 0xFF, 0xFF, 0x7F}).error, "the bitmap has no size or is too large");
    // This is the most negative 32-bit height. Negative heights mark top-down files, but this one
    // has no positive counterpart in 32 bits, so it must be refused before its sign is turned.
    EXPECT_EQ(patched(22, {0, 0, 0, 0x80}).error, "the bitmap has no size or is too large");
    EXPECT_EQ(patched(28, {3, 0}).error, "unsupported bitmap depth of 3 bits");
    EXPECT_EQ(patched(30, {2, 0, 0, 0}).error, "run-length compressed bitmaps are not supported");
    EXPECT_EQ(patched(26, {2, 0}).error, "a bitmap must have one plane");
    // The offset becomes 0xFFF0 = 65520, far past the end of this small file.
    EXPECT_EQ(patched(10, {0xF0, 0xFF, 0, 0}).error, "the bitmap's pixel offset lies outside the file");
    EXPECT_EQ(patched(14, {0xFF, 0, 0, 0}).error, "the bitmap header is cut short");
    EXPECT_EQ(ReadBmp(std::vector<std::uint8_t>{'P', 'K', 3, 4}).error, "not a BMP image");
    // Palette indexes past the table read black.
    std::vector<std::uint8_t> few = good;
    few[46] = 2;  // two colours in use, the pixels still index up to 14
    DecodeResult r = ReadBmp(few);
    ASSERT_TRUE(r.Ok()) << r.error;
    // The pixel's index is (6 + 2 * 4) % 16 = 14, beyond the two entries left, so it reads as
    // opaque black.
    EXPECT_EQ(r.image.At(6, 4), 0xFF000000u);
}

TEST(Bmp, AHeaderlessBitmapDecodesLikeTheFile)
{
    const std::vector<std::uint8_t> file = Bytes("bmp24.bmp");
    // Dropping the 14-byte file header also drops the stored pixel offset, so ReadDib has to find
    // the pixels from the info header.
    DecodeResult r = ReadDib(std::span(file).subspan(14));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.image.At(6, 4), Colour(6, 4));
}

TEST(MaskCompanion, TheMaskFileOrAKeyColourGivesTransparency)
{
    EXPECT_EQ(MaskCompanionPath("skins/default/knob.bmp"), std::filesystem::path("skins/default/knob_mask.bmp"));
    // A key pixel is passed as well, but the mask file takes precedence, as the source shows.
    SkinBitmapResult masked = LoadBmpWithTransparency(ImageFile("skin.bmp"), TransparentPixel{0, 0});
    ASSERT_TRUE(masked.decoded.Ok()) << masked.decoded.error;
    EXPECT_EQ(masked.source, TransparencySource::MaskFile);
    // Mask grey 0, 128, 255 by column: opaque, half, transparent.
    const unsigned alphaByColumn[] = {255, 127, 0};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(masked.decoded.image.At(x, y), Colour(x, y, alphaByColumn[x % 3])) << x << "," << y;

    // Without a companion the key pixel's colour goes transparent.
    vn::testkit::TempFolder folder;
    // The copy stands alone in a fresh folder, so no mask is found until the last case writes one.
    // That case must stay last.
    std::filesystem::copy_file(ImageFile("bmp1.bmp"), folder / "checker.bmp");
    SkinBitmapResult keyed = LoadBmpWithTransparency(folder / "checker.bmp", TransparentPixel{1, 0});
    ASSERT_TRUE(keyed.decoded.Ok());
    EXPECT_EQ(keyed.source, TransparencySource::KeyColour);
    // Only the alpha of the matching colour is cleared; its red, green and blue stay. In the
    // checker (1, 0) is white and (0, 0) black, so the black pixels remain opaque.
    EXPECT_EQ(keyed.decoded.image.At(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(keyed.decoded.image.At(0, 0), 0xFF000000u);
    // A key outside the image matches nothing; no key: opaque.
    SkinBitmapResult outside = LoadBmpWithTransparency(folder / "checker.bmp", TransparentPixel{0, -1});
    EXPECT_EQ(outside.decoded.image.At(1, 0), 0xFFFFFFFFu);
    SkinBitmapResult plain = LoadBmpWithTransparency(folder / "checker.bmp", std::nullopt);
    EXPECT_EQ(plain.source, TransparencySource::None);
    // A damaged companion is an error, not a silent opaque picture.
    vn::win::WriteWholeFile(folder / "checker_mask.bmp", std::vector<std::uint8_t>{'B', 'M', 1});
    SkinBitmapResult broken = LoadBmpWithTransparency(folder / "checker.bmp", std::nullopt);
    EXPECT_FALSE(broken.decoded.Ok());
}

}  // namespace
