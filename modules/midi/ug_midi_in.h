#pragma once
#include <cstdint>

#include "engine/MidiByteFifo.h"
#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI In": a MIDI source fed through a FIFO of time-stamped messages. The
// plug-in brings the host's MIDI in through its "VST Input" module, and
// nothing in the plug-in writes to this FIFO, so here the module sends
// nothing; it sleeps while the FIFO is empty.
class ug_midi_in : public ug_module<ug_midi_in> {
public:
    enum Pin { PN_MIDI_DATA, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_in";
    static constexpr auto Pins()
    {
        return std::array{ModulePin<ug_midi_in>{
            PN_MIDI_DATA, {.name = u"MIDI Data", .direction = DR_OUT, .datatype = DT_MIDI}, &ug_midi_in::midi_out_}};
    }
    static constexpr ModuleTypeRecord kType{u"MIDI In", NAME_MIDI_IN, GROUP_MIDI, MI_STRUCTURE_VIEW, &CreateInstance};
    static constexpr int kFifoBytes = 1024;

    ug_midi_in();

    // Audio thread: one time-stamped message; dropped when it does not fit.
    void WriteMessage(uint32_t time, const uint8_t* bytes, int count) noexcept;

    // Sends the messages due before the end of this span, late ones at its
    // start, in FIFO order; then the engine's event loop.
    void Process(int offset, int count) noexcept override;
    bool CanSleep() const override { return fifo_.IsEmpty() && ug_base::CanSleep(); }
    void Open() override;

private:
    midi_output midi_out_;
    MidiByteFifo fifo_;
};

static_assert(PinTableIsValid(ug_midi_in::Pins(), ug_midi_in::PN_COUNT));
