/*
 * Checks the PNG decoder against pixels computed from their coordinates, so the expected images
 * are formulas rather than stored files. A table pairs fixture files with the source kind the
 * decoder should report and a function giving the 32-bit word for a position. Further tests feed
 * it cut and corrupted copies of one file, then write small images to memory and read them back.
 * Words hold alpha in the top byte, as in 0xFF808080 for an opaque mid grey.
 */
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/win/Files.h"
#include "tests/platform/image/ImagePattern.h"

namespace {
using namespace vn::image;
using namespace vn::image::test;

// One fixture: kind is the format the file was stored in, checked apart from the pixels because
// those come out as 32-bit words whatever the format. expected is called for one x, y pair at a
// time.
struct Case {
    const char* file;
    SourceKind kind;
    std::function<std::uint32_t(int, int)> expected;
};

// Alpha is the first argument of Word but the second one here, so that opaque greys can leave it
// out.
std::uint32_t Grey(unsigned v, unsigned a = 255)
{
    return Word(a, v, v, v);
}

TEST(Png, EveryColourTypeAndDepthGivesTheExpectedWords)
{
    // Low depths are stretched to the full 0 to 255 range: the top 2-bit level gives 3 * 85 = 255
    // and the top 4-bit level 15 * 17 = 255. A palette or grey file with a transparency chunk must
    // report the kind that has alpha. The interlaced files use the same formulas as plain ones,
    // since interlacing changes the storage order and not the picture.
    const Case cases[] = {
        {"grey1.png", SourceKind::Grey, [](int x, int y) { return Grey(GreyLevel(x, y, 1) * 255); }},
        {"grey2.png", SourceKind::Grey, [](int x, int y) { return Grey(GreyLevel(x, y, 2) * 85); }},
        {"grey4.png", SourceKind::Grey, [](int x, int y) { return Grey(GreyLevel(x, y, 4) * 17); }},
        {"grey8.png", SourceKind::Grey, [](int x, int y) { return Grey(GreyLevel(x, y, 8)); }},
        {"grey16.png", SourceKind::Grey, [](int x, int y) { return Grey(Wide(x, y, 0)); }},
        {"grey8_trns.png", SourceKind::GreyAlpha,
         [](int x, int y) { return Grey(GreyLevel(x, y, 8), GreyLevel(x, y, 8) == 3 ? 0 : 255); }},
        {"grey_alpha8.png", SourceKind::GreyAlpha,
         [](int x, int y) { return Grey((GreyLevel(x, y, 8) * 17) & 255, Alpha(x, y)); }},
        {"grey_alpha16.png", SourceKind::GreyAlpha, [](int x, int y) { return Grey(Wide(x, y, 0), Wide(x, y, 3)); }},
        {"palette1.png", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 2)); }},
        {"palette2.png", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 4)); }},
        {"palette4.png", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 12)); }},
        {"palette8.png", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 12)); }},
        {"palette8_trns.png", SourceKind::Rgba,
         [](int x, int y) {
             // Entries 0 to 4 get alpha 15, 75, 135, 195 and 255; later entries have no stored
             // alpha and must come out opaque.
             const int i = PaletteIndex(x, y, 12);
             return PaletteEntry(i, i < 5 ? static_cast<unsigned>((i * 60 + 15) & 255) : 255u);
         }},
        {"rgb8.png", SourceKind::Rgb, [](int x, int y) { return Colour(x, y); }},
        {"rgb16.png", SourceKind::Rgb,
         [](int x, int y) { return Word(255, Wide(x, y, 0), Wide(x, y, 1), Wide(x, y, 2)); }},
        {"rgba8.png", SourceKind::Rgba, [](int x, int y) { return Colour(x, y, Alpha(x, y)); }},
        {"rgba16.png", SourceKind::Rgba,
         [](int x, int y) { return Word(Wide(x, y, 3), Wide(x, y, 0), Wide(x, y, 1), Wide(x, y, 2)); }},
        {"rgba8_interlaced.png", SourceKind::Rgba, [](int x, int y) { return Colour(x, y, Alpha(x, y)); }},
        {"grey1_interlaced.png", SourceKind::Grey, [](int x, int y) { return Grey(GreyLevel(x, y, 1) * 255); }},
        {"palette4_interlaced.png", SourceKind::Rgb, [](int x, int y) { return PaletteEntry(PaletteIndex(x, y, 12)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DecodeResult r = ReadPngFile(ImageFile(c.file));
        ASSERT_TRUE(r.Ok()) << r.error;
        // The size is asserted before the pixel loop because that loop runs to kWidth and kHeight,
        // not to the size the decoder reported.
        ASSERT_EQ(r.image.width, kWidth);
        ASSERT_EQ(r.image.height, kHeight);
        EXPECT_EQ(r.image.kind, c.kind);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) ASSERT_EQ(r.image.At(x, y), c.expected(x, y)) << x << "," << y;
    }
}

