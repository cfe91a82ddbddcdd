/*
 * Decodes PNG data from memory into 32-bit pixel words and encodes pixels back into PNG bytes,
 * with libpng doing the format work. Both directions hand libpng a shared IoState through its
 * callbacks: reads advance a position in the input, writes append to a vector, and errors leave
 * their text there. Each libpng run sits in a small function that calls setjmp first, so an error
 * becomes a false return, and the caller, which owns the C++ objects, turns it into a message. The
 * file functions are thin wrappers over the memory ones.
 */
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "platform/win/Files.h"

namespace vn::image {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kErrorTextBytes = 200;

// What the libpng callbacks share. Plain data only: the callbacks leave by
// longjmp, which must not skip destructors.
struct IoState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Stays at or below size; ReadFromMemory relies on this when it subtracts.
    std::size_t position = 0;
    std::vector<std::uint8_t>* out = nullptr;
    // Starts zeroed, and copies stop one byte short of the end, so the text is terminated even
    // when it is cut.
    char error[kErrorTextBytes] = {};
};

// libpng requires that its error handler does not return, so this jumps back to the setjmp in
// ReadAll or WriteAll.
void OnError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<IoState*>(png_get_error_ptr(png));
    // The first message wins: ReadFromMemory stores its text before calling png_error, and the
    // second visit here leaves it alone.
    if (state && state->error[0] == 0) std::strncpy(state->error, message ? message : "error", kErrorTextBytes - 1);
    png_longjmp(png, 1);
}

