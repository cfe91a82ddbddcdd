/*
 * Decodes uncompressed and bit-field BMP images, from a file, a file's bytes or a bare bitmap
 * header with its data, into 32-bit pixels with alpha in the top byte. ReadBmpFile loads the bytes
 * and hands them to ReadBmp, which checks the file header; ReadBmp and ReadDib both end in Decode.
 * Decode moves a cursor over header, masks and colour table, and checks ranges through Reader
 * before it reads them. Failures come back as a DecodeResult with an error text.
 */
#include "platform/image/BmpDecoder.h"

#include <array>
#include <bit>
#include <string>
#include <vector>

#include "platform/win/Files.h"

namespace vn::image {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Little-endian view of the input, which it does not own. Only Has checks bounds; the other
// accessors rely on the caller having done so.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Compares by subtraction because at + n could wrap around for a huge offset and appear to
    // fit.
    bool Has(std::size_t at, std::size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    std::uint32_t U16(std::size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const
    {
        // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach
        // the sign bit.
        return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) | (std::uint32_t(bytes_[at + 3]) << 24);
    }
    std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    const std::uint8_t* At(std::size_t at) const { return bytes_.data() + at; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

// A channel described by a bit mask: its shift and width.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    // Stretches the channel to 0..255 with rounding: the 5-bit value 16 gives (16 * 255 + 15) / 31
    // = 132, and 31 gives 255. An absent channel gives 0. The product is 64-bit because a wide
    // mask can yield values that would overflow 32 bits.
    std::uint32_t Scale(std::uint32_t word) const
    {
        if (bits == 0) return 0;
        const std::uint32_t v = (word & mask) >> shift;
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
    }
};

DecodeResult Fail(std::string why)
{
    DecodeResult r;
    r.error = std::move(why);
    return r;
}

// `header` is where the bitmap header starts; `pixelsAt` where the pixels
// start (0: right after the header and colour table).
DecodeResult Decode(const Reader& in, std::size_t header, std::size_t pixelsAt)
{
    if (!in.Has(header, 4)) return Fail("the bitmap header is missing");
    const std::uint32_t headerSize = in.U32(header);
    if (headerSize < kCoreHeaderBytes || !in.Has(header, headerSize)) return Fail("the bitmap header is cut short");
    const bool core = headerSize == kCoreHeaderBytes;
    // The fields read below for the longer header kind reach up to byte 16, so a size of 13 to 15
    // cannot hold them.
    if (!core && headerSize < 16) return Fail("unknown bitmap header");
    // 64-bit, so that negating the lowest 32-bit height and multiplying the sides cannot overflow.
    std::int64_t width, height;
    std::uint32_t planes, bpp, compression = kBiRgb, colorsUsed = 0;
    if (core) {
        width = in.U16(header + 4);
        height = static_cast<std::int16_t>(in.U16(header + 6));
        planes = in.U16(header + 8);
        bpp = in.U16(header + 10);
    } else {
        width = in.S32(header + 4);
        height = in.S32(header + 8);
        planes = in.U16(header + 12);
        bpp = in.U16(header + 14);
        // Fields are read only when the header is long enough to contain them; otherwise the
        // defaults above stand.
        if (headerSize >= 20) compression = in.U32(header + 16);
        if (headerSize >= 36) colorsUsed = in.U32(header + 32);
    }
    // A negative height marks rows stored from the top down.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1) return Fail("a bitmap must have one plane");
    // This limit must come before the stride and buffer sizes are worked out from the sides.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        return Fail("the bitmap has no size or is too large");
    if (compression == kBiRle8 || compression == kBiRle4)
        return Fail("run-length compressed bitmaps are not supported");
    const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    if (compression != kBiRgb && !bitfields)
        return Fail("unsupported bitmap compression " + std::to_string(compression));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Fail("unsupported bitmap depth of " + std::to_string(bpp) + " bits");
    if (bitfields && bpp != 16 && bpp != 32) return Fail("bit fields need 16 or 32 bits per pixel");

    std::size_t cursor = header + headerSize;
    Channel red, green, blue, alpha;
    // Default layouts when the bitmap brings no masks: 5 bits per channel in 16-bit pixels, 8 in
    // 32-bit ones. Alpha stays empty, which means opaque.
    if (bpp == 16) {
        red = Channel(0x7C00);
        green = Channel(0x03E0);
        blue = Channel(0x001F);
    } else if (bpp == 32) {
        red = Channel(0x00FF0000);
        green = Channel(0x0000FF00);
        blue = Channel(0x000000FF);
    }
    if (bitfields) {
        // The masks follow the info header, or sit inside a V2 or later one.
        const bool inside = headerSize >= 52;
        const std::size_t masksAt = inside ? header + 40 : cursor;
        const std::size_t count = compression == kBiAlphaBitfields || headerSize >= 56 ? 4 : 3;
        if (!in.Has(masksAt, 12)) return Fail("the bitmap's colour masks are missing");
        red = Channel(in.U32(masksAt));
        green = Channel(in.U32(masksAt + 4));
        blue = Channel(in.U32(masksAt + 8));
        if (count == 4 && in.Has(masksAt + 12, 4)) alpha = Channel(in.U32(masksAt + 12));
        // Masks stored after the header push back whatever follows them. Without this step, pixels
        // located by the cursor would start 12 or 16 bytes too early.
        if (!inside) cursor += count == 4 && compression == kBiAlphaBitfields ? 16 : 12;
    } else if (bpp == 32 && headerSize >= 56) {
        // V3 or later headers may name an alpha mask even without bit fields.
        alpha = Channel(in.U32(header + 52));
        // An alpha mask that shares bits with a colour cannot be real alpha, so it is dropped and
        // the image is treated as opaque.
        if (alpha.mask & (red.mask | green.mask | blue.mask)) alpha = Channel();
    }

    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        const std::uint32_t maxColors = 1u << bpp;
        // Zero means a full table, and larger counts are capped: 4 bits per pixel allow at most 16
        // entries.
        std::uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const std::size_t entry = core ? 3 : 4;
        if (!in.Has(cursor, count * entry)) {
            // Some writers leave the table short; take what is there.
            count = static_cast<std::uint32_t>((in.Size() > cursor ? in.Size() - cursor : 0) / entry);
            if (count == 0) return Fail("the bitmap's colour table is missing");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = in.At(cursor + i * entry);
            // Entries are stored blue, green, red. A fourth byte, if present, is skipped and the
            // colour is made opaque.
            palette.push_back(0xFF000000u | (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0]);
        }
        cursor += count * entry;
    }
    if (pixelsAt == 0) pixelsAt = cursor;

    // Rows are padded to whole 4-byte groups: 3 pixels of 24 bits take 9 bytes but occupy (72 +
    // 31) / 32 * 4 = 12.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const std::size_t need = stride * static_cast<std::size_t>(height);
    // This one check covers the row reads in the loop below, which do no checking of their own.
    if (!in.Has(pixelsAt, need)) return Fail("the file ends inside the bitmap's pixels");

    DecodeResult result;
    Image& image = result.image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.kind = alpha.bits ? SourceKind::Rgba : SourceKind::Rgb;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < image.height; ++y) {
        // Rows are normally stored bottom-up: in an image of height 3, output row 0 comes from
        // file row 2.
        const int fileRow = topDown ? y : image.height - 1 - y;
        const std::uint8_t* row = in.At(pixelsAt + stride * static_cast<std::size_t>(fileRow));
        for (int x = 0; x < image.width; ++x) {
            std::uint32_t word;
            if (bpp <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bpp;
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits per pixel, x =
                // 2 takes the upper half of byte 1 (shift 4) and x = 3 the lower half (shift 0).
                const unsigned shift = 8 - bpp - static_cast<unsigned>(bit % 8);
                const std::uint32_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                word = index < palette.size() ? palette[index] : 0xFF000000u;  // missing entries show black
            } else if (bpp == 24) {
                const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
                word = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            } else {
                const std::uint8_t* p = row + (bpp / 8) * static_cast<std::size_t>(x);
                const std::uint32_t raw = bpp == 16 ? (p[0] | (p[1] << 8))
                                                    : (p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24));
                // Alpha is stored beside the colours without multiplying them by it.
                const std::uint32_t a = alpha.bits ? alpha.Scale(raw) : 255;
                word = (a << 24) | (red.Scale(raw) << 16) | (green.Scale(raw) << 8) | blue.Scale(raw);
            }
            image.At(x, y) = word;
        }
    }
    return result;
}

}  // namespace

