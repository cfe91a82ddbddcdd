/*
 * Finds the pins at the far end of a pin's wires with a stack of frames, one for each pin whose
 * wires are being read. First and Next both run Advance, which stops on a pin that is no boundary
 * or empties the stack.
 */
#include "document/it_plug_destinations.h"

#include "document/CLine2.h"
#include "document/CPlugIO4.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"

void it_plug_destinations::PushFrame(IPlug* pin)
{
    // A pin stays in entered_ after its frame is popped, so two routes into one boundary give its
    // destinations once.
    entered_.insert(pin);
    frames_.push_back({pin, pin->GetWires().GetHeadPosition(), nullptr});
}

void it_plug_destinations::First()
{
    frames_.clear();
    entered_.clear();
    if (!start_) return;
    PushFrame(start_);
    Advance();
}

void it_plug_destinations::Next()
{
    if (!frames_.empty()) Advance();
}

IPlug* it_plug_destinations::CurrentItem() const
{
    return frames_.empty() ? nullptr : frames_.back().destination;
}

void it_plug_destinations::Advance()
{
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        frame.destination = nullptr;
        if (!frame.position) {
            frames_.pop_back();
            continue;
        }
        // GetNext also moves the frame's position on, so after a crossing the frame resumes at its
        // following wire.
        auto* wire = static_cast<CLine2*>(frame.pin->GetWires().GetNext(frame.position));
        IPlug* destination = wire ? wire->OtherEnd(frame.pin) : nullptr;
        if (!destination) continue;
        if (auto* boundary = dynamic_cast<CPlugIO4*>(destination)) {
            CPlugIO4* partner = boundary->GetPartner();
            if (partner && !entered_.count(partner)) PushFrame(partner);
            continue;
        }
        frame.destination = destination;
        return;
    }
}

IPlug* FirstPlugDestination(IPlug* pin)
{
    it_plug_destinations it(pin);
    it.First();
    return it.CurrentItem();
}
