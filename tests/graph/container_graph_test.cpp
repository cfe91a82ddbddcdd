// A container's processing graph built from its document: modules and
// wires become processing objects and connections; nested containers merge
// into their parent; disabled modules take no part.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "modules/utility/ug_multiplier.h"
#include "parameters/CPatchManager.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_setter.h"
#include "registry/IPlug.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"
#include "tests/graph/DocumentGraphRig.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

using graph_test::GraphRig;

// Checks the plainest wired chain, In to Level to Out, and the links back from the processing
// object: to its document module and to the container that runs it.
TEST(ContainerDspGraph, LevelStageBetweenThePlugInsIoModules)
{
    GraphRig rig;
    ASSERT_NE(rig.level, nullptr);
    ASSERT_NE(
        rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), PinNamed(rig.level, CString(u"Input 1"))),
        nullptr);
    ASSERT_NE(
        rig.b.Connect(rig.b.Root(), PinNamed(rig.level, CString(u"Output")), PinNamed(rig.out, CString(u"Audio"))),
        nullptr);
    rig.Build();
    EXPECT_EQ(rig.level->GetDspModule()->document_object, rig.level);
    EXPECT_EQ(rig.level->GetDspModule()->GetParentContainer(), rig.top);
    // This first block's output is dropped; the samples are checked on the second block, where 0.4
    // in gives 0.4 * 0.8 = 0.32 out.
    rig.Block(0.4f);
    // "Input 2" unwired: its default, 8 V.
    for (float v : rig.Block(0.4f)) ASSERT_FLOAT_EQ(v, 0.4f * 0.8f);
}

// The wires are drawn as in the working chain, so the disabled flag alone accounts for the missing
// object and the silence.
TEST(ContainerDspGraph, DisabledModuleGetsNoProcessingObjectAndItsWiresStayOpen)
{
    GraphRig rig;
    ASSERT_NE(
        rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), PinNamed(rig.level, CString(u"Input 1"))),
        nullptr);
    ASSERT_NE(
        rig.b.Connect(rig.b.Root(), PinNamed(rig.level, CString(u"Output")), PinNamed(rig.out, CString(u"Audio"))),
        nullptr);
    // The flag must be set before Build, which reads the document to decide which modules get a
    // processing object.
    rig.level->SetDisabled(true);
    rig.Build();
    EXPECT_EQ(rig.level->GetDspModule(), nullptr);
    // Exactly 0.0 also shows that the output module did write its buffer, since Block fills it
    // with 9.0 beforehand.
    for (float v : rig.Block(0.4f)) ASSERT_EQ(v, 0.0f);
}

// Merging moves the inner modules, not the container itself: the ring modulator's parent is the
// top container, while the inner container still has a processing object of its own, with no
// modules in its first voice.
TEST(ContainerDspGraph, NestedContainerWithoutPatchManagerMergesIntoItsParent)
{
    GraphRig rig;
    CContainer* inner = rig.b.AddContainer(rig.b.Root(), CString(u"Inner"));
    ASSERT_NE(inner, nullptr);
    CUG* ring = rig.b.AddModule(inner, CString(u"Ring Modulator"), CString(u"Ring"));
    ASSERT_NE(ring, nullptr);
    // The precondition of this case: nothing here has given the inner container patch memory,
    // which would keep it separate.
    ASSERT_TRUE(inner->CanMergeIntoParent());
    rig.Build();
    ASSERT_NE(ring->GetDspModule(), nullptr);
    ASSERT_NE(inner->GetDspModule(), nullptr);
    EXPECT_EQ(ring->GetDspModule()->GetParentContainer(), rig.top);
    auto* own = dynamic_cast<ug_container*>(inner->GetDspModule());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->GetVoice(0)->modules.empty());
}

// The patch automators of a processing container's first voice.
template <class T>
std::vector<T*> ModulesOf(ug_container* c)
{
    // The cast decides the match, so T may be any module class and classes derived from T count
    // too. Voices after the first are not searched.
    std::vector<T*> found;
    for (ug_base* m : c->GetVoice(0)->modules)
        if (auto* t = dynamic_cast<T*>(m)) found.push_back(t);
    return found;
}

