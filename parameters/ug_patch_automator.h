#pragma once
// "VN Patch Automator": turns the container's MIDI and the host's transport
// into values for the container's audio-side patch manager, addressed by
// AutomationId: controllers, RPN/NRPN data entry, pitch bend, pressure, notes
// as per-key voice values, program changes, tuning messages, and the host's
// tempo, play state and song position. Audio thread, except the set-up.
#include <array>
#include <cstdint>

#include "engine/hasMidiTuning.h"
#include "engine/ug_midi_device.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeFlags.h"

struct VstTimeInfo;
class dsp_patch_manager;

class ug_patch_automator : public ug_module<ug_patch_automator, ug_midi_device>, public hasMidiTuning {
public:
    enum Pin { PN_CHANNEL, PN_MIDI_IN, PN_MIDI_OUT, PN_HIDDEN_OUT, PN_SEND_ALL, PN_COUNT };
    static constexpr uint16_t kNoParameter = 0xFFFF;
    static constexpr const char* kClassName = "ug_patch_automator";
    static constexpr auto Pins()
    {
        using M = ug_patch_automator;
        return std::array{
            // Not bound: the patch manager sets the channel.
            ModulePin<M>{PN_CHANNEL,
                         {.name = u"Channel",
                          .datatype = DT_ENUM,
                          .enum_list = kMidiChannelEnumList,
                          .flags = IO_PRIVATE | IO_IGNORE_PATCH_CHANGE | IO_AUDIO_NONLINEAR}},
            MidiIn<M>(PN_MIDI_IN, &M::midi_input_),
            MidiOut<M>(PN_MIDI_OUT, &M::automator_out_),
            HiddenMidiOut<M>(PN_HIDDEN_OUT, &M::hidden_output_),
            ModulePin<M>{
                PN_SEND_ALL,
                {.name = u"Send All On Patch Change", .datatype = DT_BOOL, .default_text = u"0", .flags = IO_MINIMISED},
                &M::send_all_},
        };
    }
    // Registered by a processing record (its pins are this table's), not
    // from a temporary instance: see the built-in table.
    static constexpr int32_t kTypeFlags = MI_OWN_CONTAINER | MI_STRUCTURE_VIEW;

    ug_patch_automator();
    void BindPlugVariable(int pin_id, UPlug* plug) override;
    void Open() override;

    void OnMidiData(int count, const uint8_t* bytes) noexcept override;
    void OnTuningChange(uint32_t time, int key, int32_t value) override;

    void SetMidiChannel(int16_t channel) noexcept { channel_ = channel; }
    int16_t GetMidiChannel() const noexcept { return channel_; }
    void RegisterTimeListener();
    // Once per host block, before the engine processes it.
    void UpdateTransport(const VstTimeInfo& info) noexcept;
    void TickSongPosition(int offset, int count) noexcept;

    bool SendAllOnPatchChange() const noexcept { return send_all_ != 0; }
    void SetSendAllOnPatchChange(bool on) noexcept { send_all_ = on ? 1 : 0; }
    float SongPositionSixteenths() const noexcept { return sixteenths_; }
    float SixteenthLength() const noexcept { return sixteenth_length_; }
    bool IsPlaying() const noexcept { return playing_; }

    dsp_patch_manager* patch_manager = nullptr;  // not owned; the container's

private:
    void Deliver(int32_t automation_id, float value) noexcept;
    void DeliverHost(int32_t automation_id, float value) noexcept;
    void OnControlChange(int controller, int value) noexcept;
    void OnSysex(int count, const uint8_t* bytes) noexcept;
    uint32_t Now() const noexcept;

    uint8_t send_all_ = 0;
    midi_output automator_out_;  // "MIDI Out" (the automator output sends on it)
    midi_output hidden_output_;
    uint16_t rpn_ = kNoParameter;
    uint16_t nrpn_ = kNoParameter;
    // 14-bit data-entry value per key: NRPN n at n, RPN n at n | 0x4000, and
    // the unselected key 0xFFFF in the last slot. Fixed, so that first use of a
    // key allocates nothing on the audio thread.
    std::array<uint16_t, 0x8001> data_entry_values_{};
    float sixteenths_ = 0.0f;
    float tempo_ = -1.0f;
    float sixteenth_length_ = 0.0f;
    float countdown_ = 0.0f;
    bool listener_registered_ = false;
    bool playing_ = false;
    bool transport_seen_ = false;
    bool restart_count_ = false;  // the next resynchronisation sets the countdown outright
};

static_assert(PinTableIsValid(ug_patch_automator::Pins(), ug_patch_automator::PN_COUNT));
