#pragma once
#include <cstdint>
#include <string_view>

#include "engine/ug_module.h"
#include "modules/midi/MidiMonitorText.h"
#include "registry/ModuleTypeRecord.h"

// "MIDI Monitor", processing half: prints every MIDI message that reaches it
// as one line on its panel console ("prnt" messages to its own handle). Lines
// are formatted on the audio thread without allocation; a line that finds
// the audio-to-GUI queue too full is dropped and counted, and the count is
// printed before the next line that fits. The "Channel" setting selects
// nothing: every message is printed.
class ug_midi_monitor : public ug_module<ug_midi_monitor> {
public:
    enum Pin { PN_MIDI_IN, PN_CHANNEL, PN_COUNT };
    static constexpr const char* kClassName = "ug_midi_monitor";
    static constexpr auto Pins()
    {
        using M = ug_midi_monitor;
        return std::array{
            ModulePin<M>{
                PN_MIDI_IN, {.name = u"MIDI In", .datatype = DT_MIDI, .notes = u"MIDI Input Plug"}, &M::midi_in_},
            ChannelIn<M>(PN_CHANNEL, &M::channel_),
        };
    }
    static constexpr ModuleTypeRecord kType{u"MIDI Monitor", NAME_MIDI_MONITOR, GROUP_MIDI,
                                            MI_PANEL_GUI | MI_STRUCTURE_VIEW, &CreateInstance};

    void Open() override;
    void HandleEvent(VarnolaEvent* e) noexcept override;

    // Lines not shown because the queue was full, since the last shown one.
    int DroppedLines() const noexcept { return dropped_; }

private:
    // Sends the text as one "prnt" message when the queue's ring has room
    // for it (audio thread; while the engine opens, the GUI thread).
    bool SendText(std::u16string_view text) noexcept;

    uint8_t midi_in_ = 0;
    int16_t channel_ = -1;  // stored; selects nothing
    int dropped_ = 0;
    MonitorLine line_;
};

static_assert(PinTableIsValid(ug_midi_monitor::Pins(), ug_midi_monitor::PN_COUNT));
