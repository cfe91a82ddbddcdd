/*
 * Implements a pin as the front of a chain of decorators that ends in a root description. Property
 * queries go to the first chain element with the pin as argument, while the pin itself keeps its
 * owner, position and wires. Connecting a wire can rename the pin, add a fresh spare pin and send
 * events along the wires; removing one can end in the pin's own deletion. After a load, foreign
 * wires are dropped and the root is linked to the current module type's description, with a sweep
 * object collecting descriptions left without a holder.
 */
#include "document/CPlug4.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CUG.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/PatchMemoryLink.h"
#include "document/Plug_decorator_autoduplicate.h"
#include "document/Plug_decorator_default.h"
#include "document/Plug_decorator_namable.h"
#include "document/Plug_decorator_sdk2.h"
#include "document/RecursionGuard.h"
#include "parameters/CPatchManager.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/InterfaceObject.h"
#include "registry/Module_Info.h"

IMPLEMENT_SERIAL(CPlug4, PlugDescriptionDecorator, 1)

namespace {
// Tag types that give the two recursive searches separate guards, so that one kind of search is
// not taken for a loop of the other.
struct EnumListWalk {};
struct FindConnectedWalk {};
}  // namespace

// Contains the return, so it must be the last statement of a method. The fallback is the answer of
// a pin with an empty chain, such as one just created for loading.
#define VN_CHAIN(call, fallback) return inner_ ? inner_->call : fallback
// Expands to a bare if statement, so an else written after it would attach to this test instead of
// an outer one.
#define VN_CHAIN_VOID(call) \
    if (inner_) inner_->call

CPlug4::CPlug4() = default;

CPlug4::CPlug4(CUG* owner, IPlugDescriptionDecorator* description)
    : PlugDescriptionDecorator(description), owner_(owner)
{}

CPlug4::~CPlug4()
{
    // After a failed read the wires are only forgotten, not deleted, and no listener is told. The
    // chain is released only when its first element did not come from that read.
    if (IsDiscardingFailedRead()) {
        wires_.RemoveAll();
        IPlugDescriptionDecorator* first = inner_;
        inner_ = nullptr;
        if (first && !IsMadeByFailedRead(first)) first->Release(this);
        return;
    }
    // The order matters: wires go first and listeners are told next, while the chain can still
    // answer their queries. NOTIFY_GONE is also what the wire's destructor relies on to learn that
    // its second pin no longer exists.
    DisconnectAll();
    NotifySafe(NOTIFY_GONE, nullptr);
    if (IPlugDescriptionDecorator* first = inner_) {
        // Cleared before the release, so a query that comes back to the pin meanwhile gets the
        // fallbacks instead of entering a dying chain.
        inner_ = nullptr;
        first->Release(this);
    }
}

