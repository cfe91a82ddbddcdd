// Constant-value and obsolete modules in a played project: preset voltages
// reach the host output; an obsolete module loads, says it is disabled and
// stays silent.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/DocumentRecord.h"
#include "registry/IPlug.h"
#include "testkit/MessageCapture.h"
#include "testkit/ProjectBuilder.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;
using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

// Builds a one-container patch in memory, stores it as document bytes and opens it through the
// plug-in, then checks its audio and message boxes. ScopedProject is set up before MakePlugin, and
// blocks run only after Start. Wiring goes through spare pins, so the number of host outputs
// follows from the connections each test makes.
constexpr int32_t kBlock = 64;

// The last pin of the module that is not a spare.
IPlug* LastWiredPin(CUG* module)
{
    IPlug* found = nullptr;
    // Scans to the end, so the last match wins; the result is null when the module has only spare
    // pins.
    for (IPlug* pin : module->Plugs())
        if (!pin->IsSpare()) found = pin;
    return found;
}

std::vector<uint8_t> Store(const ProjectBuilder& b, const char16_t* id)
{
    DocumentSettings settings;
    settings.uniqueId = CString(id);
    return b.StoreDocument(settings);
}

}  // namespace

TEST(ValueModulesProject, PresetVoltagesReachTheHostOutputs)
{
    RecordingHost host;
    ProjectBuilder b;
    CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
    CUG* io = patch->EnsureIOModule();
    CUG* values = b.AddModule(patch, CString(u"Fixed Values"), CString(u"Presets"));
    ASSERT_TRUE(io && values);
    // Each pass wires the spare pin to the container's output and then looks up the pin this
    // added, so the voltage must be set before the next connection makes another pin the last.
    for (const char16_t* volts : {u"1", u"-2"}) {
        b.Connect(patch, PinNamed(values, CString(u"Spare Value")), io->FindLastSparePlug());
        IPlug* added = LastWiredPin(values);
        ASSERT_NE(added, nullptr);
        added->SetDefault(CString(volts));
    }
    ASSERT_EQ(patch->CountAudioPlugs(DR_OUT), 2);
    const std::vector<uint8_t> bytes = Store(b, u"FxVl");
    ScopedProject project(bytes);
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->e->numOutputs, 2);
    p->Start(44100.0f, kBlock);
    const auto out = RunConstant(*p, 0.0f, 0.0f, kBlock, 3);
    for (int i = 0; i < kBlock; ++i) {
        // A level of 1 V arrives as 0.1 and -2 V as -0.2, so 10 V stand for a host sample of 1.0.
        ASSERT_FLOAT_EQ(out[0][i], 0.1f) << i;
        ASSERT_FLOAT_EQ(out[1][i], -0.2f) << i;
    }
}

TEST(ValueModulesProject, ObsoleteModuleSaysItIsDisabledAndStaysSilent)
{
    struct Case {
        const char* name;
        const char16_t* type;
        const char16_t* input;   // wired to the host input; null for none
        const char16_t* output;  // wired to the host output
    };
    const Case cases[] = {
        {"Switch_obs", u"Switch_obs", u"Input", u"Output 1"},
        {"Switch2_obs", u"Switch2_obs", u"Input 1", u"Output"},
        {"Button", u"Button", nullptr, u"Inverse Out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        ProjectBuilder b;
        CContainer* patch = b.AddContainer(b.Root(), CString(u"Patch"));
        CUG* io = patch->EnsureIOModule();
        CUG* old = b.AddModule(patch, CString(c.type), CString(u"Old One"));
        ASSERT_TRUE(io && old);
        if (c.input) b.Connect(patch, io->FindLastSparePlug(), PinNamed(old, CString(c.input)));
        b.Connect(patch, PinNamed(old, CString(c.output)), io->FindLastSparePlug());
        const std::vector<uint8_t> bytes = Store(b, u"ObsM");
        ScopedProject project(bytes);
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        ASSERT_EQ(p->e->numOutputs, 1);
        // The capture exists before Start, so a message raised while the graph opens is counted.
        vn::testkit::MessageCapture boxes;
        p->Start(44100.0f, kBlock);
        // The host input is held at full level, so a switch that still passed its signal would be
        // heard.
        const auto out = RunConstant(*p, 1.0f, 1.0f, kBlock, 3);
        // The count is read after an idle call, so a message held back until then is included.
        p->Object().GetApp().OnIdle();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, u"Old One :  This patch contains an obsolete module, it will be disabled");
        for (float v : out[0]) ASSERT_EQ(v, 0.0f);
        // Every open says it again (a new rate rebuilds the graph).
        p->Dispatch(effMainsChanged, 0, 0);
        // The rate changes while the plug-in is switched off. The capture is not reset, so the
        // second message brings the count to two.
        p->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        p->Dispatch(effMainsChanged, 0, 1);
        RunConstant(*p, 1.0f, 1.0f, kBlock, 1);
        p->Object().GetApp().OnIdle();
        EXPECT_EQ(boxes.Count(), 2u);
    }
}
