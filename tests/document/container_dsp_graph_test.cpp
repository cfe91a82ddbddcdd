// A container's processing graph built from its document: modules and
// wires become processing objects and connections; nested containers merge
// into their parent; disabled modules take no part.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "document/IPlug.h"
#include "engine/DocumentAudioMaster.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "modules/utility/ug_multiplier.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

// Runs a small document as audio without a sound device: the constructor adds an input, a level
// stage and an output to the root, the test wires or alters them, then Build() makes the
// processing objects and Block() pushes samples through. Document edits belong before Build(),
// which creates the graph from the document as it stands.
struct GraphRig {
    GraphRig() : master(&host)
    {
        master.SetBlockSize(64);
        in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
        level = b.AddModule(b.Root(), CString(u"Level Adj"), CString(u"Level"));
        out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    }
    ~GraphRig()
    {
        // Null if Build() never ran or its cast gave nothing; then there is no graph to take down.
        if (top) {
            top->Close();
            // The document's modules hold plain pointers to their processing objects, so they must
            // drop them before the delete or they would dangle.
            b.Root()->ForgetDspModule();
            delete top;
        }
        SetDocumentAudioMaster(b.Root()->GetDocument(), nullptr);
    }
    void Build()
    {
        SetDocumentAudioMaster(b.Root()->GetDocument(), &master);
        top = dynamic_cast<ug_container*>(b.Root()->CreateDspModule());
        // A failed ASSERT leaves only Build(), not the calling test.
        ASSERT_NE(top, nullptr);
        b.Root()->FinishDspGraph();
        master.AttachTopContainer(top);
        master.SetRunFlag(true);
    }
    std::vector<float> Block(float input)
    {
        // The output starts at 9 so that a block nobody writes can't pass for silence.
        std::vector<float> i(64, input), o(64, 9.0f);
        float* ip = i.data();
        float* op = o.data();
        // The buffers live only for this call, so both ends are pointed at fresh ones for each
        // block.
        host.OutputModule()->SetHostBuffers(&op, 1);
        host.InputModule()->SetHostBuffers(&ip, 1);
        master.Process(64);
        return o;
    }

    // Order matters: master is given the host's address, so host is declared first and destroyed
    // last.
    HeadlessHost host;
    VnAudioMaster master;
    ProjectBuilder b;
    CUG* in = nullptr;
    CUG* level = nullptr;
    CUG* out = nullptr;
    // Owned by the rig and deleted in its destructor.
    ug_container* top = nullptr;
};

TEST(ContainerDspGraph, LevelStageBetweenThePlugInsIoModules)
{
    GraphRig rig;
    ASSERT_NE(rig.level, nullptr);
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), PinNamed(rig.level, CString(u"Input 1"))), nullptr);
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.level, CString(u"Output")), PinNamed(rig.out, CString(u"Audio"))), nullptr);
    rig.Build();
    EXPECT_EQ(rig.level->GetDspModule()->document_object, rig.level);
    EXPECT_EQ(rig.level->GetDspModule()->GetParentContainer(), rig.top);
    rig.Block(0.4f);
    // "Input 2" unwired: its default, 8 V.
    for (float v : rig.Block(0.4f)) ASSERT_FLOAT_EQ(v, 0.4f * 0.8f);
}

TEST(ContainerDspGraph, DisabledModuleGetsNoProcessingObjectAndItsWiresStayOpen)
{
    GraphRig rig;
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), PinNamed(rig.level, CString(u"Input 1"))), nullptr);
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.level, CString(u"Output")), PinNamed(rig.out, CString(u"Audio"))), nullptr);
    rig.level->SetDisabled(true);
    rig.Build();
    EXPECT_EQ(rig.level->GetDspModule(), nullptr);
    // Exactly 0, not the prefilled 9: the output is still written though nothing reaches it.
    for (float v : rig.Block(0.4f)) ASSERT_EQ(v, 0.0f);
}

TEST(ContainerDspGraph, NestedContainerWithoutPatchManagerMergesIntoItsParent)
{
    GraphRig rig;
    CContainer* inner = rig.b.AddContainer(rig.b.Root(), CString(u"Inner"));
    ASSERT_NE(inner, nullptr);
    CUG* ring = rig.b.AddModule(inner, CString(u"Ring Modulator"), CString(u"Ring"));
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(inner->CanMergeIntoParent());
    rig.Build();
    ASSERT_NE(ring->GetDspModule(), nullptr);
    ASSERT_NE(inner->GetDspModule(), nullptr);
    // The ring sits in Inner in the document, yet its processing parent is the top container.
    EXPECT_EQ(ring->GetDspModule()->GetParentContainer(), rig.top);
    auto* own = dynamic_cast<ug_container*>(inner->GetDspModule());
    ASSERT_NE(own, nullptr);
    // Inner still gets a processing object, but its first voice holds no modules.
    EXPECT_TRUE(own->GetVoice(0)->modules.empty());
}

}  // namespace
