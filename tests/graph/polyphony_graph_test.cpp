// A polyphonic patch made as a document: the document module of "Midi to
// CV" gives the container its polyphony and reserve from its pins, and the
// built graph plays one voice per note.
#include <gtest/gtest.h>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"
#include "engine/ug_midi_to_cv.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"

namespace {

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

TEST(PolyphonyDocument, MidiToCvPatchBuildsNineVoicesAndPlaysChords)
{
    HeadlessHost host;
    VnAudioMaster master(&host);
    master.SetBlockSize(64);
    ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"), CString(u"In"));
    CUG* cv = b.AddModule(b.Root(), CString(u"Midi to CV"), CString(u"CV"));
    CUG* level = b.AddModule(b.Root(), CString(u"Level Adj"), CString(u"Level"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    ASSERT_TRUE(in && cv && level && out);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(in, CString(u"MIDI Out")), PinNamed(cv, CString(u"MIDI In"))), nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(cv, CString(u"Pitch")), PinNamed(level, CString(u"Input 1"))), nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(cv, CString(u"Gate")), PinNamed(level, CString(u"Input 2"))), nullptr);
    ASSERT_NE(b.Connect(b.Root(), PinNamed(level, CString(u"Output")), PinNamed(out, CString(u"Audio"))), nullptr);

    // The order matters: the graph is created from the document and finished before the master
    // gets the top container, and the run flag is set last, so that no block is processed on a
    // half-built graph.
    auto* top = CreateContainerGraph(*b.Root(), master);
    ASSERT_NE(top, nullptr);
    FinishContainerGraph(*b.Root());
    master.AttachTopContainer(top);
    master.SetRunFlag(true);
    EXPECT_EQ(top->GetPolyphony(), 6);
    EXPECT_EQ(top->GetPolyphonyReserve(), 3);
    // Every voice counts, playing or in reserve: 6 + 3 = 9.
    EXPECT_EQ(top->VoiceCount(), 9);

    // Renders one block of 64 samples. The messages are sent before Process and stamped with the
    // output module's current sample clock, so they fall at the start of the block. The host
    // buffers are set anew each time because o lives for one call.
    auto block = [&](std::initializer_list<uint32_t> midi) {
        std::vector<float> o(64);
        float* op = o.data();
        host.OutputModule()->SetHostBuffers(&op, 1);
        host.InputModule()->SetHostBuffers(nullptr, 0);
        for (uint32_t m : midi) host.InputModule()->GetMidiOutput().SendShortMsg(host.OutputModule()->sample_clock, m);
        master.Process(64);
        return o;
    };
    for (int i = 0; i < 4; ++i) block({});
    // A message packs status, key and velocity from the low byte up: 0x00643C90 is note-on 0x90,
    // key 0x3C = 60 and velocity 0x64 = 100.
    block({0x00643C90u, 0x00644090u});  // keys 60 and 64
    // The block that carries the notes is dropped; the sound is judged by the last sample of the
    // block after it.
    const std::vector<float> o = block({});
    int sounding = 0;
    for (int i = 0; i < top->VoiceCount(); ++i)
        if (top->GetVoice(i)->IsHeld()) ++sounding;
    EXPECT_EQ(sounding, 2);
    EXPECT_NE(o.back(), 0.0f);

    // The container is closed first, then the document lets go of its DSP modules, and the delete
    // comes last so that the document keeps no pointer to freed memory.
    top->Close();
    b.Root()->ForgetDspModule();
    delete top;
}

}  // namespace
