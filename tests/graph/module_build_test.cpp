// Building single processing modules from their document modules.
#include <gtest/gtest.h>

#include <memory>

#include "document/CUG.h"
#include "engine/ug_container.h"
#include "engine/ug_io_mod.h"
#include "graph/ModuleBuild.h"
#include "registry/ModuleRegistry.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::ProjectBuilder;
using vn::testkit::RegisterTestModuleTypes;

namespace {
// The two defaults are texts that the test expects to see as numbers on the container: "12" reads
// as a polyphony of 12, while "lots" has no digits and has to end as a reserve of 0.
const PinDescription kNoteSourcePins[] = {
    {u"Polyphony", DR_IN, DT_ENUM, u"12", u"range 1,128", 0, u""},
    {u"Polyphony Reserve", DR_IN, DT_ENUM, u"lots", u"range 0,32", 0, u""},
};
}  // namespace

TEST(ModuleBuild, NoteSourceSetsItsContainersPolyphony)
{
    RegisterTestModuleTypes();
    // The registry is shared by the whole process, so a repeated run of this test finds the type
    // already there and must not add it again.
    if (!ModuleRegistry::Instance().IsRegistered("Test Note Source")) {
        // The closing 2 is the number of entries in kNoteSourcePins and has to change with that
        // table.
        ModuleRegistry::Instance().RegisterModuleRecord({0, "Test Note Source", 0, 0, &CUG::CreateInstance,
                                                         &ug_io_mod::CreateInstance, MI_NOTE_SOURCE, kNoteSourcePins,
                                                         2});
    }
    ProjectBuilder b;
    CUG* source = b.AddModule(b.Root(), u"Test Note Source");
    std::unique_ptr<ug_base> container(ug_container::CreateInstance());
    auto* voices = static_cast<ug_container*>(container.get());
    std::unique_ptr<ug_base> module(CreateModuleForDocument(*source, voices));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(voices->GetPolyphony(), 12);
    EXPECT_EQ(voices->GetPolyphonyReserve(), 0);  // not a number
    // The DSP module and its container are destroyed before b, so the document module drops its
    // link while the DSP module still exists.
    source->ForgetDspModule();
}
