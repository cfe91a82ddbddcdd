/*
 * Loads a bitmap and settles the alpha of its pixels from one source: a mask file beside it, else
 * the colour at a chosen pixel, else full opacity. The mask wins, so the key goes unused whenever
 * the mask file exists. A read error in either file comes back in decoded.error.
 */
#include "platform/image/MaskCompanion.h"

#include "platform/image/BmpDecoder.h"
#include "platform/win/Files.h"

namespace vn::image {

std::filesystem::path MaskCompanionPath(const std::filesystem::path& image)
{
    std::filesystem::path p = image;
    // Only the last extension goes: a.b.bmp gives a.b_mask.bmp.
    p.replace_extension();
    p += "_mask.bmp";
    return p;
}

SkinBitmapResult LoadBmpWithTransparency(const std::filesystem::path& file, std::optional<TransparentPixel> key)
{
    SkinBitmapResult result;
    result.decoded = ReadBmpFile(file);
    if (!result.decoded.Ok()) return result;
    Image& image = result.decoded.image;
    const std::filesystem::path maskPath = MaskCompanionPath(file);
    if (vn::win::FileExists(maskPath)) {
        DecodeResult mask = ReadBmpFile(maskPath);
        if (!mask.Ok()) {
            result.decoded.error = "mask " + mask.error;
            return result;
        }
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                std::uint32_t& p = image.At(x, y);
                std::uint32_t transparency = 0;
                if (x < mask.image.width && y < mask.image.height) transparency = (mask.image.At(x, y) >> 16) & 0xFF;
                // Replaces the alpha the bitmap had: mask red 0x40 gives alpha 255 - 64 = 191.
                p = (p & 0x00FFFFFF) | ((255 - transparency) << 24);
            }
        }
        image.kind = SourceKind::Rgba;
        result.source = TransparencySource::MaskFile;
        return result;
    }
    // Without a mask, alpha stored in the bitmap itself is dropped.
    for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
    if (key && key->x >= 0) {
        result.source = TransparencySource::KeyColour;
        if (key->x < image.width && key->y >= 0 && key->y < image.height) {
            // A copy, because the loop below also rewrites the key pixel itself.
            const std::uint32_t colour = image.At(key->x, key->y) & 0x00FFFFFF;
            for (std::uint32_t& p : image.pixels) {
                if ((p & 0x00FFFFFF) == colour) p = colour;  // alpha 0
            }
            image.kind = SourceKind::Rgba;
        }
    }
    return result;
}

}  // namespace vn::image