TEST(Png, DamagedDataGivesAnErrorAtEveryCut)
{
    std::vector<std::uint8_t> bytes = *vn::win::ReadWholeFile(ImageFile("rgba8_interlaced.png"));
    // The cuts run from no bytes at all to the file without its last byte. A refused file must
    // also leave no pixels, so a partly decoded picture is never handed out.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        DecodeResult r = ReadPng(std::span(bytes.data(), cut));
        EXPECT_FALSE(r.Ok()) << cut;
        EXPECT_TRUE(r.image.pixels.empty());
    }
    // Flipped bits in the header and in the compressed pixels.
    for (std::size_t at : {std::size_t{17}, std::size_t{24}, std::size_t{40}, bytes.size() - 20}) {
        // A fresh copy per offset keeps the damage to one byte. The header data of a PNG starts at
        // offset 16, so 17 falls in the width and 24 is the bit depth.
        std::vector<std::uint8_t> broken = bytes;
        broken[at] ^= 0x5A;
        DecodeResult r = ReadPng(broken);
        EXPECT_FALSE(r.Ok()) << at;
        EXPECT_FALSE(r.error.empty());
    }
    // Eight bytes are as many as a PNG signature has, so the refusal comes from their content and
    // not from a short input.
    EXPECT_EQ(ReadPng(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}).error, "not a PNG image");
    EXPECT_FALSE(ReadPngFile(ImageFile("no_such_file.png")).Ok());
}

TEST(Png, WrittenImagesReadBackTheSame)
{
    Image image;
    image.width = 3;
    image.height = 2;
    image.kind = SourceKind::Rgba;
    // The third pixel has zero alpha but a full green, and the last one very low alpha. Both must
    // keep their colour bits, which premultiplying by alpha would lose.
    image.pixels = {0xFF000000, 0x80FF0000, 0x0000FF00, 0x12345678, 0xFFFFFFFF, 0x01020304};
    std::string error;
    std::vector<std::uint8_t> bytes = WritePng(image, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    DecodeResult r = ReadPng(bytes);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.image.pixels, image.pixels);
    EXPECT_EQ(r.image.kind, SourceKind::Rgba);
    const std::uint8_t grey[] = {0, 128, 255, 7};
    DecodeResult g = ReadPng(WriteGreyPng(2, 2, grey));
    ASSERT_TRUE(g.Ok()) << g.error;
    EXPECT_EQ(g.image.kind, SourceKind::Grey);
    // Column 1 of row 0 is the second sample, 128, repeated in the three colour bytes under an
    // opaque alpha.
    EXPECT_EQ(g.image.At(1, 0), 0xFF808080u);
    Image wrong = image;
    // Five pixels no longer fit 3 x 2, and the writer has to answer with no bytes and a message.
    wrong.pixels.pop_back();
    EXPECT_TRUE(WritePng(wrong, &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
