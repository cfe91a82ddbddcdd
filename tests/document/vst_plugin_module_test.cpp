// "VST Plugin" in the headless engine: pins that follow the plug-in, audio
// through it, the aligned mode, MIDI both ways, the channel pin and MIDI
// automation of its parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/FourCharCode.h"
#include "parameters/AutomationId.h"
#include "platform/vst2/Opcodes.h"
#include "testkit/MessageCapture.h"
#include "tests/document/VstModuleRig.h"

namespace {

using hosted_probe::LogReader;
using vst_test::NthPin;
using vst_test::PinNames;
using vst_test::Rig;

// Gives values from -50/64 to 50/64, which a float holds exactly, so the tests can compare with
// ==. The pattern repeats after 101 samples and differs between the channels: sample 0 is -50/64
// on channel 0 and -37/64 on channel 1. A shift of fewer than 101 samples or a swap of the
// channels therefore shows.
float Ramp(int channel, int sample)
{
    return static_cast<float>((sample * 7 + channel * 13) % 101 - 50) / 64.0f;
}

// Keeps the log's order and drops events of other types, sysex among them; a test that counts
// sysex has to use Events() itself.
std::vector<hosted_probe::Event> MidiReceived(const LogReader& log)
{
    std::vector<hosted_probe::Event> midi;
    for (const auto& e : log.Events())
        if (e.type == kVstMidiType) midi.push_back(e);
    return midi;
}

TEST(VstPluginModule, PinsFollowThePluginsCounts)
{
    vn::testkit::ProjectBuilder b;
    Ctl_VST_Plugin* six = vst_test::MakeModule(hosted_probe::kSixOut);
    b.Root()->InsertChild(six);
    six->Attach(false);
    const std::u16string in = u"Signal in", out = u"Signal Out";
    EXPECT_EQ(PinNames(six), (std::vector<std::u16string>{u"MIDI In", u"Channel", u"MIDI Out", in, in, out, out, out,
                                                          out, out, out, u"ProcessReplacing Fix", u"Data Alignment Fix",
                                                          u"MIDI Automation", u"Controls On Panel"}));

    // The same file, one input fewer when the project is read again: the
    // second input goes, with its wire.
    CUG* source = b.AddModule(b.Root(), CString(u"VST Input"));
    // Both inputs are wired, so that after the reload one wire has to be gone and the other has to
    // survive.
    b.Connect(b.Root(), NthPin(source, u"Audio", 0), NthPin(six, u"Signal in", 0));
    b.Connect(b.Root(), NthPin(source, u"Audio", 1), NthPin(six, u"Signal in", 1));
    const std::vector<uint8_t> stored = b.Store();
    // Points the stored name at another library while the project is read, so the module comes
    // back with one input although it was saved with two.
    ModuleRegistry::Instance().RegisterModuleFile(CString(), CString::FromUtf8(hosted_probe::kSixOut),
                                                  hosted_probe::PathText(hosted_probe::kOneIn));
    auto loaded = vn::testkit::LoadProject(stored);
    // Put back before the first ASSERT, which would leave the test on failure: the registry is
    // shared, and later tests ask for the same name.
    ModuleRegistry::Instance().RegisterModuleFile(CString(), CString::FromUtf8(hosted_probe::kSixOut),
                                                  hosted_probe::PathText(hosted_probe::kSixOut));
    ASSERT_NE(loaded, nullptr);
    Ctl_VST_Plugin* reread = nullptr;
    // GetNextModule moves pos on to the following module, so the loop needs no step of its own and
    // ends when pos becomes null.
    for (POSITION pos = loaded->root->GetFirstModulePosition(); pos;)
        if (auto* m = dynamic_cast<Ctl_VST_Plugin*>(loaded->root->GetNextModule(pos))) reread = m;
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Plugin().GetNumInputs(), 1);
    EXPECT_EQ(PinNames(reread),
              (std::vector<std::u16string>{u"MIDI In", u"Channel", u"MIDI Out", in, out, out, out, out, out, out,
                                           u"ProcessReplacing Fix", u"Data Alignment Fix", u"MIDI Automation",
                                           u"Controls On Panel"}));
    EXPECT_EQ(NthPin(reread, u"Signal in", 0)->GetWireCount(), 1);
}