// Warnings do not stop libpng, so they are swallowed and the image is still read or written.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* state = static_cast<IoState*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding to position, which could overflow. With size
    // 100 and position 90, a request for 20 fails because 20 > 10.
    if (count > state->size - state->position) {
        std::strncpy(state->error, "the data ends inside the image", kErrorTextBytes - 1);
        png_error(png, "the data ends inside the image");
    }
    std::memcpy(out, state->data + state->position, count);
    state->position += count;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count)
{
    auto* state = static_cast<IoState*>(png_get_io_ptr(png));
    try {
        state->out->insert(state->out->end(), data, data + count);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void FlushNothing(png_structp) {}

// The high-level read. No C++ object lives in this frame.
bool ReadAll(png_structp png, png_infop info, IoState* state)
{
    // An error inside the calls below comes back here with a nonzero value. The jump is valid only
    // while this frame is active, so the libpng calls that may fail stay in this function.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, state, ReadFromMemory);
    // Must precede png_read_png, so that an oversized header is refused before memory is taken for
    // its rows.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // The transforms bring the formats to 8-bit samples: 16-bit ones are cut down, packed ones are
    // spread to a byte each, palettes become RGB and a transparency chunk becomes an alpha
    // channel. The caller then has just 1 to 4 channels to handle.
    png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
    return true;
}

// Frees the libpng structures on each way out of the caller. The decoded rows belong to them, so
// pixels must be copied out before this goes out of scope.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs()
    {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs()
    {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool WriteAll(png_structp png, png_infop info, IoState* state, int width, int height, int colorType, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, state, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// Shared by the RGBA and grey writers. `samples` must hold height rows of width * channels bytes
// without padding; the callers check this, not this function.
std::vector<std::uint8_t> Encode(int width, int height, int colorType, int channels,
                                 const std::vector<std::uint8_t>& samples, std::string* error)
{
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        if (error) *error = "the image has no size or is too large";
        return out;
    }
    IoState state;
    state.out = &out;
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        if (error) *error = "cannot start the PNG writer";
        return {};
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // Bytes from one row to the next: 100 RGBA pixels make 400.
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // The cast drops const only because libpng takes mutable row pointers; with the identity
    // transform the samples are just read.
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(samples.data() + stride * static_cast<std::size_t>(y));
    if (!WriteAll(s.png, s.info, &state, width, height, colorType, rows.data())) {
        if (error) *error = std::string("cannot write the PNG image: ") + state.error;
        // Returns a fresh empty vector because `out` may already hold part of a file.
        return {};
    }
    return out;
}

}  // namespace

DecodeResult ReadPng(std::span<const std::uint8_t> bytes)
{
    DecodeResult result;
    // The length is tested first so that png_sig_cmp does not read past a short input.
    if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
        result.error = "not a PNG image";
        return result;
    }
    IoState state;
    state.data = bytes.data();
    state.size = bytes.size();
    // Declared after `state`, so it is destroyed first, while the error pointer libpng holds is
    // still valid.
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        result.error = "cannot start the PNG reader";
        return result;
    }
    if (!ReadAll(s.png, s.info, &state)) {
        result.error = std::string("damaged PNG image: ") + (state.error[0] ? state.error : "unreadable");
        return result;
    }
    const int width = static_cast<int>(png_get_image_width(s.png, s.info));
    const int height = static_cast<int>(png_get_image_height(s.png, s.info));
    const int channels = png_get_channels(s.png, s.info);
    const int bitDepth = png_get_bit_depth(s.png, s.info);
    png_bytepp rows = png_get_rows(s.png, s.info);
    // Sides within the limit can still hold too many pixels: 16384 x 16384 is 2^28, over the 2^26
    // allowed, while 8192 x 8192 just fits. The product is taken in 64 bits.
    if (width <= 0 || height <= 0 || !rows || bitDepth != 8 || channels < 1 || channels > 4 ||
        static_cast<std::int64_t>(width) * height > kMaxImagePixels) {
        result.error = "PNG image of an unsupported layout or size";
        return result;
    }
    Image& image = result.image;
    image.width = width;
    image.height = height;
    static constexpr SourceKind kKinds[] = {SourceKind::Grey, SourceKind::GreyAlpha, SourceKind::Rgb, SourceKind::Rgba};
    // Channels are counted after expansion, so a palette image reports Rgb, or Rgba when it has
    // transparency.
    image.kind = kKinds[channels - 1];
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const png_bytep row = rows[y];
        for (int x = 0; x < width; ++x) {
            const png_bytep p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
            std::uint32_t a = 255, r, g, b;
            switch (channels) {
            case 1:
                r = g = b = p[0];
                break;
            case 2:
                r = g = b = p[0];
                a = p[1];
                break;
            case 3:
                r = p[0];
                g = p[1];
                b = p[2];
                break;
            default:
                r = p[0];
                g = p[1];
                b = p[2];
                a = p[3];
                break;
            }
            // An RGB pixel 0x10, 0x20, 0x30 becomes 0xFF102030, since `a` keeps its initial 255.
            image.At(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return result;
}

DecodeResult ReadPngFile(const std::filesystem::path& file)
{
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes = vn::win::ReadWholeFile(file, &error);
    if (!bytes) {
        DecodeResult result;
        result.error = "cannot read " + file.string() + ": " + error;
        return result;
    }
    DecodeResult result = ReadPng(*bytes);
    if (!result.Ok()) result.error = file.string() + ": " + result.error;
    return result;
}

std::vector<std::uint8_t> WritePng(const Image& image, std::string* error)
{
    // Negative sides count as 0 here. An image of no size and no pixels passes this test and is
    // refused by Encode.
    if (image.pixels.size() !=
        static_cast<std::size_t>(std::max(image.width, 0)) * static_cast<std::size_t>(std::max(image.height, 0))) {
        if (error) *error = "the pixels do not match the image size";
        return {};
    }
    std::vector<std::uint8_t> samples;
    samples.reserve(image.pixels.size() * 4);
    for (std::uint32_t p : image.pixels) {
        // PNG wants the bytes in the order R, G, B, A: 0x80102030 is stored as 10 20 30 80.
        samples.push_back(static_cast<std::uint8_t>(p >> 16));
        samples.push_back(static_cast<std::uint8_t>(p >> 8));
        samples.push_back(static_cast<std::uint8_t>(p));
        samples.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    return Encode(image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 4, samples, error);
}

std::vector<std::uint8_t> WriteGreyPng(int width, int height, std::span<const std::uint8_t> grey, std::string* error)
{
    if (width <= 0 || height <= 0 ||
        grey.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        if (error) *error = "the samples do not match the image size";
        return {};
    }
    return Encode(width, height, PNG_COLOR_TYPE_GRAY, 1, std::vector<std::uint8_t>(grey.begin(), grey.end()), error);
}

bool WritePngFile(const std::filesystem::path& file, const Image& image, std::string* error)
{
    std::vector<std::uint8_t> bytes = WritePng(image, error);
    // A finished PNG has at least its signature, so empty means failure, and WritePng has already
    // set the error.
    if (bytes.empty()) return false;
    return vn::win::WriteWholeFile(file, bytes, error);
}

}  // namespace vn::image
