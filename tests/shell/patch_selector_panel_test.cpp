// A played project whose patch holds "VN Patch Automator": its selector
// stands on the panel (taking no room) with its pins bound to the patch's
// program, names and commands. Choosing a program through them changes the
// program the host reads and the sound; the host changing the program moves
// them without a write going back.
#include <gtest/gtest.h>

#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "gui/CPatchSelDecorator.h"
#include "parameters/CPatchManager.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/PatchParameter.h"
#include "platform/wnd/Messaging.h"
#include "shell/CVarnolaViewVST.h"
#include "shell/VnVst.h"
#include "tests/shell/PlayedPanelRig.h"
#include "tests/shell/PluginRig.h"
#include "tests/shell/StripProject.h"

using namespace shell_test;

namespace {

constexpr int32_t kBlock = kPanelBlock;
constexpr int kSettleBlocks = (kSettleFrames + kBlock) / kBlock + 4;

CUG* ChildTitled(CContainer* container, const CString& title)
{
    for (POSITION pos = container->GetFirstModulePosition(); pos;) {
        CUG* module = container->GetNextModule(pos);
        if (module && module->GetTitle() == title) return module;
    }
    return nullptr;
}

template <typename T>
T* PinOf(CPatchSelDecorator& selector, int index)
{
    return dynamic_cast<T*>(selector.GetPin(index));
}

}  // namespace

TEST(PatchSelectorPanel, ChoosesTheHostsProgramAndFollowsTheHost)
{
    RecordingHost host;
    StripDocument doc;
    // Program 2, "Quiet", plays the volume at 0.2; the others at 0.5.
    CPatchManager* patches = doc.patch->GetOwnPatchManager();
    ASSERT_NE(patches, nullptr);
    auto* volume = dynamic_cast<PatchParameter_float*>(patches->FindParameter(ChildTitled(doc.patch, u"Volume"), 0));
    ASSERT_NE(volume, nullptr);
    for (int program = 0; program < 4; ++program) volume->SetValue(program == 2 ? 2.0f : 5.0f, 0, program);
    patches->SetProgramName(2, CString(u"Quiet"));
    ScopedProject project(doc.Store());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, kBlock);
    p->Dispatch(effSetProgram, 0, 3);

    // Opening the editor shows the program and changes nothing of it.
    CVarnolaViewVST view;
    view.SetRect(CRect(0, 0, kStripEditorWidth, kStripEditorHeight));
    p->Object().GetTopContainer()->CreatePanelView(view);
    view.Open();
    vn::wnd::RunUntilIdle();

    auto* selector = FindIn<CPatchSelDecorator>(&view);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetRect().Height(), 0) << "the selector takes no room";
    auto* program = PinOf<GuiPinOut<int>>(*selector, CPatchSelDecorator::PN_PROGRAM_OUT);
    auto* name = PinOf<GuiPinOut<CString>>(*selector, CPatchSelDecorator::PN_PROGRAM_NAME_OUT);
    auto* names = PinOf<GuiPinOut<CString>>(*selector, CPatchSelDecorator::PN_PROGRAM_NAMES_LIST_OUT);
    auto* commands = PinOf<GuiPinIn<CString>>(*selector, CPatchSelDecorator::PN_PATCH_COMMAND_LIST);
    ASSERT_TRUE(program && name && names && commands);
    EXPECT_EQ(p->Dispatch(effGetProgram), 3);
    EXPECT_EQ(program->GetValue(), 3);
    EXPECT_EQ(name->GetValue(), CString(u"Patch   4"));
    char host_name[kVstMaxProgNameLen + 1] = {};
    p->Dispatch(effGetProgramName, 0, 0, host_name);
    EXPECT_STREQ(host_name, "Patch   4");
    // The list names the four programs the host sees, not all of patch memory's.
    EXPECT_EQ(names->GetValue(), CString(u"1:Patch   1,2:Patch   2,3:Quiet,4:Patch   4,"));
    EXPECT_EQ(commands->GetValue(), CString(u"Copy Patch=1,Load Inst,Save Inst,Load Bank,Save Bank"));
    EXPECT_NEAR(LastOutput(*p, kSettleBlocks), 0.5f, 1e-4f);

    // A widget on the selector's program pin chooses program 2.
    host.Clear();
    program->SetValue(2, nullptr);
    EXPECT_EQ(p->Dispatch(effGetProgram), 2);
    EXPECT_EQ(name->GetValue(), CString(u"Quiet"));
    EXPECT_FALSE(host.CallsOf(audioMasterUpdateDisplay).empty()) << "the host is asked to show the new program";
    EXPECT_NEAR(LastOutput(*p, kSettleBlocks), 0.2f, 1e-4f);

    // The host chooses program 1: the pins follow and the program stays.
    p->Dispatch(effSetProgram, 0, 1);
    LastOutput(*p, 2);
    EXPECT_EQ(program->GetValue(), 1);
    EXPECT_EQ(name->GetValue(), CString(u"Patch   2"));
    EXPECT_EQ(p->Dispatch(effGetProgram), 1);
    EXPECT_NEAR(LastOutput(*p, kSettleBlocks), 0.5f, 1e-4f);

    // A button on "I" steps to the next program on its release.
    GuiPinOut<bool> next;
    ASSERT_TRUE(selector->GetPin(CPatchSelDecorator::PN_INCREMENT)->BindTo(&next));
    next.SetValue(true, nullptr);
    EXPECT_EQ(p->Dispatch(effGetProgram), 1);
    next.SetValue(false, nullptr);
    EXPECT_EQ(p->Dispatch(effGetProgram), 2);
    EXPECT_EQ(program->GetValue(), 2);

    view.Close();
    view.ForgetGuiPins();
    view.DeleteOwnedChildren();
}
