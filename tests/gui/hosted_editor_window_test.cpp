// The window a hosted plug-in's editor opens into: its size, and that the
// editor opens only in a real window of the display and is closed before
// that window goes, whichever goes first (the visual or the display's host).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/Ctl_VST_Plugin.h"
#include "gui/CControlClient_vst2.h"
#include "gui/GuiState.h"
#include "gui/NativeWindowHost.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/Windows.h"
#include "shell/Startup.h"
#include "testkit/PanelRig.h"
#include "tests/document/VstModuleRig.h"

namespace {

// Hands out made-up window ids and records what asked.
class FakeWindows final : public NativeWindowHost {
public:
    unsigned long Embed(vn::wnd::HWND placeholder) override
    {
        asked.push_back(placeholder);
        return answer;
    }
    unsigned long answer = 0x4000123;
    std::vector<vn::wnd::HWND> asked;
};

class HostedEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUpGlobals();
        vn::testkit::ResetGuiState();
        module.reset(vst_test::MakeModule(hosted_probe::kMain));
    }
    void TearDown() override
    {
        SetNativeWindowHost(nullptr);
        vn::testkit::ResetGuiState();
    }
    CControlClient_vst2* MakeClient()
    {
        auto* client = new CControlClient_vst2(&module->Plugin());
        panel.AddOwnedChild(client);
        client->SetRect(CRect(CPoint(10, 10), client->Measure(300, 300)));
        client->Open();
        return client;
    }

    std::unique_ptr<Ctl_VST_Plugin> module;
    vn::testkit::PanelWindow panel{320, 320};
    FakeWindows windows;
};

}  // namespace

TEST_F(HostedEditorWindow, APluginWithoutEditorRectangleGetsTwentyByTwentyAndAWindowOfItsOwn)
{
    ASSERT_TRUE(module && module->Plugin().IsLoaded());
    CControlClient_vst2* client = MakeClient();
    EXPECT_EQ(client->GetMeasuredSize(), CSize(20, 20));
    ASSERT_NE(client->GetSafeHwnd(), nullptr);
    EXPECT_EQ(vn::wnd::GetParent(client->GetSafeHwnd()), panel.Root());
    EXPECT_TRUE(client->RespondsToMouse());
    panel.DeleteChild(client);

    CControlClient_vst2 without(nullptr);
    EXPECT_EQ(without.Measure(300, 300), CSize(20, 20));
}

TEST_F(HostedEditorWindow, TheEditorOpensInTheDisplaysWindowAndClosesBeforeItGoes)
{
    ASSERT_TRUE(module && module->Plugin().IsLoaded());
    LoadedVstPlugin& plugin = module->Plugin();

    // Headless: no window of the display, so no editor.
    CControlClient_vst2* client = MakeClient();
    EXPECT_FALSE(plugin.IsEditorOpen());
    EXPECT_EQ(client->EditorWindow(), 0u);

    // The display's host comes: the waiting editor opens over our window.
    SetNativeWindowHost(&windows);
    EXPECT_TRUE(plugin.IsEditorOpen());
    EXPECT_EQ(client->EditorWindow(), windows.answer);
    EXPECT_EQ(windows.asked, std::vector<vn::wnd::HWND>{client->GetSafeHwnd()});
    // The host goes first: the editor closes before.
    SetNativeWindowHost(nullptr);
    EXPECT_FALSE(plugin.IsEditorOpen());

    // Visual closed or deleted first.
    SetNativeWindowHost(&windows);
    EXPECT_TRUE(plugin.IsEditorOpen());
    client->Close();
    EXPECT_FALSE(plugin.IsEditorOpen());
    client->Open();
    EXPECT_TRUE(plugin.IsEditorOpen());
    panel.DeleteChild(client);
    EXPECT_FALSE(plugin.IsEditorOpen());

    // A display that gives no window leaves the editor closed.
    windows.answer = 0;
    client = MakeClient();
    EXPECT_FALSE(plugin.IsEditorOpen());
    panel.DeleteChild(client);
}
