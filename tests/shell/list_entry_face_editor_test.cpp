// A played project whose "List Entry" chooses which input a switch passes,
// in the editor's root view, headless: its step button pressed by mouse
// messages moves the value, what the host reads and the sound at the next
// blocks; the host and a program change move the face's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/Ctl_Combo.h"
#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "gui/CAnimBitmap.h"
#include "gui/CMyBmpCtrl.h"
#include "gui/CMyTextLabel.h"
#include "gui/SkinList.h"
#include "gui/VisualIterators.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "registry/IPlug.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/VnVst.h"
#include "testkit/PanelRig.h"
#include "testkit/ProjectBuilder.h"
#include "testkit/SkinSample.h"
#include "tests/shell/PlayedPanelRig.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;

namespace {

constexpr int32_t kBlock = kPanelBlock;
constexpr int kEditorWidth = 240, kEditorHeight = 150;

// The switch's input that waits for a wire.
IPlug* SpareInput(CUG* module)
{
    for (IPlug* pin : module->Plugs())
        if (pin->GetDirection() == DR_IN && pin->IsSpare()) return pin;
    return nullptr;
}

// "Patch": the two audio inputs into a "Switch (Many->1)" whose output is
// the plug-in's; the selector "Route" chooses the input; program 1 holds
// the second.
struct RouteDocument {
    RouteDocument()
    {
        patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* automator = b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        if (patch->GetOwnPatchManager() == nullptr) patch->SetPatchManager(new CPatchManager(patch));
        route = dynamic_cast<Ctl_Combo*>(b.AddModule(patch, CString(u"List Entry"), CString(u"Route")));
        CUG* route_switch = b.AddModule(patch, CString(u"Switch (Many->1)"), CString(u"Switch"));
        EXPECT_TRUE(io && automator && route && route_switch);
        b.Connect(patch, io->FindLastSparePlug(), PinNamed(automator, CString(u"MIDI In")));
        for (const char16_t* name : {u"Left", u"Right"}) {
            IPlug* input = SpareInput(route_switch);
            b.Connect(patch, io->FindLastSparePlug(), input);
            input->SetName(CString(name));  // the list's entries
        }
        b.Connect(patch, PinNamed(route_switch, CString(u"Output")), io->FindLastSparePlug());
        b.Connect(patch, PinNamed(route, CString(u"Choice")), PinNamed(route_switch, CString(u"Choice")));
        PinNamed(route, CString(u"Appearance"))->SetDefault(CString(u"3"));
        route->SetRect(CVisualOb::kPanelView, DocRect{20, 20, 160, 60});
        CPatchManager* patches = patch->GetOwnPatchManager();
        patches->SetCurrentPatch(1);
        route->SetValueText(CString(u"1"));
        patches->SetCurrentPatch(0);
        route->SetValueText(CString(u"0"));
        // The step button's image: two frames.
        SkinInfo* skin = skins->FindSkin(CString(u"default"));
        SkinPixels pixels;
        pixels.width = 8;
        pixels.height = 16;
        pixels.colour.assign(8 * 16, vn::gdi::ColorToPixel(vn::gdi::RGB(0, 200, 0)));
        AnimSettings settings;
        settings.frame_width = 8;
        settings.frame_height = 8;
        settings.last_frame = 1;
        settings.mouse_response = kMouseClick;
        auto* image = new CAnimBitmap(CString(u"button_sm"), kSkinColourImage);
        image->SetPixels(std::move(pixels));
        image->SetSettings(settings);
        skin->AddImage(image);
    }

    std::vector<uint8_t> Store() const
    {
        DocumentSettings settings;
        settings.uniqueId = CString(u"LePr");
        settings.programCount = 4;
        settings.editorWidth = kEditorWidth;
        settings.editorHeight = kEditorHeight;
        return b.StoreDocument(settings, nullptr, skins.get());
    }

    vn::testkit::ProjectBuilder b;
    std::unique_ptr<SkinList> skins = vn::testkit::MakeSampleSkins();
    CContainer* patch = nullptr;
    Ctl_Combo* route = nullptr;
};

}  // namespace

TEST(ListEntryFaceEditor, TheStepButtonDrivesTheHostAndTheSoundAndFollowsThem)
{
    RecordingHost host;
    // No earlier press makes this one a double click, and the skins are the
    // project's (the list is the process's).
    vn::testkit::ResetGuiState();
    GetSkinList().Clear();
    vn::testkit::ScopedGuiClock clock(10000);
    RouteDocument doc;
    ScopedProject project(doc.Store());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numParams, 1);
    p->Start(44100.0f, kBlock);
    constexpr int32_t route = 0;

    CVarnolaViewVST view;
    view.SetRect(CRect(0, 0, kEditorWidth, kEditorHeight));
    p->Object().GetTopContainer()->CreatePanelView(view);
    view.Open();
    ASSERT_TRUE(view.IsWindowOpen());
    vn::wnd::RunUntilIdle();
    const vn::wnd::HWND root = view.GetSafeHwnd();

    std::vector<CMyBmpCtrl*> buttons;
    Collect(&view, buttons);
    std::vector<CMyTextLabel*> labels;
    Collect(&view, labels);
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_NE(buttons[0]->GetImage(), nullptr) << "the project's skin gives the step button its image";
    CMyTextLabel* shown = nullptr;
    for (CMyTextLabel* label : labels)
        if (label->GetParameter()) shown = label;
    ASSERT_NE(shown, nullptr);
    const CString first = shown->GetText();
    EXPECT_EQ(first, CString(u"Left"));
    EXPECT_NEAR(PlayFrames(*p, {1.0f, 0.25f}, kSettleFrames), 1.0f, 1e-6f);
    const float before = p->GetParameter(route);

    // A press on the step button: the second input, for the host and the
    // sound.
    Click(root, buttons[0]->GetRectInWindow().CenterPoint());
    const CString second = shown->GetText();
    EXPECT_EQ(second, CString(u"Right"));
    EXPECT_NE(p->GetParameter(route), before);
    EXPECT_NEAR(PlayFrames(*p, {1.0f, 0.25f}, kSettleFrames), 0.25f, 1e-6f);

    // The host takes it back to the first entry; the face follows.
    p->SetParameter(route, before);
    PlayFrames(*p, {1.0f, 0.25f}, 2 * kBlock);
    EXPECT_EQ(shown->GetText(), first);
    EXPECT_NEAR(PlayFrames(*p, {1.0f, 0.25f}, kSettleFrames), 1.0f, 1e-6f);

    // Program 1 holds the second entry.
    p->Dispatch(effSetProgram, 0, 1);
    PlayFrames(*p, {1.0f, 0.25f}, 2 * kBlock);
    EXPECT_EQ(shown->GetText(), second);
    EXPECT_NEAR(PlayFrames(*p, {1.0f, 0.25f}, kSettleFrames), 0.25f, 1e-6f);

    view.Close();
    view.ForgetGuiPins();
    view.DeleteOwnedChildren();
    GetSkinList().Clear();
}
