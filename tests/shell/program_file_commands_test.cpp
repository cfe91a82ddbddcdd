// The plug-in's program and bank file commands (the patch's "PatchCommands"
// 2 to 5): files chosen through the scripted file dialog are written and
// read back, a cancelled dialog changes nothing, and each dialog starts in
// the folder chosen last.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/CContainer.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "platform/win/Files.h"
#include "platform/wnd/ModalServices.h"
#include "shell/CVarnolaDocVST.h"
#include "shell/DocumentProject.h"
#include "testkit/MessageCapture.h"
#include "testkit/TempFolder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::wnd::FileDialogRequest;
using vn::wnd::FileDialogResult;
using vn::wnd::Headless;

namespace {

enum Command { LoadProgram = 2, SaveProgram = 3, LoadBank = 4, SaveBank = 5 };

// The level project played by a plug-in whose document belongs to its
// application, as the embedded project's does.
struct Rig {
    Rig()
        : project([this](CVarnolaAppBase* app, std::u16string&) -> std::unique_ptr<PluginProject> {
              auto document = std::make_unique<CVarnolaDocVST>(app);
              if (!document->ReadProject(stored, "commands")) return nullptr;
              top = document->GetTopContainer();
              return std::make_unique<DocumentProject>(std::move(document));
          }),
          p(MakePlugin())
    {
        Headless().Reset();
        EXPECT_TRUE(p && top);
        if (p) p->Start(44100.0f, 64);
    }
    ~Rig() { Headless().Reset(); }

    // A command as a panel sends it: the number, then 0.
    void Run(int32_t command)
    {
        PatchParameter_base* commands = top->GetPatchManager()->GetHostParameter(CString(u"PatchCommands"), true);
        ASSERT_NE(commands, nullptr);
        const int32_t none = 0;
        commands->SetField(FT_VALUE, &command, sizeof command, 0, -1);
        commands->SetField(FT_VALUE, &none, sizeof none, 0, -1);
    }
    // The next dialogs choose this file.
    void Choose(const std::filesystem::path& path)
    {
        Headless().fileScript = [path](const FileDialogRequest&) {
            return FileDialogResult{CString(path.string()).str(), {}};
        };
    }
    const FileDialogRequest& LastRequest() const { return Headless().fileRequests.back(); }

    void Select(int program) { p->Dispatch(effSetProgram, 0, program); }
    // The settled output level of the current program (a change glides).
    float Heard() { return RunConstant(*p, 1.0f, 1.0f, 64, kSettleFrames / 64 + 1)[0][63]; }

    std::vector<uint8_t> stored = TestProject().Store();
    RecordingHost host;
    CContainer* top = nullptr;  // owned by the plug-in's document
    ScopedProject project;
    std::unique_ptr<Plugin> p;
};

std::filesystem::path Folder(const std::filesystem::path& file)
{
    return file.parent_path();
}

}  // namespace

TEST(ProgramFileCommands, SavedBankAndProgramLoadBackTheSameValues)
{
    Rig rig;
    ASSERT_TRUE(rig.p);
    vn::testkit::TempFolder folder;
    vn::testkit::MessageCapture messages;
    rig.p->SetParameter(0, 0.8f);
    rig.Select(1);
    rig.p->SetParameter(0, 0.3f);

    // Save Bank: proposed under the patch's title, saved where chosen.
    const auto bank = folder / "banks" / "all.fxb";
    std::filesystem::create_directories(Folder(bank));
    rig.Choose(bank);
    rig.Run(SaveBank);
    ASSERT_EQ(Headless().fileRequests.size(), 1u);
    EXPECT_FALSE(rig.LastRequest().open);
    EXPECT_TRUE(rig.LastRequest().initialPath.ends_with(u"/Test Level"))
        << CString(rig.LastRequest().initialPath).ToUtf8();
    EXPECT_EQ(rig.LastRequest().filters.front().first, u"VST Bank (*.fxb)");
    ASSERT_TRUE(vn::win::FileExists(bank));

    rig.Select(0);
    rig.p->SetParameter(0, 0.1f);
    rig.Select(1);
    rig.p->SetParameter(0, 0.9f);

    // Load Bank: offered the folder of the save, every program back.
    rig.Run(LoadBank);
    ASSERT_EQ(Headless().fileRequests.size(), 2u);
    EXPECT_TRUE(rig.LastRequest().open);
    EXPECT_EQ(rig.LastRequest().initialPath, CString(Folder(bank).string() + "/").str());
    rig.Select(0);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.8f);
    EXPECT_FLOAT_EQ(rig.Heard(), 0.8f);
    rig.Select(1);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.3f);

    // Save Inst of "Quarter", Load Inst into "Mute": its value and name.
    rig.Select(2);
    rig.p->SetParameter(0, 0.6f);
    const auto program = folder / "quarter.fxp";
    rig.Choose(program);
    rig.Run(SaveProgram);
    EXPECT_TRUE(rig.LastRequest().initialPath.ends_with(u"/Test Level - Quarter"));
    EXPECT_EQ(rig.LastRequest().filters.front().first, u"VST Inst (*.fxp)");
    ASSERT_TRUE(vn::win::FileExists(program));
    rig.Select(3);
    rig.Run(LoadProgram);
    // The program dialog keeps its own last folder.
    EXPECT_EQ(rig.LastRequest().initialPath, CString(folder.Path().string() + "/").str());
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Quarter");
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.6f);
    EXPECT_FLOAT_EQ(rig.Heard(), 0.6f);
    rig.Select(2);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.6f);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(ProgramFileCommands, CancelledDialogsChangeNothing)
{
    Rig rig;
    ASSERT_TRUE(rig.p);
    vn::testkit::MessageCapture messages;
    rig.p->SetParameter(0, 0.7f);
    for (int32_t command : {SaveBank, LoadBank, SaveProgram, LoadProgram}) rig.Run(command);
    EXPECT_EQ(Headless().fileRequests.size(), 4u);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.7f);
    EXPECT_EQ(rig.p->Text(effGetProgramName), "Half");
    EXPECT_EQ(rig.p->Dispatch(effGetProgram), 0);
    rig.Select(2);
    EXPECT_FLOAT_EQ(rig.p->GetParameter(0), 0.25f);
    EXPECT_EQ(messages.Count(), 0u);
}
