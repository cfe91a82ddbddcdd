/*
 * Wires the patch once in the constructor, then renders it through the harness one host block at a
 * time. The voice queries read whatever state the last block left behind.
 */
#include "testkit/VoiceRig.h"

#include "engine/ug_vst_in.h"
#include "engine/ug_vst_out.h"

VoiceRig::VoiceRig(int polyphony, int reserve, float sample_rate) : h(sample_rate, kBlock)
{
    auto* in = h.AddVstIn(0);
    cv = h.Add(new ug_midi_to_cv());
    vca = h.Add(new ug_test_vca());
    auto* out = h.AddVstOut(1);
    h.Connect(in, ug_vst_in::PN_MIDI_OUT, cv, ug_notesource::PN_MIDI_IN);
    h.Connect(cv, ug_midi_to_cv::PN_PITCH, vca, ug_test_vca::PN_SIGNAL);
    h.Connect(cv, ug_midi_to_cv::PN_GATE, vca, ug_test_vca::PN_GAIN);
    h.Connect(vca, ug_test_vca::PN_OUT, out, ug_vst_out::PN_FIRST_AUDIO);
    h.Top().SetPolyphony(polyphony);
    h.Top().SetPolyphonyReserve(reserve);
}

std::vector<float> VoiceRig::Block(const std::vector<HostMidiMessage>& midi, int frames)
{
    // The patch has no audio input, hence the empty list; the output is one zeroed channel of the
    // requested length.
    AudioChannels none, out(1, std::vector<float>(static_cast<size_t>(frames)));
    h.ProcessBlock(none, out, frames, midi);
    return out[0];
}

void VoiceRig::Idle(int blocks)
{
    for (int i = 0; i < blocks; ++i) Block();
}

ug_midi_to_cv* VoiceRig::NoteSource(int voice) const
{
    return static_cast<ug_midi_to_cv*>(GetVoice(voice)->note_source);
}

float VoiceRig::GateOf(int voice) const
{
    // Index 63 is the last sample of a full 64-frame block. A null sample pointer reads as gate 0.
    const float* s = NoteSource(voice)->GetPlug(ug_midi_to_cv::PN_GATE)->GetSamplePointer();
    return s ? s[kBlock - 1] : 0.0f;
}
