/*
 * Packs key notifications into short messages and holds them until the module next processes.
 * QueueNote wakes the module and selects SendQueued, which sends the whole array at one clock
 * value, empties it and lets the module sleep.
 */
#include "modules/midi/ug_midi_keyboard.h"

ug_midi_keyboard::ug_midi_keyboard()
{
    SetProcessFunction(&ug_midi_keyboard::SendQueued);
}

void ug_midi_keyboard::HandleUiNotify(int code, int value) noexcept
{
    switch (code) {
    case UI_KEY_DOWN:
        QueueNote(0x90, value, kNoteOnVelocity);
        break;
    case UI_KEY_UP:
        if (value >= 0) QueueNote(0x80, value, kNoteOffVelocity);
        break;
    default:
        ug_base::HandleUiNotify(code, value);
        break;
    }
}

void ug_midi_keyboard::QueueNote(uint8_t kind, int key, uint8_t velocity) noexcept
{
    Wake();
    SetProcessFunction(&ug_midi_keyboard::SendQueued);
    if (pending_count_ >= kPendingCapacity) return;
    const uint32_t channel = channel_ < 0 ? 0u : static_cast<uint32_t>(channel_ & 0x0F);
    // Status is the lowest byte, then key, then velocity: key 60 pressed on channel 0 packs to
    // 0x5A3C90.
    pending_[static_cast<size_t>(pending_count_++)] =
        (kind | channel) | static_cast<uint32_t>(key & 0x7F) << 8 | static_cast<uint32_t>(velocity) << 16;
}

void ug_midi_keyboard::SendQueued(int /*offset*/, int /*count*/) noexcept
{
    for (int i = 0; i < pending_count_; ++i) midi_out_.SendShortMsg(sample_clock, pending_[static_cast<size_t>(i)]);
    pending_count_ = 0;
    SleepIfNoEvents(0, 0);
}
