/*
 * Holds the pixels of a skin image and draws them by writing straight into the memory of the
 * 32-bit bitmap selected in the target context. An image has either colour words or mask bytes,
 * and kind_ decides which when it is loaded, so it must be right before the pixels are read. In a
 * colour word the top byte is transparency, 0 for opaque and 255 for clear, with red, green and
 * blue below it. Loading and unarchiving hand their result to SetPixels, and the three blits share
 * the clipping in BlitSpans. A separate GDI copy is built on request and dropped with the pixels.
 */
#include "gui/CSkinBitmap.h"

#include <algorithm>

#include "document/PathText.h"
#include "document/ProjectFileVersion.h"
#include "gui/GammaTables.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/image/Image.h"
#include "platform/image/MaskCompanion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/text/Utf.h"
#include "platform/win/MessageBox.h"
#include "platform/win/StoredPath.h"

IMPLEMENT_SERIAL(CSkinBitmap, CObject, 1)

namespace {

// The two limits give three archive layouts: below 94961 raw pixel words, from 94961 a PNG without
// a kind, and from 95163 the kind followed by the PNG.
constexpr int32_t kKindFrom = 95163;
constexpr int32_t kPngFrom = 94961;
constexpr std::uint32_t kTransparent = 0xFF000000u;
constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

std::uint32_t Transparency(std::uint32_t word)
{
    // This is the reverse of alpha: 0 covers the target completely.
    return word >> 24;
}

int Channel(std::uint32_t word, int shift)
{
    return static_cast<int>((word >> shift) & 0xFF);
}

// Blends one channel in display values: s + floor((d - s) * t / 256).
int BlendDisplay(int s, int d, int t)
{
    // The shift rounds down for negative differences too. With s 200, d 100 and t 128 the result
    // is 200 - 50 = 150.
    return s + (((d - s) * t) >> 8);
}

// Blends one channel in linear light with weight w of kLinearOne.
int BlendLinear(int s, int d, int w)
{
    // Both levels go through the table, are mixed there and converted back. Weight 0 gives the
    // source, kLinearOne the target.
    const std::array<int, 256>& linear = LinearTable();
    const int ls = linear[static_cast<std::size_t>(s)];
    const int ld = linear[static_cast<std::size_t>(d)];
    return LinearToLevel(ls + ((ld - ls) * w) / kLinearOne);
}

template <class ChannelBlend>
std::uint32_t BlendWord(std::uint32_t source, std::uint32_t dest, int weight, ChannelBlend blend)
{
    // The top byte of the result stays 0, so the source's transparency never ends up in the
    // target.
    const int r = blend(Channel(source, 16), Channel(dest, 16), weight);
    const int g = blend(Channel(source, 8), Channel(dest, 8), weight);
    const int b = blend(Channel(source, 0), Channel(dest, 0), weight);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

int LinearWeight(int transparency)
{
    // Adding 127 rounds to the nearest weight. The ends are exact: 0 gives 0 and 255 gives
    // kLinearOne.
    return (transparency * kLinearOne + 127) / 255;
}

// The 32-bit bitmap selected into a context, with the context's clip box
// (logical coordinates) and viewport origin.
struct BlitTarget {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    bool bottom_up = false;
    CRect clip;
    CPoint origin;

    std::uint32_t* Row(int y) const
    {
        const int row = bottom_up ? height - 1 - y : y;
        return reinterpret_cast<std::uint32_t*>(bits + stride * row);
    }
};

bool FindTarget(CDC& dc, BlitTarget& target)
{
    const vn::gdi::HGDIOBJ bitmap = vn::gdi::GetCurrentObject(dc.GetSafeHdc(), vn::gdi::OBJ_BITMAP);
    vn::gdi::DIBSECTION section{};
    // A bitmap that is not a DIB section fills in less than the full structure. It has no pixel
    // memory to write to, so the blit is dropped.
    if (!bitmap ||
        vn::gdi::GetObject(bitmap, static_cast<int>(sizeof(section)), &section) < static_cast<int>(sizeof(section)))
        return false;
    if (!section.dsBm.bmBits || section.dsBm.bmBitsPixel != 32) return false;
    target.bits = static_cast<std::uint8_t*>(section.dsBm.bmBits);
    target.width = section.dsBm.bmWidth;
    target.height = section.dsBm.bmHeight;
    target.stride = section.dsBm.bmWidthBytes;
    // In a DIB header a positive height means the rows are stored bottom first.
    target.bottom_up = section.dsBmih.biHeight > 0;
    dc.GetClipBox(&target.clip);
    target.origin = dc.GetViewportOrg();
    // The pixel loop relies on this: a row has to hold four bytes for each pixel of the width.
    return target.width > 0 && target.height > 0 && target.stride >= target.width * 4;
}

// The spans of a blit that lie inside the clip box, the target and the
// image; the op is called with each source index and its destination word.
template <class PixelOp>
void BlitSpans(CDC& dc, int x, int y, int width, int height, int source_x, int source_y, int image_width,
               int image_height, PixelOp op)
{
    BlitTarget t;
    // With any target other than a 32-bit DIB section, the blit silently draws nothing.
    if (!FindTarget(dc, t)) return;
    // The clip box, as the panels draw through it.
    height = std::min(height, t.clip.bottom - y);
    if (height < 0) return;
    width = std::min(width, t.clip.right - x);
    if (width < 0) return;
    // Moves the start up to an edge and shortens the span by the same amount, shifting the source
    // along so that the remaining pixels keep their place. With x -5, width 15, source 0 and edge
    // 0, the result is x 0, width 10, source 5. The size may turn negative here; the check after
    // the last cut deals with it.
    auto cut_front = [](int& pos, int& size, int& source, int edge) {
        if (pos >= edge) return;
        const int d = edge - pos;
        pos = edge;
        size -= d;
        source += d;
    };
    cut_front(x, width, source_x, t.clip.left);
    cut_front(y, height, source_y, t.clip.top);
    // The target's pixels and the image's, whatever the clip box says.
    cut_front(x, width, source_x, -t.origin.x);
    cut_front(y, height, source_y, -t.origin.y);
    // Here the roles are swapped: a negative source start moves the destination instead. Source -3
    // becomes 0 and x grows by 3.
    cut_front(source_x, width, x, 0);
    cut_front(source_y, height, y, 0);
    // Has to come after the cuts, because the room left in the target and the image depends on the
    // moved starts.
    width = std::min({width, t.width - (x + t.origin.x), image_width - source_x});
    height = std::min({height, t.height - (y + t.origin.y), image_height - source_y});
    if (width <= 0 || height <= 0) return;
    for (int i = 0; i < height; ++i) {
        // Adding the viewport origin turns logical coordinates into pixel positions in the target.
        std::uint32_t* dest = t.Row(y + t.origin.y + i) + (x + t.origin.x);
        // Image rows are packed without padding, so the index is row times image width plus
        // column.
        std::size_t source = static_cast<std::size_t>(source_y + i) * static_cast<std::size_t>(image_width) +
                             static_cast<std::size_t>(source_x);
        for (int j = 0; j < width; ++j) op(source++, dest[j]);
    }
}

}  // namespace

void CSkinBitmap::FreePixels()
{
    // MakeGdiBitmap keeps an existing bitmap, so it has to go together with the pixels it was made
    // from. width_ and height_ stay as they were; the pixel getters therefore test for empty data
    // first.
    gdi_bitmap_.DeleteObject();
    pixels_ = SkinPixels();
}

void CSkinBitmap::SetPixels(SkinPixels pixels)
{
    FreePixels();
    pixels_ = std::move(pixels);
    // Read from the member, since the argument has already been moved from.
    width_ = pixels_.width;
    height_ = pixels_.height;
}

bool CSkinBitmap::Load(const CString& path, int transparent_x, int transparent_y)
{
    // Returns true for failure. The old pixels go first, so a missing file or a BMP that can't be
    // decoded leaves the image empty. The transparent point matters for BMP files alone.
    FreePixels();
    if (!FileExists(path)) return true;
    if (GetExtension(path) == CString(u"png")) {
        SetPixels(ReadPngFile(vn::win::ToOsPath(path.view()), kind_ == kSkinMaskImage));
        return false;
    }
    return LoadBmp(path, transparent_x, transparent_y);
}

bool CSkinBitmap::LoadBmp(const CString& path, int transparent_x, int transparent_y)
{
    std::optional<vn::image::TransparentPixel> key;
    // A negative x means that no pixel was chosen as the key.
    if (transparent_x >= 0) key = vn::image::TransparentPixel{transparent_x, transparent_y};
    const vn::image::SkinBitmapResult loaded = vn::image::LoadBmpWithTransparency(vn::win::ToOsPath(path.view()), key);
    if (!loaded.decoded.Ok()) {
        vn::win::ShowMessageBox(vn::text::Utf8ToUtf16(loaded.decoded.error), u"Error", vn::win::MB_ICONINFORMATION);
        return true;
    }
    const vn::image::Image& image = loaded.decoded.image;
    SkinPixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    if (kind_ == kSkinMaskImage) {
        pixels.mask.reserve(image.pixels.size());
        // A mask byte is the plain mean of the three channels: 255, 255, 0 gives 170.
        for (std::uint32_t p : image.pixels)
            pixels.mask.push_back(static_cast<std::uint8_t>((Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3));
    } else {
        const bool key_colour = loaded.source == vn::image::TransparencySource::KeyColour;
        pixels.colour.reserve(image.pixels.size());
        for (std::uint32_t p : image.pixels) {
            // Turns alpha into transparency: alpha 64 becomes 191. Pixels cleared by the key
            // colour also lose their colour, while with other sources the colour stays under the
            // transparency.
            const std::uint32_t transparency = 255 - (p >> 24);
            if (key_colour && transparency == 255)
                pixels.colour.push_back(kTransparent);
            else
                pixels.colour.push_back((transparency << 24) | (p & kColourBits));
        }
    }
    SetPixels(std::move(pixels));
    return false;
}

void CSkinBitmap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing uses the newest layout. The kind goes before the PNG because loading needs it to
        // choose between mask and colour.
        const std::vector<std::uint8_t> png = EncodeSkinPng(pixels_, kind_ == kSkinMaskImage);
        ar << int32_t{height_} << int32_t{width_} << name_ << int32_t{kind_};
        ar << static_cast<int32_t>(png.size());
        if (!png.empty()) ar.Write(png.data(), static_cast<unsigned>(png.size()));
        return;
    }
    FreePixels();
    int32_t height = 0;
    int32_t width = 0;
    ar >> height >> width >> name_;
    height_ = height;
    width_ = width;
    const int32_t version = GetProjectFileVersion();
    // Older archives carry no kind, so kind_ keeps the value it had.
    if (version >= kKindFrom) {
        int32_t kind = 0;
        ar >> kind;
        kind_ = kind;
    }
    if (version >= kPngFrom) {
        int32_t n = 0;
        ar >> n;
        // Checked before the conversion to unsigned, which would turn a negative length into a
        // huge one.
        if (n < 0) AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        const std::vector<std::uint8_t> png = ar.ReadBytes(static_cast<std::uint64_t>(n));
        SkinPixels pixels = ReadPngMemory(png, kind_ == kSkinMaskImage);
        if (!pixels.Empty()) SetPixels(std::move(pixels));
        return;
    }
    int32_t count = 0;
    int32_t ignored = 0;
    ar >> count >> ignored;
    if (count < 1) return;
    ar.EnsureAvailable(static_cast<std::uint64_t>(count), 4);
    // The bytes are read before the dimensions are judged, so the archive stands behind the block
    // even when the image is refused.
    const std::vector<std::uint8_t> bytes = ar.ReadBytes(static_cast<std::uint64_t>(count) * 4);
    // Computed in 64 bits, as a width and height from the archive can overflow 32 bits: 70000 by
    // 70000 already does.
    const std::int64_t area = std::int64_t{width} * height;
    if (width <= 0 || height <= 0 || area != count || area > vn::image::kMaxImagePixels) return;
    SkinPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.colour.resize(static_cast<std::size_t>(count));
    // Words are stored low byte first: the hex bytes 10 20 30 00 give 0x00302010, an opaque pixel.
    for (std::size_t i = 0; i < pixels.colour.size(); ++i)
        pixels.colour[i] = std::uint32_t{bytes[4 * i]} | (std::uint32_t{bytes[4 * i + 1]} << 8) |
                           (std::uint32_t{bytes[4 * i + 2]} << 16) | (std::uint32_t{bytes[4 * i + 3]} << 24);
    SetPixels(std::move(pixels));
}

