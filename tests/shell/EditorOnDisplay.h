#pragma once
// The plug-in's editor opened in a real X window, as a host opens it, and
// what it shows there checked against a golden image.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/image/Image.h"
#include "testkit/GoldenImage.h"
#include "tests/shell/EditorRig.h"

// Xlib last: its macros.
#include "tests/platform/x11/TestHost.h"

namespace shell_test {

// The one window the editor makes in the host's window once it opens and
// idles; 0, with the failure recorded, when it does not.
inline ::Window OpenEditorIn(vn::x11::test::TestHost& host, Plugin& p)
{
    if (p.Dispatch(effEditOpen, 0, 0, host.ParentArgument()) != 1) {
        ADD_FAILURE() << "the editor does not open: " << EditorOf(p).OpenError();
        return 0;
    }
    p.Dispatch(effEditIdle);
    const std::vector<::Window> children = host.Children(host.window);
    if (children.size() != 1u) {
        ADD_FAILURE() << "the editor made " << children.size() << " windows, not one";
        return 0;
    }
    return children[0];
}

// The editor's window read back from the display, width × height, matches
// the golden image (a path in the source tree).
inline void ExpectShows(const vn::x11::test::TestHost& host, ::Window editor, int width, int height,
                        const std::filesystem::path& golden, const vn::testkit::GoldenOptions& options)
{
    const vn::image::Image image = host.ReadImage(editor, width, height);
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(width * height));
    const auto check = vn::testkit::CheckGolden(image, std::filesystem::path(VN_SOURCE_DIR) / golden, options);
    EXPECT_TRUE(check.ok) << check.message;
}

}  // namespace shell_test
