#pragma once
// A running engine with an audio-side patch manager: host MIDI in -> patch
// automator; automator output -> host MIDI out; a probe module whose "Value"
// input the parameters drive through the container's parameter setter.
// Records what reaches the GUI side and what the voice list is asked.

#include <cstring>
#include <vector>

#include "engine/EngineHost.h"
#include "engine/FourCharCode.h"
#include "engine/interThreadQue.h"
#include "engine/interThreadQueUser.h"
#include "engine/my_input_stream.h"
#include "engine/my_msg_que_output_stream.h"
#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"
#include "parameters/AutomationId.h"
#include "parameters/dsp_patch_manager.h"
#include "parameters/dsp_patch_parameter.h"
#include "parameters/ug_patch_automator.h"
#include "parameters/ug_patch_automator_out.h"
#include "testkit/EngineHarness.h"
#include "testkit/TestModules.h"

struct VoiceCall {
    char kind;  // 'n' note on, 'r' release, 'v' voice value, 'k' kill, 'p' patch change
    int key;
    float value;
    bool operator==(const VoiceCall&) const = default;
};

// What the container's voice list is asked to do (the voice list itself is
// not part of this engine build yet).
struct RecordingVoices : dsp_voice_delivery {
    bool NoteOn(uint32_t, int key, float velocity, int) noexcept override
    {
        calls.push_back({'n', key, velocity});
        return accept;
    }
    void ReleaseKey(uint32_t, int key, int) noexcept override { calls.push_back({'r', key, 0.0f}); }
    void QueueVoicePinEvent(uint32_t, int key, UPlug*, const void* bytes, int size) noexcept override
    {
        float v = 0.0f;
        if (size == 4) std::memcpy(&v, bytes, 4);
        calls.push_back({'v', key, v});
    }
    void KillNote(uint32_t, int key) noexcept override { calls.push_back({'k', key, 0.0f}); }
    void SendPatchChange(uint32_t, int program) noexcept override { calls.push_back({'p', program, 0.0f}); }
    std::vector<VoiceCall> calls;
    bool accept = true;
};

struct RecordingPatchHost : dsp_patch_host {
    int GetProgramCount() const noexcept override { return programs; }
    void SetCurrentProgram(int program) noexcept override { current = program; }
    void AddTimeInfoListener(ug_patch_automator* a) override { listeners.push_back(a); }
    int programs = 16;
    int current = -1;
    std::vector<ug_patch_automator*> listeners;
};

struct DspPatchRig {
    static constexpr int kBlock = 64;

    DspPatchRig() : h(44100.0f, kBlock), pm(&h.Top())
    {
        vst_in = h.AddVstIn(1);
        vst_out = h.AddVstOut(1);
        automator = h.Add(new ug_patch_automator());
        out = h.Add(new ug_patch_automator_out());
        probe = h.Add(new ug_test_probe());
        h.Connect(vst_in, ug_vst_in::PN_MIDI_OUT, automator, ug_patch_automator::PN_MIDI_IN);
        h.Connect(out, ug_patch_automator_out::PN_MIDI_OUT, vst_out, ug_vst_out::PN_MIDI_IN);
        out->patch_automator = automator;
        automator->patch_manager = &pm;
        pm.automator = automator;
        pm.automator_out = out;
        pm.voices = &voices;
        pm.host = &host;
        pm.document_handle = kDocumentHandle;
    }

    // A float twin (range 0..10) with a GUI twin of that handle, driving the
    // probe's "Value" input.
    dsp_patch_parameter_float* AddFloat(int32_t handle, int32_t automation, int patches = 128, bool wired = true)
    {
        auto* t = static_cast<dsp_patch_parameter_float*>(pm.CreateParameterByCode(DSP_CODE_FLOAT));
        t->handle = handle;
        t->module_handle = 1;
        t->AllocateRows(patches, 1);
        t->SetAutomationId(automation);
        t->BindToPlugs(wired ? std::vector<UPlug*>{probe->GetPlug(ug_test_probe::PN_VALUE)} : std::vector<UPlug*>{});
        return t;
    }
    void Start()
    {
        h.Start();
        pm.Open();
    }
    // One host block; MIDI that reached the host is appended to midi_out.
    void Block(const std::vector<HostMidiMessage>& midi = {})
    {
        AudioChannels in(1, std::vector<float>(kBlock)), o = in;
        h.ProcessBlock(in, o, kBlock, midi, &midi_out);
    }
    // Runs blocks until the engine has serviced its queues at least once more.
    void Flush()
    {
        const int period = vst_out->GetServicePeriod();
        for (int done = 0; done <= period; done += kBlock) Block();
    }
    // Posts a message from the GUI thread to an audio-side object.
    void Post(int32_t handle, const char* id, const std::vector<uint8_t>& payload)
    {
        my_msg_que_output_stream s(h.Master().GuiToDspQueue(), handle, id);
        s << static_cast<int32_t>(payload.size());
        if (!payload.empty()) s.Write(payload.data(), static_cast<int>(payload.size()));
        s.Send();
    }
    static float Value(const dsp_patch_parameter_base* t, int voice = 0)
    {
        int32_t size = 0;
        const uint8_t* d = t->CurrentValue(voice, size);
        float v = -1.0f;
        if (d && size == 4) std::memcpy(&v, d, 4);
        return v;
    }
    // Times (absolute samples) at which the probe's "Value" input received a value.
    std::vector<uint32_t> ValueTimes() const
    {
        std::vector<uint32_t> r;
        for (const auto& e : probe->log)
            if (e.kind == 's' && e.a == ug_test_probe::PN_VALUE) r.push_back(e.clock);
        return r;
    }

    static constexpr int32_t kDocumentHandle = 77;
    EngineHarness h;
    dsp_patch_manager pm;
    RecordingVoices voices;
    RecordingPatchHost host;
    ug_vst_in* vst_in;
    ug_vst_out* vst_out;
    ug_patch_automator* automator;
    ug_patch_automator_out* out;
    ug_test_probe* probe;
    std::vector<HostMidiMessage> midi_out;
};