// Runs one set of checks over three documents: a root whose automator has to be made during the
// build, a root that already holds one, and an inner container that holds one. Each must end with
// exactly one automator and one output half, both known to the patch manager.
TEST(ContainerDspGraph, PatchMemoryGetsOneAutomatorAndAnOutputLinkedToItsAudioSide)
{
    struct Case {
        const char* name;
        bool nested;              // the patch memory is an inner container's
        bool document_automator;  // the document holds a "VN Patch Automator"
    };
    for (const Case& c :
         {Case{"top, made", false, false}, Case{"top, reused", false, true}, Case{"inner, reused", true, true}}) {
        SCOPED_TRACE(c.name);
        GraphRig rig;
        CContainer* holder = rig.b.Root();
        // Without nesting the root itself is the holder, and its processing object is then the top
        // container.
        if (c.nested) holder = rig.b.AddContainer(rig.b.Root(), CString(u"Inner"));
        CUG* doc_automator = nullptr;
        if (c.document_automator) {
            doc_automator = rig.b.AddModule(holder, CString(u"VN Patch Automator"), CString(u"Automator"));
            ASSERT_NE(doc_automator, nullptr);
        }
        // Patch memory comes with the root and with an added automator.
        ASSERT_NE(holder->GetOwnPatchManager(), nullptr);
        // A container with patch memory stays separate, so the automators are looked for in its
        // own processing container and not in the parent's.
        ASSERT_FALSE(holder->CanMergeIntoParent());
        rig.Build();
        auto* own = dynamic_cast<ug_container*>(holder->GetDspModule());
        ASSERT_NE(own, nullptr);
        const auto automators = ModulesOf<ug_patch_automator>(own);
        const auto outputs = ModulesOf<ug_patch_automator_out>(own);
        // Exactly one: a second automator made beside the document's would show here. The asserts
        // also guard the [0] accesses below.
        ASSERT_EQ(automators.size(), 1u);
        ASSERT_EQ(outputs.size(), 1u);
        ug_patch_automator* automator = automators[0];
        // When the document supplies the automator, the build must use that module's processing
        // object, and the output half names the same document module. In the "made" case there is
        // no document module to compare with.
        if (doc_automator) {
            EXPECT_EQ(automator, doc_automator->GetDspModule());
            EXPECT_EQ(outputs[0]->document_object, doc_automator);
        }
        dsp_patch_manager* pm = DspPatchManagerOf(*own);
        ASSERT_NE(pm, nullptr);
        // The links must agree in both directions: manager to both halves, automator back to the
        // manager, output half back to the automator.
        EXPECT_EQ(pm->automator, automator);
        EXPECT_EQ(pm->automator_out, outputs[0]);
        EXPECT_EQ(automator->patch_manager, pm);
        EXPECT_EQ(outputs[0]->patch_automator, automator);
        // Wires drawn from the automator's "MIDI Out" carry the output's.
        EXPECT_EQ(automator->PlugAt(ug_patch_automator::PN_MIDI_OUT)->redirect,
                  outputs[0]->PlugAt(ug_patch_automator_out::PN_MIDI_OUT));
        // Modules that take the automator's hidden MIDI (the parameter
        // setter) are wired to it.
        const auto setters = ModulesOf<ug_patch_param_setter>(own);
        ASSERT_EQ(setters.size(), 1u);
        const UPlug* hidden = automator->PlugAt(ug_patch_automator::PN_HIDDEN_OUT);
        const UPlug* setter_in = setters[0]->GetPlugByName(u"MIDI In");
        // Both pins are checked here because the search below reads through the first and compares
        // against the second.
        ASSERT_TRUE(hidden && setter_in);
        EXPECT_TRUE(std::any_of(hidden->connectors.begin(), hidden->connectors.end(),
                                [&](const Connector* w) { return w->to == setter_in; }));
        // The manager reaches the container's voices.
        ASSERT_NE(pm->voices, nullptr);
        EXPECT_TRUE(pm->voices->NoteOn(0, 60, 0.5f, pm->voice_allocation_mode));
    }
}

// No block is processed before the checks, so the channel has to arrive during the build or start
// and not through later MIDI or parameter traffic.
TEST(ContainerDspGraph, TheStoredMidiChannelHoldsForTheAutomatorsFromTheStart)
{
    GraphRig rig;
    // Set on the document's patch manager ahead of Build; the value 3 must then appear in the
    // processing manager and in both automator halves.
    rig.b.Root()->GetOwnPatchManager()->SetMidiChannel(3);
    rig.Build();
    dsp_patch_manager* pm = DspPatchManagerOf(*rig.top);
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(pm->automator && pm->automator_out);
    EXPECT_EQ(pm->midi_channel, 3);
    EXPECT_EQ(pm->automator->GetMidiChannel(), 3);
    EXPECT_EQ(pm->automator_out->GetMidiChannel(), 3);
}

}  // namespace
