#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "PatchTestHost.h"
#include "parameters/PatchParameter.h"
#include "parameters/ug_patch_param_watcher.h"
#include "registry/ParameterDescriptionRecord.h"
#include "testkit/DspPatchRig.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

std::vector<uint8_t> FloatPpc(uint8_t flag, int32_t patch, float value)
{
    return Bytes().U8(flag).I32(patch).F32(value).data;
}

struct DecodedPpc {
    uint8_t flag = 0;
    std::vector<std::tuple<int32_t, int32_t, float>> entries;  // voice, patch, value
    bool terminated = false;
};

DecodedPpc DecodeFloatPpc(const std::vector<uint8_t>& p)
{
    DecodedPpc d;
    size_t at = 0;
    auto i32 = [&] {
        int32_t v = 0;
        if (at + 4 <= p.size()) std::memcpy(&v, p.data() + at, 4);
        at += 4;
        return v;
    };
    if (p.empty()) return d;
    d.flag = p[at++];
    while (at + 4 <= p.size()) {
        const int32_t voice = i32();
        if (voice == -1) {
            d.terminated = at == p.size();
            break;
        }
        const int32_t patch = i32();
        float v = 0.0f;
        if (at + 4 <= p.size()) std::memcpy(&v, p.data() + at, 4);
        at += 4;
        d.entries.emplace_back(voice, patch, v);
    }
    return d;
}

std::vector<GuiMessage> Of(const std::vector<GuiMessage>& all, int32_t id)
{
    std::vector<GuiMessage> r;
    for (const auto& m : all)
        if (m.id == id) r.push_back(m);
    return r;
}

const int32_t kPpc = MakeFourCC("ppc");
const int32_t kCc7 = MakeAutomationId(AT_CONTROL_CHANGE, 7);

// Notes the engine's clock at the moment its GUI queue is read.
struct QueueReadSpy : dsp_msg_target {
    void ReceiveMessage(int, my_input_stream&) override { times.push_back(out->sample_clock); }
    ug_base* out = nullptr;
    std::vector<uint32_t> times;
};

TEST(DspPatchParameter, GuiValueReachesPinWhereTheQueueIsRead)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, kCc7);
    QueueReadSpy spy;
    spy.out = rig.vst_out;
    rig.h.Master().RegisterMsgTarget(&spy, 4000);
    rig.Start();
    rig.Block();
    rig.Block();
    rig.probe->log.clear();
    rig.Post(500, "ppc", FloatPpc(0, 0, 3.5f));
    rig.Post(4000, "spy", {});
    rig.Flush();
    // The queue is read by the output module, last in the run list, so the
    // probe has already run that sub-block: the value arrives at the first
    // sample the probe has not yet made, the next sub-block's start.
    ASSERT_EQ(spy.times.size(), 1u);
    EXPECT_GE(spy.times[0], 2u * DspPatchRig::kBlock);
    const uint32_t sub_block = static_cast<uint32_t>(rig.h.Master().GetBlockSize());
    EXPECT_EQ(rig.ValueTimes(), (std::vector<uint32_t>{spy.times[0] / sub_block * sub_block + sub_block}));
    EXPECT_EQ(rig.probe->value, 3.5f);
    EXPECT_EQ(DspPatchRig::Value(twin), 3.5f);
    // A panel change goes out as MIDI once (CC 7 at 0.35 of 0..10) and is not echoed back.
    ASSERT_EQ(rig.midi_out.size(), 1u);
    EXPECT_EQ(rig.midi_out[0].bytes, (std::vector<uint8_t>{0xB0, 0x07, 44}));
    EXPECT_TRUE(Of(rig.h.TakeGuiMessages(), kPpc).empty());

    // A value for another program is stored but not delivered.
    rig.probe->log.clear();
    rig.Post(500, "ppc", FloatPpc(0, 9, 7.0f));
    rig.Flush();
    EXPECT_TRUE(rig.ValueTimes().empty());
    EXPECT_EQ(rig.probe->value, 3.5f);
}

TEST(DspPatchParameter, DamagedGuiMessagesChangeNothing)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, kCc7);
    rig.Start();
    rig.Block();
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                // empty
        Bytes().U8(0).I32(0).data,         // value missing
        Bytes().U8(0).I32(0).I16(1).data,  // value cut short
        FloatPpc(0, 128, 1.0f),
        FloatPpc(0, -1, 1.0f),  // program outside the rows
    };
    for (const auto& payload : damaged) rig.Post(500, "ppc", payload);
    rig.Post(500, "CCID", Bytes().I16(3).data);
    rig.Post(500, "meta", Bytes().F32(1.0f).data);
    rig.Flush();
    EXPECT_EQ(DspPatchRig::Value(twin), 0.0f);
    EXPECT_EQ(twin->GetAutomationId(), kCc7);
    EXPECT_EQ(twin->GetMaximum(), 10.0f);
}

