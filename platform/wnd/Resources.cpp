/*
 * Keeps dialog templates, bitmap files and icon files in maps by number, and builds GDI bitmaps
 * and icons from such bytes or from files on disk. Bitmap and icon bytes are stored as they come
 * and decoded anew at each load, so bad data shows up only then, whereas dialog bytes are parsed
 * when registered. Both LoadImage forms pass bitmaps to BitmapOf, and icons through IconOfFile,
 * which picks an entry, IconOfEntry, which decodes it, and IconOfImage, which builds the handle.
 * Failed loads return null and set the last error.
 */
#include "platform/wnd/Resources.h"

#include <cstring>
#include <map>

#include "platform/gdi/Icons.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/image/BmpDecoder.h"
#include "platform/image/PngCodec.h"
#include "platform/win/Files.h"
#include "platform/win/StoredPath.h"
#include "platform/wnd/LastError.h"
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd {
namespace {

std::map<unsigned, DialogTemplate>& Dialogs()
{
    // Built on first use, so registering works even from another file's static initialisers.
    static std::map<unsigned, DialogTemplate> dialogs;
    return dialogs;
}
std::map<unsigned, std::vector<std::uint8_t>>& Bitmaps()
{
    static std::map<unsigned, std::vector<std::uint8_t>> bitmaps;
    return bitmaps;
}
std::map<unsigned, std::vector<std::uint8_t>>& IconFiles()
{
    static std::map<unsigned, std::vector<std::uint8_t>> icons;
    return icons;
}

bool IsPng(std::span<const std::uint8_t> b)
{
    return b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}

vn::image::DecodeResult DecodeBitmapFile(std::span<const std::uint8_t> b)
{
    // Everything that is not a PNG goes to the BMP reader, whose failure then stands for unknown
    // formats too.
    return IsPng(b) ? vn::image::ReadPng(b) : vn::image::ReadBmp(b);
}

// A 32-bit bitmap of an image: top byte straight alpha when `alpha`, else 0.
HBITMAP BitmapOf(const vn::image::Image& image, bool dib, bool alpha)
{
    vn::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = image.height;  // bottom-up, as a section from a file is
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = dib ? vn::gdi::CreateDIBSection(nullptr, &info, vn::gdi::DIB_RGB_COLORS, &bits, nullptr, 0)
                         : vn::gdi::CreateBitmap(image.width, image.height, 1, 32, nullptr);
    vn::gdi::Surface* s = vn::gdi::SurfaceOfBitmap(bitmap);
    // Also covers a bitmap that could not be created.
    if (!s) return nullptr;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            // Without alpha a pixel 0x80FF0000 is stored as 0x00FF0000, so a stray top byte is not
            // taken for transparency.
            s->SetPixel(x, y, alpha ? p : (p & 0x00FFFFFF));
        }
    }
    return bitmap;
}

// A null mask means the image carries its own alpha, and no monochrome bitmap is made. Otherwise
// the alpha is dropped and the mask, one entry per pixel from the top row down, decides: true is
// transparent and becomes white.
HICON IconOfImage(const vn::image::Image& image, const std::vector<bool>* mask)
{
    HBITMAP colour = BitmapOf(image, false, mask == nullptr);
    HBITMAP monochrome = nullptr;
    if (mask) {
        monochrome = vn::gdi::CreateBitmap(image.width, image.height, 1, 1, nullptr);
        vn::gdi::Surface* m = vn::gdi::SurfaceOfBitmap(monochrome);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                m->SetPixel(x, y,
                            (*mask)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)]
                                ? 0xFFFFFF
                                : 0);
        // Where the mask is set the image must be black for the XOR step.
        vn::gdi::Surface* c = vn::gdi::SurfaceOfBitmap(colour);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if ((*mask)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)])
                    c->SetPixel(x, y, 0);
    }
    vn::gdi::ICONINFO info;
    info.hbmColor = colour;
    info.hbmMask = monochrome;
    HICON icon = vn::gdi::CreateIconIndirect(&info);
    // Both bitmaps are only material for the icon and are deleted here, so the caller has just the
    // icon to release.
    vn::gdi::DeleteObject(colour);
    if (monochrome) vn::gdi::DeleteObject(monochrome);
    return icon;
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Little-endian. The cast on the top byte keeps its shift out of the sign bit. The caller must
    // make sure that four bytes exist at the position.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// One image of an icon file: a PNG, or a bitmap whose height counts the
