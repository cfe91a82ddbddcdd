// The built plug-in's editor, as a host loads the library and shows it on
// an X display (a private Xvfb; skipped, saying why, without one).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vst2/AEffect.h"
#include "platform/vst2/Opcodes.h"
#include "testkit/ToolProcess.h"
#include "tests/platform/x11/TestDisplay.h"

// Xlib last: its macros.
#include "tests/platform/x11/TestHost.h"

using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

namespace {

// The default project's editor.
constexpr int kWidth = 600, kHeight = 200;
constexpr unsigned long kHostBackground = 0x406080;
constexpr uint32_t kWindowColour = 0x00FFFFFF;
// The top of the gradient of deliverables/skins/synth/background.png.
constexpr uint32_t kSkinBackgroundTop = 0x00262C38;

intptr_t HostCallback(AEffect*, int32_t opcode, intptr_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

intptr_t Dispatch(AEffect* e, int32_t opcode, intptr_t value = 0, void* ptr = nullptr)
{
    return e->dispatcher(e, opcode, 0, value, ptr, 0.0f);
}

}  // namespace

TEST(VnVstEditor, TheLibrarysEditorShowsItsBackgroundInTheHostsWindow)
{
    VN_NEED_DISPLAY();
    setenv("DISPLAY", TestDisplay::Name()->c_str(), 1);
    TestHost host(*TestDisplay::Name(), kWidth + 40, kHeight + 40);
    ASSERT_TRUE(host.Ok());
    XSetWindowBackground(host.d, host.window, kHostBackground);
    XClearWindow(host.d, host.window);

    void* lib = dlopen(tooltest::BuildPath("vn_vst.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(&HostCallback);
    ASSERT_NE(effect, nullptr);
    Dispatch(effect, effOpen);
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(Dispatch(effect, effEditGetRect, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    EXPECT_EQ(rect->bottom - rect->top, kHeight);

    void* window = host.ParentArgument();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "closed by effEditClose" : "closed with the plug-in");
        ASSERT_EQ(Dispatch(effect, effEditOpen, 0, window), 1);
        Dispatch(effect, effEditIdle);
        const std::vector<::Window> children = host.Children(host.window);
        ASSERT_EQ(children.size(), 1u);
        const std::vector<uint32_t> shown = host.Read(children[0], kWidth, kHeight);
        ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
        // The panel: the synth's own skin behind its faces (the window
        // colour only in the readouts), the host's background nowhere.
        EXPECT_EQ(shown[2 * kWidth + 2], kSkinBackgroundTop);
        const auto window_colour = std::count(shown.begin(), shown.end(), kWindowColour);
        EXPECT_LT(window_colour, kWidth * kHeight / 10);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), static_cast<uint32_t>(kHostBackground)), 0);
        if (round == 0) Dispatch(effect, effEditClose);
        if (round == 1) Dispatch(effect, effClose);
        EXPECT_TRUE(host.Children(host.window).empty());
    }
    EXPECT_EQ(dlclose(lib), 0);
}