TEST(DspPatchParameter, MidiControllerReportsOnceAfterCoalescing)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, kCc7);
    rig.Start();
    rig.Block();
    rig.h.TakeGuiMessages();
    rig.probe->log.clear();
    rig.Block({{3, {0xB0, 7, 64}}, {10, {0xB0, 7, 127}}, {20, {0xB0, 7, 127}}});
    const uint32_t start = DspPatchRig::kBlock;
    EXPECT_EQ(rig.ValueTimes(), (std::vector<uint32_t>{start + 3, start + 10}));
    EXPECT_EQ(DspPatchRig::Value(twin), 10.0f);
    rig.Block();
    const auto ppc = Of(rig.h.TakeGuiMessages(), kPpc);
    ASSERT_EQ(ppc.size(), 1u);
    EXPECT_EQ(ppc[0].handle, 500);
    const DecodedPpc d = DecodeFloatPpc(ppc[0].payload);
    EXPECT_EQ(d.flag, 0);  // made on the audio side
    EXPECT_EQ(d.entries, (std::vector<std::tuple<int32_t, int32_t, float>>{{0, 0, 10.0f}}));
    EXPECT_TRUE(d.terminated);
    // Changes made on the audio side are not sent out again as MIDI.
    EXPECT_TRUE(rig.midi_out.empty());
}

TEST(DspPatchParameter, LearnBindsTheNextController)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, -1);
    rig.Start();
    EXPECT_EQ(rig.pm.ControllerCount(-1), 0u);
    rig.Post(500, "CCID", Bytes().I32(-2).data);
    rig.Flush();
    EXPECT_TRUE(rig.pm.IsLearning());
    rig.Block({{0, {0xB0, 20, 127}}});
    const int32_t cc20 = MakeAutomationId(AT_CONTROL_CHANGE, 20);
    EXPECT_FALSE(rig.pm.IsLearning());
    EXPECT_EQ(twin->GetAutomationId(), cc20);
    EXPECT_EQ(DspPatchRig::Value(twin), 10.0f);  // the learning value itself applies
    const auto lern = Of(rig.h.TakeGuiMessages(), MakeFourCC("lern"));
    ASSERT_EQ(lern.size(), 1u);
    EXPECT_EQ(lern[0].handle, 500);
    EXPECT_EQ(lern[0].payload, Bytes().I32(cc20).data);
    rig.Block({{0, {0xB0, 20, 0}}, {1, {0xB0, 21, 127}}});
    EXPECT_EQ(DspPatchRig::Value(twin), 0.0f);
    EXPECT_TRUE(Of(rig.h.TakeGuiMessages(), MakeFourCC("lern")).empty());
    EXPECT_EQ(rig.pm.ControllerCount(cc20), 1u);
}

TEST(DspPatchManager, ProgramChangeReappliesValuesAndSendsProgramChange)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, -1);
    auto* fixed = rig.AddFloat(501, -1, 1, false);  // one value for every program
    const float v2 = 6.0f, v0 = 1.0f;
    twin->SetRowValue(0, 0, &v0, 4);
    twin->SetRowValue(0, 2, &v2, 4);
    rig.Start();
    rig.Block();
    EXPECT_EQ(rig.probe->value, v0);
    rig.h.TakeGuiMessages();
    rig.midi_out.clear();
    rig.probe->log.clear();

    rig.Block({{5, {0xC0, 2}}, {6, {0xC0, 20}}});  // 20 is past the 16 programs
    EXPECT_EQ(rig.pm.current_patch, 2);
    EXPECT_EQ(rig.host.current, 2);
    EXPECT_EQ(rig.probe->value, v2);
    // Re-applied at the program change's own sample, wherever the host's
    // block began.
    EXPECT_EQ(rig.ValueTimes(), (std::vector<uint32_t>{rig.h.Master().SubBlockStart() + 5}));
    ASSERT_EQ(rig.midi_out.size(), 1u);
    EXPECT_EQ(rig.midi_out[0].bytes, (std::vector<uint8_t>{0xC0, 2}));
    EXPECT_EQ(rig.voices.calls, (std::vector<VoiceCall>{{'p', 2, 0.0f}}));
    const auto pat2 = Of(rig.h.TakeGuiMessages(), MakeFourCC("pat2"));
    ASSERT_EQ(pat2.size(), 1u);
    EXPECT_EQ(pat2[0].handle, DspPatchRig::kDocumentHandle);
    EXPECT_EQ(pat2[0].payload, Bytes().I32(2).data);
    EXPECT_EQ(fixed->EffectivePatch(), 0);

    // Selecting the current program again does nothing.
    rig.midi_out.clear();
    rig.Post(-1, "x", {});  // an unknown target is skipped
    rig.pm.SelectPatch(2);
    rig.Block();
    EXPECT_TRUE(rig.midi_out.empty());
}

