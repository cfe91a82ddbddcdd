// A hosted VST 2 plug-in's own editor inside our editor on a real X display
// (a private Xvfb): the "VST Plugin" module's panel view gives the plug-in
// a child window of ours, and the plug-in's editor is closed before its
// window and the plug-in go. Skips, saying why, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/Sanitizers.h"
#if VN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "document/Ctl_VST_Plugin.h"
#include "gui/CControlClient_vst2.h"
#include "platform/x11/Presenter.h"
#include "registry/ModuleRegistry.h"
#include "testkit/MessageCapture.h"
#include "testkit/PanelRig.h"
#include "tests/platform/x11/TestDisplay.h"
#include "tests/shell/EditorRig.h"

// Xlib last: its macros.
#include "tests/platform/x11/TestHost.h"

using namespace shell_test;
using vn::x11::test::TestDisplay;
using vn::x11::test::TestHost;

namespace {

constexpr int kWidth = 500, kHeight = 400;
// dpf-plugins-vst: one with an editor of its own, one without.
constexpr const char16_t* kWithEditor = u"/usr/lib/vst/3BandEQ-vst.so";
constexpr const char16_t* kWithoutEditor = u"/usr/lib/vst/Kars-vst.so";

void* WindowArgument(::Window w)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(w));
}

std::unique_ptr<Ctl_VST_Plugin> HostedModule(const char16_t* path)
{
    std::unique_ptr<Ctl_VST_Plugin> module(
        dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin"))));
    if (module) module->LoadPlugin(CString(path));
    return module;
}

// Every editor that opens shows the module's panel view.
class ScopedModulePanel {
public:
    explicit ScopedModulePanel(Ctl_VST_Plugin& module)
    {
        vn_vst_editor::SetPanelViewFactory(
            [&module](PluginProject&, CVisualOb& host) { module.CreatePanelView(&host); });
    }
    ~ScopedModulePanel() { vn_vst_editor::SetPanelViewFactory({}); }
};

struct Session {
    RecordingHost vst_host;
    ScopedProject project{EditorProject(kWidth, kHeight)};
    ScopedDisplayVariable display{TestDisplay::Name()};
};

CControlClient_vst2* ClientIn(CVisualOb& view)
{
    CControlClient_vst2* found = nullptr;
    auto children = view.NewChildIterator();
    for (children->First(); !children->IsDone(); children->Next())
        if (auto* client = dynamic_cast<CControlClient_vst2*>(children->Current())) found = client;
    return found;
}

}  // namespace

TEST(HostedEditorOnDisplay, OpensInAChildWindowOfOursAndClosesBeforeThePluginGoes)
{
    VN_NEED_DISPLAY();
    Session s;
    TestHost host(*TestDisplay::Name(), kWidth + 40, kHeight + 40);
    ASSERT_TRUE(host.Ok());
    // The plug-in's editor keeps strings of its own to the end of the
    // process; held mapped, they stay the plug-in's for the leak checker.
    static void* const kept_mapped = dlopen("/usr/lib/vst/3BandEQ-vst.so", RTLD_NOW | RTLD_NODELETE);
    (void)kept_mapped;
    std::unique_ptr<Ctl_VST_Plugin> module = HostedModule(kWithEditor);
    ASSERT_TRUE(module && module->Plugin().IsLoaded());
    ASSERT_TRUE(module->Plugin().HasEditor());
    const LoadedVstPlugin::Rect rect = module->Plugin().GetEditorRect();
    const ScopedModulePanel panel(*module);
    auto p = MakePlugin();
    ASSERT_TRUE(p);

#if VN_ADDRESS_SANITIZER
    // What the editor's drawing libraries keep, loaded and unloaded by the
    // plug-in, is neither the plug-in's nor ours for the leak checker.
    __lsan::ScopedDisabler not_ours;
#endif
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, WindowArgument(host.window)), 1) << EditorOf(*p).OpenError();
    p->Dispatch(effEditIdle);
    CControlClient_vst2* client = ClientIn(EditorOf(*p).GetView());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetMeasuredSize(), CSize(rect.right - rect.left, rect.bottom - rect.top));
    EXPECT_TRUE(module->Plugin().IsEditorOpen());
    const ::Window embedded = client->EditorWindow();
    ASSERT_NE(embedded, 0u);
    // Ours sits in the editor's window, and the plug-in made its own inside.
    const ::Window editor = EditorOf(*p).GetPresenter()->Window();
    const std::vector<::Window> ours = host.Children(editor);
    EXPECT_NE(std::find(ours.begin(), ours.end(), embedded), ours.end());
    XSync(host.d, False);
    EXPECT_FALSE(host.Children(embedded).empty()) << "the plug-in's editor window";

    // A second panel view while the editor shows is refused.
    {
        vn::testkit::MessageCapture messages;
        vn::testkit::PanelWindow other(100, 100);
        module->CreatePanelView(static_cast<CVisualOb*>(&other));
        EXPECT_EQ(messages.Last().text, u"Can't open VST Panel twice");
        EXPECT_EQ(ClientIn(other), nullptr);
    }
    p->Dispatch(effEditClose);
    EXPECT_FALSE(module->Plugin().IsEditorOpen()) << "closed while its window still existed";
    EXPECT_TRUE(module->Plugin().IsLoaded());
    p.reset();
    module.reset();  // the plug-in unloads with no editor open
}

TEST(HostedEditorOnDisplay, APluginWithoutAnEditorGetsNoEditorWindow)
{
    VN_NEED_DISPLAY();
    Session s;
    TestHost host(*TestDisplay::Name(), kWidth + 40, kHeight + 40);
    ASSERT_TRUE(host.Ok());
    std::unique_ptr<Ctl_VST_Plugin> module = HostedModule(kWithoutEditor);
    ASSERT_TRUE(module && module->Plugin().IsLoaded());
    ASSERT_FALSE(module->Plugin().HasEditor());
    const ScopedModulePanel panel(*module);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, WindowArgument(host.window)), 1) << EditorOf(*p).OpenError();
    EXPECT_EQ(ClientIn(EditorOf(*p).GetView()), nullptr);
    EXPECT_FALSE(module->Plugin().IsEditorOpen());
    p->Dispatch(effEditClose);
}
