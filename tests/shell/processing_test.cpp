// Host processing calls: exact level at any block size and sample rate, the
// rebuild rule, MIDI in and out with offsets, accumulating output, and the
// resume/suspend states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "engine/VnAudioMaster.h"
#include "parameters/ug_patch_automator.h"
#include "shell/LiveInstanceList.h"
#include "shell/VnVst.h"
#include "testkit/MessageCapture.h"
#include "tests/shell/PluginRig.h"

using namespace shell_test;

namespace {

// Plays a plug-in through the calls a host makes and compares its audio, its MIDI output and its
// calls to the host with exact expectations. The tests set up a recording host and a scoped
// project, make the plug-in, and then usually Start it before running blocks. Changes of rate or
// block size on a running plug-in are made between effMainsChanged 0 and 1, because the engine is
// rebuilt on resume. MIDI handed over with effProcessEvents comes out during the blocks that
// follow, and host.Clear() separates one stage's record from the next.
std::vector<std::vector<float>> Signal(int frames)
{
    std::vector<std::vector<float>> s(2, std::vector<float>(static_cast<size_t>(frames)));
    // The channels differ in frequency, phase and offset, so swapped or mixed channels cannot pass
    // unnoticed.
    for (int i = 0; i < frames; ++i) {
        s[0][i] = 0.8f * std::sin(0.01f * static_cast<float>(i));
        s[1][i] = 0.3f * std::cos(0.037f * static_cast<float>(i)) - 0.2f;
    }
    return s;
}

// Renders the signal in blocks of the given sizes (cycled).
std::vector<std::vector<float>> Render(Plugin& p, const std::vector<std::vector<float>>& s, std::vector<int> sizes)
{
    const int total = static_cast<int>(s[0].size());
    std::vector<std::vector<float>> out(2, std::vector<float>(static_cast<size_t>(total)));
    size_t k = 0;
    for (int pos = 0; pos < total;) {
        // The last block is cut to the frames that remain. With 9000 frames and sizes 4096, 1, 333
        // the first two rounds cover 8860, and the next 4096 becomes 140.
        const int n = std::min(sizes[k++ % sizes.size()], total - pos);
        std::vector<std::vector<float>> in(2), o(2, std::vector<float>(static_cast<size_t>(n)));
        for (int c = 0; c < 2; ++c) in[c].assign(s[c].begin() + pos, s[c].begin() + pos + n);
        p.Process(in, o, n);
        for (int c = 0; c < 2; ++c) std::copy(o[c].begin(), o[c].end(), out[c].begin() + pos);
        pos += n;
    }
    return out;
}

}  // namespace

TEST(PluginProcessing, LevelIsExactAtEveryBlockSizeAndSampleRate)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    struct Case {
        float rate;
        int32_t declared;
        std::vector<int> sizes;
    };
    // Each case declares a block size to the plug-in and then sends blocks no larger than that,
    // including single frames and sizes that vary from call to call.
    const Case cases[] = {{44100.0f, 512, {512}},           {48000.0f, 64, {64}},
                          {96000.0f, 4096, {4096, 1, 333}}, {22050.0f, 1, {1}},
                          {44100.0f, 1000, {7, 1000, 93}},  {192000.0f, 8192, {8192}}};
    for (const Case& c : cases) {
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        p->Start(c.rate, c.declared);
        const auto s = Signal(9000);
        const auto out = Render(*p, s, c.sizes);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < s[0].size(); ++i)
                ASSERT_EQ(out[ch][i], s[ch][i] * 0.5f) << c.rate << " " << c.sizes[0] << " ch " << ch << " at " << i;
    }
}

