/*
 * Builds the twelve numbered pins of the sound-card ports, as outputs for one and linear inputs
 * for the other.
 */
#include "engine/ug_soundcard.h"

#include <string>

namespace {

void ListTwelve(PinList& pins, int direction, int flags)
{
    for (int i = 1; i <= 12; ++i) {
        PinDescription d;
        // Digits are ASCII, so each char widens to the same char16_t.
        for (char c : std::to_string(i)) d.name += static_cast<char16_t>(c);
        d.direction = direction;
        d.datatype = DT_FSAMPLE;
        d.flags = flags;
        pins.push_back(d);
    }
}

}  // namespace

void ug_soundcard_in::ListPins(PinList& pins)
{
    ListTwelve(pins, DR_OUT, 0);
}

void ug_soundcard_out::ListPins(PinList& pins)
{
    ListTwelve(pins, DR_IN, IO_LINEAR_INPUT);
}