// colour rows and the mask rows.
HICON IconOfEntry(std::span<const std::uint8_t> data)
{
    if (IsPng(data)) {
        vn::image::DecodeResult png = vn::image::ReadPng(data);
        return png.Ok() ? IconOfImage(png.image, nullptr) : nullptr;
    }
    if (data.size() < 40) return nullptr;
    // A writable copy, because the height field is patched before decoding; the sizes and the mask
    // are still read from the original data.
    std::vector<std::uint8_t> header(data.begin(), data.end());
    const std::int32_t width = static_cast<std::int32_t>(U32(data, 4));
    const std::int32_t doubled = static_cast<std::int32_t>(U32(data, 8));
    const std::uint32_t bpp = data[14] | (data[15] << 8);
    // A 32 by 32 icon states a height of 64. The bitmap reader needs the real 32, or it would take
    // the mask rows for colour rows.
    const std::int32_t height = doubled / 2;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return nullptr;
    std::memcpy(header.data() + 8, &height, 4);
    vn::image::DecodeResult colour = vn::image::ReadDib(header);
    if (!colour.Ok()) return nullptr;
    // Where the colour pixels and then the mask lie.
    const std::uint32_t headerSize = U32(data, 0);
    std::uint32_t colours = U32(data, 32);
    // A colour count of 0 means the full palette: at 8 bits that is 256 entries of 4 bytes, so
    // with a 40-byte header the pixels start at 1064.
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    const std::size_t pixels = headerSize + (bpp <= 8 ? colours * 4 : 0);
    // Rows are padded to 4 bytes. A width of 17 at 4 bits is 68 bits, so 12 bytes; the same row in
    // the 1-bit mask takes 4.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t maskAt = pixels + stride * static_cast<std::size_t>(height);
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    if (bpp == 32) {
        // The spare byte of a 32-bit icon is its alpha.
        bool any = false;
        for (int y = 0; y < height && pixels + stride * static_cast<std::size_t>(height) <= data.size(); ++y)
            for (int x = 0; x < width; ++x) {
                // Rows are stored bottom-up, hence height - 1 - y for the row that is y in the
                // image.
                const std::uint8_t a = data[pixels + stride * static_cast<std::size_t>(height - 1 - y) +
                                            4 * static_cast<std::size_t>(x) + 3];
                any = any || a;
                colour.image.At(x, y) = (colour.image.At(x, y) & 0x00FFFFFF) | (std::uint32_t(a) << 24);
            }
        // If every alpha byte is 0, the file does not use them, and the icon would be invisible;
        // the mask decides instead.
        if (any) return IconOfImage(colour.image, nullptr);
    }
    std::vector<bool> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    // When the data ends before the mask does, the mask stays all false and the icon is opaque.
    // Within a byte the leftmost pixel is the top bit: x = 10 is byte 1, shifted right by 5.
    if (maskAt + maskStride * static_cast<std::size_t>(height) <= data.size()) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    (data[maskAt + maskStride * static_cast<std::size_t>(height - 1 - y) +
                          static_cast<std::size_t>(x / 8)] >>
                     (7 - x % 8)) &
                    1;
    }
    return IconOfImage(colour.image, &mask);
}

// Takes a PNG, a BMP or an icon directory; want is the wished width in pixels and matters only for
// a directory.
HICON IconOfFile(std::span<const std::uint8_t> b, int want)
{
    if (IsPng(b)) return IconOfEntry(b);
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        vn::image::DecodeResult bmp = vn::image::ReadBmp(b);
        return bmp.Ok() ? IconOfImage(bmp.image, nullptr) : nullptr;
    }
    // An icon directory: reserved 0, type 1, the entry count, then entries.
    if (b.size() < 6 || b[0] != 0 || b[1] != 0 || b[2] != 1) return nullptr;
    const std::size_t count = b[4] | (b[5] << 8);
    std::size_t best = count;
    int bestScore = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * i;
        if (e + 16 > b.size()) return nullptr;
        // The width is a single byte, in which 0 stands for 256.
        const int size = b[e] == 0 ? 256 : b[e];
        // Size comes first and depth breaks ties: for want = 32, a 32-pixel entry scores -8 at 8
        // bits and -32 at 32 bits, while a 48-pixel one at 32 bits scores 992. The lowest wins,
        // and the first among equals.
        const int score = std::abs(size - want) * 64 - (b[e + 6] | (b[e + 7] << 8));
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // Still at its starting value only when no entry was chosen, as with an empty directory.
    if (best == count) return nullptr;
    const std::size_t e = 6 + 16 * best;
    const std::size_t length = U32(b, e + 8), offset = U32(b, e + 12);
    // Compared by subtraction, so a huge offset and length cannot wrap round in a sum.
    if (offset > b.size() || length > b.size() - offset) return nullptr;
    return IconOfEntry(b.subspan(offset, length));
}

}  // namespace

