/*
 * Forwards a MIDI message at the current sample clock if it passes the channel, note and velocity
 * tests, and drops it otherwise.
 */
#include "modules/midi/ug_midi_filter.h"

namespace {

constexpr bool Within(int value, int low, int high) noexcept
{
    return value >= low && value <= high;
}

}  // namespace

bool ug_midi_filter::Passes(int count, const uint8_t* bytes) const noexcept
{
    if (count <= 0 || !bytes) return false;
    const uint8_t status = bytes[0];
    // Anything longer than four bytes passes untested too, whatever its status.
    if (status >= 0xF0 || count > 4) return true;  // system messages
    const int channel = status & 0x0F;
    // The pins count from 1, the status nibble from 0: a low bound of 2 rejects nibble 0.
    if (channel < channel_lo_ - 1 || channel > channel_hi_ - 1) return false;
    // A short note message (a damaged one) tests its missing bytes as 0.
    const int key = count > 1 ? bytes[1] : 0;
    const int velocity = count > 2 ? bytes[2] : 0;
    switch (status & 0xF0) {
    case 0x80:
        return Within(key, note_lo_, note_hi_);
    case 0x90:
        // Velocity 0 skips this test, since dropping such a release would leave its note sounding.
        if (velocity != 0 && !Within(velocity, velocity_lo_, velocity_hi_)) return false;
        return Within(key, note_lo_, note_hi_);
    default:
        return true;
    }
}

void ug_midi_filter::OnMidiData(int count, const uint8_t* bytes) noexcept
{
    if (Passes(count, bytes)) midi_out_.Send(sample_clock, bytes, count);
}
