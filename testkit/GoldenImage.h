#pragma once
// Test helper: compares a painted image with a golden PNG under version
// control. With the environment variable VN_UPDATE_GOLDENS=1 the golden is
// written instead (and the check reports that it did), so goldens change
// only when someone asks for it; a missing golden is a failure otherwise.
// On a mismatch the actual image is written beside the test binary's tree
// (golden_failures/) for inspection.
//
//   auto check = vn::testkit::CheckGolden(image, golden_path, {.tolerance = 0});
//   EXPECT_TRUE(check.ok) << check.message;

#include <filesystem>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/image/Image.h"

namespace vn::testkit {

struct GoldenOptions {
    int tolerance = 0;             // largest channel difference that still counts as equal
    double maxDifferentShare = 0;  // share of pixels allowed beyond the tolerance (anti-aliased text)
};

struct GoldenCheck {
    bool ok = false;
    std::string message;
};

GoldenCheck CheckGolden(const vn::image::Image& actual, const std::filesystem::path& golden,
                        GoldenOptions options = {});

// The surface's pixels as an opaque image (monochrome and 24-bit alike).
vn::image::Image ImageOfSurface(const vn::gdi::Surface& surface);

bool UpdatingGoldens();

}  // namespace vn::testkit
