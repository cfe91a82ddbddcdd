#pragma once
#include <array>
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "KeyBoard", processing half: the panel keyboard's key presses and releases
// (panel notifications 3 and 4) become note-on (velocity 90) and note-off
// (velocity 64) messages on the chosen channel, sent in press order at the
// first sample the module runs after them.
class ug_midi_keyboard : public ug_module<ug_midi_keyboard> {
public:
    enum Pin { PN_CHANNEL, PN_MIDI_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_keyboard";
    static constexpr auto Pins()
    {
        using M = ug_midi_keyboard;
        return std::array{
            ModulePin<M>{PN_CHANNEL,
                         {.name = u"Channel",
                          .datatype = DT_ENUM,
                          .default_text = u"0",
                          .enum_list = u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
                          .flags = IO_IGNORE_PATCH_CHANGE | IO_AUDIO_NONLINEAR,
                          .notes = u"MIDI Channel"},
                         &M::channel_},
            MidiOut<M>(PN_MIDI_OUT, &M::midi_out_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"KeyBoard", NAME_KEYBOARD, GROUP_CONTROLS,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};
    // Panel notifications.
    enum UiCode : int { UI_KEY_DOWN = 3, UI_KEY_UP = 4 };
    static constexpr uint8_t kNoteOnVelocity = 90;
    static constexpr uint8_t kNoteOffVelocity = 64;
    // Key events waiting for the next block; more are dropped.
    static constexpr int kPendingCapacity = 64;

    ug_midi_keyboard();
    void HandleUiNotify(int code, int value) noexcept override;

private:
    void QueueNote(uint8_t kind, int key, uint8_t velocity) noexcept;
    void SendQueued(int offset, int count) noexcept;

    std::array<uint32_t, kPendingCapacity> pending_{};  // packed short messages, first in first out
    int pending_count_ = 0;
    midi_output midi_out_;
    int16_t channel_ = 0;  // 0..15
};

static_assert(PinTableIsValid(ug_midi_keyboard::Pins(), ug_midi_keyboard::PN_COUNT));