DecodeResult ReadBmp(std::span<const std::uint8_t> bytes)
{
    Reader in(bytes);
    if (!in.Has(0, kFileHeaderBytes) || bytes[0] != 'B' || bytes[1] != 'M') return Fail("not a BMP image");
    const std::uint32_t offset = in.U32(10);
    // The offset counts from the start of the file. A nonzero one must leave room for the file
    // header and the smallest bitmap header, 14 + 12 = 26 bytes; zero is passed on and makes
    // Decode use its cursor.
    if (offset != 0 && (offset < kFileHeaderBytes + kCoreHeaderBytes || offset >= bytes.size()))
        return Fail("the bitmap's pixel offset lies outside the file");
    return Decode(in, kFileHeaderBytes, offset);
}

// Takes data that starts directly at the bitmap header. With no stored pixel offset, the pixels
// are expected right after the header, masks and colour table.
DecodeResult ReadDib(std::span<const std::uint8_t> bytes)
{
    return Decode(Reader(bytes), 0, 0);
}

DecodeResult ReadBmpFile(const std::filesystem::path& file)
{
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes = vn::win::ReadWholeFile(file, &error);
    if (!bytes) return Fail("cannot read " + file.string() + ": " + error);
    DecodeResult result = ReadBmp(*bytes);
    // Puts the file name before a decoding error, as the read error above already does.
    if (!result.Ok()) result.error = file.string() + ": " + result.error;
    return result;
}

}  // namespace vn::image
