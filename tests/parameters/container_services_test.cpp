/*
 * Checks a container's patch manager against a real document made by ProjectBuilder. One test asks
 * the manager for a host parameter and checks that the document's handle map finds it and that the
 * tree queries match the built containers. The other adds a module with a stored pin, expects one
 * float parameter for it, then stores and reloads the project and looks for the same handle, value
 * and program name. Module types are registered before modules of those types are added.
 */
#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/CVarnolaDocBase.h"
#include "document/UniqueSnowflakeMap.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter.h"
#include "testkit/ProjectBuilder.h"

#include <gtest/gtest.h>

namespace {

using vn::testkit::ProjectBuilder;

TEST(ContainerPatchServices, ManagerUsesTheDocumentAndTheModuleTree)
{
    vn::testkit::RegisterTestModuleTypes();
    ProjectBuilder builder;
    CContainer* root = builder.Root();
    CContainer* inner = builder.AddContainer(root, CString(u"Inner"));
    CUG* osc = builder.AddModule(inner, CString(u"Test Osc"), CString(u"Osc"));
    CPatchManager* manager = root->GetPatchManager();
    ASSERT_NE(manager, nullptr);

    PatchParameter_base* gate = manager->GetHostParameter(CString(u"Voice/Gate"), true);
    ASSERT_NE(gate, nullptr);
    UniqueSnowflakeMap& map = builder.project().document->GetHandleMap();
    EXPECT_EQ(map.Find(gate->GetHandle()), gate);
    EXPECT_EQ(manager->Services().GetDspQueue(), nullptr);  // no processing object yet
    EXPECT_EQ(manager->Services().GetNumPrograms(), 128);
    // Containment covers outer levels too: osc sits in inner, which sits in root, so both handles
    // match, but root is not within its own child.
    EXPECT_TRUE(manager->Services().IsWithin(osc, inner->GetHandle()));
    EXPECT_TRUE(manager->Services().IsWithin(osc, root->GetHandle()));
    EXPECT_FALSE(manager->Services().IsWithin(root, inner->GetHandle()));
    EXPECT_EQ(CString(manager->Services().GetModulePath(osc)), osc->GetPath());
}

}  // namespace

#include "document/DocumentCodes.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"

namespace {

// Only the second pin carries IO_PATCH_STORE, so two pins give one parameter, starting at the
// default text 2.5.
const PinDescription kKnobPins[] = {
    {u"Out", DR_OUT, DT_FSAMPLE, u"", u"", 0, u""},
    {u"Knob", DR_IN, DT_FLOAT, u"2.5", u"", IO_PATCH_STORE, u""},
};

void RegisterKnob()
{
    vn::testkit::RegisterTestModuleTypes();
    ModuleRegistry& registry = ModuleRegistry::Instance();
    const ModuleRegistration record{0,       "Patch Test Knob", 0,         0, &CUG::CreateInstance,
                                    nullptr, MI_STRUCTURE_VIEW, kKnobPins, 2};
    // The registry is shared between tests, so the check keeps a repeated call from adding the
    // same id twice.
    if (!registry.IsRegistered(record.id)) registry.RegisterModuleRecord(record);
}

TEST(ContainerPatchServices, StoredPinsBecomeParametersThatSurviveTheProject)
{
    RegisterKnob();
    ProjectBuilder builder;
    CUG* knob = builder.AddModule(builder.Root(), CString(u"Patch Test Knob"), CString(u"Knob"));
    CPatchManager* manager = builder.Root()->GetPatchManager();
    ASSERT_NE(manager, nullptr);
    const std::vector<PatchParameter_base*> parameters = manager->Parameters();
    ASSERT_EQ(parameters.size(), 1u);
    auto* level = dynamic_cast<PatchParameter_float*>(parameters[0]);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetModule(), knob);
    EXPECT_EQ(level->GetName(), CString(u"Knob"));
    EXPECT_EQ(level->GetValue(), 2.5f);
    EXPECT_EQ(builder.project().document->GetHandleMap().Find(level->GetHandle()), level);
    // 7 differs from the pin's default of 2.5, so reading it back after loading shows a stored
    // value, not a rebuilt default.
    level->SetValue(7.0f, 0, 3);
    manager->SetProgramName(3, CString(u"Three"));

    const auto bytes = builder.Store();
    auto loaded = vn::testkit::LoadProject(bytes);
    CPatchManager* back = loaded->root->GetPatchManager();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetParameterCount(), 1);
    // The search uses the handle from the first document, so it succeeds only if handles are kept
    // through storing and loading.
    auto* levelBack = dynamic_cast<PatchParameter_float*>(back->FindByHandle(level->GetHandle()));
    ASSERT_NE(levelBack, nullptr);
    EXPECT_EQ(levelBack->GetValue(0, 3), 7.0f);
    EXPECT_EQ(back->GetProgramName(3), CString(u"Three"));
    ASSERT_NE(levelBack->GetModule(), nullptr);
    EXPECT_EQ(levelBack->GetModule()->GetParent(), loaded->root);
    EXPECT_EQ(loaded->document->GetHandleMap().Find(levelBack->GetHandle()), levelBack);
}

}  // namespace
