/*
 * Drives a patch manager and a voice list through the link between them, in both directions: a
 * gate value sent to the manager starts and releases a voice, and the voice's start comes back to
 * a trigger parameter. The rig wires both sides in its constructor; a test then adds parameters,
 * opens the manager and sends values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/UPlug.h"
#include "engine/VoiceList.h"
#include "parameters/AutomationId.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/dsp_patch_parameter.h"
#include "parameters/dsp_patch_voice_link.h"

namespace {

// A voice list of two voices joined to a patch manager.
struct LinkRig {
    LinkRig() : link(list, nullptr, &pm, nullptr)
    {
        list.SetPolyphony(2);
        list.SetPolyphonyReserve(1);
        list.AppendVoice();
        list.AppendVoice();
        // The list reports voice events to the link, and the manager reaches the voices through
        // the same object.
        list.SetObserver(&link);
        pm.voices = &link;
    }
    dsp_patch_parameter_base* Poly(int32_t code, int32_t id, bool gate)
    {
        auto* t = pm.CreateParameterByCode(code);
        t->polyphonic = true;
        t->polyphonic_gate = gate;
        t->AllocateRows(1, 128);
        t->SetAutomationId(id);
        t->destinations.push_back(&sink);
        return t;
    }
    VoiceList list;
    dsp_patch_manager pm{nullptr};
    // Declared after list and pm, so both exist when their addresses are passed in and both
    // outlive it.
    dsp_patch_voice_link link;
    UPlug sink{nullptr, DR_OUT, DT_FLOAT};
};

TEST(DspPatchVoiceLink, GateParametersPlayAndReleaseTheirKeys)
{
    LinkRig rig;
    rig.Poly(DSP_CODE_FLOAT, MakeAutomationId(AT_VOICE_GATE), true);
    auto* trigger = rig.Poly(DSP_CODE_INT, MakeAutomationId(AT_VOICE_TRIGGER), false);
    rig.pm.Open();
    rig.pm.OnControllerValue(10, MakeAutomationId(AT_VOICE_GATE, 9), 0.25f);  // 2.5 of 0..10
    Voice* v = rig.list.FindVoiceForNote(9);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->IsHeld());
    // The voice start came back to the manager: the trigger counted it.
    int32_t size = 0, count = 0;
    const uint8_t* d = trigger->CurrentValue(9, size);
    ASSERT_EQ(size, 4);
    std::memcpy(&count, d, 4);
    EXPECT_EQ(count, 1);
    rig.pm.OnControllerValue(20, MakeAutomationId(AT_VOICE_GATE, 9), 0.0f);
    EXPECT_FALSE(v->IsHeld());
    // Keys outside the rows are refused on the way in.
    rig.pm.OnControllerValue(30, MakeAutomationId(AT_VOICE_GATE, 0x7F) + 1, 1.0f);
    // Key 128 cut to seven bits would be key 0, so a voice there would betray a missing range
    // check.
    EXPECT_EQ(rig.list.FindVoiceForNote(0), nullptr);
}

}  // namespace