void RegisterDialogResource(unsigned id, DialogTemplate dialog)
{
    // A second registration under the same number replaces the first, here and for bitmaps and
    // icons.
    Dialogs()[id] = std::move(dialog);
}

bool RegisterDialogResource(unsigned id, std::span<const std::uint8_t> bytes, std::string* error)
{
    // Parsed before the map is touched, so a failure leaves an earlier template in place.
    std::optional<DialogTemplate> t = ParseDialogTemplate(bytes, error);
    if (!t) return false;
    Dialogs()[id] = std::move(*t);
    return true;
}

const DialogTemplate* FindDialogResource(unsigned id) noexcept
{
    auto it = Dialogs().find(id);
    // The pointer stays valid while others are registered, since map entries do not move, but
    // registering the same number again changes what it points to.
    return it == Dialogs().end() ? nullptr : &it->second;
}

void RegisterBitmapResource(unsigned id, std::vector<std::uint8_t> file)
{
    Bitmaps()[id] = std::move(file);
}
void RegisterIconResource(unsigned id, std::vector<std::uint8_t> file)
{
    IconFiles()[id] = std::move(file);
}

HBITMAP LoadBitmap(HINSTANCE, unsigned id)
{
    return static_cast<HBITMAP>(LoadImage(nullptr, id, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HICON LoadIcon(HINSTANCE, unsigned id)
{
    return static_cast<HICON>(LoadImage(nullptr, id, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

// Bitmaps keep their own size whatever width is passed; for icons the width only picks the entry,
// and nothing is scaled. Cursors come from the icon map.
HGDIOBJ LoadImage(HINSTANCE, unsigned id, UINT type, int width, int, UINT flags)
{
    if (type == IMAGE_BITMAP) {
        auto it = Bitmaps().find(id);
        if (it == Bitmaps().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        vn::image::DecodeResult r = DecodeBitmapFile(it->second);
        if (!r.Ok()) {
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
        return BitmapOf(r.image, (flags & LR_CREATEDIBSECTION) != 0, false);
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        auto it = IconFiles().find(id);
        if (it == IconFiles().end()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Without a width, LR_DEFAULTSIZE selects the normal icon size and its absence the small
        // one.
        const int want = width > 0 ? width : GetSystemMetrics((flags & LR_DEFAULTSIZE) ? SM_CXICON : SM_CXSMICON);
        HICON icon = IconOfFile(it->second, want);
        if (!icon) SetLastError(ERROR_BAD_FORMAT);
        return icon;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HGDIOBJ LoadImage(HINSTANCE, std::u16string_view file, UINT type, int width, int, UINT flags)
{
    if (!(flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const std::filesystem::path path = vn::win::ToOsPath(file);
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = vn::win::ReadWholeFile(path, &why);
    if (!bytes) {
        // A file that exists but cannot be read is reported as access denied, to tell it from a
        // missing one.
        SetLastError(vn::win::FileExists(path) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (type == IMAGE_BITMAP) {
        // Unlike a registered bitmap, a file must be a BMP here; PNG data is accepted only for
        // icons.
        vn::image::DecodeResult r = vn::image::ReadBmp(*bytes);
        if (!r.Ok()) {
            SetLastError(ERROR_BAD_FORMAT);
            return nullptr;
        }
        return BitmapOf(r.image, (flags & LR_CREATEDIBSECTION) != 0, false);
    }
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        // Without a width this form uses the normal icon size, whatever LR_DEFAULTSIZE says.
        HICON icon = IconOfFile(*bytes, width > 0 ? width : GetSystemMetrics(SM_CXICON));
        if (!icon) SetLastError(ERROR_BAD_FORMAT);
        return icon;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // namespace vn::wnd