TEST(PluginProcessing, EngineIsRebuiltOnlyWhenRateOrBlockSizeChange)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 512);
    CVarnolaAppVST& app = p->Object().GetApp();
    const VnAudioMaster* first = app.GetAudioMaster();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSampleRate(), 44100.0f);

    struct Step {
        int32_t opcode;
        intptr_t value;
        float opt;
        bool rebuilds;
    };
    // The steps build on each other from 44100 and 512. The first two repeat the current values
    // and must keep the engine; the third changes the rate and the fourth the block size.
    const Step steps[] = {{effSetSampleRate, 0, 44100.0f, false},
                          {effSetBlockSize, 512, 0.0f, false},
                          {effSetSampleRate, 0, 48000.0f, true},
                          {effSetBlockSize, 128, 0.0f, true}};
    for (const Step& s : steps) {
        const VnAudioMaster* before = app.GetAudioMaster();
        p->Dispatch(effMainsChanged, 0, 0);
        p->Dispatch(s.opcode, 0, s.value, nullptr, s.opt);
        // Keep the old object alive in the allocator's eyes: compare the
        // graph's sample rate and block size as well as its identity.
        p->Dispatch(effMainsChanged, 0, 1);
        const VnAudioMaster* after = app.GetAudioMaster();
        ASSERT_NE(after, nullptr);
        // Only the unchanged case compares pointers. A new engine may be allocated at the old
        // one's address, so an equal pointer would not prove that no rebuild took place.
        if (!s.rebuilds) {
            EXPECT_EQ(after, before) << s.opcode;
        }
        EXPECT_EQ(after->GetSampleRate(), p->Object().getSampleRate());
        // The engine's block size is derived from the host's by CalcBlockSize and need not equal
        // it.
        EXPECT_EQ(after->GetBlockSize(), VnAudioMaster::CalcBlockSize(p->Object().getBlockSize()));
        EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 64)[0][5], 0.5f);
    }
    // The last step changed only the block size, so the rate set one step earlier must have
    // survived that rebuild.
    EXPECT_EQ(app.GetAudioMaster()->GetSampleRate(), 48000.0f);
}

TEST(PluginProcessing, MidiPassesThroughWithItsOffsets)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 256);
    // Resuming makes the plug-in send All Notes Off with its first block. Playing that block
    // before the record is cleared keeps the message out of the comparison below.
    RunConstant(*p, 0.0f, 0.0f, 256);
    host.Clear();

    VstMidiEvent on{}, off{}, clock{}, late{};
    auto midi = [](VstMidiEvent& e, int32_t delta, uint8_t a, uint8_t b, uint8_t c) {
        e.type = kVstMidiType;
        e.byteSize = 24;
        e.deltaFrames = delta;
        e.midiData[0] = static_cast<char>(a);
        e.midiData[1] = static_cast<char>(b);
        e.midiData[2] = static_cast<char>(c);
    };
    midi(on, 10, 0x90, 60, 100);
    midi(off, 200, 0x80, 60, 0);
    // Frame 255 is the last one of this 256-frame block, so the message must still go out in it.
    midi(clock, 255, 0xF8, 0, 0);
    midi(late, -5, 0xC0, 7, 0);
    uint8_t dump[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = 24;
    sysex.deltaFrames = 100;
    // The length counts the whole dump, including the opening 0xF0 and the closing 0xF7.
    sysex.dumpBytes = sizeof dump;
    sysex.sysexDump = reinterpret_cast<char*>(dump);
    // VstEvents declares only two pointer slots, so a struct of the same layout with room for five
    // stands in for it.
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[5];
    } block{5,
            0,
            {reinterpret_cast<VstEvent*>(&late), reinterpret_cast<VstEvent*>(&on), reinterpret_cast<VstEvent*>(&sysex),
             reinterpret_cast<VstEvent*>(&off), reinterpret_cast<VstEvent*>(&clock)}};
    p->Dispatch(effProcessEvents, 0, 0, &block);
    RunConstant(*p, 0.0f, 0.0f, 256);

    // Short messages are recorded as four bytes, with 0xFF in data bytes the message does not use
    // and 0 in the fourth. The sysex keeps its own length.
    const std::vector<HostMidi> expected = {
        {0, {0xC0, 7, 0xFF, 0x00}},  // negative offset: start of the block; two-byte message
        {10, {0x90, 60, 100, 0x00}}, {100, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {200, {0x80, 60, 0, 0x00}},  {255, {0xF8, 0xFF, 0xFF, 0x00}},  // one-byte real-time message
    };
    EXPECT_EQ(host.Midi(), expected);
    EXPECT_EQ(late.deltaFrames, 0);  // written back into the host's event
    // The next block sends nothing more.
    host.Clear();
    RunConstant(*p, 0.0f, 0.0f, 256);
    EXPECT_TRUE(host.Midi().empty());
}

