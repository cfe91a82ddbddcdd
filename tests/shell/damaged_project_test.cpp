// Projects whose archives parse but whose links the engine would follow into
// nothing: each is one sound project damaged in one way, and each must be
// refused with the damaged-project message before anything runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "shell/CVarnolaDocVST.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::MessageCapture;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

constexpr char16_t kDamaged[] = u"Synth: The plugin's project data is damaged. (";

// "Patch": audio in -> module of the type -> audio out, then damaged.
std::vector<uint8_t> PatchWith(const char16_t* type, const char16_t* in, const char16_t* out,
                               const std::function<void(ProjectBuilder&, CContainer*, CUG*)>& damage)
{
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* module = b.AddModule(patch, CString(type), CString(u"Module"));
    EXPECT_TRUE(io && module);
    b.Connect(patch, io->FindLastSparePlug(), PinNamed(module, CString(in)));
    b.Connect(patch, PinNamed(module, CString(out)), io->FindLastSparePlug());
    if (damage) damage(b, patch, module);
    DocumentSettings settings;
    settings.uniqueId = CString(u"DmPr");
    return b.StoreDocument(settings);
}

// The document refuses the bytes with the damaged-project message, and the
// plug-in will not be built on them.
void ExpectRefused(std::vector<uint8_t> bytes)
{
    {
        MessageCapture messages;
        CVarnolaDocVST doc(nullptr);
        EXPECT_FALSE(doc.ReadProject(bytes, "/plugins/Synth.so"));
        EXPECT_EQ(doc.GetRootContainer(), nullptr);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.rfind(kDamaged, 0), 0u) << CString(messages.Last().text).ToUtf8();
    }
    RecordingHost host;
    MessageCapture messages;
    ScopedProject project(bytes);
    EXPECT_EQ(MakePlugin(), nullptr);
}

void RemovePin(CUG* module, const char16_t* name)
{
    IPlug* pin = PinNamed(module, CString(name));
    ASSERT_NE(pin, nullptr);
    module->RemovePlug(pin);
}

}  // namespace

TEST(DamagedProjects, TheUndamagedFixturesPlay)
{
    RecordingHost host;
    for (const auto& bytes : {PatchWith(u"Level Adj", u"Input 1", u"Output", nullptr),
                              PatchWith(u"VN Voice Mute", u"Signal In", u"Signal Out", nullptr)}) {
        ScopedProject project(bytes);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        p->Start(44100.0f, 32);
        std::vector<std::vector<float>> in{std::vector<float>(32, 0.5f)}, out{std::vector<float>(32)};
        p->Process(in, out, 32);
        p->Process(in, out, 32);
    }
}

// The engine reaches a module's pins and their buffers by position: a pin
// missing from the list would leave a buffer null or a position beyond it.
TEST(DamagedProjects, AModuleWithoutOneOfItsTypesPinsIsRefused)
{
    ExpectRefused(PatchWith(u"Level Adj", u"Input 1", u"Output",
                            [](ProjectBuilder&, CContainer*, CUG* m) { RemovePin(m, u"Input 2"); }));
    ExpectRefused(PatchWith(u"VN Voice Mute", u"Signal In", u"Signal Out",
                            [](ProjectBuilder&, CContainer*, CUG* m) { RemovePin(m, u"Level"); }));
}

// A patch parameter's module is one of the tree's; a module record that only
// the parameter names would belong to nobody (the leak checker sees it).
TEST(DamagedProjects, AParameterOfAModuleOutsideTheTreeIsRefused)
{
    CUG* stray = nullptr;
    PatchParameter_base* moved = nullptr;
    const auto bytes = PatchWith(u"Level Adj", u"Input 1", u"Output", [&](ProjectBuilder& b, CContainer* patch, CUG*) {
        b.AddModule(patch, CString(u"VN Patch Automator"), CString(u"Automator"));
        CUG* stored = b.AddModule(patch, CString(u"Test Stored Float"), CString(u"Stored"));
        ASSERT_NE(patch->GetOwnPatchManager(), nullptr);
        for (PatchParameter_base* p : patch->GetOwnPatchManager()->Parameters())
            if (p->GetModule() == stored) moved = p;
        ASSERT_NE(moved, nullptr);
        stray = ModuleRegistry::Instance().CreateDocObject(CString(u"Test Osc"));
        moved->SetModule(stray);
    });
    ASSERT_TRUE(stray && moved);
    delete stray;
    ExpectRefused(bytes);
}
