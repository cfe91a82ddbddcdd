// Patch memory of a container that holds a patch automator: made when the
// automator is added, holding the parameters of everything inside the
// container with their settings, through store and reload.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "parameters/AutomationId.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter.h"
#include "registry/ModuleRegistry.h"
#include "testkit/ProjectBuilder.h"

using namespace vn::testkit;

namespace {

CUG* ChildTitled(CContainer* container, const CString& title)
{
    for (POSITION pos = container->GetFirstModulePosition(); pos;) {
        CUG* module = container->GetNextModule(pos);
        if (module && module->GetTitle() == title) return module;
    }
    return nullptr;
}

// The module parameters of a patch memory: all but the host parameters
// that the container itself holds (the automator's panel pins ask for
// them by name).
int ModuleParameterCount(const CPatchManager& patches)
{
    int count = 0;
    for (const PatchParameter_base* parameter : patches.Parameters())
        count += parameter->GetHostControlName().IsEmpty() ? 1 : 0;
    return count;
}

// Each host parameter the automator's panel pins name is there once,
// private and filed under the container.
void ExpectHostParametersOnce(const CPatchManager& patches, CContainer* container)
{
    for (const char16_t* name : {u"Program", u"ProgramName", u"ProgramNamesList", u"MidiChannelIn", u"PatchCommands"}) {
        int found = 0;
        for (const PatchParameter_base* parameter : patches.Parameters()) {
            if (parameter->GetHostControlName() != CString(name)) continue;
            ++found;
            EXPECT_TRUE(parameter->IsPrivate()) << CString(name).ToUtf8();
            EXPECT_EQ(parameter->GetModule(), container) << CString(name).ToUtf8();
        }
        EXPECT_EQ(found, 1) << CString(name).ToUtf8();
    }
}

}  // namespace

TEST(ContainerPatchMemory, AutomatorAddedToAnAttachedContainerKeepsItsModulesSettingsThroughReload)
{
    const int32_t cc7 = MakeAutomationId(AT_CONTROL_CHANGE, 7);
    struct Case {
        const char* name;
        bool automatorFirst;  // else the stored module is there before the automator
        bool nested;          // the stored module sits in a container inside "Patch"
    };
    for (const Case& c : {Case{"automator first", true, false}, Case{"automator last", false, false},
                          Case{"automator last, module nested", false, true}}) {
        SCOPED_TRACE(c.name);
        ProjectBuilder b;
        CContainer* patch = b.AddContainer(b.Root(), u"Patch");
        CContainer* holder = c.nested ? b.AddContainer(patch, u"Inner") : patch;
        CUG* level = nullptr;
        if (!c.automatorFirst) level = b.AddModule(holder, u"Test Stored Float", u"Level");
        ASSERT_EQ(patch->GetOwnPatchManager(), nullptr);
        ASSERT_NE(b.AddModule(patch, u"VN Patch Automator", u"Automator"), nullptr);
        if (c.automatorFirst) level = b.AddModule(holder, u"Test Stored Float", u"Level");
        ASSERT_NE(level, nullptr);

        CPatchManager* patches = level->GetPatchManager();
        ASSERT_NE(patches, nullptr);
        EXPECT_EQ(patches, patch->GetOwnPatchManager());
        auto* parameter = dynamic_cast<PatchParameter_float*>(patches->FindParameter(level, 0));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(b.Root()->GetOwnPatchManager()->FindParameter(level, 0), nullptr);
        parameter->SetAutomationId(cc7);
        parameter->SetValue(7.5f, 0, 2);
        const int handle = parameter->GetHandle();

        std::unique_ptr<Project> loaded = LoadProject(b.Store());
        ASSERT_NE(loaded->root, nullptr);
        CContainer* top = loaded->root;
        auto* loadedPatch = dynamic_cast<CContainer*>(ChildTitled(top, u"Patch"));
        ASSERT_NE(loadedPatch, nullptr);
        CContainer* loadedHolder =
            c.nested ? dynamic_cast<CContainer*>(ChildTitled(loadedPatch, u"Inner")) : loadedPatch;
        ASSERT_NE(loadedHolder, nullptr);
        CUG* loadedLevel = ChildTitled(loadedHolder, u"Level");
        ASSERT_NE(loadedLevel, nullptr);
        CPatchManager* loadedPatches = loadedLevel->GetPatchManager();
        ASSERT_NE(loadedPatches, nullptr);
        EXPECT_EQ(loadedPatches, loadedPatch->GetOwnPatchManager());
        EXPECT_EQ(ModuleParameterCount(*loadedPatches), 1);
        ExpectHostParametersOnce(*loadedPatches, loadedPatch);
        auto* reloaded = dynamic_cast<PatchParameter_float*>(loadedPatches->FindParameter(loadedLevel, 0));
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(reloaded->GetAutomationId(), cc7);
        EXPECT_EQ(reloaded->GetValue(0, 2), 7.5f);
        EXPECT_EQ(reloaded->GetValue(0, 1), 2.0f);
        EXPECT_EQ(reloaded->GetHandle(), handle);
        // No stale copy stays behind in the top patch memory.
        EXPECT_EQ(top->GetOwnPatchManager()->FindParameter(loadedLevel, 0), nullptr);
    }
}

// A project stored while a container's modules were still served by the
// enclosing patch memory, although the container held an automator: on
// reload the container's own patch memory takes those parameters over.
TEST(ContainerPatchMemory, ReloadMovesParametersStoredInTheEnclosingPatchMemoryToTheAutomatorsContainer)
{
    const int32_t cc7 = MakeAutomationId(AT_CONTROL_CHANGE, 7);
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), u"Patch");
    CUG* level = b.AddModule(patch, u"Test Stored Float", u"Level");
    ASSERT_NE(level, nullptr);
    // The automator joins without the container being told (as files from
    // before patch memory followed an added automator were made).
    CUG* automator = ModuleRegistry::Instance().CreateDocObject(CString(u"VN Patch Automator"));
    ASSERT_NE(automator, nullptr);
    patch->AddChild(automator);
    automator->SetContainer(patch);
    automator->Attach(false);
    ASSERT_EQ(patch->GetOwnPatchManager(), nullptr);
    PatchParameter_base* parameter = b.Root()->GetOwnPatchManager()->FindParameter(level, 0);
    ASSERT_NE(parameter, nullptr);
    parameter->SetAutomationId(cc7);

    std::unique_ptr<Project> loaded = LoadProject(b.Store());
    ASSERT_NE(loaded->root, nullptr);
    auto* loadedPatch = dynamic_cast<CContainer*>(ChildTitled(loaded->root, u"Patch"));
    ASSERT_NE(loadedPatch, nullptr);
    CUG* loadedLevel = ChildTitled(loadedPatch, u"Level");
    ASSERT_NE(loadedLevel, nullptr);
    CPatchManager* own = loadedPatch->GetOwnPatchManager();
    ASSERT_NE(own, nullptr);
    PatchParameter_base* reloaded = own->FindParameter(loadedLevel, 0);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetAutomationId(), cc7);
    EXPECT_EQ(ModuleParameterCount(*own), 1);
    EXPECT_EQ(loaded->root->GetOwnPatchManager()->FindParameter(loadedLevel, 0), nullptr);
}