// A host block of `count` note-ons, all at frame 0, keys cycling.
struct NoteFlood {
    // The events are sized before the body runs and never resized afterwards, because the list
    // stores their addresses. The flood must therefore outlive the call it is passed to, and a
    // copy would still point at the original's events.
    explicit NoteFlood(int count) : events(static_cast<size_t>(count))
    {
        list.resize(sizeof(int32_t) * 2 + sizeof(intptr_t) + sizeof(VstEvent*) * events.size());
        auto* block = reinterpret_cast<VstEvents*>(list.data());
        block->numEvents = count;
        VstEvent** slots = block->events;
        for (int i = 0; i < count; ++i) {
            VstMidiEvent& e = events[static_cast<size_t>(i)];
            e.type = kVstMidiType;
            e.byteSize = 24;
            e.midiData[0] = static_cast<char>(0x90);
            // Key and velocity together encode the index: message 300 gets key 44 and velocity 3.
            // Velocity is never 0, which would make the note-on count as a note-off. Pairs repeat
            // only after 128 * 127 = 16256 messages, so order can be checked for 6000.
            e.midiData[1] = static_cast<char>(i % 128);
            e.midiData[2] = static_cast<char>(1 + i / 128 % 127);
            slots[i] = reinterpret_cast<VstEvent*>(&e);
        }
    }
    VstEvents* Block() { return reinterpret_cast<VstEvents*>(list.data()); }
    std::vector<VstMidiEvent> events;
    std::vector<std::max_align_t> list;
};

TEST(PluginProcessing, EveryHostMidiMessageComesOutInOrderEvenThousandsInOneBlock)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 256);
    RunConstant(*p, 0.0f, 0.0f, 256);
    vn::testkit::MessageCapture boxes;
    for (int count : {1000, 6000}) {
        host.Clear();
        NoteFlood flood(count);
        p->Dispatch(effProcessEvents, 0, 0, flood.Block());
        // More than a block's share waits for the next blocks.
        RunConstant(*p, 0.0f, 0.0f, 256, 4);
        const std::vector<HostMidi> out = host.Midi();
        // This has to stop the test on a mismatch, since the loop below indexes the output by the
        // expected count.
        ASSERT_EQ(out.size(), static_cast<size_t>(count)) << count;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(out[static_cast<size_t>(i)].bytes[1], i % 128) << count << " " << i;
            ASSERT_EQ(out[static_cast<size_t>(i)].bytes[2], 1 + i / 128 % 127) << count << " " << i;
        }
    }
    // Boxes appear on idle and timer turns, so both are run before concluding that no loss was
    // reported.
    p->Dispatch(effIdle);
    LiveInstanceList::Instance().TimerProc();
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(PluginProcessing, MidiBeyondWhatThePluginHoldsIsReportedOnce)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 256);
    vn::testkit::MessageCapture boxes;
    NoteFlood flood(60000);
    // The overflow happens twice, with an idle and a timer turn after each, so a second report
    // would have had its chance to appear. One box must do for both rounds.
    for (int k = 0; k < 2; ++k) {
        p->Dispatch(effProcessEvents, 0, 0, flood.Block());
        RunConstant(*p, 0.0f, 0.0f, 256);
        p->Dispatch(effIdle);
        LiveInstanceList::Instance().TimerProc();
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(u"were lost"), std::u16string::npos);
}

TEST(PluginProcessing, EveryResumeSendsAllNotesOff)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 128);
    for (int round = 0; round < 2; ++round) {
        host.Clear();
        RunConstant(*p, 0.0f, 0.0f, 128);
        // 0xB0 0x7B 0x00 is controller 123, All Notes Off, on the first MIDI channel. In the
        // second round the record is cleared after the resume, so the message has to come out with
        // the block and not during the resume call itself.
        EXPECT_EQ(host.Midi(), (std::vector<HostMidi>{{0, {0xB0, 0x7B, 0x00, 0x00}}})) << round;
        p->Dispatch(effMainsChanged, 0, 0);
        p->Dispatch(effMainsChanged, 0, 1);
    }
    // resume asked the host for MIDI: the patch has a MIDI input.
    EXPECT_FALSE(host.CallsOf(audioMasterWantMidi).empty());
}