bool CPlug4::HasEditableValue()
{
    VN_CHAIN(HasEditableValue(this), false);
}
bool CPlug4::IsAutoRenameActive()
{
    VN_CHAIN(IsAutoRenameActive(this), false);
}
bool CPlug4::AcceptsAnotherWire()
{
    VN_CHAIN(AcceptsAnotherWire(this), false);
}
bool CPlug4::IsRemovable()
{
    VN_CHAIN(IsRemovable(this), false);
}
bool CPlug4::ReservedQuery1()
{
    VN_CHAIN(ReservedQuery1(this), false);
}
bool CPlug4::NeedsInitialValue()
{
    VN_CHAIN(NeedsInitialValue(this), false);
}
bool CPlug4::IgnorePatchChange()
{
    VN_CHAIN(IgnorePatchChange(this), false);
}
bool CPlug4::IsVisible()
{
    VN_CHAIN(IsVisible(this), false);
}
bool CPlug4::IsFilename()
{
    VN_CHAIN(IsFilename(this), false);
}
bool CPlug4::IsSpare()
{
    VN_CHAIN(IsSpare(this), false);
}
bool CPlug4::IsVariablePin()
{
    VN_CHAIN(IsVariablePin(this), false);
}
bool CPlug4::AutoRename()
{
    VN_CHAIN(AutoRename(this), false);
}
bool CPlug4::IsStored()
{
    VN_CHAIN(IsStored(this), false);
}
bool CPlug4::IsHostControl()
{
    VN_CHAIN(IsHostControl(this), false);
}
bool CPlug4::IsPolyphonic()
{
    VN_CHAIN(IsPolyphonic(this), false);
}
bool CPlug4::IsPolyphonicGate()
{
    VN_CHAIN(IsPolyphonicGate(this), false);
}
bool CPlug4::ReservedQuery2()
{
    VN_CHAIN(ReservedQuery2(this), false);
}
int CPlug4::GetParameterId()
{
    // The fallback of -1 lies below any real id, so such a pin does not raise the maximum that
    // CreateDuplicate looks for.
    VN_CHAIN(GetParameterId(this), -1);
}
int CPlug4::GetParameterField()
{
    VN_CHAIN(GetParameterField(this), 0);
}
CString CPlug4::GetHostControlName()
{
    VN_CHAIN(GetHostControlName(this), CString());
}
bool CPlug4::IsUiCommunication()
{
    VN_CHAIN(IsUiCommunication(this), false);
}
bool CPlug4::IsDspGuiPin()
{
    VN_CHAIN(IsDspGuiPin(this), false);
}
bool CPlug4::IsDspAndUi()
{
    VN_CHAIN(IsDspAndUi(this), false);
}
bool CPlug4::IsMinimised()
{
    VN_CHAIN(IsMinimised(this), false);
}
bool CPlug4::AutoConfigureParameter()
{
    VN_CHAIN(AutoConfigureParameter(this), false);
}
bool CPlug4::IsIoPlug()
{
    VN_CHAIN(IsIoPlug(this), false);
}
bool CPlug4::IsDirectionOpen()
{
    VN_CHAIN(IsDirectionOpen(this), false);
}
bool CPlug4::IsValueOutput()
{
    VN_CHAIN(IsValueOutput(this), false);
}
bool CPlug4::AutoDuplicate()
{
    VN_CHAIN(AutoDuplicate(this), false);
}
bool CPlug4::ChecksListCompatibility()
{
    VN_CHAIN(ChecksListCompatibility(this), false);
}
bool CPlug4::IsPrivate()
{
    VN_CHAIN(IsPrivate(this), false);
}
bool CPlug4::IsAutoEnumList()
{
    VN_CHAIN(IsAutoEnumList(this), false);
}
CString CPlug4::GetValueText()
{
    VN_CHAIN(GetValueText(this), CString());
}
CString CPlug4::GetName()
{
    VN_CHAIN(GetName(this), CString());
}
int CPlug4::GetDatatype()
{
    VN_CHAIN(GetDatatype(this), DT_FLOAT);
}
CString CPlug4::GetNotes()
{
    VN_CHAIN(GetNotes(this), CString());
}
CString CPlug4::GetFileExtension()
{
    VN_CHAIN(GetFileExtension(this), CString());
}
CString CPlug4::GetDefault()
{
    VN_CHAIN(GetDefault(this), CString());
}
int CPlug4::GetDirection()
{
    VN_CHAIN(GetDirection(this), DR_IN);
}
UPlug* CPlug4::GetDspPlug()
{
    VN_CHAIN(GetDspPlug(this), nullptr);
}
CString CPlug4::GetDescriptionText()
{
    VN_CHAIN(GetDescriptionText(this), CString());
}
ValueRange CPlug4::GetValueRange()
{
    VN_CHAIN(GetValueRange(this), ValueRange());
}
CString CPlug4::GetUnitText()
{
    VN_CHAIN(GetUnitText(this), CString());
}
void CPlug4::SetName(const CString& text)
{
    VN_CHAIN_VOID(SetName(this, text));
}
void CPlug4::Hook1(int value)
{
    VN_CHAIN_VOID(Hook1(this, value));
}
void CPlug4::OnRemoving()
{
    VN_CHAIN_VOID(OnRemoving(this));
}
void CPlug4::DisconnectGuiBinding()
{
    VN_CHAIN_VOID(DisconnectGuiBinding(this));
}
void CPlug4::ConnectGuiBinding()
{
    VN_CHAIN_VOID(ConnectGuiBinding(this));
}
int CPlug4::GetPlugId()
{
    VN_CHAIN(GetPlugId(this), -1);
}
void CPlug4::SetPlugId(int id)
{
    VN_CHAIN_VOID(SetPlugId(this, id));
}
generic_feature* CPlug4::GetGuiVariable()
{
    VN_CHAIN(GetGuiVariable(this), nullptr);
}
generic_control* CPlug4::GetGuiControl()
{
    VN_CHAIN(GetGuiControl(this), nullptr);
}

