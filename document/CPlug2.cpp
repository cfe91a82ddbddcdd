/*
 * Implements the pin of old project files, which stores little itself and looks up its properties
 * in the owner's module type. GetDescription does that lookup on each query by pin index, so the
 * answers are right only once both the index is loaded and the owner is set. The wire list, in
 * contrast, is the pin's own state: loading fills it, the connection queries walk it, and the
 * destructor deletes the wires in it.
 */
#include "document/CPlug2.h"

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/ProjectFileVersion.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/InterfaceObject.h"
#include "registry/Module_Info.h"

#include <unordered_set>

IMPLEMENT_SERIAL_NAMED(CPlug2, CObject, "CPlug2", 2 | VERSIONABLE_SCHEMA)

namespace {
constexpr int32_t kWiresFrom = 36;
}

InterfaceObject& FallbackPinDescription()
{
    // One object, built on first use and shared by all legacy pins that need it, so nobody who
    // receives it may delete it.
    static InterfaceObject fallback(nullptr, 0, CString(u"?"), DR_IN, DT_FSAMPLE, CString(), CString(u"-1"), 0,
                                    CString());
    return fallback;
}

CPlug2::~CPlug2()
{
    if (IsDiscardingFailedRead()) {
        // Only the references are dropped; DisconnectAll would reach into wires that the failed
        // read may already have discarded.
        m_wires.RemoveAll();
        return;
    }
    DisconnectAll();
}

void CPlug2::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly);
    ar >> m_index;
    ar >> m_valueText;
    if (GetProjectFileVersion() < kWiresFrom) return;
    // The list is a count followed by that many wire references; null references are read but not
    // kept.
    const uint64_t count = ar.ReadCount();
    for (uint64_t i = 0; i < count; ++i) {
        CLine2* wire = ReadArchivedObject<CLine2>(ar, RUNTIME_CLASS(CLine2));
        if (wire && !m_wires.Find(wire))  // each wire once: the pin deletes its wires
            m_wires.AddTail(wire);
    }
}

CString CPlug2Parameter::GetLabel()
{
    // Asks the pin each time instead of keeping a copy, so the label follows the description once
    // the pin has an owner.
    return pin_.GetName();
}

int CPlug2Parameter::GetDatatype()
{
    return pin_.GetDatatype();
}

void CPlug2Parameter::GetHint(CString& hint)
{
    hint = pin_.GetNotes();
}

InterfaceObject* CPlug2::GetDescription()
{
    const Module_Info* type = m_owner ? m_owner->GetType() : nullptr;
    // With three processing pins, indexes 0 to 2 reach the type, while -1 and 3 fall through. A
    // missing owner, a missing type or a null entry ends at the fallback too, so the forwarding
    // methods below need no null check.
    if (type && m_index >= 0 && static_cast<std::size_t>(m_index) < type->DspPins().size())
        if (InterfaceObject* description = type->GetPinByPosition(m_index)) return description;
    return &FallbackPinDescription();
}

uint32_t CPlug2::GetDescriptionFlags()
{
    return GetDescription()->Flags();
}