TEST(VstPluginModule, MidiOutIsHiddenUnlessThePluginCanSendMidi)
{
    for (const auto& [file, hidden] : {std::pair{hosted_probe::kMain, true}, std::pair{hosted_probe::kSynth, false}}) {
        vn::testkit::ProjectBuilder b;
        Ctl_VST_Plugin* m = vst_test::MakeModule(file);
        b.Root()->InsertChild(m);
        m->Attach(false);
        EXPECT_EQ(m->FindPlugByName(CString(u"MIDI Out"))->IsHidden(), hidden) << file;
    }
}

TEST(VstPluginModule, AudioPassesThroughThePluginAtAnyBlockSize)
{
    struct Case {
        int block;
        const char16_t* replacing_fix;
    };
    // 2000 is a multiple of none of these sizes (7 * 285 = 1995 leaves 5, 64 * 31 = 1984 leaves
    // 16), so the compared samples do not end on a block boundary.
    for (const Case c : {Case{64, u"0"}, Case{512, u"0"}, Case{7, u"0"}, Case{96, u"1"}}) {
        SCOPED_TRACE(c.block);
        Rig rig(hosted_probe::kMain, c.block, {{u"ProcessReplacing Fix", c.replacing_fix}});
        ASSERT_NE(rig.processing, nullptr);
        const AudioChannels out = rig.Run(2000, &Ramp);
        ASSERT_EQ(out.size(), 2u);
        // ASSERT rather than EXPECT: the first wrong sample ends the test instead of printing up
        // to 4000 failures.
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 2000; ++s) ASSERT_EQ(out[ch][s], Ramp(ch, s)) << ch << " " << s;
    }
}

TEST(VstPluginModule, AlignedModeDelaysByThePositionInTheGrid)
{
    struct Case {
        int block;
        int delay;
    };
    // Sub-blocks on the 32-frame grid are not delayed; sub-blocks of 10
    // leave the first three unwritten, then follow the input by 30.
    for (const Case c : {Case{32, 0}, Case{64, 0}, Case{10, 30}}) {
        SCOPED_TRACE(c.block);
        Rig rig(hosted_probe::kMain, c.block, {{u"Data Alignment Fix", u"1"}});
        const AudioChannels out = rig.Run(640, &Ramp);
        for (int ch = 0; ch < 2; ++ch) {
            // With a delay of 0 this loop does not run and the next one compares from sample 0.
            for (int s = 0; s < c.delay; ++s) ASSERT_EQ(out[ch][s], 0.0f) << s;
            // For blocks of 10, out[ch][30] has to be Ramp(ch, 0). As 30 is not a multiple of the
            // ramp's period of 101, another delay close to it would not match.
            for (int s = c.delay; s < 640; ++s) ASSERT_EQ(out[ch][s], Ramp(ch, s - c.delay)) << ch << " " << s;
        }
    }
}

TEST(VstPluginModule, TheSynthsMidiAndSysexLeaveAtClockPlusDelta)
{
    LogReader log(hosted_probe::kSynth);
    Rig rig(hosted_probe::kSynth, 64);
    // Drops whatever was logged while the rig was set up, so that the counts below cover this run
    // alone.
    log.Clear();
    std::vector<HostMidiMessage> out;
    // Four blocks of 64. Clock 100 falls in the block that starts at 64 and clock 200 in the one
    // that starts at 192, so neither note sits at a block's start.
    const AudioChannels audio = rig.Run(256, nullptr, {{100, {0x90, 60, 127}}, {200, {0x91, 64, 64}}}, &out);
    const std::vector<uint8_t> echo60 = {0xF0, 0x7D, 0x01, 60, 0xF7};
    const std::vector<uint8_t> echo64 = {0xF0, 0x7D, 0x01, 64, 0xF7};
    // The synth sends each note back followed by a sysex echo that carries the note number. The
    // clock is the block's start plus the event's delta: 64 + 36 = 100 and 192 + 8 = 200.
    EXPECT_EQ(out, (std::vector<HostMidiMessage>{
                       {100, {0x90, 60, 127}}, {100, echo60}, {200, {0x91, 64, 64}}, {200, echo64}}));
    // The note's own impulse, at its sample.
    EXPECT_FLOAT_EQ(audio[0][100], 1.0f);
    // The impulse's height is the velocity over 127, so velocity 64 gives about 0.504.
    EXPECT_FLOAT_EQ(audio[0][200], 64.0f / 127.0f);
    // Silence one sample earlier shows that the impulse does not come too soon.
    EXPECT_EQ(audio[0][99], 0.0f);
    // The plug-in got each note once, with the delta into its block.
    const auto midi = MidiReceived(log);
    ASSERT_EQ(midi.size(), 2u);
    // 36 here and 8 for the second note: offsets into the block, not song positions.
    EXPECT_EQ(midi[0].delta, 100 % 64);
    EXPECT_EQ(midi[1].delta, 200 % 64);
}

