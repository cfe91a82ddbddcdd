// Skin images: the gamma tables, the three blits into a tile, images from
// BMP files with their companions and key colours and from PNG files, the
// archive's two forms, and animation descriptions with the settings held
// inside the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "document/ProjectFileVersion.h"
#include "gui/CAnimBitmap.h"
#include "gui/GammaTables.h"
#include "gui/SkinPng.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/mfc/CException.h"
#include "platform/win/Files.h"
#include "testkit/ArchiveBytes.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"

using vn::testkit::ArchiveBytes;
using vn::testkit::LoadArchive;

namespace {

const std::filesystem::path kSkins = std::filesystem::path(VN_SOURCE_DIR) / "tests/data/skins";

CString SkinFile(const char* name)
{
    return CString((kSkins / name).u16string());
}

// A 128 x 128 bottom-up 32-bit bitmap in a memory context, as the paint
// tile is, with the context's origin at (-origin.x, -origin.y).
class Tile {
public:
    // A positive biHeight makes the rows run bottom-up, which is why At() counts rows from 127
    // downwards. The bits belong to the bitmap and stay valid until it is deleted.
    explicit Tile(std::uint32_t fill = 0x00FFFFFF, CPoint origin = CPoint())
    {
        vn::gdi::BITMAPINFO info{};
        info.bmiHeader.biWidth = 128;
        info.bmiHeader.biHeight = 128;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = vn::gdi::CreateDIBSection(nullptr, &info, vn::gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        std::fill(bits_, bits_ + 128 * 128, fill);
        dc.CreateCompatibleDC(nullptr);
        old_ = dc.SelectObject(static_cast<vn::gdi::HGDIOBJ>(bitmap_));
        // Moves the panel point given as origin to the tile's top left pixel; drawing calls and
        // At() then both take panel coordinates.
        dc.SetViewportOrg(-origin.x, -origin.y);
        origin_ = origin;
    }
    ~Tile()
    {
        // The old bitmap goes back first: a bitmap should not be deleted while a context still has
        // it selected.
        dc.SelectObject(old_);
        dc.DeleteDC();
        vn::gdi::DeleteObject(bitmap_);
    }
    // The word at panel point (x, y): (127 - (y - origin y)) * 128 + x - origin x.
    std::uint32_t At(int x, int y) const { return bits_[(127 - (y - origin_.y)) * 128 + (x - origin_.x)]; }
    CDC dc;

private:
    vn::gdi::HBITMAP bitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    vn::gdi::HGDIOBJ old_ = nullptr;
    CPoint origin_;
};

// Makes a colour image from rows given top first. Each word is 0xTTRRGGBB, where TT is
// transparency, not alpha: 0 is opaque and 255 invisible. The caller supplies width * height
// words.
std::unique_ptr<CSkinBitmap> Colour(int width, int height, std::vector<std::uint32_t> words)
{
    auto image = std::make_unique<CSkinBitmap>(CString(u"test"), kSkinColourImage);
    SkinPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.colour = std::move(words);
    image->SetPixels(std::move(pixels));
    return image;
}

}  // namespace

TEST(GammaTables, LinearLevelsAndTheWayBack)
{
    // The tables are filled here, before any of them is read.
    InitGammaTables();
    const auto& linear = LinearTable();
    struct Entry {
        int index;
        int value;
    };
    // Levels 0 to 2 share the linear value 0. That makes the table impossible to invert for 1 and
    // 2, and is why the round trip further down starts at level 3.
    for (const Entry e :
         {Entry{0, 0}, Entry{1, 0}, Entry{2, 0}, Entry{64, 783}, Entry{128, 3597}, Entry{192, 8776}, Entry{255, 16384}})
        EXPECT_EQ(linear[static_cast<size_t>(e.index)], e.value) << e.index;
    const auto& midpoint = MidpointTable();
    EXPECT_EQ(midpoint[0], 0);
    // Entry i lies halfway between levels i - 1 and i, rounded down, so LinearToLevel can find a
    // level by comparing with these borders.
    EXPECT_EQ(midpoint[129], (linear[128] + linear[129]) / 2);
    // 8224 is 16384 * 128 / 255 rounded down, about half the full light. The level 186, or 0xBA,
    // is the grey that the gamma blits below are expected to produce.
    EXPECT_EQ(LinearToLevel(8224), 186);
    EXPECT_EQ(LinearToLevel(0), 0);
    EXPECT_EQ(LinearToLevel(16384), 255);
    // Every level comes back as itself; a value on a midpoint falls to the lower level.
    for (int level = 3; level < 256; ++level) EXPECT_EQ(LinearToLevel(linear[static_cast<size_t>(level)]), level);
    // Entry 200 is the border between 199 and 200, and a value exactly on it belongs to 199.
    EXPECT_EQ(LinearToLevel(midpoint[200]), 199);
}

TEST(SkinBitmapBlit, TransparencyBlendsInDisplayValuesOrInLinearLight)
{
    // Black at transparency 0, 128 and 255 over white.
    const auto image = Colour(3, 1, {0x00000000, 0x80000000, 0xFF000000});
    struct Case {
        bool gamma;
        std::uint32_t opaque, half, clear;
    };
    // Plain blending of black over white gives 0 + (255 * 128 >> 8) = 127, or 0x7F. At
    // transparency 255 the same sum would give 254, so the expected 0xFFFFFF shows that such
    // pixels leave the destination untouched.
    for (const Case c : {Case{false, 0x000000, 0x7F7F7F, 0xFFFFFF}, Case{true, 0x000000, 0xBABABA, 0xFFFFFF}}) {
        SCOPED_TRACE(c.gamma ? "BlitGamma" : "Blit");
        Tile tile;
        if (c.gamma)
            image->BlitGamma(tile.dc, 10, 20, 3, 1, 0, 0);
        else
            image->Blit(tile.dc, 10, 20, 3, 1, 0, 0);
        EXPECT_EQ(tile.At(10, 20), c.opaque);
        EXPECT_EQ(tile.At(11, 20), c.half) << "127 in display values, 186 in linear light";
        EXPECT_EQ(tile.At(12, 20), c.clear);
        // The pixel just right of the three drawn keeps the tile's fill, so the blit did not run
        // past its width.
        EXPECT_EQ(tile.At(13, 20), 0xFFFFFFu);
    }
    // A mask in a colour: covered, half covered, uncovered.
    CSkinBitmap mask(CString(u"mask"), kSkinMaskImage);
    SkinPixels m;
    m.width = 3;
    m.height = 1;
    // Mask values are coverage, the reverse of transparency: 255 paints the full colour and 0
    // nothing. Coverage 128 is therefore transparency 127.
    m.mask = {255, 128, 0};
    mask.SetPixels(std::move(m));
    Tile tile(0x00000000);
    // RGB() keeps red in its low byte while the tile's words keep it in bits 16 to 23. Pure red
    // makes a missing swap visible, as the result would be 0x0000FF.
    mask.BlitMask(tile.dc, 0, 0, 3, 1, 0, 0, vn::gdi::RGB(255, 0, 0));
    EXPECT_EQ(tile.At(0, 0), 0xFF0000u);
    EXPECT_EQ(tile.At(1, 0), 0xBA0000u) << "the colour at transparency 127 in linear light";
    EXPECT_EQ(tile.At(2, 0), 0x000000u);
}

TEST(SkinBitmapBlit, OnlyWhatTheClipAndTheTileShowIsDrawnShiftedInTheSource)
{
    // A 4 x 2 image whose words name their column and row.
    std::vector<std::uint32_t> words;
    // Pixel (3, 1) becomes 0x420, for example. No word is zero, so on a tile filled with 0 the
    // drawn pixels can be counted, and the top byte stays 0, so each pixel is copied unblended.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) words.push_back(static_cast<std::uint32_t>(0x100 * (x + 1) + 0x10 * (y + 1)));
    const auto image = Colour(4, 2, words);
    struct Case {
        int x, y;
        CRect clip;    // panel coordinates
        CPoint first;  // the panel point of the first drawn source pixel, and that pixel
        CPoint source;
        int drawn;
    };
    // The counts are columns times rows left over. At x -2 columns 2 and 3 remain over two rows:
    // 4. At (5, 5) with a clip from (6, 6) three columns and one row remain: 3. A clip ending at
    // (7, 6) excludes that column and row: 2 x 1. At (126, 127) the tile has two columns and one
    // row left. The last clip ends where the image starts, so nothing is drawn.
    for (const Case c : {Case{-2, 0, {-100, -100, 100, 100}, {0, 0}, {2, 0}, 4},         // left of the tile
                         Case{5, 5, {6, 6, 100, 100}, {6, 6}, {1, 1}, 3},                // clipped at the top left
                         Case{5, 5, {0, 0, 7, 6}, {5, 5}, {0, 0}, 2},                    // clipped at the bottom right
                         Case{126, 127, {-100, -100, 500, 500}, {126, 127}, {0, 0}, 2},  // beyond the tile
                         Case{5, 5, {0, 0, 5, 100}, {0, 0}, {0, 0}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Tile tile(0);
        tile.dc.IntersectClipRect(&c.clip);
        image->Blit(tile.dc, c.x, c.y, 4, 2, 0, 0);
        int drawn = 0;
        // Counting over the whole tile also catches pixels drawn outside the expected place, which
        // the single check of the first pixel would miss.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) drawn += tile.At(x, y) != 0;
        EXPECT_EQ(drawn, c.drawn);
        if (c.drawn > 0)
            EXPECT_EQ(tile.At(c.first.x, c.first.y),
                      static_cast<std::uint32_t>(0x100 * (c.source.x + 1) + 0x10 * (c.source.y + 1)));
    }
    // A source rectangle beyond the image draws only what the image has.
    Tile tile(0);
    // Starting at source (3, 1) a 4 x 2 image has one pixel left, however large the rectangle
    // asked for.
    image->Blit(tile.dc, 0, 0, 50, 50, 3, 1);
    EXPECT_EQ(tile.At(0, 0), 0x420u);
    EXPECT_EQ(tile.At(1, 0), 0u);
    EXPECT_EQ(tile.At(0, 1), 0u);
}

TEST(SkinBitmapFiles, BmpTransparencyComesFromItsCompanionOrAKeyPixel)
{
    CAnimBitmap knob(CString(u"knob"), kSkinColourImage);
    // Load returns true on failure, hence ASSERT_FALSE for a file that must load.
    ASSERT_FALSE(knob.Load(SkinFile("default/knob.bmp")));
    EXPECT_EQ(knob.Width(), 12);
    EXPECT_EQ(knob.Height(), 48);
    EXPECT_EQ(knob.GetPixel(0, 0) >> 24, 255u) << "white in the mask: transparent";
    EXPECT_EQ(knob.GetPixel(5, 0) >> 24, 128u) << "grey 128: half";
    EXPECT_EQ(knob.GetPixel(5, 5) >> 24, 0u) << "black: opaque";
    EXPECT_EQ(knob.GetPixel(6, 2) & 0x00FFFFFF, 0xFFFFFFu);
    // Blending the grey-128 pixel over black goes half-way: s + floor(-s * 128 / 256).
    Tile tile(0x00000000);
    knob.Blit(tile.dc, 0, 0, 12, 12, 0, 0);
    // The value blended is the pixel's own red; taking it from the image keeps the check
    // independent of the artwork's shade.
    const int red = static_cast<int>((knob.GetPixel(5, 0) >> 16) & 0xFF);
    // The right shift of a negative number rounds down, not towards zero. For a red of 201 it
    // gives -25728 >> 8 = -101 and so 100, where dividing would give 101. The tile's top byte is 0
    // here, so shifting by 16 leaves red alone.
    EXPECT_EQ(static_cast<int>(tile.At(5, 0) >> 16), red + ((-red * 128) >> 8));
    EXPECT_EQ(tile.At(0, 0), 0u) << "the transparent corner is left alone";

    // No companion, a key pixel at (0, 0): every pixel of its colour goes.
    CAnimBitmap led(CString(u"led"), kSkinColourImage);
    ASSERT_FALSE(led.Load(SkinFile("default/led.bmp")));
    // A keyed pixel loses its colour as well as becoming transparent: the word is exactly
    // 0xFF000000. Pixel (7, 15) shows that the key applies far from the key pixel itself.
    EXPECT_EQ(led.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(led.GetPixel(7, 15), 0xFF000000u);
    EXPECT_EQ(led.GetPixel(3, 3), 0x00FA281Eu);
    // As a mask image: the mean of the channels.
    CAnimBitmap grey(CString(u"led"), kSkinMaskImage);
    ASSERT_FALSE(grey.Load(SkinFile("default/led.bmp")));
    // The same pixel as above, 0xFA281E, read as 250, 40 and 30: 320 / 3 = 106 in whole numbers.
    EXPECT_EQ(grey.GetMaskValue(3, 3), (250 + 40 + 30) / 3);
    EXPECT_EQ(grey.GetPixel(3, 3), 0u) << "a mask image has no colour words";
}

TEST(SkinBitmapFiles, PngAlphaIsTurnedIntoTransparency)
{
    CAnimBitmap strip(CString(u"strip"), kSkinColourImage);
    ASSERT_FALSE(strip.Load(SkinFile("default/strip.png")));
    // PNG alpha is opacity, so it is turned round on loading: transparency = 255 - alpha, which
    // makes alpha 128 into 127.
    EXPECT_EQ(strip.GetPixel(1, 1) >> 24, 0u) << "alpha 255";
    EXPECT_EQ(strip.GetPixel(8, 1) >> 24, 255u) << "alpha 0";
    EXPECT_EQ(strip.GetPixel(1, 0) >> 24, 127u) << "alpha 128";
    Tile tile(0x00123456);
    // The fill is a colour of its own, so a skipped pixel can be told from one blended with, or
    // overwritten by, black or white.
    strip.Blit(tile.dc, 0, 0, 10, 10, 0, 0);
    EXPECT_EQ(tile.At(1, 1), strip.GetPixel(1, 1) & 0x00FFFFFF) << "copied";
    EXPECT_EQ(tile.At(8, 1), 0x00123456u) << "skipped";
    // As a mask image the green sample is the coverage.
    CAnimBitmap mask(CString(u"strip"), kSkinMaskImage);
    ASSERT_FALSE(mask.Load(SkinFile("default/strip.png")));
    EXPECT_EQ(mask.GetMaskValue(1, 1), 180);
    // A file that is no PNG loads without pixels and without a message.
    vn::testkit::MessageCapture boxes;
    CAnimBitmap broken(CString(u"broken"), kSkinColourImage);
    // False although no image came of it: a file that is there but cannot be decoded does not
    // count as a failed load. Callers have to ask HoldsPixels() before relying on an image.
    EXPECT_FALSE(broken.Load(SkinFile("default/broken.png")));
    EXPECT_FALSE(broken.HoldsPixels());
    EXPECT_EQ(broken.GetPixel(0, 0), 0u);
    EXPECT_EQ(boxes.Count(), 0u);
    // A missing file fails, silently.
    EXPECT_TRUE(broken.Load(SkinFile("default/missing.bmp")));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(SkinBitmapFiles, PngOfEitherFormReadsBackAsWritten)
{
    vn::testkit::TempFolder folder;
    SkinPixels colour;
    colour.width = 3;
    colour.height = 2;
    // Transparencies at and next to both ends, and a fully transparent pixel that still has a
    // colour. The comparison is exact, so neither rounding nor dropping the colour under
    // transparency 0xFF would pass.
    colour.colour = {0x00102030, 0x80405060, 0xFF708090, 0x00A0B0C0, 0x01000000, 0xFEFFFFFF};
    ASSERT_TRUE(WritePngFile(folder / "c.png", colour, false));
    const SkinPixels back = ReadPngFile(folder / "c.png", false);
    EXPECT_EQ(back.colour, colour.colour);
    SkinPixels mask;
    mask.width = 2;
    mask.height = 2;
    // Coverage 1 and 254 steps around it must survive the trip unrounded as well; the last
    // argument selects the mask form and has to be the same for writing and reading.
    mask.mask = {0, 1, 128, 255};
    const std::vector<std::uint8_t> bytes = EncodeSkinPng(mask, true);
    EXPECT_EQ(ReadPngMemory(bytes, true).mask, mask.mask);
    // A cut stream must give an empty result and not the rows decoded up to the cut.
    EXPECT_TRUE(ReadPngMemory(std::span(bytes.data(), bytes.size() / 2), true).Empty()) << "a cut PNG";
}

TEST(AnimDescription, LinesSetTheSettingsTheyName)
{
    struct Case {
        const char16_t* text;
        AnimSettings expected;
    };
    // Expected settings are the defaults plus the named changes, so a line that also touched
    // another compared setting would fail.
    auto with = [](auto change) {
        AnimSettings s;
        change(s);
        return s;
    };
    // A keyword counts only in lower case, at the start of the line and followed by a space: "Type
    // slider", " type slider" and a tab all leave the defaults, where "type slider" sets the type.
    // Mouse responses may be cut to their first letter, as "c" and "s" show. A lone number for
    // transparent_pixel sets x and leaves y, but frame_size with one number changes nothing.
    const std::vector<Case> cases = {
        {u"padding 1 2 3 4", with([](AnimSettings& s) {
             s.padding_top = 1;
             s.padding_bottom = 2;
             s.padding_left = 3;
             s.padding_right = 4;
         })},
        {u"mouse_response rotary", with([](AnimSettings& s) { s.mouse_response = kMouseRotary; })},
        {u"mouse_response Vertical", AnimSettings{}},
        {u"orientation h\nmouse_response c", with([](AnimSettings& s) { s.mouse_response = kMouseClick; })},
        {u"tiled f\nmouse_response s", with([](AnimSettings& s) { s.mouse_response = kMouseStep; })},
        {u"transparent_pixel 0", with([](AnimSettings& s) { s.transparent_x = 0; })},
        {u"transparent_pixel 3,4", with([](AnimSettings& s) {
             // A comma separates numbers as well as a space does.
             s.transparent_x = 3;
             s.transparent_y = 4;
         })},
        {u"type knob extra", AnimSettings{}},
        {u"type slider", with([](AnimSettings& s) { s.type = kAnimSlider; })},
        {u"type bargraph ; a comment", with([](AnimSettings& s) { s.type = kAnimBarGraph; })},
        {u"Type slider", AnimSettings{}},
        {u" type slider", AnimSettings{}},
        {u"type\tslider", AnimSettings{}},
        {u"frame_size 20", AnimSettings{}},
        {u"segment 3\nline_end_length 9", with([](AnimSettings& s) {
             // Two older-looking keywords share fields with others: segment fills range_start, as
             // handle_range does, and line_end_length fills segment_count.
             s.range_start = 3;
             s.segment_count = 9;
         })},
        {u"handle_range 4 60\r", with([](AnimSettings& s) {
             // The carriage return of a Windows line ending stays on the line handed over, and
             // must not spoil the last number.
             s.range_start = 4;
             s.range_end = 60;
         })},
        {u"handle_rect 1 2 3 4", with([](AnimSettings& s) { s.handle_rect = CRect(1, 2, 3, 4); })},
        {u"frame_size -5 2147483647999", with([](AnimSettings& s) {
             // A number too large for an int is held at 2147483647 instead of wrapping. The
             // negative width is taken as it stands, because a line is parsed without knowing the
             // image; fitting to the image comes when the image is loaded.
             s.frame_width = -5;
             s.frame_height = 2147483647;
             s.frame_size_given = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.text).ToUtf8()));
        AnimSettings s;
        std::u16string_view rest = c.text;
        while (!rest.empty()) {
            // Without a further line break find gives npos, and substr then takes the whole rest;
            // the loop has to stop there, as there is nothing to step over.
            const size_t end = rest.find(u'\n');
            ApplyAnimDescriptionLine(rest.substr(0, end), s);
            if (end == std::u16string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        const AnimSettings& e = c.expected;
        EXPECT_EQ(s.padding_top, e.padding_top);
        EXPECT_EQ(s.padding_bottom, e.padding_bottom);
        EXPECT_EQ(s.padding_left, e.padding_left);
        EXPECT_EQ(s.padding_right, e.padding_right);
        EXPECT_EQ(s.mouse_response, e.mouse_response);
        EXPECT_EQ(s.transparent_x, e.transparent_x);
        EXPECT_EQ(s.transparent_y, e.transparent_y);
        EXPECT_EQ(s.type, e.type);
        EXPECT_EQ(s.range_start, e.range_start);
        EXPECT_EQ(s.range_end, e.range_end);
        EXPECT_EQ(s.segment_count, e.segment_count);
        EXPECT_EQ(s.handle_rect, e.handle_rect);
        EXPECT_EQ(s.frame_width, e.frame_width);
        EXPECT_EQ(s.frame_height, e.frame_height);
        EXPECT_EQ(s.frame_size_given, e.frame_size_given);
    }
}

TEST(AnimDescription, FramesComeFromTheImageAndStayInsideIt)
{
    // A 40 x 400 knob strip written as a PNG, with descriptions beside it.
    vn::testkit::TempFolder folder;
    SkinPixels pixels;
    pixels.width = 40;
    pixels.height = 400;
    pixels.colour.assign(40 * 400, 0x00336699);
    ASSERT_TRUE(WritePngFile(folder / "knob.png", pixels, false));
    struct Case {
        const char* description;  // null: none
        int frame_width, frame_height, last_frame;
        CRect handle;
        CSize cell;
    };
    // The last frame is the number of whole frames less one: 400 / 40 gives 9, 400 / 30 gives 13
    // whole frames and so 12, and 400 / 50 gives 7 with the width cut from 50 to 40. A frame
    // height of 0 gives last frame 0. Padding widens the cell, not the frame: 40 + 3 + 4 = 47 by
    // 40 + 1 + 2 = 43. Negative padding counts as 0 and huge padding as kMaxPadding, which keeps
    // the sums from overflowing.
    for (const Case c : {Case{"frame_size 40 40", 40, 40, 9, {0, 0, 10, 10}, {40, 40}},
                         Case{"frame_size 40 30", 40, 30, 12, {0, 0, 10, 10}, {40, 30}},
                         Case{"frame_size 50 50", 40, 50, 7, {0, 0, 10, 10}, {40, 50}},
                         Case{"frame_size 0 0", 0, 0, 0, {0, 0, 10, 10}, {0, 0}},
                         Case{"frame_size 40 40\npadding 1 2 3 4", 40, 40, 9, {0, 0, 10, 10}, {47, 43}},
                         Case{"handle_rect -5 390 60 900", 40, 400, 0, {0, 390, 40, 400}, {40, 400}},
                         Case{"padding -7 2147483647 -1 99999999",
                              40,
                              400,
                              0,
                              {0, 0, 10, 10},
                              {40 + CAnimBitmap::kMaxPadding, 400 + CAnimBitmap::kMaxPadding}},
                         Case{nullptr, 40, 400, 0, {0, 0, 10, 10}, {40, 400}}}) {
        SCOPED_TRACE(c.description ? c.description : "no description");
        // Load finds the description by the image's name, so one left from the previous case would
        // still apply, above all to the case that has none.
        std::filesystem::remove(folder / "knob.txt");
        if (c.description) {
            const std::string text(c.description);
            ASSERT_TRUE(vn::win::WriteWholeFile(
                folder / "knob.txt", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
        }
        CAnimBitmap image(CString(u"knob"), kSkinColourImage);
        ASSERT_FALSE(image.Load(CString((folder / "knob.png").u16string())));
        EXPECT_EQ(image.Settings().frame_width, c.frame_width);
        EXPECT_EQ(image.Settings().frame_height, c.frame_height);
        EXPECT_EQ(image.Settings().last_frame, c.last_frame);
        EXPECT_EQ(image.Settings().handle_rect, c.handle);
        EXPECT_EQ(image.GetCellSize(), c.cell);
    }
}

TEST(SkinBitmapArchive, ImagesReadFromEitherFormWithTheirSettingsHeldInside)
{
    CClassRegistry classes;
    classes.Register(RUNTIME_CLASS(CAnimBitmap));
    SkinPixels pixels;
    pixels.width = 2;
    pixels.height = 3;
    // Small distinct words show any change of order, and the last has a top byte of 0x80, which
    // would be lost if transparency were not stored.
    pixels.colour = {1, 2, 3, 4, 5, 0x80000006};
    const std::vector<std::uint8_t> png = EncodeSkinPng(pixels, false);
    // Writes the settings in the order the archive stores them. The values have no names in the
    // stream, so one too many or too few shifts the rest. The 7 and the rotary response are looked
    // for again after loading.
    auto settings = [](ArchiveBytes& b, int frame_w, int frame_h, int last, CRect handle) {
        b.Int(7).Int(kMouseRotary).Int(50).Int(0);
        b.Int(handle.left).Int(handle.top).Int(handle.right).Int(handle.bottom);
        b.Int(frame_w).Int(frame_h).Int(last).Int(kAnimKnob);
    };
    struct Case {
        const char* what;
        int32_t version;
        bool png_form;
        int32_t count;  // raw form: words stored
        int frame_w, frame_h, last;
        CRect handle;
        bool pixels;
        int kept_w, kept_h, kept_last;
        CRect kept_handle;
    };
    // Frames of 2 x 1 in a 2 x 3 image leave last frame 2, so a stored 5 is lowered. Frames of 9 x
    // 9 shrink to 2 x 3, one frame, which takes last frame from 40 to 0, and the handle (-4, 1,
    // 90, 90) is cut to (0, 1, 2, 3). With 5 words for 6 pixels no image is kept, and the stored
    // settings then stay as they are, last frame 5 included.
    for (const Case c : {
             Case{"PNG block", CURRENT_FILE_VERSION, true, 0, 2, 1, 2, {0, 0, 2, 3}, true, 2, 1, 2, {0, 0, 2, 3}},
             Case{"frames beyond the image",
                  CURRENT_FILE_VERSION,
                  true,
                  0,
                  9,
                  9,
                  40,
                  {-4, 1, 90, 90},
                  true,
                  2,
                  3,
                  0,
                  {0, 1, 2, 3}},
             Case{"raw words", 94000, false, 6, 2, 1, 5, {0, 0, 1, 1}, true, 2, 1, 2, {0, 0, 1, 1}},
             Case{"raw words of the wrong count", 94000, false, 5, 2, 1, 5, {0, 0, 1, 1}, false, 2, 1, 5, {0, 0, 1, 1}},
         }) {
        SCOPED_TRACE(c.what);
        ArchiveBytes b;
        // Height and width; a PNG block brings its own.
        if (c.png_form)
            b.NewClass("CAnimBitmap", 1).Int(99).Int(99).Text(u"knob");
        else
            b.NewClass("CAnimBitmap", 1).Int(3).Int(2).Text(u"knob");
        // The kind of image is in the stream from version 95163 on; the raw cases at 94000 go
        // without it.
        if (c.version >= 95163) b.Int(kSkinColourImage);
        if (c.png_form) {
            // The PNG form is a byte count followed by that many bytes, the raw form a word count,
            // one more number and the words.
            b.Int(static_cast<int32_t>(png.size()));
            b.Raw(png);
        } else {
            b.Int(c.count).Int(0);
            for (int32_t i = 0; i < c.count; ++i) b.Int(static_cast<int32_t>(pixels.colour[static_cast<size_t>(i)]));
        }
        settings(b, c.frame_w, c.frame_h, c.last, c.handle);
        // Padding joined the stream at version 95061, and older files load with 0. Left comes
        // first here, as the check on padding_left shows, while the text description starts with
        // the top.
        if (c.version >= 95061) b.Int(1).Int(2).Int(3).Int(4);
        // A marker behind the object: if it reads back, loading used exactly the object's bytes,
        // even when the pixels were rejected.
        b.Int(0x5EED);
        // The version is ambient state that loading consults, so the scope has to be open before
        // the object is read and stay open while it is.
        ProjectFileVersionScope version(c.version);
        LoadArchive load(b, &classes);
        // The object read is handed over to the caller; the unique_ptr deletes it.
        std::unique_ptr<CAnimBitmap> image(ReadArchivedObject<CAnimBitmap>(load.ar(), RUNTIME_CLASS(CAnimBitmap)));
        int32_t sentinel = 0;
        load.ar() >> sentinel;
        EXPECT_EQ(sentinel, 0x5EED);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetName(), CString(u"knob"));
        EXPECT_EQ(image->HoldsPixels(), c.pixels);
        if (c.pixels) {
            EXPECT_EQ(image->Width(), 2) << "the image's own size";
            EXPECT_EQ(image->Height(), 3);
            // Column 1 of row 2 is word 2 * 2 + 1 = 5, the last one, in both forms, so raw words
            // are stored top row first too.
            EXPECT_EQ(image->GetPixel(1, 2), 0x80000006u);
        }
        EXPECT_EQ(image->Settings().frame_width, c.kept_w);
        EXPECT_EQ(image->Settings().frame_height, c.kept_h);
        EXPECT_EQ(image->Settings().last_frame, c.kept_last);
        EXPECT_EQ(image->Settings().handle_rect, c.kept_handle);
        EXPECT_EQ(image->Settings().segment_count, 7);
        EXPECT_EQ(image->Settings().mouse_response, kMouseRotary);
        EXPECT_EQ(image->Settings().padding_left, c.version >= 95061 ? 1 : 0);
    }
}

TEST(SkinBitmapArchive, SizesTheDataDoesNotBackAreRefusedWithoutAllocatingThem)
{
    CClassRegistry classes;
    classes.Register(RUNTIME_CLASS(CAnimBitmap));
    struct Case {
        const char* what;
        int32_t version;
        int32_t size;
    };
    // The size is taken from the stream before the data and can claim anything. Here 0x7FFFFFFF
    // words would be about 8 GB, a product that no longer fits 32 bits, and -4 would turn into a
    // huge count if read as unsigned.
    for (const Case c :
         {Case{"a PNG block of 2 GB", CURRENT_FILE_VERSION, 0x7FFFFFFF},
          Case{"a negative PNG block", CURRENT_FILE_VERSION, -4}, Case{"2 G raw words", 94000, 0x7FFFFFFF}}) {
        SCOPED_TRACE(c.what);
        ArchiveBytes b;
        b.NewClass("CAnimBitmap", 1).Int(1).Int(1).Text(u"x");
        if (c.version >= 95163) b.Int(0);
        // Just two more numbers follow, 8 bytes, so each claimed size is far more than the archive
        // has left.
        b.Int(c.size).Int(0).Int(0);
        ProjectFileVersionScope version(c.version);
        LoadArchive load(b, &classes);
        EXPECT_THROW(load.ar().ReadObject(RUNTIME_CLASS(CAnimBitmap)), CArchiveException);
    }
}
