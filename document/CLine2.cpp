/*
 * Implements the wire between two pins and the list helpers with which pins search and empty their
 * wire lists. A wire built from two pins picks which one is the from end and enters itself in both
 * lists. A wire read from an archive only takes up its two ends, since each pin loads its own
 * list. Destruction runs in two phases: the wire first leaves both lists, then tells the pins,
 * because a pin may delete itself on hearing it.
 */
#include "document/CLine2.h"

#include "document/CContainer.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/ProjectFileVersion.h"
#include "engine/UPlug.h"
#include "engine/ug_base.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"

#include <utility>

IMPLEMENT_SERIAL(CLine2, CDocOb, 1)

namespace {
// Learns whether a pin was destroyed meanwhile (pins send NOTIFY_GONE).
class PinGoneWatch : public Notifiable {
public:
    explicit PinGoneWatch(IPlug* pin) : notifier_(dynamic_cast<Notifier*>(pin))
    {
        if (notifier_) notifier_->AddListener(this);
    }
    ~PinGoneWatch() override
    {
        if (notifier_) notifier_->RemoveListener(this);
    }
    void OnNotify(Notifier* sender, int code, void*) override
    {
        // Leaves the listener list and forgets the pin at once, so the destructor does not touch a
        // pin that is gone.
        if (code == NOTIFY_GONE && sender == notifier_) {
            notifier_->RemoveListener(this);
            notifier_ = nullptr;
        }
    }
    bool Alive() const { return notifier_ != nullptr; }

private:
    Notifier* notifier_;
};

IPlug* ReadPin(CArchive& ar)
{
    CObject* object = ar.ReadObject(nullptr);
    auto* pin = dynamic_cast<IPlug*>(object);
    // A null reference is accepted as an unattached end; an object that is no pin fails the load.
    if (object && !pin) AfxThrowArchiveException(CArchiveException::badClass);
    return pin;
}
}  // namespace

CLine2::CLine2() = default;

CLine2::CLine2(IPlug* a, IPlug* b) : CDocOb(LookupModuleInfo(CString(u"Line")))
{
    // Pin a becomes the from end unless it is a fixed input or b is an output. With a an input and
    // b an output the test fails, so b becomes from and a becomes to.
    if ((a->GetDirection() != DR_IN || a->IsDirectionOpen()) && b->GetDirection() != DR_OUT) {
        from_ = a;
        to_ = b;
    } else {
        from_ = b;
        to_ = a;
    }
    // Both ends are set before either pin is told, because CPlug4::AddWire reads the far end for
    // its default and name.
    from_->AddWire(this);
    // Adding the wire at the from end may already have deleted or detached
    // the other end (it never does for the pins in this system); check.
    if (to_) to_->AddWire(this);
}

CLine2::~CLine2()
{
    if (IsDiscardingFailedRead()) return;  // its pins and container may be gone
    if (parent_) {
        parent_->RemoveChild(this);
        NotifyUntilEmpty(NOTIFY_GONE);
    }
    IPlug* from = from_;
    IPlug* to = to_;
    if (from) from->RemoveWire(this);
    // A wire with both ends on one pin is removed from it, and reported to it, only once.
    if (to && to != from) to->RemoveWire(this);
    from_ = nullptr;
    to_ = nullptr;
    // Telling the from pin may delete it and, through its boundary partner,
    // the to pin as well; the to pin is only told while it still exists.
    PinGoneWatch watch(to != from ? to : nullptr);
    if (from) from->OnWireRemoved();
    if (watch.Alive()) to->OnWireRemoved();
}

void CLine2::Serialize(CArchive& ar)
{
    // The base part is skipped for older versions; reading it there would consume the pin
    // references that follow.
    if (GetProjectFileVersion() > kDocObPartVersion) CDocOb::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(from_ ? from_->GetCObject() : nullptr);
        ar.WriteObject(to_ ? to_->GetCObject() : nullptr);
    } else {
        from_ = ReadPin(ar);
        to_ = ReadPin(ar);
    }
}

DocRect CLine2::GetRect(int viewKind)
{
    return viewKind == VIEW_STRUCTURE ? rect_ : DocRect{};
}

void CLine2::SetRect(int, const DocRect& rect)
{
    if (rect != rect_) rect_ = rect;
}

void CLine2::DetachPin(IPlug* pin)
{
    if (pin == from_)
        from_ = nullptr;
    else if (pin == to_)
        to_ = nullptr;
}

void CLine2::MarkFeedback()
{
    highlighted_ = true;
    Notify(NOTIFY_RECT, nullptr);
    Notify(NOTIFY_HIGHLIGHT, nullptr);
}

void CLine2::ConnectDspPlugs() const
{
    IPlug* a = from_;
    IPlug* b = to_;
    if (!a || !b) return;
    // The ends are tested again, as loading takes them in whatever order the archive holds.
    if (a->GetDirection() != DR_OUT) std::swap(a, b);
    if (a->GetDirection() != DR_OUT || b->GetDirection() == DR_OUT) return;
    if (a->IsUiCommunication() || b->IsUiCommunication()) return;
    CUG* ma = a->GetOwner();
    CUG* mb = b->GetOwner();
    if (!ma || !mb || !ma->GetDspModule() || !mb->GetDspModule()) return;
    UPlug* from = ma->GetDspModule()->PlugAt(ma->GetDspPlugIndex(a));
    UPlug* to = mb->GetDspModule()->PlugAt(mb->GetDspPlugIndex(b));
    if (from && to) ug_base::ConnectPlugs(from, to);
}

bool WiresReach(const CObList& wires, const IPlug* other)
{
    for (POSITION pos = wires.GetHeadPosition(); pos;) {
        auto* wire = static_cast<const CLine2*>(wires.GetNext(pos));
        if (wire->GetFrom() == other || wire->GetTo() == other) return true;
    }
    return false;
}

IPlug* FirstWireOtherEnd(const CObList& wires, IPlug* pin)
{
    if (wires.IsEmpty()) return nullptr;
    return static_cast<const CLine2*>(wires.GetHead())->OtherEnd(pin);
}

void DeleteWires(CObList& wires, IPlug* pin)
{
    // The head is taken afresh each round, because deleting a wire tells the far pin, whose
    // reaction may change this list.
    while (!wires.IsEmpty()) {
        auto* wire = static_cast<CLine2*>(wires.RemoveHead());
        wire->DetachPin(pin);
        wire->Delete();
    }
}
