// A step sequencer's document edited on one thread while the engine plays it
// on another: every value the two share is an atomic, so the edits arrive
// without a lock and the thread sanitizer finds no race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "controls/CStepSeq2.h"
#include "registry/IPlug.h"
#include "testkit/EngineHarness.h"
#include "testkit/ProjectBuilder.h"

using vn::testkit::PinNamed;
using vn::testkit::ProjectBuilder;

namespace {

TEST(StepSequencerThreads, EditsWhilePlaying)
{
    ProjectBuilder b;
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"), CString(u"Out"));
    auto* seq = dynamic_cast<CStepSeq2*>(b.AddModule(b.Root(), CString(u"Step Sequencer"), CString(u"Seq")));
    ASSERT_NE(seq, nullptr);
    b.Connect(b.Root(), PinNamed(seq, CString(u"MIDI Out")), PinNamed(out, CString(u"MIDI In")));
    seq->SetSongMode(true);
    for (int i = 1; i < 100; ++i) seq->SetChainEntry(i, i % 4);
    EngineHarness h(44100.0f, 64);
    h.BuildFromDocument(b.Root());
    h.Start();
    std::atomic<bool> done{false};
    std::atomic<int> notes{0};
    std::thread audio([&] {
        AudioChannels none;
        std::vector<HostMidiMessage> got;
        for (int block = 0; block < 3000; ++block) {
            h.ProcessBlock(none, none, 64, {}, &got);
            for (const HostMidiMessage& m : got) notes += (m.bytes[0] & 0xF0) == 0x90;
            got.clear();
        }
        done = true;
    });
    // The GUI thread: steps, lengths, the tempo, the chain.
    for (int i = 0; !done; ++i) {
        const int p = i % 4;
        seq->Step(p, i % 16).Set(40 + i % 40, 1 + i % 127, i % 128, i % 3 == 0);
        if (i % 97 == 0) seq->SetTempo(static_cast<float>(200 + i % 100));
        if (i % 89 == 0) seq->SetChainEntry(1 + i % 99, i % 32);
        if (i % 101 == 0) {
            seq->SetSongMode(false);
            seq->SetCurrentPattern(p);
            seq->SetPatternLength(1 + i % 32);
            seq->SetSongMode(true);
        }
    }
    audio.join();
    EXPECT_GT(notes.load(), 0);
}

}  // namespace
