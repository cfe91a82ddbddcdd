// Signals cross container boundaries: the processing pins of a container's
// boundary pins and its IO module's are linked while the graph is built.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "document/IPlug.h"
#include "engine/DocumentAudioMaster.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

// Owns the document, the engine and a host for one test. The host is declared before the master,
// which is given its address and is therefore destroyed first.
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
        // The graph is closed before the root forgets it and it is deleted, so the root is not
        // left with a pointer to freed memory. A rig that was never built has no graph to close.
        if (top) {
            top->Close();
            b.Root()->ForgetDspModule();
            delete top;
        }
        SetDocumentAudioMaster(b.Root()->GetDocument(), nullptr);
    }
    void Build()
    {
        // Call this after all wiring, since the graph is created from the document as it stands.
        // The audio master is set first, and the run flag last, once the finished graph is
        // attached.
        SetDocumentAudioMaster(b.Root()->GetDocument(), &master);
        top = dynamic_cast<ug_container*>(b.Root()->CreateDspModule());
        ASSERT_NE(top, nullptr);
        b.Root()->FinishDspGraph();
        master.AttachTopContainer(top);
        master.SetRunFlag(true);
    }
    std::vector<float> Block(float input)
    {
        // The output starts at 9.0, so samples the engine leaves untouched cannot pass for silence
        // or for the expected level. The buffers are local, so their addresses are handed over
        // again for each block.
        std::vector<float> i(64, input), o(64, 9.0f);
        float* ip = i.data();
        float* op = o.data();
        host.OutputModule()->SetHostBuffers(&op, 1);
        host.InputModule()->SetHostBuffers(&ip, 1);
        master.Process(64);
        return o;
    }

    HeadlessHost host;
    VnAudioMaster master;
    ProjectBuilder b;
    CUG* in = nullptr;
    CUG* level = nullptr;
    CUG* out = nullptr;
    ug_container* top = nullptr;
};

TEST(BoundaryDspGraph, SignalPassesThroughANestedContainer)
{
    GraphRig rig;
    CContainer* box = rig.b.AddContainer(rig.b.Root(), CString(u"Box"));
    CUG* io = box->EnsureIOModule();
    CUG* inner = rig.b.AddModule(box, CString(u"Level Adj"), CString(u"Inner Level"));
    ASSERT_NE(inner, nullptr);
    // In -> Box -> Level Adj -> Box -> Out; the outer level module stays unwired.
    CPlugIO4* boxIn = box->FindLastSparePlug();
    ASSERT_NE(rig.b.Connect(rig.b.Root(), PinNamed(rig.in, CString(u"Audio")), boxIn), nullptr);
    ASSERT_NE(rig.b.Connect(box, boxIn->GetPartner(), PinNamed(inner, CString(u"Input 1"))), nullptr);
    CPlugIO4* ioOut = io->FindLastSparePlug();
    ASSERT_NE(rig.b.Connect(box, PinNamed(inner, CString(u"Output")), ioOut), nullptr);
    ASSERT_NE(rig.b.Connect(rig.b.Root(), ioOut->GetPartner(), PinNamed(rig.out, CString(u"Audio"))), nullptr);
    rig.Build();
    UPlug* innerPlug = io->GetDspPlug(boxIn->GetPartner());
    ASSERT_NE(innerPlug, nullptr);
    EXPECT_EQ(innerPlug->boundary_peer, box->GetDspPlug(boxIn));
    rig.Block(0.5f);
    // Only the second block is checked. The signal passes one level module with factor 0.8, so 0.5
    // becomes 0.4; passing two would give 0.32.
    for (float v : rig.Block(0.5f)) ASSERT_FLOAT_EQ(v, 0.5f * 0.8f);
}

}  // namespace
