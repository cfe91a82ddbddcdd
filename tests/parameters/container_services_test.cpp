#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/UniqueSnowflakeMap.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter.h"
#include "shell/CVarnolaDocBase.h"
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
    EXPECT_TRUE(manager->Services().IsWithin(osc, inner->GetHandle()));
    EXPECT_TRUE(manager->Services().IsWithin(osc, root->GetHandle()));
    EXPECT_FALSE(manager->Services().IsWithin(root, inner->GetHandle()));
    EXPECT_EQ(CString(manager->Services().GetModulePath(osc)), osc->GetPath());
}

}  // namespace
