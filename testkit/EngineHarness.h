#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/VnAudioMaster.h"
#include "engine/ug_container.h"
#include "testkit/HeadlessHost.h"

class CContainer;
class ui_msg_target;
class ug_vst_in;
class ug_vst_out;

// One MIDI message of a host block: offset in the block and its bytes.
struct HostMidiMessage {
    int delta = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const HostMidiMessage&) const = default;
};

// One message the engine sent to the GUI side, payload as raw bytes.
struct GuiMessage {
    int32_t handle = 0;
    int32_t id = 0;
    std::vector<uint8_t> payload;
};

// Hands a message taken from the engine to the GUI-side object it is meant
// for, as the GUI thread's dispatch does: through a queue, so the object
// reads a real message stream.
void DeliverGuiMessage(const GuiMessage& message, ui_msg_target& target);

// Planar audio: one vector of samples per channel.
using AudioChannels = std::vector<std::vector<float>>;

// Runs the real engine without a host: builds a processing graph in code,
// drives host blocks with audio and MIDI the way the plug-in's process call
// does, and records what comes out.
class EngineHarness {
public:
    explicit EngineHarness(float sample_rate = 44100.0f, int host_block_size = 512);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Adds a module to the top container and gives it its plugs (from its
    // pin list, plus `extra_audio` plain audio plugs for duplicated pins).
    template <class T>
    T* Add(T* module, int extra_audio = 0, int extra_direction = DR_OUT)
    {
        AddModule(module, extra_audio, extra_direction);
        return module;
    }
    // Puts a module into the top container without making its plugs; the
    // caller adds them and calls SetupPlugs.
    void Adopt(ug_base* module);
    ug_vst_in* AddVstIn(int audio_pins);
    ug_vst_out* AddVstOut(int audio_pins);
    void Connect(ug_base* from, int out_pin, ug_base* to, int in_pin);

    // Builds the processing graph of a document container: each enabled
    // module's processing object (set up from its document module), the
    // initial pin values, then the wires. Modules of nested containers are
    // not built (a flat patch); the document must outlive the harness.
    void BuildFromDocument(CContainer* root);
    void SetValue(ug_base* module, int pin, std::u16string_view text);
    // Gives every input of the module that has no wire its pin's default
    // text, as a document gives each pin its value (before Start).
    void SetDefaults(ug_base* module);

    // Prepares, sorts and opens the graph and sets the run flag; throws
    // VnException on a feedback loop.
    void Start();

    // One host block: inputs (one vector per host channel, each >= frames),
    // outputs written in place (replacing) or added to. MIDI from the host
    // goes in first; MIDI for the host is appended to midi_out.
    void ProcessBlock(const AudioChannels& inputs, AudioChannels& outputs, int frames,
                      const std::vector<HostMidiMessage>& midi_in = {},
                      std::vector<HostMidiMessage>* midi_out = nullptr);

    // Runs `total` samples through host blocks of the given sizes (cycled),
    // returning the concatenated outputs.
    AudioChannels Run(const AudioChannels& inputs, int output_channels, const std::vector<int>& block_sizes);

    // Every complete message waiting in the audio-to-GUI queue, in order (the
    // GUI thread's idle read, done by the test).
    std::vector<GuiMessage> TakeGuiMessages();

    VnAudioMaster& Master() { return *master_; }
    HeadlessHost& Host() { return host_; }
    ug_container& Top() { return *top_; }
    ug_vst_in* VstIn() const;
    ug_vst_out* VstOut() const;

private:
    void AddModule(ug_base* module, int extra_audio, int extra_direction);

    HeadlessHost host_;
    std::unique_ptr<VnAudioMaster> master_;
    std::unique_ptr<ug_container> top_;
    ug_vst_in* vst_in_ = nullptr;
    ug_vst_out* vst_out_ = nullptr;
    bool started_ = false;
};
