// A hosted VST 2 plug-in's own editor inside our editor on a real X display
// (a private Xvfb): the "VST Plugin" module's panel view gives the plug-in
// a child window of ours, and the plug-in's editor is closed before its
// window and the plug-in go. Skips, saying why, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/Sanitizers.h"
#if VN_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include "document/CContainer.h"
#include "document/Ctl_VST_Plugin.h"
#include "document/DocumentCodes.h"
#include "document/DocumentRecord.h"
#include "gui/CControlClient_vst2.h"
#include "gui/CMyView.h"
#include "gui/ControlClient_automation2.h"
#include "gui/PatchAutomationDecorator_ui.h"
#include "gui/ScrollDecorator.h"
#include "platform/x11/Presenter.h"
#include "registry/ModuleRegistry.h"
#include "testkit/MessageCapture.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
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

#if VN_ADDRESS_SANITIZER
// The editor draws through Mesa's software GL, which reaches LLVM's thread
// locals through __tls_get_addr. When that block lands 16 bytes into a page,
// the sanitizer takes the heap header before it for an old glibc's TLS header
// and records a garbage range, which its leak scan at exit then reads and
// dies on. A process that opened such an editor skips that one scan.
std::atomic<bool> opened_gl_editor{false};
#endif

// The plug-in's editor keeps strings of its own to the end of the process;
// held mapped, they stay the plug-in's for the leak checker.
void HoldTheGlEditorPlugin()
{
    static void* const kept_mapped = dlopen("/usr/lib/vst/3BandEQ-vst.so", RTLD_NOW | RTLD_NODELETE);
    (void)kept_mapped;
#if VN_ADDRESS_SANITIZER
    opened_gl_editor = true;
#endif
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

// The first visual of that class at or below `view`, depth first.
template <class T>
T* VisualBelow(CVisualOb& view)
{
    if (auto* found = dynamic_cast<T*>(&view)) return found;
    auto children = view.NewChildIterator();
    for (children->First(); !children->IsDone(); children->Next())
        if (T* found = VisualBelow<T>(*children->Current())) return found;
    return nullptr;
}

CControlClient_vst2* ClientBelow(CVisualOb& view)
{
    return VisualBelow<CControlClient_vst2>(view);
}

template <class T>
T* AncestorOf(CVisualOb& visual)
{
    for (CVisualOb* v = visual.GetParent(); v; v = v->GetParent())
        if (auto* found = dynamic_cast<T*>(v)) return found;
    return nullptr;
}

Ctl_VST_Plugin* ModuleOf(CVisualOb& visual)
{
    for (CVisualOb* v = &visual; v; v = v->GetParent())
        if (auto* module = dynamic_cast<Ctl_VST_Plugin*>(v->GetUG())) return module;
    return nullptr;
}

// Every window below `of` on the display.
std::vector<::Window> Descendants(const TestHost& host, ::Window of)
{
    std::vector<::Window> all;
    for (::Window child : host.Children(of)) {
        all.push_back(child);
        const std::vector<::Window> below = Descendants(host, child);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

constexpr DocRect kModuleOnPanel{30, 40, 50, 60};

// A stored project whose patch holds a "VST Plugin" module running the
// plug-in with an editor, found among the project's files by its name.
std::vector<uint8_t> ProjectWithHostedEditor()
{
    const CString path(kWithEditor);
    const CString name(u"3BandEQ-vst.so");
    ModuleRegistry::Instance().RegisterModuleFile(CString(), name, path);
    vn::testkit::ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    auto* module = dynamic_cast<Ctl_VST_Plugin*>(b.AddModule(patch, CString(u"VST Plugin"), CString(u"EQ")));
    if (!module) return {};
    module->SetFileName(name);
    module->LoadPlugin(path);
    module->SetRect(VIEW_PANEL, kModuleOnPanel);
    DocumentSettings settings;
    settings.uniqueId = CString(u"HoEd");
    settings.editorWidth = kWidth;
    settings.editorHeight = kHeight;
    return b.StoreDocument(settings);
}

}  // namespace

#if VN_ADDRESS_SANITIZER
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off()
{
    return opened_gl_editor ? 1 : 0;
}
#endif

TEST(HostedEditorOnDisplay, AProjectsPluginShowsItsEditorInsideThePatchPanel)
{
    VN_NEED_DISPLAY();
    RecordingHost vst_host;
    ScopedDisplayVariable display{TestDisplay::Name()};
    TestHost host(*TestDisplay::Name(), kWidth + 40, kHeight + 40);
    ASSERT_TRUE(host.Ok());
    HoldTheGlEditorPlugin();
    const std::vector<uint8_t> stored = ProjectWithHostedEditor();
    ASSERT_FALSE(stored.empty());
    ScopedProject project(stored);
    auto p = MakePlugin();
    ASSERT_TRUE(p);

#if VN_ADDRESS_SANITIZER
    __lsan::ScopedDisabler not_ours;
#endif
    // Opened twice: closed by the host, then with the editor still open
    // when the instance goes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "closed by effEditClose" : "closed with the instance");
        ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host.ParentArgument()), 1) << EditorOf(*p).OpenError();
        p->Dispatch(effEditIdle);
        CControlClient_vst2* client = ClientBelow(EditorOf(*p).GetView());
        ASSERT_NE(client, nullptr);
        // In the patch's own panel: its view under its automation decorator
        // (the plug-in's editor asks for no scroll decorator).
        CMyView* view = AncestorOf<CMyView>(*client);
        ASSERT_NE(view, nullptr);
        EXPECT_NE(AncestorOf<PatchAutomationDecorator_ui>(*view), nullptr);
        EXPECT_EQ(AncestorOf<ScrollDecorator>(*view), nullptr);
        Ctl_VST_Plugin* module = ModuleOf(*client);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(module->Plugin().IsLoaded());
        EXPECT_TRUE(module->Plugin().IsEditorOpen());
        const LoadedVstPlugin::Rect rect = module->Plugin().GetEditorRect();
        EXPECT_EQ(client->GetMeasuredSize(), CSize(rect.right - rect.left, rect.bottom - rect.top));

        // Ours lies inside the editor's window, and the plug-in made its own
        // inside ours.
        const ::Window embedded = client->EditorWindow();
        ASSERT_NE(embedded, 0u);
        const ::Window editor = EditorOf(*p).GetPresenter()->Window();
        const std::vector<::Window> below = Descendants(host, editor);
        EXPECT_NE(std::find(below.begin(), below.end(), embedded), below.end());
        EXPECT_FALSE(host.Children(embedded).empty()) << "the plug-in's editor window";
        // Where the panel placed the client, in the module's frame.
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        ASSERT_TRUE(XGetGeometry(host.d, embedded, &root, &x, &y, &w, &h, &border, &depth));
        int ex = 0, ey = 0;
        ::Window child = 0;
        XTranslateCoordinates(host.d, embedded, editor, 0, 0, &ex, &ey, &child);
        const CRect placed = client->GetRectInWindow();
        EXPECT_EQ(CPoint(ex, ey), placed.TopLeft());
        EXPECT_GE(placed.left, kModuleOnPanel.left);
        EXPECT_GE(placed.top, kModuleOnPanel.top);
        EXPECT_EQ(CSize(static_cast<int>(w), static_cast<int>(h)), placed.Size());

        if (round == 0) {
            p->Dispatch(effEditClose);
            EXPECT_FALSE(module->Plugin().IsEditorOpen());
            EXPECT_TRUE(module->Plugin().IsLoaded());
        } else {
            p.reset();  // the editor closes before the plug-in unloads
        }
        EXPECT_TRUE(host.Children(host.window).empty()) << "no window of ours or the plug-in's is left";
    }
}

