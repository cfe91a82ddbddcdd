#pragma once
#include <cstdint>

#include "engine/ug_base.h"

// Base of the processing modules behind panel controls that MIDI can drive.
// Its modules read the controller id, NRPN and program-change setting; the
// channel is applied by the container's patch automation.
class ug_control : public ug_base {
public:
    ug_control();
    void ListPins(PinList& pins) override;

protected:
    int16_t controller_id_ = -1;   // "MIDI Controller ID"; -1 none
    int16_t nrpn_ = 0;             // "MIDI NRPN"
    uint8_t ignore_program_change_ = 0;

private:
    // Placeholders for the pins the module does not read.
    int16_t channel_placeholder_ = -1;
    uint8_t midi_in_placeholder_ = 0;
    uint8_t midi_out_placeholder_ = 0;
};