bool CPlug4::IsOwnerHidingSpares()
{
    auto* container = dynamic_cast<CContainer*>(owner_);
    return container && container->IsHideSpare();
}

UPlug* CPlug4::GetOwnerDspPlug()
{
    return owner_ ? owner_->GetDspPlug(this) : nullptr;
}

IPlugDescriptionDecorator* CPlug4::InsertOwnDecorator(OwnDecorator kind, int pinId)
{
    switch (kind) {
    case OwnDecorator::OWN_DEFAULT:
        // The chain takes over the new decorator, and RemoveDecorator deletes it. The pin id
        // matters only for OWN_PIN_ID; the other kinds ignore it.
        return InsertDecorator(new Plug_decorator_default());
    case OwnDecorator::OWN_NAME:
        return InsertDecorator(new Plug_decorator_namable());
    case OwnDecorator::OWN_PIN_ID:
        return InsertDecorator(new Plug_decorator_autoduplicate(pinId));
    }
    return nullptr;
}

IPlug* CPlug4::OtherEnd(CLine2* wire)
{
    return wire->OtherEnd(this);
}

bool CPlug4::IsConnectedTo(IPlug* other)
{
    return WiresReach(wires_, other);
}

IPlug* CPlug4::GetFirstConnected()
{
    return FirstWireOtherEnd(wires_, this);
}

int CPlug4::GetWireCount()
{
    return static_cast<int>(wires_.GetCount());
}

bool CPlug4::HasEnabledConnection()
{
    for (POSITION pos = wires_.GetHeadPosition(); pos;) {
        IPlug* other = OtherEnd(static_cast<CLine2*>(wires_.GetNext(pos)));
        // One far pin with an enabled owner is enough. Wires with a detached far end, or one whose
        // pin has no owner, do not count.
        if (other && other->GetOwner() && !other->GetOwner()->IsDisabled()) return true;
    }
    return false;
}

CString CPlug4::GetEffectiveEnumList()
{
    // Two pins that both borrow their list from each other form a loop.
    RecursionGuard<EnumListWalk> guard(this);
    if (!guard) return CString();
    const bool isOutput = GetDirection() != DR_IN;
    // A plain input and an output that is a DSP GUI pin use their own list; the other two
    // combinations borrow it from the first connected pin. For example, a plain output gives true
    // against false and so asks the input it drives.
    if (isOutput == IsDspGuiPin()) {
        const CString list = inner_ ? inner_->GetEnumList(this) : CString();
        // The owner gets to adjust the list only for enum pins; other types return what the chain
        // gave.
        if (GetDatatype() != DT_ENUM || !owner_) return list;
        return owner_->GetAutoEnumList(this, list);
    }
    IPlug* other = GetFirstConnected();
    return other ? other->GetEffectiveEnumList() : CString();
}

void CPlug4::SetPosition(int x, int y)
{
    position_ = {x, y};
    // The wires are told too, since their drawn ends depend on where the pin is.
    NotifyWires(NOTIFY_RECT, nullptr);
}

void CPlug4::SetDefault(const CString& text)
{
    // Plain outputs ignore a new default silently, because their value comes from the module and
    // not from the user's setting.
    if (GetDirection() == DR_IN || IsUiCommunication() || IsValueOutput()) VN_CHAIN_VOID(SetDefault(this, text));
}

void CPlug4::UpdateDefault(const CString& text)
{
    if (GetDirection() == DR_IN || IsUiCommunication() || IsValueOutput()) VN_CHAIN_VOID(UpdateDefault(this, text));
}