TEST(HostedEditorOnDisplay, OpensInAChildWindowOfOursAndClosesBeforeThePluginGoes)
{
    VN_NEED_DISPLAY();
    Session s;
    TestHost host(*TestDisplay::Name(), kWidth + 40, kHeight + 40);
    ASSERT_TRUE(host.Ok());
    HoldTheGlEditorPlugin();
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
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host.ParentArgument()), 1) << EditorOf(*p).OpenError();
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

TEST(HostedEditorOnDisplay, APluginWithoutAnEditorShowsItsParameterTableInstead)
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
    ASSERT_EQ(p->Dispatch(effEditOpen, 0, 0, host.ParentArgument()), 1) << EditorOf(*p).OpenError();
    EXPECT_EQ(ClientBelow(EditorOf(*p).GetView()), nullptr);
    EXPECT_FALSE(module->Plugin().IsEditorOpen());
    // The table is drawn on the editor's window: its row lines show there.
    auto* table = VisualBelow<ControlClient_automation2>(EditorOf(*p).GetView());
    ASSERT_NE(table, nullptr);
    EXPECT_GT(table->RowCount(), module->Plugin().GetNumParams());
    p->Dispatch(effEditIdle);
    const ::Window editor = EditorOf(*p).GetPresenter()->Window();
    const std::vector<uint32_t> shown = host.Read(editor, kWidth, kHeight);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kWidth * kHeight));
    const uint32_t line = vn::gdi::ColorToPixel(CGroup::kRowLineColor);
    EXPECT_GT(std::count(shown.begin(), shown.end(), line), table->GetRect().Width());
    p->Dispatch(effEditClose);
}
