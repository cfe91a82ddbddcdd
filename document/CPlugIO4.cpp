/*
 * Joins a container's pins to those of its IO module in pairs, so that wires inside and outside
 * act as one connection. The first wire on a spare pair fixes the data type and gives the two pins
 * opposite directions, and a fresh duplicate is then made on the partner's side. Questions about
 * lists, ranges and GUI variables are answered by walking along wires and across partner_ to an
 * ordinary pin. The partner_ link has to point both ways, so linking, removal and destruction
 * adjust both pins.
 */
#include "document/CPlugIO4.h"

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/RecursionGuard.h"
#include "document/it_plug_destinations.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/Module_Info.h"

IMPLEMENT_SERIAL(CPlugIO4, CPlug4, 1)

namespace {
// Separate tags keep the guards of the two walks apart: GetEffectiveEnumList holds its guard on
// this pin while FindConnectedWithDirection takes another on the same pin.
struct BoundaryEnumListWalk {};
struct BoundaryFindWalk {};
}  // namespace

CPlugIO4::~CPlugIO4()
{
    // The partner comes from the same failed read and may already be gone, so it is not touched.
    if (IsDiscardingFailedRead()) return;
    if (partner_ && partner_->partner_ == this) partner_->partner_ = nullptr;
    partner_ = nullptr;
}

bool CPlugIO4::IsSpare()
{
    return GetWireCount() == 0 && (!partner_ || partner_->GetWireCount() == 0);
}

bool CPlugIO4::IsUiCommunication()
{
    IPlug* destination = FirstPlugDestination(this);
    if (!destination && partner_) destination = FirstPlugDestination(partner_);
    return destination && destination->IsUiCommunication();
}

bool CPlugIO4::IsDirectionOpen()
{
    return !partner_ || !partner_->HasEnabledConnection();
}

CString CPlugIO4::GetFileExtension()
{
    IPlug* pin = FindConnectedWithDirection(IsUiCommunication() ? DR_OUT : DR_IN);
    return pin ? pin->GetFileExtension() : CString();
}

CString CPlugIO4::GetEffectiveEnumList()
{
    RecursionGuard<BoundaryEnumListWalk> guard(this);
    if (!guard) return CString();
    IPlug* pin = FindConnectedWithDirection(IsUiCommunication() ? DR_OUT : DR_IN);
    return pin ? pin->GetEffectiveEnumList() : CString();
}

ValueRange CPlugIO4::GetValueRange()
{
    IPlug* pin = FindConnectedWithDirection(DR_IN);
    return pin ? ParseValueRange(pin->GetEffectiveEnumList()) : ValueRange{10, 0, 10, 0};
}

void CPlugIO4::SetName(const CString& text)
{
    // The own name is set first: the partner's SetName then finds this name equal and the exchange
    // stops.
    CPlug4::SetName(text);
    if (partner_ && partner_->GetName() != text) partner_->SetName(text);
}

void CPlugIO4::LinkPartner(CPlugIO4* other)
{
    // With pairs A-B and C-D, linking A to C clears the links held by B and D, so neither still
    // points at a pin that is paired elsewhere.
    if (other->partner_ && other->partner_ != this && other->partner_->partner_ == other)
        other->partner_->partner_ = nullptr;
    if (partner_ && partner_ != other && partner_->partner_ == this) partner_->partner_ = nullptr;
    partner_ = other;
    other->partner_ = this;
}

CPlugIO4* CPlugIO4::EnsurePartner()
{
    if (partner_) return partner_;
    CUG* owner = GetOwner();
    if (!owner) return nullptr;
    CUG* otherSide = nullptr;
    if (owner->GetModuleFlags() & MI_IO_MODULE)
        otherSide = owner->GetParent();
    else if (auto* container = dynamic_cast<CContainer*>(owner))
        otherSide = container->EnsureIOModule();
    if (!otherSide || otherSide == owner) return nullptr;
    CPlugIO4* spare = otherSide->FindLastSparePlug();
    if (!spare || spare == this) return nullptr;
    LinkPartner(spare);
    return partner_;
}

