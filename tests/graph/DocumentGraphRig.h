/*
 * Turns a small document into running audio for the graph tests. The constructor only places
 * unwired modules in the document, so a test draws its wires and adds its containers first, calls
 * Build once, then calls Block as often as needed. Build makes the processing objects from the
 * document and starts them; Block lends the host modules its buffers for one pass.
 */
#pragma once
// A root document with "VST Input", "Level Adj" and "VST Output", built into
// a running processing graph on a headless host, one 64-sample block at a time.
#include <gtest/gtest.h>

#include <vector>

#include "document/CContainer.h"
#include "document/CUG.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "graph/ContainerGraph.h"
#include "testkit/HeadlessHost.h"
#include "testkit/ProjectBuilder.h"

namespace graph_test {

using vn::testkit::ProjectBuilder;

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
        // The graph goes first, while master, host and document still exist; the root drops its
        // pointer before the object is deleted.
        if (top) {
            top->Close();
            b.Root()->ForgetDspModule();
            delete top;
        }
    }
    void Build()
    {
        top = CreateContainerGraph(*b.Root(), master);
        ASSERT_NE(top, nullptr);
        FinishContainerGraph(*b.Root());
        master.AttachTopContainer(top);
        master.SetRunFlag(true);
    }
    std::vector<float> Block(float input)
    {
        // The 9.0 prefill exposes samples the graph never wrote.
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

}  // namespace graph_test