TEST(VstPluginModule, TheChannelPinFiltersWhatReachesThePlugin)
{
    struct Case {
        // Counted from 0 and compared with the low four bits of the status byte: "1" lets 0x91
        // through and stops 0x92, while "-1" lets 0x9F through.
        const char16_t* channel;
        std::vector<uint8_t> message;
        bool passes;
    };
    const Case cases[] = {
        {u"1", {0x92, 60, 100}, false},  // channel 2 selected: a note on channel 3
        {u"1", {0x91, 60, 100}, true},
        {u"1", {0xF8}, true},  // a system message passes whatever the channel
        {u"1", {0xF0, 0x01, 0x02, 0x03, 0xF7}, true},
        {u"-1", {0x9F, 60, 100}, true},
    };
    for (const Case& c : cases) {
        LogReader log(hosted_probe::kMain);
        Rig rig(hosted_probe::kMain, 64, {{u"Channel", c.channel}});
        log.Clear();
        rig.Run(128, nullptr, {{10, c.message}});
        // All logged events, not MidiReceived(), because the sysex case has to be counted too.
        const auto events = log.Events();
        EXPECT_EQ(events.size(), c.passes ? 1u : 0u) << int(c.message[0]);
        // EXPECT_EQ above does not stop the test, so an empty log must not be indexed here.
        if (!events.empty()) {
            EXPECT_EQ(events[0].bytes[0], c.message[0]);
        }
    }
}