void CSkinBitmap::Blit(CDC& dc, int x, int y, int width, int height, int source_x, int source_y) const
{
    if (pixels_.colour.empty()) return;
    const std::uint32_t* source = pixels_.colour.data();
    // Opaque pixels are copied, clear ones leave the target alone and the rest are blended in
    // display values. An image that holds a mask draws nothing here.
    BlitSpans(dc, x, y, width, height, source_x, source_y, width_, height_, [source](std::size_t i, std::uint32_t& d) {
        const std::uint32_t s = source[i];
        const std::uint32_t t = Transparency(s);
        if (t == 0)
            d = s & kColourBits;
        else if (t != 255)
            d = BlendWord(s, d, static_cast<int>(t), BlendDisplay);
    });
}

void CSkinBitmap::BlitGamma(CDC& dc, int x, int y, int width, int height, int source_x, int source_y) const
{
    if (pixels_.colour.empty()) return;
    const std::uint32_t* source = pixels_.colour.data();
    // Same cases as in Blit, but partly transparent pixels mix in linear light, with the
    // transparency rescaled to a linear weight.
    BlitSpans(dc, x, y, width, height, source_x, source_y, width_, height_, [source](std::size_t i, std::uint32_t& d) {
        const std::uint32_t s = source[i];
        const std::uint32_t t = Transparency(s);
        if (t == 0)
            d = s & kColourBits;
        else if (t != 255)
            d = BlendWord(s, d, LinearWeight(static_cast<int>(t)), BlendLinear);
    });
}

