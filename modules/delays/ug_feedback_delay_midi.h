#pragma once
#include <array>
#include <cstdint>

#include "engine/midi_output.h"
#include "engine/ug_module.h"
#include "modules/delays/FeedbackDelayPair.h"
#include "registry/ModuleTypeRecord.h"

class ug_feedback_delay_midi_out;

// "Feedback Delay - MIDI", send half: every message that reaches "MIDI In",
// of any channel and length, is handed to the return half one engine block
// later. Its "MIDI Out" carries no wires: they are forwarded to the return
// half's. Sleeps between events.
class ug_feedback_delay_midi : public ug_module<ug_feedback_delay_midi> {
public:
    enum Pin { PN_MIDI_IN, PN_MIDI_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_feedback_delay_midi";
    static constexpr auto Pins()
    {
        using M = ug_feedback_delay_midi;
        return std::array{
            ModulePin<M>{PN_MIDI_IN, {.name = u"MIDI In", .datatype = DT_MIDI}, &M::midi_in_},
            ModulePin<M>{PN_MIDI_OUT, {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI}, &M::midi_out_},
        };
    }
    static constexpr ModuleTypeRecord kType{u"Feedback Delay - MIDI", NAME_FEEDBACK_DELAY_MIDI, GROUP_SPECIAL,
                                            MI_STRUCTURE_VIEW, &CreateInstance};

    ug_feedback_delay_midi();
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void Open() override;
    void PropagateVoiceDownstream() override;
    void PropagateGroupDownstream(int id) override;
    void ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass) override;

    // GUI thread, while the graph is built: makes `ret` this half's return half.
    void JoinPartner(ug_feedback_delay_midi_out& ret);
    ug_feedback_delay_midi_out* Partner() const noexcept { return partner_; }
    void SetPartner(ug_feedback_delay_midi_out* ret) noexcept { partner_ = ret; }

private:
    ug_feedback_delay_midi_out* partner_ = nullptr;
    uint8_t midi_in_ = 0;
    midi_output midi_out_;  // never connected: its wires go to the return half
};

// "Feedback Delay - MIDI", return half: sends each message the send half
// handed it on "MIDI Out" at the message's time. Not a registered type:
// its document module makes it.
class ug_feedback_delay_midi_out : public ug_module<ug_feedback_delay_midi_out> {
public:
    enum Pin { PN_PLACEHOLDER, PN_MIDI_OUT, PN_COUNT };
    static constexpr const char* kClassName = "ug_feedback_delay_midi_out";
    static constexpr auto Pins()
    {
        using M = ug_feedback_delay_midi_out;
        // Pin 0 only keeps the pin numbers equal to the document module's.
        return std::array{
            ModulePin<M>{PN_PLACEHOLDER, {.datatype = DT_ENUM, .default_text = u"0"}, &M::placeholder_},
            ModulePin<M>{PN_MIDI_OUT, {.name = u"MIDI Out", .direction = DR_OUT, .datatype = DT_MIDI}, &M::midi_out_},
        };
    }

    ug_feedback_delay_midi_out();
    void HandleEvent(VarnolaEvent* e) noexcept override;
    void Open() override;
    void PropagateVoiceUpstream() override;
    void PropagateGroupUpstream(int id) override;
    void ConnectClone(ug_base* original, const feedback_pair::ClonePass& pass) override;

    ug_feedback_delay_midi* Partner() const noexcept { return partner_; }
    void SetPartner(ug_feedback_delay_midi* send) noexcept { partner_ = send; }

private:
    ug_feedback_delay_midi* partner_ = nullptr;
    midi_output midi_out_;
    int16_t placeholder_ = 0;
};

static_assert(PinTableIsValid(ug_feedback_delay_midi::Pins(), ug_feedback_delay_midi::PN_COUNT));
static_assert(PinTableIsValid(ug_feedback_delay_midi_out::Pins(), ug_feedback_delay_midi_out::PN_COUNT));