bool CPlug2::IsAutoRenameActive()
{
    // The pin passes itself along here and in the queries below, because a description belongs to
    // the module type and may serve many pins.
    return GetDescription()->IsAutoRenameActive(this);
}
bool CPlug2::ReservedQuery1()
{
    return GetDescription()->ReservedQuery1(this);
}
bool CPlug2::NeedsInitialValue()
{
    return GetDescription()->NeedsInitialValue(this);
}
bool CPlug2::IgnorePatchChange()
{
    return GetDescription()->IgnorePatchChange(this);
}
bool CPlug2::IsFilename()
{
    return GetDescription()->IsFilename(this);
}
bool CPlug2::IsVariablePin()
{
    return GetDescription()->IsVariablePin(this);
}
bool CPlug2::AutoRename()
{
    return GetDescription()->AutoRename(this);
}
bool CPlug2::IsStored()
{
    return GetDescription()->IsStored(this);
}
bool CPlug2::IsHostControl()
{
    return GetDescription()->IsHostControl(this);
}
bool CPlug2::IsPolyphonic()
{
    return GetDescription()->IsPolyphonic(this);
}
bool CPlug2::IsPolyphonicGate()
{
    return GetDescription()->IsPolyphonicGate(this);
}
bool CPlug2::ReservedQuery2()
{
    return GetDescription()->ReservedQuery2(this);
}
bool CPlug2::IsUiCommunication()
{
    return GetDescription()->IsUiCommunication(this);
}
bool CPlug2::IsDspGuiPin()
{
    return GetDescription()->IsDspGuiPin(this);
}
bool CPlug2::IsDspAndUi()
{
    return GetDescription()->IsDspAndUi(this);
}
bool CPlug2::IsMinimised()
{
    return GetDescription()->IsMinimised(this);
}
bool CPlug2::AutoConfigureParameter()
{
    return GetDescription()->AutoConfigureParameter(this);
}
bool CPlug2::IsIoPlug()
{
    return GetDescription()->IsIoPlug(this);
}
bool CPlug2::IsDirectionOpen()
{
    return GetDescription()->IsDirectionOpen(this);
}
bool CPlug2::IsValueOutput()
{
    return GetDescription()->IsValueOutput(this);
}
bool CPlug2::AutoDuplicate()
{
    return GetDescription()->AutoDuplicate(this);
}
bool CPlug2::ChecksListCompatibility()
{
    return GetDescription()->ChecksListCompatibility(this);
}
bool CPlug2::IsPrivate()
{
    return GetDescription()->IsPrivate(this);
}
bool CPlug2::IsAutoEnumList()
{
    return GetDescription()->IsAutoEnumList(this);
}
CString CPlug2::GetName()
{
    return GetDescription()->Name();
}
int CPlug2::GetDatatype()
{
    return GetDescription()->Datatype();
}
CString CPlug2::GetNotes()
{
    return GetDescription()->Notes();
}
int CPlug2::GetDirection()
{
    // Without an owner this answers DR_IN from the fallback, so code that sorts wire ends by
    // direction should run after SetOwner.
    return GetDescription()->Direction();
}
ValueRange CPlug2::GetValueRange()
{
    return GetDescription()->GetValueRange(this);
}

bool CPlug2::IsConnectedTo(IPlug* other)
{
    return WiresReach(m_wires, other);
}

IPlug* CPlug2::GetFirstConnected()
{
    return FirstWireOtherEnd(m_wires, this);
}

void CPlug2::RemoveWire(CLine2* wire)
{
    // A wire that is not listed is ignored. That can happen because a loaded wire names its pins
    // independently of their lists, and files before kWiresFrom store no list here.
    if (POSITION pos = m_wires.Find(wire)) m_wires.RemoveAt(pos);
}

void CPlug2::DisconnectAll()
{
    DeleteWires(m_wires, this);
}

IPlug* CPlug2::FindConnectedWithDirection(int direction)
{
    // Follows first wires; a loop of legacy pins ends where it began.
    std::unordered_set<IPlug*> visited;
    IPlug* pin = this;
    // Inserting a pin a second time fails and ends the walk. If two inputs are wired only to each
    // other, a search for DR_OUT visits both, returns to the first and gives null. The start pin
    // itself counts as a match.
    while (pin && visited.insert(pin).second) {
        if (pin->GetDirection() == direction) return pin;
        pin = pin->GetFirstConnected();
    }
    return nullptr;
}

bool CPlug2::IsOwnerHidingSpares()
{
    // The cast gives null for a missing owner as well as for one that is no container, so both
    // answer false.
    auto* container = dynamic_cast<CContainer*>(m_owner);
    return container && container->IsHideSpare();
}