TEST(VstPluginModule, MidiControllersDriveAssignedParameters)
{
    LogReader log(hosted_probe::kMain);
    Rig rig(hosted_probe::kMain, 64, {{u"MIDI Automation", u"1"}});
    parameter_vst* gain = rig.vst->HostedParameter(0);
    parameter_vst* level = rig.vst->HostedParameter(1);
    gain->SetController(MakeAutomationId(AT_CONTROL_CHANGE, 7));
    // Number 0 stands for the RPN with address 0/0, which controllers 101 and 100 select further
    // down.
    level->SetController(MakeAutomationId(AT_RPN, 0));
    // The assignments reach the audio side with the next queue service.
    rig.Run(vst_test::kQueueServiceFrames);
    log.Clear();

    // Asks the plug-in itself, so the checks see what arrived there and not a copy held by the
    // module.
    auto value = [&](int index) { return rig.vst->Plugin().GetParameter(index); };
    // Message times are absolute. rig.clock is read before Run starts, so the message lands on the
    // second sample of the block about to be played.
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 7, 64}}});
    // Controller 7 alone gives the upper seven bits: 64 * 128 = 8192. The divisor is 127 * 128 =
    // 16256, so an upper byte of 127 already reaches 1 without a lower byte.
    EXPECT_FLOAT_EQ(value(0), 8192.0f / 16256.0f);
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 39, 10}}});
    // Controller 39 is 7 + 32, the lower seven bits of the same value. The upper part is
    // remembered from the run before: 8192 + 10 = 8202.
    EXPECT_FLOAT_EQ(value(0), 8202.0f / 16256.0f);
    // The largest 14-bit value is limited to 1.
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 7, 127}}, {rig.clock + 2, {0xB0, 39, 127}}});
    // 127 * 128 + 127 = 16383, and 16383 / 16256 is about 1.008 before the limit.
    EXPECT_FLOAT_EQ(value(0), 1.0f);
    EXPECT_TRUE(MidiReceived(log).empty());  // none of it reached the plug-in

    // RPN 0/0, then data entry: the RPN parameter. The address reaches the
    // plug-in too; data entry for an RPN nobody answers to is the plug-in's.
    rig.Run(64, nullptr,
            {{rig.clock + 1, {0xB0, 101, 0}}, {rig.clock + 2, {0xB0, 100, 0}}, {rig.clock + 3, {0xB0, 6, 32}}});
    // Controller 6 is the upper data byte: 32 * 128 = 4096, about 0.252.
    EXPECT_FLOAT_EQ(value(1), 4096.0f / 16256.0f);
    // Controller 101 keeps its 0 from the run before, so this selects RPN 0/1, to which no
    // parameter is assigned. The data entry must then leave the level alone.
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 100, 1}}, {rig.clock + 2, {0xB0, 6, 100}}});
    EXPECT_FLOAT_EQ(value(1), 4096.0f / 16256.0f);
    std::vector<int> passed;
    for (const auto& e : MidiReceived(log)) passed.push_back(e.bytes[1]);
    // The first data entry, which drove the level, is missing here; the 6 at the end is the one
    // sent for RPN 0/1.
    EXPECT_EQ(passed, (std::vector<int>{101, 100, 100, 6}));

    // Cleared through its menu field, controller 7 is the plug-in's again.
    const int32_t clear = 2;
    // 2 is the menu's "Clear", the entry after "Edit...=1".
    gain->SetFieldRaw(FT_MENU_SELECTION, 0, &clear, sizeof clear);
    EXPECT_EQ(gain->GetController(), -1);
    rig.Run(vst_test::kQueueServiceFrames);
    log.Clear();
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 7, 1}}});
    // Still the value set above. Had controller 7 still driven it, 128 / 16256 would have brought
    // it down to about 0.008.
    EXPECT_FLOAT_EQ(value(0), 1.0f);
    ASSERT_EQ(MidiReceived(log).size(), 1u);
}

TEST(VstPluginModule, WithoutAutomationControllersReachThePlugin)
{
    LogReader log(hosted_probe::kMain);
    Rig rig(hosted_probe::kMain, 64);
    // The controller is assigned, but the "MIDI Automation" pin is left as it is, so this test
    // differs from the one above by that pin.
    rig.vst->HostedParameter(0)->SetController(MakeAutomationId(AT_CONTROL_CHANGE, 7));
    rig.Run(vst_test::kQueueServiceFrames);
    log.Clear();
    rig.Run(64, nullptr, {{rig.clock + 1, {0xB0, 7, 64}}});
    // The starting value. An applied controller would give 8192 / 16256, about 0.504, which the
    // float comparison tells apart from 0.5.
    EXPECT_FLOAT_EQ(rig.vst->Plugin().GetParameter(0), 0.5f);
    EXPECT_EQ(MidiReceived(log).size(), 1u);
}

