#pragma once
// Every pin that a pin's wires finally reach, following wires through
// container boundary pins (a boundary pin with a partner is crossed; one
// without is passed over). Each boundary is crossed once, so a wired loop
// through containers ends the walk. GUI thread.
#include <unordered_set>
#include <vector>

#include "platform/mfc/CObList.h"

class IPlug;

class it_plug_destinations {
public:
    explicit it_plug_destinations(IPlug* start) : start_(start) {}
    virtual ~it_plug_destinations() = default;
    virtual void First();
    virtual void Next();
    virtual bool IsDone() const { return frames_.empty(); }
    virtual IPlug* CurrentItem() const;

private:
    struct Frame {
        IPlug* pin;
        POSITION position;
        IPlug* destination;
    };
    void PushFrame(IPlug* pin);
    // Moves to the next final destination, popping used-up frames.
    void Advance();

    IPlug* start_;
    std::vector<Frame> frames_;
    std::unordered_set<IPlug*> entered_;
};

// The first pin the walk from a pin reaches; null when it reaches none.
IPlug* FirstPlugDestination(IPlug* pin);