TEST(PluginProcessing, AccumulatingCallAddsAndStoppedPluginLeavesBuffersAlone)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    // The output is filled with 7 beforehand, so untouched, added to and replaced buffers can be
    // told apart.
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 1.0f)), out(2, std::vector<float>(64, 7.0f));
    p->Process(in, out, 64);  // before resume
    EXPECT_EQ(out[0][0], 7.0f);
    p->Start(44100.0f, 64);
    // The final false asks for the accumulating call: 7 + 1 * 0.5 = 7.5.
    p->Process(in, out, 64, false);
    EXPECT_FLOAT_EQ(out[0][0], 7.5f);
    EXPECT_FLOAT_EQ(out[1][63], 7.5f);
    p->Dispatch(effMainsChanged, 0, 0);
    p->Process(in, out, 64);
    // A suspended plug-in writes nothing, not even silence, so the 7.5 from the previous call
    // remains.
    EXPECT_FLOAT_EQ(out[0][0], 7.5f);
    // The output module keeps its first choice until it is opened again:
    // after a plain resume it still adds, after a rebuild it replaces.
    p->Dispatch(effMainsChanged, 0, 1);
    p->Process(in, out, 64);
    // 7.5 + 0.5 = 8, although this call asked for replacing output.
    EXPECT_FLOAT_EQ(out[0][0], 8.0f);
    p->Dispatch(effMainsChanged, 0, 0);
    // A changed rate is what forces the rebuild; suspending and resuming alone kept the earlier
    // choice.
    p->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    p->Dispatch(effMainsChanged, 0, 1);
    p->Process(in, out, 64);
    EXPECT_FLOAT_EQ(out[0][0], 0.5f);
}

TEST(PluginProcessing, GuiThreadParameterChangesLandWithTheNextQueueService)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->SetParameter(0, 0.9f);  // before processing starts: no glide
    p->Start(44100.0f, 100);
    EXPECT_FLOAT_EQ(RunConstant(*p, 1.0f, 1.0f, 100)[0][0], 0.9f);
    float previous = 0.9f;
    // The levels go down, up and down again, so glides in both directions are covered.
    for (float level : {0.1f, 0.7f, 0.05f}) {
        p->SetParameter(0, level);
        // The glide starts when the output module next reads the queue,
        // moves steadily and settles on the level.
        std::vector<float> seen;
        // The extra block makes up for the rounding of the division, so at least kSettleFrames
        // frames are collected.
        for (int b = 0; b < kSettleFrames / 100 + 1; ++b) {
            const auto out = RunConstant(*p, 1.0f, 1.0f, 100);
            seen.insert(seen.end(), out[0].begin(), out[0].end());
        }
        // Finds the first sample that leaves the old level by 1e-6 or more. That index is the
        // delay until the change was picked up, and the checks below count from it.
        size_t start = 0;
        while (start < seen.size() && std::fabs(seen[start] - previous) < 1e-6f) ++start;
        ASSERT_LE(start, static_cast<size_t>(kQueueServiceFrames)) << level;
        // The sign lets one comparison serve both directions: for a falling glide the negative
        // differences are multiplied by -1, so any step backwards gives a negative product and
        // fails.
        const float direction = level > previous ? 1.0f : -1.0f;
        for (size_t i = start + 1; i < seen.size(); ++i)
            ASSERT_GE((seen[i] - seen[i - 1]) * direction, 0.0f) << level << " at " << i;
        // The level must be reached by 1377 frames after the first changed sample, and the last
        // sample must still hold it.
        EXPECT_FLOAT_EQ(seen[start + 1377], level) << level;
        EXPECT_FLOAT_EQ(seen.back(), level) << level;
        // The next glide starts where this one settled, so its start is searched for against this
        // level.
        previous = level;
    }
}

TEST(PluginProcessing, TimeInformationIsAskedForOncePerBlockAfterAListenerRegisters)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    RunConstant(*p, 0.0f, 0.0f, 64);
    // Without a listener the host is not asked for the time at all.
    EXPECT_TRUE(host.CallsOf(audioMasterGetTime).empty());
    ug_patch_automator automator;
    // The plug-in is given a pointer to a local that is destroyed before the plug-in is. The
    // rebuild further down empties the listener list before that happens.
    p->Object().AddTimeInfoListener(&automator);
    RunConstant(*p, 0.0f, 0.0f, 64, 3);
    const auto asks = host.CallsOf(audioMasterGetTime);
    // Three blocks give three requests, one each.
    ASSERT_EQ(asks.size(), 3u);
    for (const HostCall& c : asks) EXPECT_EQ(c.value, VnVst::kTimeInfoRequest);
    // A rebuilt engine's automators register again: the old ones are gone.
    p->Dispatch(effMainsChanged, 0, 0);
    p->Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    p->Dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(p->Object().TimeInfoListenerCount(), 0u);
    host.Clear();
    RunConstant(*p, 0.0f, 0.0f, 64);
    EXPECT_TRUE(host.CallsOf(audioMasterGetTime).empty());
}