TEST(VstPluginModule, SysexThatWrapsTheQueueArrivesWhole)
{
    LogReader log(hosted_probe::kMain);
    Rig rig(hosted_probe::kMain, 64);
    log.Clear();
    std::vector<uint8_t> dump(203, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    // Enough dumps, one per block, to wrap the queue's end several times.
    constexpr int kDumps = 300;
    std::vector<HostMidiMessage> midi;
    // The last dump is due at 299 * 64 + 3 = 19139, inside the 19200 frames that are run.
    for (int i = 0; i < kDumps; ++i) midi.push_back({i * 64 + 3, dump});
    rig.Run(kDumps * 64, nullptr, midi);
    const auto events = log.Events();
    ASSERT_EQ(events.size(), static_cast<size_t>(kDumps));
    for (const auto& e : events) {
        ASSERT_EQ(e.type, kVstSysExType);
        ASSERT_EQ(e.size, 203);
        // Index 63 lies well between the 0xF0 at 0 and the 0xF7 at 202, so it has to hold the fill
        // byte.
        ASSERT_EQ(e.bytes[63], 0x11);
    }
    EXPECT_EQ(rig.processing->LostMidiCount(), 0u);
}

TEST(VstPluginModule, MidiBeyondTheQueueIsCountedAndReportedOnce)
{
    Rig rig(hosted_probe::kMain, 64);
    std::vector<HostMidiMessage> burst;
    for (int i = 0; i < 3000; ++i) burst.push_back({i % 64, {0x90, static_cast<uint8_t>(i % 128), 1}});
    rig.Run(64, nullptr, burst);
    // A second flood gives the module a second chance to report, without which the count of one
    // report below would say little.
    rig.Run(64, nullptr, burst);
    EXPECT_GT(rig.processing->LostMidiCount(), 0u);
    int reports = 0;
    for (const GuiMessage& m : rig.engine.TakeGuiMessages())
        if (m.id == MakeFourCC("mbox")) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST(VstPluginModule, AModuleWithoutItsPluginIsDisabledAndTheRestPlays)
{
    // Has to exist before the modules look for their plug-in, since that is when the message box
    // comes up.
    vn::testkit::MessageCapture boxes;
    vn::testkit::ProjectBuilder b;
    CUG* in = b.AddModule(b.Root(), CString(u"VST Input"));
    CUG* out = b.AddModule(b.Root(), CString(u"VST Output"));
    // Two modules name the same missing file, so a message per module would show up as a count of
    // 2.
    for (int i = 0; i < 2; ++i) {
        auto* missing =
            dynamic_cast<Ctl_VST_Plugin*>(ModuleRegistry::Instance().CreateDocObject(CString(u"VST Plugin")));
        missing->FindAndLoad(CString(u"not_in_this_project.so"), 0);
        b.Root()->InsertChild(missing);
        missing->Attach(false);
        EXPECT_TRUE(missing->IsDisabled());
        // Without a processing object the module has nothing to add to the engine, and the build
        // below has to cope with that.
        EXPECT_EQ(missing->CreateDspModule(), nullptr);
    }
    // Said once, however many modules name it.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Last().text.find(u"not_in_this_project.so"), std::u16string::npos);
    b.Connect(b.Root(), NthPin(in, u"Audio", 0), NthPin(out, u"Audio", 0));
    EngineHarness engine(44100.0f, 64);
    engine.BuildFromDocument(b.Root());
    engine.Start();
    AudioChannels ins{std::vector<float>(64, 0.25f)}, outs{std::vector<float>(64, 0.0f)};
    engine.ProcessBlock(ins, outs, 64);
    // The wire from input to output still carries the signal although two disabled modules sit in
    // the same document.
    EXPECT_EQ(outs[0][10], 0.25f);
}

}  // namespace

namespace {

TEST(VstPluginModule, HostAnswersWithAndWithoutAProcessingObject)
{
    vn::testkit::ProjectBuilder b;
    Ctl_VST_Plugin* alone = vst_test::MakeModule(hosted_probe::kMain);
    b.Root()->InsertChild(alone);
    alone->Attach(false);
    LoadedVstPlugin& plugin = alone->Plugin();
    // Calls the host's callback directly, as the plug-in would, with index, value, pointer and
    // float all zero.
    auto call = [&plugin](int32_t opcode) { return plugin.OnPluginCall(plugin.Effect(), opcode, 0, 0, nullptr, 0.0f); };
    // No processing object: the default time, 44100 Hz and 120 beats a
    // minute, all else 0.
    VstTimeInfo want{};
    want.sampleRate = 44100.0;
    want.tempo = 120.0;
    // The answer is an address returned as an integer, hence the cast back to a pointer.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(call(audioMasterGetTime));
    ASSERT_NE(time, nullptr);
    // Compares the whole structure, so a flag or position that is set by mistake fails as well.
    EXPECT_EQ(std::memcmp(time, &want, sizeof want), 0);
    EXPECT_EQ(call(audioMasterGetSampleRate), 44100);

    // The block size is 96 whatever the engine's (32 here); the sample rate
    // is the engine's.
    Rig fast(hosted_probe::kMain, 32);
    LoadedVstPlugin& running = fast.vst->Plugin();
    EXPECT_EQ(running.OnPluginCall(running.Effect(), audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 96);
    EXPECT_EQ(running.OnPluginCall(running.Effect(), audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 44100);
}

}  // namespace
