// Signals cross container boundaries: the processing pins of a container's
// boundary pins and its IO module's are linked while the graph is built.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CPlugIO4.h"
#include "document/CUG.h"
#include "engine/UPlug.h"
#include "engine/VnAudioMaster.h"
#include "engine/Voice.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "registry/IPlug.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"
#include "tests/graph/DocumentGraphRig.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

using graph_test::GraphRig;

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
    for (float v : rig.Block(0.5f)) ASSERT_FLOAT_EQ(v, 0.5f * 0.8f);
}

}  // namespace