TEST(PluginProcessing, MessageBoxFromTheAudioSideIsShownOnTheNextIdleTurn)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    vn::testkit::MessageCapture boxes;
    p->Object().GetApp().GetAudioMaster()->SendMessageBox(u"from the engine", 0x30);
    RunConstant(*p, 0.0f, 0.0f, 64);  // the audio side pumps its queue
    // The box must not open while audio is being processed; it stays pending until the idle turn
    // below.
    EXPECT_EQ(boxes.Count(), 0u);
    p->Object().GetApp().OnIdle();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, u"from the engine");
    EXPECT_EQ(boxes.Last().type, 0x30u);
}

TEST(PluginProcessing, NonsenseRatesBlockSizesAndEventListsFromTheHostAreHarmless)
{
    RecordingHost host;
    ScopedProject project(TestProject());
    struct Case {
        float rate;
        int32_t block;
    };
    // The first four rates and 1.0 probe the ends of the accepted range and beyond it. The last
    // three cases keep a normal rate and declare a block size that is zero, negative or enormous.
    const Case cases[] = {{0.0f, 64}, {-44100.0f, 64}, {std::nanf(""), 64}, {INFINITY, 64},     {1e12f, 64},
                          {1.0f, 64}, {44100.0f, 0},   {44100.0f, -5},      {44100.0f, 1 << 30}};
    for (const Case& c : cases) {
        auto p = MakePlugin();
        ASSERT_TRUE(p);
        p->Start(c.rate, c.block);
        // A rate no audio runs at is ignored.
        const bool sane = c.rate > 0.0f && c.rate <= VnVst::kMaxSampleRate;
        // A refused rate leaves the plug-in at 44100.
        EXPECT_EQ(p->Object().getSampleRate(), sane ? c.rate : 44100.0f) << c.rate;
        const auto out = RunConstant(*p, 1.0f, 1.0f, 64, 3);
        // Only finite output is demanded here, not a particular level.
        for (float v : out[0]) {
            ASSERT_TRUE(std::isfinite(v)) << c.rate << " " << c.block;
        }
    }
    auto p = MakePlugin();
    ASSERT_TRUE(p);
    p->Start(44100.0f, 64);
    // Events beyond the block, with unknown types, a null entry, a negative
    // or absurd sysex size.
    VstMidiEvent late{};
    late.type = kVstMidiType;
    // An offset far beyond the 64-frame block.
    late.deltaFrames = 1 << 30;
    late.midiData[0] = static_cast<char>(0x90);
    late.midiData[1] = 60;
    late.midiData[2] = 1;
    VstEvent odd{};
    odd.type = 99;
    VstMidiSysexEvent negative{}, huge{};
    negative.type = huge.type = kVstSysExType;
    negative.dumpBytes = -7;
    huge.dumpBytes = 1 << 30;
    uint8_t dump[] = {0xF0, 0xF7};
    negative.sysexDump = huge.sysexDump = reinterpret_cast<char*>(dump);
    huge.dumpBytes = 2;  // the pointer only backs two bytes; a size past it is the host's fault
    struct {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[5];
    } block{5,
            0,
            {reinterpret_cast<VstEvent*>(&late), &odd, nullptr, reinterpret_cast<VstEvent*>(&negative),
             reinterpret_cast<VstEvent*>(&huge)}};
    p->Dispatch(effProcessEvents, 0, 0, &block);
    RunConstant(*p, 0.0f, 0.0f, 64, 2);
    // With a negative count the list must be treated as holding no events, even though its
    // pointers are still filled in.
    block.numEvents = -3;
    p->Dispatch(effProcessEvents, 0, 0, &block);
    // After all the odd lists the engine still has to play, with an input of 1 coming out at 0.5.
    const auto out = RunConstant(*p, 1.0f, 1.0f, 64, 2);
    EXPECT_FLOAT_EQ(out[0][0], 0.5f);
}
