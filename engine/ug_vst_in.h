#pragma once
#include <vector>

#include "engine/midi_output.h"
#include "engine/ug_module.h"

class VnAudioMaster;

// "VST Input": brings the host's input channels and MIDI into the graph.
// Pin 0 is the MIDI output, pins 1..n the audio outputs.
class ug_vst_in : public ug_module<ug_vst_in> {
public:
    enum Pin { PN_MIDI_OUT, PN_FIRST_AUDIO, PN_COUNT };
    static constexpr const char* kClassName = "ug_vst_in";
    static constexpr auto Pins()
    {
        return std::array{
            ModulePin<ug_vst_in>{PN_MIDI_OUT,
                                 {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI, .default_text = u"0"},
                                 &ug_vst_in::midi_out_},
            ModulePin<ug_vst_in>{
                PN_FIRST_AUDIO,
                {.name = u"Audio", .direction = DR_OUT, .datatype = DT_FSAMPLE, .flags = IO_AUTO_DUPLICATE}},
        };
    }

    void Open() override;
    void Close() override;

    // Audio thread, before each host block: the host's input buffers and
    // their count. Pins beyond the count read buffer 0; with no buffer at all
    // they deliver silence.
    void SetHostBuffers(float* const* buffers, int count) noexcept;
    // The same with the block's length and the host's output buffers: where
    // no output overlaps an input, a sub-block that lies wholly in the host
    // block is read by the pins' receivers in the host's buffers themselves
    // (those whose module reads its inputs only within its call).
    void SetHostBuffers(float* const* buffers, int count, int frames, float* const* outputs, int output_count) noexcept;
    // The MIDI output through which the plug-in sends the host's MIDI.
    const midi_output& GetMidiOutput() const noexcept { return midi_out_; }
    int AudioPinCount() const noexcept { return GetPlugCount() - PN_FIRST_AUDIO; }

private:
    void Copy(int offset, int count) noexcept;
    // Pin i's samples into its own block, for its receivers to read there.
    [[gnu::noinline]] void CopyPin(size_t i, int offset, int count) noexcept;
    // Whether the current sub-block lies wholly in the current host block.
    bool SubBlockInHostBlock() const noexcept;
    // Points the receivers' slots of pin i at `samples`.
    void PointReceivers(size_t i, const float* samples) noexcept;

    // Per audio pin: its own block, and where its receivers' buffer slots
    // lie in slots_ (none when any receiver may not read the host's buffer).
    struct AudioPin {
        float* own = nullptr;
        uint32_t first_slot = 0;
        uint32_t slot_count = 0;
    };

    // A receiver's slot and the host buffer it reads in place.
    struct InPlace {
        float** slot;
        const float* host;
    };

    midi_output midi_out_;
    std::vector<const float*> host_;  // host buffer per audio pin
    size_t read_ = 0;                 // samples taken from the host's buffers since they were set
    std::vector<AudioPin> pins_;
    std::vector<float**> slots_;  // every pin's receivers' slots, one run per pin
    int host_frames_ = 0;         // 0: the block is copied
    // For this host block, when its sub-blocks lie wholly in it: the slots
    // that read the host's buffers, and the pins that are copied still.
    std::vector<InPlace> in_place_;
    std::vector<uint32_t> copied_;
    // Read on every sub-block; fixed while the engine runs.
    const VnAudioMaster* master_ = nullptr;
    uint32_t block_ = 0;
};

static_assert(PinTableIsValid(ug_vst_in::Pins(), ug_vst_in::PN_COUNT));
