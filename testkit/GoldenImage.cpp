/*
 * Turns a painted surface into an image and compares an image pixel by pixel with a stored PNG, or
 * replaces that PNG when the environment asks for it. A check ends in one of three ways: the
 * golden is written, it cannot be read, or the two images are compared. The result is a flag with
 * a message, and the message stays empty when the comparison passes.
 */
#include "testkit/GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/image/PngCodec.h"

namespace vn::testkit {

// Only the exact text "1" switches updating on. An unset variable gives a null pointer, which must
// be tested before the string_view is built from it.
bool UpdatingGoldens()
{
    const char* value = std::getenv("VN_UPDATE_GOLDENS");
    return value && std::string_view(value) == "1";
}

vn::image::Image ImageOfSurface(const vn::gdi::Surface& surface)
{
    vn::image::Image image;
    image.width = surface.Width();
    image.height = surface.Height();
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // The surface's top byte is dropped and full alpha put in its place: 0x00123456 becomes
        // 0xFF123456.
        for (int x = 0; x < image.width; ++x) image.At(x, y) = 0xFF000000u | (surface.Pixel(x, y) & 0x00FFFFFF);
    }
    return image;
}

GoldenCheck CheckGolden(const vn::image::Image& actual, const std::filesystem::path& golden, GoldenOptions options)
{
    GoldenCheck check;
    std::string error;
    if (UpdatingGoldens()) {
        // With an error code the folder creation does not throw; if the folder is really missing,
        // the write below reports it.
        std::error_code ec;
        std::filesystem::create_directories(golden.parent_path(), ec);
        check.ok = vn::image::WritePngFile(golden, actual, &error);
        check.message = check.ok ? "golden written: " + golden.string() : "cannot write golden: " + error;
        return check;
    }
    vn::image::DecodeResult expected = vn::image::ReadPngFile(golden);
    if (!expected.Ok()) {
        check.message = "no golden (run with VN_UPDATE_GOLDENS=1 to make it): " + expected.error;
        return check;
    }
    const vn::image::Image& e = expected.image;
    std::size_t different = 0;
    int worst = 0;
    int firstX = -1, firstY = -1;
    if (e.width == actual.width && e.height == actual.height) {
        for (int y = 0; y < e.height; ++y) {
            for (int x = 0; x < e.width; ++x) {
                const std::uint32_t a = actual.At(x, y), b = e.At(x, y);
                int d = 0;
                // Shifts 0, 8 and 16 cover the three colour channels; alpha is not compared. For
                // 0xFF102030 against 0xFF102533 the differences are 3, 5 and 0, so d is 5.
                for (int shift = 0; shift < 24; shift += 8)
                    d = std::max(
                        d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
                worst = std::max(worst, d);
                if (d > options.tolerance) {
                    if (different == 0) {
                        firstX = x;
                        firstY = y;
                    }
                    ++different;
                }
            }
        }
        // An empty image would divide zero by zero, and a NaN share would fail the test below.
        // Three differing pixels of 2000 give 0.0015, which passes with a limit of 0.002 but not
        // with the default of 0.
        const double share =
            e.pixels.empty() ? 0 : static_cast<double>(different) / static_cast<double>(e.pixels.size());
        if (share <= options.maxDifferentShare) {
            check.ok = true;
            return check;
        }
        check.message = std::to_string(different) + " pixels differ by more than " + std::to_string(options.tolerance) +
                        " (largest difference " + std::to_string(worst) + ", first at " + std::to_string(firstX) + "," +
                        std::to_string(firstY) + ") from " + golden.string();
    } else {
        check.message = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                        " differs from " + std::to_string(e.width) + "x" + std::to_string(e.height) + " of " +
                        golden.string();
    }
#ifdef VN_BINARY_DIR
    // Only the golden's file name is kept, so goldens of the same name from different folders
    // share one output path.
    const std::filesystem::path out = std::filesystem::path(VN_BINARY_DIR) / "golden_failures" / golden.filename();
#else
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "golden_failures" / golden.filename();
#endif
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (vn::image::WritePngFile(out, actual, &error)) check.message += "; actual image: " + out.string();
    return check;
}

}  // namespace vn::testkit