TEST(DspPatchManager, WaitingTwinLeavesTheQueueWhenDestroyed)
{
    DspPatchRig rig;
    auto* twin = rig.AddFloat(500, kCc7);
    rig.Start();
    rig.Block();
    interThreadQue& queue = rig.h.Host().GetDspToGuiQueue();
    // Fill the ring so that the twin has to wait.
    const std::vector<uint8_t> filler(static_cast<size_t>(queue.RingFreeSpace() - 500), 0);
    {
        my_msg_que_output_stream s(queue, 1, "fill");
        s << static_cast<int32_t>(filler.size());
        s.Write(filler.data(), static_cast<int>(filler.size()));
        s.Send();
    }
    twin->OnControllerValue(0, 0, 0.5f);
    ASSERT_TRUE(twin->IsQueued());
    delete twin;  // leaves the manager and the queue's waiting list
    EXPECT_TRUE(rig.pm.Parameters().empty());
    rig.Block();
    const auto all = rig.h.TakeGuiMessages();
    EXPECT_TRUE(Of(all, kPpc).empty());
}

TEST(DspPatchManager, PerVoiceValuesReachTheirVoices)
{
    DspPatchRig rig;
    auto make = [&](int32_t id, bool gate) {
        auto* t = static_cast<dsp_patch_parameter_float*>(rig.pm.CreateParameterByCode(DSP_CODE_FLOAT));
        t->module_handle = 1;
        t->polyphonic = true;
        t->polyphonic_gate = gate;
        t->AllocateRows(1, 128);
        t->SetAutomationId(id);
        t->BindToPlugs({rig.probe->GetPlug(gate ? ug_test_probe::PN_VALUE2 : ug_test_probe::PN_VALUE)});
        return t;
    };
    auto* pitch = make(MakeAutomationId(AT_VOICE_PITCH), false);
    make(MakeAutomationId(AT_VOICE_GATE), true);
    rig.Start();
    EXPECT_EQ(rig.pm.ControllerCount(MakeAutomationId(AT_VOICE_PITCH)), 1u);
    rig.voices.calls.clear();

    rig.pm.OnControllerValue(0, MakeAutomationId(AT_VOICE_PITCH, 5), 0.25f);
    EXPECT_EQ(DspPatchRig::Value(pitch, 5), 2.5f);
    EXPECT_EQ(DspPatchRig::Value(pitch, 0), 0.0f);
    rig.pm.OnControllerValue(0, MakeAutomationId(AT_VOICE_GATE, 9), 0.25f);
    rig.pm.OnControllerValue(0, MakeAutomationId(AT_VOICE_GATE, 9), 0.0f);
    EXPECT_EQ(rig.voices.calls, (std::vector<VoiceCall>{{'v', 5, 2.5f}, {'n', 9, 1.0f}, {'r', 9, 0.0f}}));

    // Note on through MIDI: gate, pitch and velocity of key 60, in that order.
    rig.voices.calls.clear();
    rig.Block({{0, {0x90, 60, 127}}});
    EXPECT_EQ(rig.voices.calls, (std::vector<VoiceCall>{{'n', 60, 1.0f}, {'v', 60, 4.25f}}));
}

TEST(DspPatchManager, TriggerCountsOnlyVoiceStartsWithTheTrigger)
{
    DspPatchRig rig;
    auto* t = static_cast<dsp_patch_parameter_int*>(rig.pm.CreateParameterByCode(DSP_CODE_INT));
    t->polyphonic = true;
    t->AllocateRows(1, 128);
    t->SetAutomationId(MakeAutomationId(AT_VOICE_TRIGGER));
    rig.Start();
    auto count = [&](int key) {
        int32_t size = 0, v = -1;
        const uint8_t* d = t->CurrentValue(key, size);
        if (d && size == 4) std::memcpy(&v, d, 4);
        return v;
    };
    rig.pm.StartVoice(0, 10, false);
    EXPECT_EQ(count(10), 0);
    rig.pm.StartVoice(0, 10, true);
    rig.pm.StartVoice(0, 11, true);
    rig.pm.StartVoice(0, 12, true);
    EXPECT_EQ((std::vector<int>{count(10), count(11), count(12)}), (std::vector<int>{1, 2, 3}));
    rig.pm.StartVoice(0, 200, true);  // no such key
    EXPECT_EQ(rig.pm.trigger_counter, 3);
}

