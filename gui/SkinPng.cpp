/*
 * Converts decoded PNG pixels into the skins' colour words or mask bytes, and back. Both readers
 * pass the codec's result to one conversion, and both writers encode through EncodeSkinPng, whose
 * empty result means there is nothing to write. Alpha is inverted in each direction, so a picture
 * written and read again keeps its words. Nothing is kept between calls.
 */
#include "gui/SkinPng.h"

#include "platform/image/PngCodec.h"
#include "platform/mfc/CFile.h"
#include "platform/win/Files.h"

namespace {

// A grey of 0 to 255 times this fills the three colour bytes without a carry and leaves the top
// byte 0: 0x80 gives 0x808080.
constexpr std::uint32_t kOpaqueGrey = 0x010101;

std::uint32_t Alpha(std::uint32_t argb)
{
    return argb >> 24;
}

SkinPixels Convert(const vn::image::DecodeResult& decoded, bool mask)
{
    SkinPixels out;
    // The early result has zero size and no pixels, so Empty() holds for it.
    if (!decoded.Ok() || decoded.image.Empty()) return out;
    const vn::image::Image& image = decoded.image;
    out.width = image.width;
    out.height = image.height;
    const std::size_t count = image.pixels.size();
    if (mask)
        out.mask.resize(count);
    else
        out.colour.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = image.pixels[i];
        const std::uint32_t r = (p >> 16) & 0xFF;
        const std::uint32_t g = (p >> 8) & 0xFF;
        const std::uint32_t b = p & 0xFF;
        // Already shifted to the top byte, ready to be combined with a colour: alpha 0x40 gives
        // 0xBF000000.
        const std::uint32_t transparency = (255 - Alpha(p)) << 24;
        switch (image.kind) {
        case vn::image::SourceKind::Grey:
            if (mask)
                out.mask[i] = static_cast<std::uint8_t>(r);
            else
                out.colour[i] = r * kOpaqueGrey;
            break;
        case vn::image::SourceKind::GreyAlpha:
            if (mask)
                out.mask[i] = static_cast<std::uint8_t>(r);
            else
                out.colour[i] = transparency | (r * kOpaqueGrey);
            break;
        // The alpha byte must be masked off, since 0xFF there would read as fully transparent:
        // 0xFF102030 becomes 0x00102030.
        case vn::image::SourceKind::Rgb:
            if (mask)
                out.mask[i] = static_cast<std::uint8_t>(b);
            else
                out.colour[i] = p & 0x00FFFFFF;
            break;
        case vn::image::SourceKind::Rgba:
            if (mask)
                out.mask[i] = static_cast<std::uint8_t>(g);
            else
                out.colour[i] = transparency | (p & 0x00FFFFFF);
            break;
        }
    }
    return out;
}

}  // namespace

SkinPixels ReadPngFile(const std::filesystem::path& file, bool mask)
{
    return Convert(vn::image::ReadPngFile(file), mask);
}

SkinPixels ReadPngMemory(std::span<const std::uint8_t> bytes, bool mask)
{
    return Convert(vn::image::ReadPng(bytes), mask);
}

std::vector<std::uint8_t> EncodeSkinPng(const SkinPixels& pixels, bool mask)
{
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    const auto count = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    if (mask) {
        // Too few pixels are refused because the span would run past their end; surplus ones are
        // ignored.
        if (pixels.mask.size() < count) return {};
        return vn::image::WriteGreyPng(pixels.width, pixels.height, std::span(pixels.mask.data(), count));
    }
    if (pixels.colour.size() < count) return {};
    vn::image::Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.kind = vn::image::SourceKind::Rgba;
    image.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t w = pixels.colour[i];
        // The inverse of the reader's step: 0xBF102030 becomes 0x40102030.
        image.pixels[i] = ((255 - (w >> 24)) << 24) | (w & 0x00FFFFFF);
    }
    return vn::image::WritePng(image);
}

bool WritePngFile(const std::filesystem::path& file, const SkinPixels& pixels, bool mask)
{
    const std::vector<std::uint8_t> bytes = EncodeSkinPng(pixels, mask);
    // An empty encoding stops here, before the file is touched.
    return !bytes.empty() && vn::win::WriteWholeFile(file, bytes);
}

bool WritePngMemory(CFile& file, const SkinPixels& pixels, bool mask)
{
    const std::vector<std::uint8_t> bytes = EncodeSkinPng(pixels, mask);
    if (bytes.empty()) return false;
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return true;
}