void CPlug4::AddWire(CLine2* wire)
{
    // Read before the wire is listed and the owner told, since either step may change the answer.
    const bool wasSpare = IsSpare();
    wires_.AddTail(wire);
    if (owner_) owner_->OnConnect(this);
    // Only the first wire hands its target's default to a value output; a second wire leaves the
    // value as it is.
    if (IsValueOutput() && GetWireCount() == 1 && wire->GetTo()) SetDefault(wire->GetTo()->GetDefault());
    if (wasSpare) {
        if (AutoRename()) {
            if (IPlug* other = OtherEnd(wire)) SetName(other->GetName());
        }
        // The spare pin is now in use, so a fresh one takes its place. It is added to the owner
        // before Attach, which may need the owner to reach the patch manager.
        if (IPlug* duplicate = CreateDuplicate()) {
            if (owner_) {
                owner_->AddPlug(duplicate);
                duplicate->Attach(false);
            } else {
                delete duplicate;
            }
        }
    }
    // Because outputs can borrow their enum list from the pin they drive, a new wire may change
    // the list seen at the other end.
    if (GetDatatype() == DT_ENUM) {
        if (!IsUiCommunication()) NotifyUpstream(this, PLUG_EVENT_ENUM_LIST_CHANGED);
        if (IsDspGuiPin()) NotifyDownstream(this, PLUG_EVENT_ENUM_LIST_CHANGED);
    }
    VN_CHAIN_VOID(OnWireAdded(this, wire));
}

void CPlug4::RemoveWire(CLine2* wire)
{
    // Only the to end reports the lost input. At a pin that is not an output, NotifyStep hands the
    // event straight to its own owner.
    if (wire && wire->GetTo() == this && IsUiCommunication()) NotifyDownstream(this, PLUG_EVENT_GUI_INPUT_UNWIRED);
    if (POSITION pos = wires_.Find(wire)) wires_.RemoveAt(pos);
}

void CPlug4::OnWireRemoved()
{
    // Owner and container are held in locals because no member may be touched after RemovePlug.
    // The container is looked up before the removal but notified after it, so its listeners find
    // the pin already gone.
    CUG* owner = owner_;
    if (!owner) return;
    owner->OnDisconnect(this);
    if (IsRemovable()) {
        CContainer* container = owner->GetParent();
        owner->RemovePlug(this);  // deletes this pin
        if (container) container->Notify(NOTIFY_CHILD_CHANGED, owner);
    }
}

void CPlug4::DisconnectAll()
{
    DeleteWires(wires_, this);
}

void CPlug4::NotifyWires(int code, void* data)
{
    for (POSITION pos = wires_.GetHeadPosition(); pos;) static_cast<CLine2*>(wires_.GetNext(pos))->Notify(code, data);
}

