/*
 * Checks how per-voice values leave the setter and how watched parameters are wired to the
 * automator output. Setter calls carry a time and a voice; they become events when a block is
 * processed, and probes that log what reaches them tell which voice got what. The watcher test
 * runs no audio: it binds parameters to a module's pin and counts the pins and connectors this
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "parameters/dsp_patch_manager.h"
#include "parameters/dsp_patch_parameter.h"
#include "parameters/ug_patch_automator_out.h"
#include "parameters/ug_patch_param_setter.h"
#include "parameters/ug_patch_param_watcher.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

namespace {

// A setter whose "VoiceActive" and "Gate" feed two probes standing for the
// copies of one module in voices 0 and 1.
struct SetterRig {
    SetterRig()
    {
        setter = h.Add(new ug_patch_param_setter());
        for (int v = 0; v < 2; ++v) {
            probes[v] = h.Add(new ug_test_probe());
            h.Connect(setter, ug_patch_param_setter::PN_GATE, probes[v], ug_test_probe::PN_VALUE);
            h.Connect(setter, ug_patch_param_setter::PN_VOICE_ACTIVE, probes[v], ug_test_probe::PN_VALUE2);
        }
        h.Start();
        // The probes get their voice numbers before the first block, in which the opening values
        // arrive; the setter's events are then matched to a probe by that number.
        for (int v = 0; v < 2; ++v) probes[v]->voice_number = v;
        Block();
    }
    void Block()
    {
        AudioChannels none;
        h.ProcessBlock(none, none, 64);
    }
    // Counts the 's' entries of one pin in a voice's log. A value alone can't tell one event from
    // two equal ones, so the tests check both.
    int Events(int v, int pin) const
    {
        int n = 0;
        for (const auto& e : probes[v]->log) n += e.kind == 's' && e.a == pin;
        return n;
    }
    EngineHarness h;
    ug_patch_param_setter* setter;
    ug_test_probe* probes[2];
};

TEST(PatchParamSetter, OpensWithVoiceActiveAndGateClosed)
{
    SetterRig rig;
    for (auto* p : rig.probes) {
        EXPECT_EQ(p->value, 0.0f);
        EXPECT_EQ(p->value2, 1.0f);
    }
}

TEST(PatchParamSetter, ValuesReachOnlyTheirVoiceAndVoiceActiveIsSentOnce)
{
    SetterRig rig;
    for (auto* p : rig.probes) p->log.clear();
    // Events are stamped from the setter's own clock, so both times, t and t + 1, fall within the
    // block run below.
    const uint32_t t = rig.setter->sample_clock;
    rig.setter->SetGate(t, 1, 1.0f);
    // The container has one voice here: its cache covers voice 0 only.
    rig.setter->SetVoiceActive(t, 0, 0.0f);
    rig.setter->SetVoiceActive(t + 1, 0, 0.0f);  // unchanged: not sent again
    rig.setter->SetVoiceActive(t, 7, 0.0f);      // no such voice
    rig.Block();
    EXPECT_EQ(rig.probes[1]->value, 1.0f);
    EXPECT_EQ(rig.Events(1, ug_test_probe::PN_VALUE), 1);
    // Voice 1 was sent no VoiceActive, so it keeps the 1 from the opening.
    EXPECT_EQ(rig.Events(1, ug_test_probe::PN_VALUE2), 0);
    EXPECT_EQ(rig.probes[1]->value2, 1.0f);
    EXPECT_EQ(rig.probes[0]->value, 0.0f);
    EXPECT_EQ(rig.Events(0, ug_test_probe::PN_VALUE), 0);
    EXPECT_EQ(rig.probes[0]->value2, 0.0f);
    EXPECT_EQ(rig.Events(0, ug_test_probe::PN_VALUE2), 1);
}

TEST(PatchParamWatcher, OrderingWireToTheAutomatorOutputIsMadeOnce)
{
    EngineHarness h;
    auto* out = h.Add(new ug_patch_automator_out());
    auto* watcher = h.Add(new ug_patch_param_watcher());
    auto* a = h.Add(new ug_test_probe());
    // The output and the watcher must be known before the parameters are bound, because binding is
    // what adds the watched pins and the ordering wire.
    watcher->automator_out = out;
    dsp_patch_manager pm(&h.Top());
    pm.watcher = watcher;
    std::vector<dsp_patch_parameter_base*> twins;
    for (int i = 0; i < 2; ++i) {
        auto* t = pm.CreateParameterByCode(DSP_CODE_FLOAT);
        t->handle = 700 + i;
        t->module_handle = 800;
        twins.push_back(t);
    }
    // Ties handle 800, which both parameters carry as module_handle, to the probe, so that binding
    // can find the module.
    h.Master().RegisterMsgTarget(a, 800);
    for (auto* t : twins) t->BindToPin(ug_test_probe::PN_OUT);
    EXPECT_EQ(watcher->Watched().size(), 2u);
    // Two parameters give two watched pins, but the wire between watcher and output stays single
    // at both of its ends.
    EXPECT_EQ(watcher->GetPlugCount(), ug_patch_param_watcher::PN_FIRST_WATCHED + 2);
    EXPECT_EQ(watcher->GetPlug(ug_patch_param_watcher::PN_MIDI_OUT)->connectors.size(), 1u);
    EXPECT_EQ(out->GetPlug(ug_patch_automator_out::PN_HIDDEN_IN)->connectors.size(), 1u);
}

}  // namespace