void CSkinBitmap::BlitMask(CDC& dc, int x, int y, int width, int height, int source_x, int source_y,
                           vn::gdi::COLORREF colour) const
{
    if (pixels_.mask.empty()) return;
    // Converted once, before the loop, to the channel order of the pixel words.
    const std::uint32_t c = vn::gdi::ColorToPixel(colour);
    const std::uint8_t* mask = pixels_.mask.data();
    BlitSpans(dc, x, y, width, height, source_x, source_y, width_, height_, [mask, c](std::size_t i, std::uint32_t& d) {
        // The mask is coverage, so it is inverted first: 255 paints the plain colour, 0 leaves the
        // target and 191 blends with transparency 64.
        const int t = 255 - mask[i];
        if (t == 0)
            d = c;
        else if (t != 255)
            d = BlendWord(c, d, LinearWeight(t), BlendLinear);
    });
}

std::uint32_t CSkinBitmap::GetPixel(int column, int row) const
{
    // The 0 returned outside the image also reads as an opaque black pixel, so callers can't tell
    // the two apart.
    if (pixels_.colour.empty() || column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
    return pixels_
        .colour[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)];
}

std::uint8_t CSkinBitmap::GetMaskValue(int column, int row) const
{
    // Outside the image the answer equals that of an uncovered pixel.
    if (pixels_.mask.empty() || column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
    return pixels_
        .mask[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)];
}

