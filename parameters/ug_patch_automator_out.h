#pragma once

// "MIDI Automator Output": sends patch parameter changes out as MIDI
// (controllers, RPN/NRPN, system exclusive, pitch bend, pressure) and program
// changes. Its "MIDI Out" is the MIDI output of the container's patch
// automator. Sleeps between calls; every call runs on the audio thread.
#include <cstdint>
#include <string_view>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

class ug_patch_automator;

class ug_patch_automator_out : public ug_module<ug_patch_automator_out> {
public:
    enum Pin { PN_CHANNEL, PN_HIDDEN_IN, PN_MIDI_OUT, PN_HIDDEN_OUT, PN_SEND_ALL, PN_COUNT };
    static constexpr int kMaxSysexBytes = 64;
    static constexpr const char* kClassName = "ug_patch_automator_out";
    static constexpr auto Pins()
    {
        using M = ug_patch_automator_out;
        auto channel = ChannelIn<M>(PN_CHANNEL, &M::channel_pin_);
        channel.description.default_text = u"0";
        channel.description.notes = u"MIDI Channel selection";
        return std::array{
            channel,
            ModulePin<M>{
                PN_HIDDEN_IN, {.name = u"Hidden Input", .datatype = DT_MIDI, .default_text = u"0"}, &M::hidden_input_},
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_),
            HiddenMidiOut<M>(PN_HIDDEN_OUT, &M::hidden_output_),
            ModulePin<M>{
                PN_SEND_ALL,
                {.name = u"Send All On Patch Change", .datatype = DT_BOOL, .default_text = u"0", .flags = IO_MINIMISED},
                &M::send_all_pin_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Automator Output", NAME_MIDI_AUTOMATOR_OUTPUT, GROUP_HIDDEN,
                                            MI_UNUSED_BIT3, &CreateInstance};

    ug_patch_automator_out();
    void Open() override;

    void SetMidiChannel(int16_t channel) noexcept { channel_ = channel; }
    int16_t GetMidiChannel() const noexcept { return channel_; }
    // A parameter applied a value 0..1; sweep: re-applied for a patch change
    // or the send-all sweep (sent only when "Send All On Patch Change" is on).
    void SendAutomation(float x, int32_t automation_id, std::u16string_view sysex, bool sweep) noexcept;
    // A controller (99 NRPN, 101 RPN with parameter number n, else CC k).
    void SendController(uint32_t time, int controller, int number, float x) noexcept;
    void SendControlChange(uint32_t time, int controller, int value14) noexcept;
    // Always on MIDI channel 1.
    void SendProgramChange(int program) noexcept;

    // The bytes a SysEx text gives for these values (at most kMaxSysexBytes);
    // answers the count.
    static int BuildSysex(std::u16string_view text, int b7, int b14, int channel, uint8_t* out) noexcept;

    ug_patch_automator* patch_automator = nullptr;  // not owned

private:
    int Channel() const noexcept { return channel_ < 0 ? 0 : channel_ & 0x0F; }
    // Wakes the module and takes the send time; false when it would go out
    // earlier than what was already sent.
    bool TakeSendTime(uint32_t time) noexcept;

    midi_output midi_out_;
    uint32_t last_send_time_ = 0;
    uint8_t hidden_input_ = 0;
    midi_output hidden_output_;
    int16_t channel_ = -1;
    int16_t channel_pin_ = 0;   // "Channel": shown, no effect
    uint8_t send_all_pin_ = 0;  // "Send All On Patch Change" here: no effect
};

static_assert(PinTableIsValid(ug_patch_automator_out::Pins(), ug_patch_automator_out::PN_COUNT));