// A GUI-side patch manager whose messages go to the running engine.
struct LinkedGuiHost : PatchTestHost {
    interThreadQue* engine = nullptr;
    interThreadQue* GetDspQueue() override { return engine; }
};

TEST(DspPatchOrigins, EachOriginNoticesTheHostOnceAndNeverEchoes)
{
    struct Case {
        const char* origin;
        bool host_told;  // the host hears of the change from the GUI side
        bool midi_sent;  // the change goes out as MIDI
    };
    const std::vector<Case> cases = {
        {"panel", true, true}, {"host on the GUI thread", false, true}, {"host on the audio thread", false, true},
        {"MIDI", true, false}, {"module output", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        const std::string origin = c.origin;
        DspPatchRig rig;
        LinkedGuiHost gui_host;
        gui_host.engine = &rig.h.Master().GuiToDspQueue();
        CPatchManager gui(nullptr);
        gui.SetServices(&gui_host);
        ParameterDescriptionRecord record;
        record.flags = PARAMETER_PERSISTENT;
        record.datatype = DT_FLOAT;
        record.defaultText = u"0";
        record.automation = kCc7;
        auto* p = static_cast<PatchParameter_float*>(gui.CreateParameter(reinterpret_cast<CUG*>(0x1000), &record));
        ASSERT_NE(p, nullptr);
        p->SetHostIndex(0);

        auto* twin = rig.AddFloat(p->GetHandle(), kCc7, 128, origin != "module output");
        ug_test_float_source* source = nullptr;
        if (origin == "module output") {
            // The parameter follows a module's output.
            source = rig.h.Add(new ug_test_float_source());
            auto* w = static_cast<ug_patch_param_watcher*>(rig.h.Top().GetPatchParameterWatcher());
            ASSERT_NE(w, nullptr);
            w->automator_out = rig.out;
            rig.pm.watcher = w;
            rig.h.Master().RegisterMsgTarget(source, 900);
            twin->module_handle = 900;
            twin->BindToPin(0);
            ASSERT_TRUE(twin->OwnPinIsOutput());
        }
        rig.Start();
        rig.Block();
        // Anything from the engine goes to the GUI twin, the way the GUI thread's idle work does.
        int reports = 0;
        auto pump_to_gui = [&] {
            for (auto& m : rig.h.TakeGuiMessages()) {
                if (m.handle != p->GetHandle()) continue;
                reports += m.id == kPpc;
                DeliverGuiMessage(m, *p);
            }
        };
        pump_to_gui();
        reports = 0;
        gui_host.hostChanges.clear();
        gui_host.quietChanges.clear();
        rig.midi_out.clear();

        if (origin == "panel") {
            p->SetValue(5.0f);
        } else if (origin == "host on the GUI thread") {
            p->SetQuietToHost(true);
            p->SetValue(5.0f);
            p->SetQuietToHost(false);
        } else if (origin == "host on the audio thread") {
            twin->SetNormalized(0.5f);
        } else if (origin == "MIDI") {
            rig.Block({{0, {0xB0, 7, 64}}});
        } else {
            // A module output change arrives as a value event on the watcher's input.
            UPlug* watched = rig.pm.watcher->PlugAt(ug_patch_param_watcher::PN_FIRST_WATCHED);
            ASSERT_NE(watched, nullptr);
            const float v = 5.0f;
            source->SendPinData(source->sample_clock, source->GetPlug(0), 4, &v);
            rig.pm.watcher->Wake();
        }
        for (int i = 0; i < 3; ++i) {
            rig.Flush();
            pump_to_gui();
        }
        const int told =
            static_cast<int>(std::count(gui_host.quietChanges.begin(), gui_host.quietChanges.end(), false));
        // (The GUI side tells the host once per field it announces.)
        EXPECT_EQ(told > 0, c.host_told);
        for (const auto& [index, value] : gui_host.hostChanges) EXPECT_NEAR(value, p->GetNormalized(), 1e-6f);
        EXPECT_EQ(!rig.midi_out.empty(), c.midi_sent);
        // Both sides agree; only a change made on the audio side is reported
        // back, once, and the GUI side sends nothing in return.
        const bool audio_origin = origin != "panel" && origin != "host on the GUI thread";
        EXPECT_EQ(reports, audio_origin ? 1 : 0);
        EXPECT_NEAR(p->GetValue(), DspPatchRig::Value(twin), 0.05f);
        EXPECT_GT(p->GetValue(), 4.9f);
    }
}

}  // namespace