void CSkinBitmap::MakeGdiBitmap()
{
    // The copy is made once and kept until FreePixels deletes it.
    if (gdi_bitmap_.GetSafeHandle() || !HoldsPixels()) return;
    vn::gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width_;
    // A negative height makes the rows run from the top, so row y starts at stride times y.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = vn::gdi::BI_RGB;
    void* bits = nullptr;
    if (!gdi_bitmap_.Attach(vn::gdi::CreateDIBSection(nullptr, &info, vn::gdi::DIB_RGB_COLORS, &bits, nullptr, 0)) ||
        !bits)
        return;
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
    const std::size_t stride = (static_cast<std::size_t>(width_) * 3 + 3) & ~std::size_t{3};
    auto* rows = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = rows + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width_; ++x) {
            std::uint32_t word = 0;
            if (!pixels_.colour.empty()) {
                word = GetPixel(x, y);
                // Anything not fully opaque turns black.
                if (Transparency(word) != 0) word = 0;
            } else {
                // A mask has no colour, so its value goes into all three channels as grey.
                const std::uint32_t v = GetMaskValue(x, y);
                word = (v << 16) | (v << 8) | v;
            }
            // A 24-bit DIB stores blue, green, red, which is the word from its low byte upwards.
            row[3 * x] = static_cast<std::uint8_t>(word);
            row[3 * x + 1] = static_cast<std::uint8_t>(word >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(word >> 16);
        }
    }
}
