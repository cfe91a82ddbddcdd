#pragma once
// Document modules of "Feedback Delay" and "Feedback Delay - MIDI": the
// plain module document under their own stored class names, each building
// two processing objects with no wire between them (the send half as its
// processing object, the return half beside it), which is how a loop of
// wires can close through them. They add nothing to the archive.
#include "document/CUG.h"
#include "modules/delays/ug_feedback_delay.h"
#include "modules/delays/ug_feedback_delay_midi.h"

template <class Send, class Return>
class CFeedbackDelayPair : public CUG {
public:
    using CUG::CUG;

    ug_base* CreateDspPartner() override
    {
        partner_ = dynamic_cast<Send*>(GetDspModule()) ? new Return() : nullptr;
        return partner_;
    }
    void LinkDspPartner() override
    {
        auto* send = dynamic_cast<Send*>(GetDspModule());
        if (send && partner_) send->JoinPartner(*partner_);
    }
    void ForgetDspModule() override
    {
        partner_ = nullptr;
        CUG::ForgetDspModule();
    }

private:
    Return* partner_ = nullptr;  // owned by the processing container
};

class CFeedbackDelay : public CFeedbackDelayPair<ug_feedback_delay, ug_feedback_delay_out> {
    DECLARE_SERIAL(CFeedbackDelay)
public:
    CFeedbackDelay() = default;
    explicit CFeedbackDelay(Module_Info* type) : CFeedbackDelayPair(type) {}
    static CUG* CreateInstance(Module_Info* type) { return new CFeedbackDelay(type); }
};

class CFeedbackDelayMidi : public CFeedbackDelayPair<ug_feedback_delay_midi, ug_feedback_delay_midi_out> {
    DECLARE_SERIAL(CFeedbackDelayMidi)
public:
    CFeedbackDelayMidi() = default;
    explicit CFeedbackDelayMidi(Module_Info* type) : CFeedbackDelayPair(type) {}
    static CUG* CreateInstance(Module_Info* type) { return new CFeedbackDelayMidi(type); }
};