void CPlugIO4::AddWire(CLine2* wire)
{
    // Read before the base call, because the added wire would end the spare state.
    const bool wasSpare = IsSpare();
    CPlugIO4* partner = nullptr;
    if (wasSpare) {
        if (IPlug* other = wire->OtherEnd(this)) {
            partner = EnsurePartner();
            datatype_ = other->GetDatatype();
            if (partner) partner->datatype_ = datatype_;
            // A wire from an output makes this pin DR_IN and the partner DR_OUT, so the signal
            // enters here and leaves on the other side.
            if (other->GetDirection() != DR_IN) {
                direction_ = DR_IN;
                if (partner) partner->direction_ = DR_OUT;
            } else {
                direction_ = DR_OUT;
                if (partner) {
                    partner->direction_ = DR_IN;
                    partner->SetDefault(other->GetDefault());
                }
            }
            SetName(other->GetName());
        }
    }
    CPlug4::AddWire(wire);
    if (wasSpare && partner && partner_ == partner) {
        if (CUG* partnerOwner = partner->GetOwner()) {
            if (IPlug* duplicate = partner->CreateDuplicate()) partnerOwner->AddPlug(duplicate);
        }
        partner->SetName(GetName());
    }
}

void CPlugIO4::OnRemoving()
{
    CPlug4::OnRemoving();
    CPlugIO4* partner = partner_;
    if (!partner) return;
    // Both links are cut before RemovePlug, so a removal that reaches the partner's OnRemoving
    // ends there instead of coming back here.
    partner_ = nullptr;
    if (partner->partner_ == this) partner->partner_ = nullptr;
    CUG* partnerOwner = partner->GetOwner();
    if (!partnerOwner) return;
    partnerOwner->RemovePlug(partner);
    if (CContainer* container = partnerOwner->GetParent()) container->Notify(NOTIFY_CHILD_CHANGED, partnerOwner);
}

void CPlugIO4::NotifyStep(IPlug*, int, bool downstream, std::vector<IPlug*>& next)
{
    // Boundary pins never deliver to their owner: the walk crosses to the
    // module on the other side.
    const int walksWires = downstream ? DR_OUT : DR_IN;
    if (direction_ == walksWires)
        CollectWireEnds(downstream, next);
    else if (partner_)
        next.push_back(partner_);
}

// Asked for DR_IN, a DR_OUT pin follows its first wire, while a DR_IN pin crosses to its partner,
// which follows its own first wire. Loops through containers end in null at the guard.
IPlug* CPlugIO4::FindConnectedWithDirection(int direction)
{
    RecursionGuard<BoundaryFindWalk> guard(this);
    if (!guard) return nullptr;
    if (direction_ == direction) return partner_ ? partner_->FindConnectedWithDirection(direction) : nullptr;
    IPlug* other = GetFirstConnected();
    return other ? other->FindConnectedWithDirection(direction) : nullptr;
}

generic_feature* CPlugIO4::GetGuiVariable()
{
    if (!IsUiCommunication()) return nullptr;
    IPlug* pin = FindConnectedWithDirection(DR_OUT);
    return pin ? pin->GetGuiVariable() : nullptr;
}

// Call this only after both pins are fully read: while one of them still waits for its partner_, a
// good pair looks one-sided.
void CPlugIO4::DropOneWayPartner()
{
    if (partner_ && partner_->partner_ != this) partner_ = nullptr;
}

void CPlugIO4::Serialize(CArchive& ar)
{
    CPlug4::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint16_t>(direction_) << static_cast<uint16_t>(datatype_);
        ar.WriteObject(partner_);
        return;
    }
    uint16_t direction = 0;
    uint16_t datatype = 0;
    ar >> direction >> datatype;
    direction_ = direction;
    datatype_ = datatype;
    CPlugIO4* partner = nullptr;
    ar >> partner;
    partner_ = partner == this ? nullptr : partner;
}
