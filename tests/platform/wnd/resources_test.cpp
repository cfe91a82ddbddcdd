/*
 * Checks how image files, and image bytes registered under a number, turn into bitmaps and icons,
 * and which last error a failed load leaves behind. The expected pixels are computed by the image
 * tests' Colour and Alpha functions, so each file's content is known at every x and y. Bytes have
 * to be registered before they are loaded by number, and the tests use numbers that do not
 * overlap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/Icons.h"
#include "platform/gdi/Objects.h"
#include "platform/text/Utf.h"
#include "platform/wnd/LastError.h"
#include "platform/wnd/Resources.h"
#include "tests/platform/image/ImagePattern.h"

namespace {
using namespace vn::wnd;
using vn::image::test::Colour;
using vn::image::test::ImageFile;
using vn::image::test::kHeight;
using vn::image::test::kWidth;

// A file that cannot be opened gives an empty vector rather than an error, so a caller that
// depends on the content has to check the size.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::u16string Path16(const std::filesystem::path& p)
{
    return vn::text::Utf8ToUtf16(p.string());
}

TEST(Resources, BitmapFilesLoadAsBottomUpSections)
{
    for (const char* name : {"bmp24.bmp", "bmp24_topdown.bmp"}) {
        SCOPED_TRACE(name);
        auto bitmap = static_cast<vn::gdi::HBITMAP>(
            LoadImage(nullptr, Path16(ImageFile(name)), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr);
        vn::gdi::BITMAP info;
        ASSERT_EQ(vn::gdi::GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_EQ(info.bmWidth, kWidth);
        EXPECT_EQ(info.bmHeight, kHeight);
        EXPECT_EQ(info.bmBitsPixel, 32);
        ASSERT_NE(info.bmBits, nullptr);
        const auto* words = static_cast<const std::uint32_t*>(info.bmBits);
        // The sections are bottom-up: the picture's top row, y = 0, is the last one in memory. At
        // 32 bits a pixel the rows need no padding, so the stride is kWidth words. The mask
        // expects a top byte of zero.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(words[(kHeight - 1 - y) * kWidth + x], Colour(x, y) & 0x00FFFFFF) << x << "," << y;
        vn::gdi::DeleteObject(bitmap);
    }
}

TEST(Resources, MissingAndDamagedFilesFailWithAReason)
{
    // Cleared before each failing call, so that the code read afterwards cannot be left over from
    // an earlier one.
    SetLastError(0);
    EXPECT_EQ(LoadImage(nullptr, u"/nonexistent/skin.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    const std::filesystem::path cut = std::filesystem::temp_directory_path() / "vn_resources_cut.bmp";
    std::vector<std::uint8_t> bytes = Bytes(ImageFile("bmp8.bmp"));
    // Without this, resize could lengthen a short or unreadable file with zeros instead of cutting
    // it.
    ASSERT_GT(bytes.size(), 60u);
    bytes.resize(60);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before LoadImage opens it.
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    SetLastError(0);
    EXPECT_EQ(LoadImage(nullptr, Path16(cut), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
    std::filesystem::remove(cut);

    SetLastError(0);
    EXPECT_EQ(LoadBitmap(nullptr, 65000), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Registering damaged bytes is not where the failure is expected; it has to appear when the
    // number is loaded.
    RegisterBitmapResource(65001, std::vector<std::uint8_t>{'B', 'M', 1, 2, 3});
    EXPECT_EQ(LoadBitmap(nullptr, 65001), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
}

TEST(Resources, RegisteredBitmapsAndIconsByNumber)
{
    RegisterBitmapResource(500, Bytes(ImageFile("rgb8.png")));
    vn::gdi::HBITMAP bitmap = LoadBitmap(nullptr, 500);
    ASSERT_NE(bitmap, nullptr);
    vn::gdi::HDC dc = vn::gdi::CreateCompatibleDC(nullptr);
    vn::gdi::HGDIOBJ old = vn::gdi::SelectObject(dc, bitmap);
    EXPECT_EQ(vn::gdi::GetPixel(dc, 3, 2),
              vn::gdi::RGB((Colour(3, 2) >> 16) & 255, (Colour(3, 2) >> 8) & 255, Colour(3, 2) & 255));
    // GDI does not delete a bitmap that is selected into a context, so the old one goes back
    // before the clean-up.
    vn::gdi::SelectObject(dc, old);

    // An icon with per-pixel alpha draws blended over what is there.
    RegisterIconResource(501, Bytes(ImageFile("rgba8.png")));
    vn::gdi::HICON icon = LoadIcon(nullptr, 501);
    ASSERT_NE(icon, nullptr);
    vn::gdi::HBITMAP target = vn::gdi::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    old = vn::gdi::SelectObject(dc, target);
    vn::gdi::RECT all{0, 0, kWidth, kHeight};
    vn::gdi::FillRect(dc, &all, static_cast<vn::gdi::HBRUSH>(vn::gdi::GetStockObject(vn::gdi::WHITE_BRUSH)));
    ASSERT_TRUE(vn::gdi::DrawIconEx(dc, 0, 0, icon, kWidth, kHeight, 0, nullptr, vn::gdi::DI_NORMAL));
    const unsigned a = vn::image::test::Alpha(1, 1);
    const unsigned red = (Colour(1, 1) >> 16) & 255;
    // Blends over the white background, rounded to nearest: red 100 at alpha 128 gives (12800 +
    // 32385 + 127) / 255 = 177. The tolerance of 1 allows for a blend that rounds differently.
    const unsigned expected = (red * a + 255 * (255 - a) + 127) / 255;
    EXPECT_NEAR(static_cast<int>(vn::gdi::GetRValue(vn::gdi::GetPixel(dc, 1, 1))), static_cast<int>(expected), 1);
    vn::gdi::SelectObject(dc, old);
    vn::gdi::DeleteDC(dc);
    vn::gdi::DeleteObject(target);
    vn::gdi::DeleteObject(bitmap);
    vn::gdi::DestroyIcon(icon);
}

}  // namespace