void CPlug4::WalkWires(IPlug* origin, int event, bool downstream)
{
    // Depth-first in wire-list order, each pin at most once: boundary pins
    // can close a loop through a container.
    std::vector<IPlug*> stack{this};
    std::unordered_set<IPlug*> visited;
    while (!stack.empty()) {
        IPlug* pin = stack.back();
        stack.pop_back();
        if (!visited.insert(pin).second) continue;
        auto* plug = dynamic_cast<CPlug4*>(pin);
        // Other pin classes forward the event in their own way; CPlug2 lets it end there.
        if (!plug) {
            if (downstream)
                pin->NotifyDownstream(origin, event);
            else
                pin->NotifyUpstream(origin, event);
            continue;
        }
        std::vector<IPlug*> next;
        plug->NotifyStep(origin, event, downstream, next);
        // Pushed in reverse because the stack returns the last entry first: ends A, B, C go in as
        // C, B, A, and A is visited next.
        for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
}

void CPlug4::NotifyStep(IPlug* origin, int event, bool downstream, std::vector<IPlug*>& next)
{
    // Going downstream, an output passes the event along its wires and any other pin delivers it
    // to its owner. Going upstream, inputs pass it on and the rest deliver. So an output wired to
    // two inputs reaches both of their owners, but not its own.
    const int deliverUnless = downstream ? DR_OUT : DR_IN;
    if (GetDirection() != deliverUnless) {
        if (owner_) owner_->OnPlugNotify(this, origin, event);
        return;
    }
    CollectWireEnds(downstream, next);
}

void CPlug4::CollectWireEnds(bool downstream, std::vector<IPlug*>& next)
{
    for (POSITION pos = wires_.GetHeadPosition(); pos;) {
        auto* wire = static_cast<CLine2*>(wires_.GetNext(pos));
        if (downstream) {
            // Follows only wires that leave this pin in the walk's direction, and skips an end
            // that has been detached.
            if (wire->GetFrom() == this && wire->GetTo()) next.push_back(wire->GetTo());
        } else {
            if (wire->GetTo() == this && wire->GetFrom()) next.push_back(wire->GetFrom());
        }
    }
}

void CPlug4::NotifyUpstream(IPlug* origin, int event)
{
    WalkWires(origin, event, false);
}
void CPlug4::NotifyDownstream(IPlug* origin, int event)
{
    WalkWires(origin, event, true);
}

void CPlug4::Attach(bool loaded)
{
    // The chain is attached first, as the host control queries below are answered by it.
    VN_CHAIN_VOID(Attach(this, loaded));
    if (IsHostControl() && owner_) {
        CString name = GetHostControlName();
        // A host control without a name of its own is registered under the pin's name.
        if (name.IsEmpty()) name = GetName();
        if (CPatchManager* manager = owner_->GetPatchManager()) manager->GetHostParameter(name, true);
    }
}

IPlugDescriptionDecorator* CPlug4::InnermostDescription() const
{
    IPlugDescriptionDecorator* element = inner_;
    while (element && element->GetInner()) element = element->GetInner();
    // This is the root, the one element without an inner; null only when the chain is empty.
    return element;
}

IPlug* CPlug4::CreateDuplicate()
{
    auto* root = dynamic_cast<InterfaceObject*>(InnermostDescription());
    if (!root || !owner_) return nullptr;
    // A description this pin owns is copied: each pin releases its own.
    IPlug* duplicate = owner_->CreatePlug(root->IsOwnedByPin() ? root->CloneOwnedByPin() : root);
    // Without auto-duplication the copy is complete here; the steps below only give out new ids.
    if (!root->AutoDuplicate(this)) return duplicate;
    Module_Info* type = owner_->GetType();
    if (type && type->GetPluginKind() == 2) {
        const auto& pins = owner_->Plugs();
        // Counts on from the last pin in the list: after id 4 the duplicate gets 5, and with no
        // pins it gets 0. The duplicate itself is not listed yet, since AddWire adds it later.
        duplicate->SetPlugId(pins.empty() ? 0 : pins.back()->GetPlugId() + 1);
        return duplicate;
    }
    if (type && root->IsStored(this) && root->Direction() == DR_OUT && root->IsDspGuiPin(this)) {
        if (ParameterDescriptionRecord* record = type->FindParameter(root->ParameterId())) {
            // A copy, so that the new id does not alter the module type's own record.
            ParameterDescriptionRecord copy = *record;
            int largest = -1;
            for (IPlug* pin : owner_->Plugs()) largest = std::max(largest, pin->GetParameterId());
            // Pins with ids 0, 3 and -1 give 4; if no pin has a parameter, the first id is 0.
            copy.parameterId = largest + 1;
            // The new id goes to this pin, which has just been wired, and not to the duplicate.
            // Only the first matching decorator in the chain takes it.
            for (IPlugDescriptionDecorator* e = inner_; e; e = e->GetInner()) {
                if (auto* sdk2 = dynamic_cast<Plug_decorator_sdk2*>(e)) {
                    sdk2->SetOwnParameterId(largest + 1);
                    break;
                }
            }
            if (CPatchManager* manager = owner_->GetPatchManager()) {
                // The parameter must exist before the pin is tied to its patch memory.
                manager->CreateParameter(owner_, &copy);
                TiePinToPatchMemory(manager, this);
            }
        }
    }
    return duplicate;
}

IPlugDescriptionDecorator* CPlug4::InsertDecorator(IPlugDescriptionDecorator* decorator)
{
    IPlugDescriptionDecorator* first = inner_;
    const int order = decorator->GetDecoratorOrder();
    // The chain is kept in ascending order from the front. With orders 10 and 30 before the root,
    // a decorator of order 20 passes this test, stops at 30 and is linked between them. An empty
    // chain also ends here, with the new element as its only one.
    if (!first || first->GetDecoratorOrder() > order) {
        decorator->SetInner(first);
        inner_ = decorator;
        return decorator;
    }
    // The root (the element without an inner) always stays last.
    IPlugDescriptionDecorator* prev = first;
    IPlugDescriptionDecorator* cur = first->GetInner();
    // Stops at the root whatever its order, so a decorator with a very high order still lands in
    // front of it.
    while (cur && cur->GetInner() && cur->GetDecoratorOrder() < order) {
        prev = cur;
        cur = cur->GetInner();
    }
    if (!prev->GetInner()) {
        // The chain is a lone root: the decorator goes in front of it.
        decorator->SetInner(prev);
        inner_ = decorator;
        return decorator;
    }
    decorator->SetInner(cur);
    prev->SetInner(decorator);
    return decorator;
}

void CPlug4::RemoveDecorator(IPlugDescriptionDecorator* decorator)
{
    IPlugDescriptionDecorator* prev = nullptr;
    // The loop ends before the root, so the root cannot be removed this way; a decorator that is
    // not in the chain is ignored.
    for (IPlugDescriptionDecorator* cur = inner_; cur && cur->GetInner(); prev = cur, cur = cur->GetInner()) {
        if (cur != decorator) continue;
        if (prev)
            prev->SetInner(cur->GetInner());
        else
            inner_ = cur->GetInner();
        // Unlinked before the delete, so the removed element no longer leads to the rest of the
        // chain.
        cur->SetInner(nullptr);
        delete cur;
        return;
    }
}

void CPlug4::Notify(int code, void* data)
{
    Notifier::Notify(code, data);
}

IPlug* CPlug4::FindConnectedWithDirection(int direction)
{
    // Marks the pin while its search runs. A loop that leads back here finds the mark and gives
    // null instead of recursing forever.
    RecursionGuard<FindConnectedWalk> guard(this);
    if (!guard) return nullptr;
    if (GetDirection() == direction) return this;
    IPlug* other = GetFirstConnected();
    return other ? other->FindConnectedWithDirection(direction) : nullptr;
}

void CPlug4::Serialize(CArchive& ar)
{
    PlugDescriptionDecorator::Serialize(ar);
    if (ar.IsStoring()) {
        wires_.Serialize(ar);
        return;
    }
    // Read into a separate list first, because the rest of the class casts entries of wires_ to
    // CLine2 unchecked. Null entries are skipped, a wrong class fails the load, and repeated wires
    // are kept once, so that DisconnectAll does not delete one twice.
    CObList loaded;
    loaded.Serialize(ar);
    for (POSITION pos = loaded.GetHeadPosition(); pos;) {
        CObject* object = loaded.GetNext(pos);
        if (!object) continue;
        auto* wire = dynamic_cast<CLine2*>(object);
        if (!wire) AfxThrowArchiveException(CArchiveException::badClass);
        if (!wires_.Find(wire)) wires_.AddTail(wire);
    }
}

void CPlug4::DropForeignWires()
{
    for (POSITION pos = wires_.GetHeadPosition(); pos;) {
        POSITION current = pos;
        auto* wire = static_cast<CLine2*>(wires_.GetNext(pos));
        // Removed but not deleted, since the wire may belong to other pins. If it stayed listed,
        // DisconnectAll would delete it along with this pin. The position was advanced beforehand,
        // so the loop continues past the removed entry.
        if (wire->GetFrom() != this && wire->GetTo() != this) wires_.RemoveAt(current);
    }
}

// Puts I/O pins last, then GUI pins before the others unless the module flag MI_PINS_FROM_DSP is
// set, then sorts by id. Without the flag a GUI pin with id 7 precedes a processing pin with id 2;
// with it, id 2 comes first. Equal ids sort neither way, as a strict ordering needs.
bool CPlug4::PlugSortsBefore(IPlug* a, IPlug* b)
{
    const bool aIo = a->IsIoPlug();
    if (aIo != b->IsIoPlug()) return !aIo;
    const bool aGui = a->IsUiCommunication();
    if (aGui != b->IsUiCommunication()) {
        CUG* owner = a->GetOwner() ? a->GetOwner() : b->GetOwner();
        const int flags = owner ? owner->GetModuleFlags() : 0;
        if ((flags & MI_PINS_FROM_DSP) == 0) return aGui;
    }
    return a->GetPlugId() < b->GetPlugId();
}

namespace {
// Points to the list of the sweep active on this thread; while it is null, replaced descriptions
// are not collected.
thread_local std::vector<InterfaceObject*>* t_orphanDescriptions = nullptr;
}

// Only the outermost sweep collects. A nested one stays inactive, so nothing is deleted before the
// outer one ends, and pins not yet relinked can still read their old descriptions.
CPlug4::OrphanDescriptionSweep::OrphanDescriptionSweep() noexcept : active_(t_orphanDescriptions == nullptr)
{
    if (active_) t_orphanDescriptions = &orphans_;
}

CPlug4::OrphanDescriptionSweep::~OrphanDescriptionSweep()
{
    if (!active_) return;
    // Reset before the deletions, so nothing can be noted in a list that is being emptied.
    t_orphanDescriptions = nullptr;
    for (InterfaceObject* orphan : orphans_) delete orphan;
}

void CPlug4::KeepDescriptionAlive(IPlugDescriptionDecorator* front)
{
    // A description of a record that is not the registry's (an archived
    // copy, deleted after the load) is replaced by a copy the pin owns.
    auto* description = dynamic_cast<InterfaceObject*>(front->GetInner());
    if (!description || description->IsOwnedByPin()) return;
    Module_Info* owner = Module_Info::OwnerOf(description);
    // A description held by a registered record outlives the load, so the pin can go on sharing
    // it.
    if (owner && owner->IsRegistered()) return;
    front->SetInner(description->CloneOwnedByPin());
    NoteReplacedDescription(description);
}

void CPlug4::NoteReplacedDescription(InterfaceObject* description)
{
    // One that no record holds (a damaged file) is nobody's once replaced:
    // the sweep deletes it when every pin is relinked.
    if (!t_orphanDescriptions || description->IsOwnedByPin() || Module_Info::OwnerOf(description)) return;
    // Several pins may share one description, so it is entered once; a second entry would make the
    // sweep delete it twice.
    if (std::find(t_orphanDescriptions->begin(), t_orphanDescriptions->end(), description) ==
        t_orphanDescriptions->end())
        t_orphanDescriptions->push_back(description);
}

bool CPlug4::RelinkDescription()
{
    IPlugDescriptionDecorator* root = InnermostDescription();
    auto* description = dynamic_cast<InterfaceObject*>(root);
    Module_Info* type = owner_ ? owner_->GetType() : nullptr;
    if (!description || description->IsOwnedByPin()) return true;
    // Finds the element just before the root, whose inner link is the one to change. In a chain
    // with nothing but the root, that element is the pin itself.
    IPlugDescriptionDecorator* front = this;
    while (front->GetInner() && front->GetInner() != root) front = front->GetInner();
    // With no module type there is nothing to link to, so the old description is kept or copied.
    if (!type) {
        KeepDescriptionAlive(front);
        return true;
    }

    InterfaceObject* found = nullptr;
    int id = description->PinId();
    // A pure GUI pin is looked up among the type's GUI pins first. If that fails, its plug id
    // replaces the description's pin id in the general search below.
    if (IsUiCommunication() && !IsDspGuiPin() && description->IsUiCommunication(this)) {
        found = type->FindGuiPin(description->PinId());
        if (!found) id = GetPlugId();
    }
    if (!found) found = type->FindPin(id);
    if (found) {
        front->SetInner(found);
        // Finding the same description again leaves it in use, so it must not be noted as
        // replaced.
        if (found != description) NoteReplacedDescription(description);
        return true;
    }
    // The type no longer has this pin; it keeps its description, as a copy of its own where the
    // record may not last.
    KeepDescriptionAlive(front);
    return true;
}
