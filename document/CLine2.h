#pragma once
// A wire between two pins. A child of its container; entered in the wire
// lists of both pins, which only reference it. GUI thread only.
#include "document/CDocOb.h"
#include "platform/mfc/CObList.h"

class IPlug;

class CLine2 : public CDocOb {
    DECLARE_SERIAL(CLine2)
public:
    // Archive creation: no type, no pins.
    CLine2();
    // The output end becomes the from pin; both pins add the wire.
    CLine2(IPlug* a, IPlug* b);
    ~CLine2() override;

    void Serialize(CArchive& ar) override;
    void GetDescription() override {}
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    CString GetTitle() override { return CString(u"Line"); }

    IPlug* GetFrom() const { return from_; }
    IPlug* GetTo() const { return to_; }
    // The pin drops the wire: its end becomes null.
    void DetachPin(IPlug* pin);
    void MarkFeedback();
    bool IsHighlighted() const { return highlighted_; }
    // The end that is not the given pin.
    IPlug* OtherEnd(IPlug* pin) const { return pin == from_ ? to_ : from_; }
    // Connects the processing plugs of its two ends once both modules have
    // processing objects; a wire with a GUI pin end, or without an output
    // and an input end, connects nothing.
    void ConnectDspPlugs() const;

private:
    IPlug* from_ = nullptr;  // not owned
    IPlug* to_ = nullptr;    // not owned
    bool highlighted_ = false;
    DocRect rect_;
};

// A pin's wire list: the CLine2 objects it references.
// True when a wire of the list has the other pin at either end.
bool WiresReach(const CObList& wires, const IPlug* other);
// The far end of the list's first wire; null for an empty list.
IPlug* FirstWireOtherEnd(const CObList& wires, IPlug* pin);
// Deletes every wire of the pin's list. Each wire forgets the pin first, so
// its destruction does not call back into the list.
void DeleteWires(CObList& wires, IPlug* pin);
