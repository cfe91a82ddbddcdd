/*
 * Passes nearly every question and command about a pin to the next element of its description
 * chain, so a derived decorator overrides just what it changes. Calls travel from the head through
 * inner_ until an element answers. Loading rebuilds the chain from the innermost element outwards,
 * and a process-wide set of claimed addresses, guarded by a mutex, keeps an element from getting
 * two owners. Claims last until the element is destroyed or its link is refused.
 */
#include "document/PlugDescriptionDecorator.h"

#include <mutex>
#include <unordered_set>

#include "document/DocumentCodes.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/InterfaceObject.h"

// Registers the class under its name so that the archive can create it while reading; 1 is its
// schema number.
IMPLEMENT_SERIAL(PlugDescriptionDecorator, CObject, 1)

// An element whose inner is missing (a chain still being built) answers the
// neutral value instead of following a null pointer.
#define VN_FORWARD(call, fallback) return inner_ ? inner_->call : fallback
#define VN_FORWARD_VOID(call) \
    if (inner_) inner_->call

bool PlugDescriptionDecorator::HasEditableValue(IPlug* p)
{
    // The pin p is handed on unchanged here and in the other forwarders, so an element deep in the
    // chain still knows which pin is asking. This matters to roots that consult the pin itself, as
    // PlugDescriptionSelfContained does.
    VN_FORWARD(HasEditableValue(p), false);
}
bool PlugDescriptionDecorator::IsAutoRenameActive(IPlug* p)
{
    VN_FORWARD(IsAutoRenameActive(p), false);
}
bool PlugDescriptionDecorator::AcceptsAnotherWire(IPlug* p)
{
    VN_FORWARD(AcceptsAnotherWire(p), false);
}
bool PlugDescriptionDecorator::IsRemovable(IPlug* p)
{
    VN_FORWARD(IsRemovable(p), false);
}
bool PlugDescriptionDecorator::ReservedQuery1(IPlug* p)
{
    VN_FORWARD(ReservedQuery1(p), false);
}
bool PlugDescriptionDecorator::NeedsInitialValue(IPlug* p)
{
    VN_FORWARD(NeedsInitialValue(p), false);
}
bool PlugDescriptionDecorator::IgnorePatchChange(IPlug* p)
{
    VN_FORWARD(IgnorePatchChange(p), false);
}
bool PlugDescriptionDecorator::IsVisible(IPlug* p)
{
    VN_FORWARD(IsVisible(p), false);
}
bool PlugDescriptionDecorator::IsFilename(IPlug* p)
{
    VN_FORWARD(IsFilename(p), false);
}
bool PlugDescriptionDecorator::IsSpare(IPlug* p)
{
    VN_FORWARD(IsSpare(p), false);
}
bool PlugDescriptionDecorator::IsVariablePin(IPlug* p)
{
    VN_FORWARD(IsVariablePin(p), false);
}
bool PlugDescriptionDecorator::AutoRename(IPlug* p)
{
    VN_FORWARD(AutoRename(p), false);
}
bool PlugDescriptionDecorator::IsStored(IPlug* p)
{
    VN_FORWARD(IsStored(p), false);
}
bool PlugDescriptionDecorator::IsHostControl(IPlug* p)
{
    VN_FORWARD(IsHostControl(p), false);
}
bool PlugDescriptionDecorator::IsPolyphonic(IPlug* p)
{
    VN_FORWARD(IsPolyphonic(p), false);
}
bool PlugDescriptionDecorator::IsPolyphonicGate(IPlug* p)
{
    VN_FORWARD(IsPolyphonicGate(p), false);
}
bool PlugDescriptionDecorator::ReservedQuery2(IPlug* p)
{
    VN_FORWARD(ReservedQuery2(p), false);
}
int PlugDescriptionDecorator::GetParameterId(IPlug* p)
{
    VN_FORWARD(GetParameterId(p), -1);
}
int PlugDescriptionDecorator::GetParameterField(IPlug* p)
{
    VN_FORWARD(GetParameterField(p), 0);
}
CString PlugDescriptionDecorator::GetHostControlName(IPlug* p)
{
    VN_FORWARD(GetHostControlName(p), CString());
}
bool PlugDescriptionDecorator::IsUiCommunication(IPlug* p)
{
    VN_FORWARD(IsUiCommunication(p), false);
}
bool PlugDescriptionDecorator::IsDspGuiPin(IPlug* p)
{
    VN_FORWARD(IsDspGuiPin(p), false);
}
bool PlugDescriptionDecorator::IsDspAndUi(IPlug* p)
{
    VN_FORWARD(IsDspAndUi(p), false);
}
bool PlugDescriptionDecorator::IsMinimised(IPlug* p)
{
    VN_FORWARD(IsMinimised(p), false);
}
bool PlugDescriptionDecorator::AutoConfigureParameter(IPlug* p)
{
    VN_FORWARD(AutoConfigureParameter(p), false);
}
bool PlugDescriptionDecorator::IsIoPlug(IPlug* p)
{
    VN_FORWARD(IsIoPlug(p), false);
}
bool PlugDescriptionDecorator::IsDirectionOpen(IPlug* p)
{
    VN_FORWARD(IsDirectionOpen(p), false);
}
bool PlugDescriptionDecorator::IsValueOutput(IPlug* p)
{
    VN_FORWARD(IsValueOutput(p), false);
}
bool PlugDescriptionDecorator::AutoDuplicate(IPlug* p)
{
    VN_FORWARD(AutoDuplicate(p), false);
}
bool PlugDescriptionDecorator::ChecksListCompatibility(IPlug* p)
{
    VN_FORWARD(ChecksListCompatibility(p), false);
}
bool PlugDescriptionDecorator::IsPrivate(IPlug* p)
{
    VN_FORWARD(IsPrivate(p), false);
}
bool PlugDescriptionDecorator::IsAutoEnumList(IPlug* p)
{
    VN_FORWARD(IsAutoEnumList(p), false);
}
bool PlugDescriptionDecorator::ReservedQuery3(IPlug* p)
{
    VN_FORWARD(ReservedQuery3(p), false);
}
bool PlugDescriptionDecorator::ReservedQuery4(IPlug* p)
{
    VN_FORWARD(ReservedQuery4(p), false);
}
CString PlugDescriptionDecorator::GetValueText(IPlug* p)
{
    VN_FORWARD(GetValueText(p), CString());
}
CString PlugDescriptionDecorator::GetName(IPlug* p)
{
    VN_FORWARD(GetName(p), CString());
}
int PlugDescriptionDecorator::GetDatatype(IPlug* p)
{
    // A pin without a chain behind it thus reports a valid data type instead of an error code.
    VN_FORWARD(GetDatatype(p), DT_FLOAT);
}
CString PlugDescriptionDecorator::GetNotes(IPlug* p)
{
    VN_FORWARD(GetNotes(p), CString());
}
CString PlugDescriptionDecorator::GetFileExtension(IPlug* p)
{
    VN_FORWARD(GetFileExtension(p), CString());
}
CString PlugDescriptionDecorator::GetDefault(IPlug* p)
{
    VN_FORWARD(GetDefault(p), CString());
}
std::pair<int, int> PlugDescriptionDecorator::ReservedPair(IPlug*)
{
    // Not forwarded: the answer is the same whatever stands behind this element.
    return {0, 0};
}
CString PlugDescriptionDecorator::GetEnumList(IPlug* p)
{
    VN_FORWARD(GetEnumList(p), CString());
}
int PlugDescriptionDecorator::GetDirection(IPlug* p)
{
    VN_FORWARD(GetDirection(p), 0);
}
UPlug* PlugDescriptionDecorator::GetDspPlug(IPlug* p)
{
    VN_FORWARD(GetDspPlug(p), nullptr);
}
CString PlugDescriptionDecorator::GetDescriptionText(IPlug* p)
{
    VN_FORWARD(GetDescriptionText(p), CString());
}
ValueRange PlugDescriptionDecorator::GetValueRange(IPlug* p)
{
    VN_FORWARD(GetValueRange(p), ValueRange());
}
CString PlugDescriptionDecorator::GetUnitText(IPlug* p)
{
    VN_FORWARD(GetUnitText(p), CString());
}
CObject* PlugDescriptionDecorator::GetCObject()
{
    // The archive works with CObject pointers while the chain is linked by interface pointers;
    // this gives WriteDescriptionElement the same object as its other base.
    return this;
}
void PlugDescriptionDecorator::SetDefault(IPlug* p, const CString& text)
{
    // The call can change the chain it travels through: PlugDescriptionSelfContained reacts to a
    // non-empty text by inserting a new decorator through the pin. Don't keep element pointers
    // across it.
    VN_FORWARD_VOID(SetDefault(p, text));
}
void PlugDescriptionDecorator::UpdateDefault(IPlug* p, const CString& text)
{
    VN_FORWARD_VOID(UpdateDefault(p, text));
}
void PlugDescriptionDecorator::SetName(IPlug* p, const CString& text)
{
    VN_FORWARD_VOID(SetName(p, text));
}
void PlugDescriptionDecorator::Hook1(IPlug* p, int value)
{
    VN_FORWARD_VOID(Hook1(p, value));
}
void PlugDescriptionDecorator::Hook2(IPlug* p, int value)
{
    VN_FORWARD_VOID(Hook2(p, value));
}
void PlugDescriptionDecorator::OnWireAdded(IPlug* p, CLine2* wire)
{
    VN_FORWARD_VOID(OnWireAdded(p, wire));
}
void PlugDescriptionDecorator::OnRemoving(IPlug* p)
{
    VN_FORWARD_VOID(OnRemoving(p));
}
void PlugDescriptionDecorator::DisconnectGuiBinding(IPlug* p)
{
    VN_FORWARD_VOID(DisconnectGuiBinding(p));
}
void PlugDescriptionDecorator::Release(IPlug* p)
{
    // Takes the link out first, so that a call coming back to this element during the inner
    // release finds no inner and cannot start a second release.
    IPlugDescriptionDecorator* inner = inner_;
    inner_ = nullptr;
    // The rest of the chain goes before this element. With A in front of B, A calls B's Release, B
    // deletes itself, then A does. An inner marked as made by a failed read is not released from
    // here.
    if (inner && !IsMadeByFailedRead(inner)) inner->Release(p);
    // The element must have been made with new, and the caller may not touch it afterwards.
    delete this;
}
void PlugDescriptionDecorator::Attach(IPlug* p, bool loaded)
{
    VN_FORWARD_VOID(Attach(p, loaded));
}
void PlugDescriptionDecorator::Hook3(IPlug* p, int value)
{
    VN_FORWARD_VOID(Hook3(p, value));
}
void PlugDescriptionDecorator::Hook4(IPlug* p, int value)
{
    VN_FORWARD_VOID(Hook4(p, value));
}
void PlugDescriptionDecorator::Hook5(IPlug* p)
{
    VN_FORWARD_VOID(Hook5(p));
}
void PlugDescriptionDecorator::Hook6(IPlug* p, int a, int b)
{
    VN_FORWARD_VOID(Hook6(p, a, b));
}
void PlugDescriptionDecorator::ConnectGuiBinding(IPlug* p)
{
    VN_FORWARD_VOID(ConnectGuiBinding(p));
}
int PlugDescriptionDecorator::GetPlugId(IPlug* p)
{
    VN_FORWARD(GetPlugId(p), -1);
}
void PlugDescriptionDecorator::SetPlugId(IPlug* p, int id)
{
    VN_FORWARD_VOID(SetPlugId(p, id));
}
generic_feature* PlugDescriptionDecorator::GetGuiVariable(IPlug* p)
{
    VN_FORWARD(GetGuiVariable(p), nullptr);
}
generic_control* PlugDescriptionDecorator::GetGuiControl(IPlug* p)
{
    VN_FORWARD(GetGuiControl(p), nullptr);
}

namespace {
// Chain elements that belong to one chain (decorators and descriptions
// owned by their pin), each claimed by the element in front of it while a
// project is read: a file that puts one element in two chains, or a chain
// into itself, is refused instead of being freed twice or walked forever.
// Projects are read on the GUI thread; the lock keeps loads made on other
// threads (tools, tests) from racing on the set.
// Made by the start-up (PrepareDescriptionClaims) before anything that
// reads a project, so they are destroyed after it when the library unloads.
std::mutex& ClaimsMutex()
{
    // Built on the first call, which the language makes thread-safe.
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const IPlugDescriptionDecorator*>& ClaimedElements()
{
    // Holds addresses only and owns nothing.
    static std::unordered_set<const IPlugDescriptionDecorator*> claimed;
    return claimed;
}

bool Claim(const IPlugDescriptionDecorator* element)
{
    std::lock_guard<std::mutex> lock(ClaimsMutex());
    // The insert's second value is false when the address is already there, so test and claim are
    // one step under the lock. Two loads cannot both win the same element.
    return ClaimedElements().insert(element).second;
}

bool IsSharedRoot(IPlugDescriptionDecorator* element)
{
    // Descriptions that are also InterfaceObjects may end many chains at once, so they are never
    // claimed.
    return dynamic_cast<InterfaceObject*>(element) != nullptr;
}
}  // namespace

PlugDescriptionDecorator::~PlugDescriptionDecorator()
{
    // Without this a later element allocated at the same address would be refused as already
    // claimed.
    ForgetChainClaim(this);
}

// The mutex is made first and statics are destroyed in reverse order, so the mutex outlives the
// set it guards.
void PrepareDescriptionClaims()
{
    (void)ClaimsMutex();
    (void)ClaimedElements();
}

void ForgetChainClaim(const IPlugDescriptionDecorator* element)
{
    std::lock_guard<std::mutex> lock(ClaimsMutex());
    // Erasing an address that was never claimed does nothing, so callers need not know whether a
    // claim exists. The pointer is just a key and is not followed, which allows the call from a
    // destructor.
    ClaimedElements().erase(element);
}

void PlugDescriptionDecorator::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Just the link is written here. The archive stores an object once and refers back to it
        // afterwards, which is how two links in a file can name the same element.
        WriteDescriptionElement(ar, inner_);
        return;
    }
    // This reads the inner element completely, its own inner included, before returning. A back
    // reference can return an element whose reading has not finished, even this one.
    IPlugDescriptionDecorator* inner = ReadDescriptionElement(ar);
    // A chain must end in a root description.
    if (!inner || inner == this) AfxThrowArchiveException(CArchiveException::badClass);
    // On a refused claim inner_ is still untouched, and the earlier owner keeps its claim.
    if (!IsSharedRoot(inner) && !Claim(inner)) AfxThrowArchiveException(CArchiveException::badClass);
    inner_ = inner;
    int length = 0;
    // Finds loops longer than one step. If A holds B and B refers back to A, B finishes first, as
    // A has no inner yet; then A's walk goes B, A and meets itself. The length limit ends loops
    // that do not pass through this element: 64 elements behind it are accepted, the 65th raises
    // the error.
    for (IPlugDescriptionDecorator* e = inner_; e; e = e->GetInner()) {
        if (e == this || ++length > kMaxChainLength) {
            // Claim and link are undone before the throw, so that this element no longer leads
            // into the refused chain.
            ForgetChainClaim(inner_);
            inner_ = nullptr;
            AfxThrowArchiveException(CArchiveException::badClass);
        }
    }
}

IPlugDescriptionDecorator* ReadDescriptionElement(CArchive& ar)
{
    // The null argument lets the archive accept any class, since the interface has no runtime
    // class to ask for; the cast below does the check.
    CObject* object = ar.ReadObject(nullptr);
    // Null is passed on as a valid answer and the caller decides;
    // PlugDescriptionDecorator::Serialize refuses it.
    if (!object) return nullptr;
    auto* element = dynamic_cast<IPlugDescriptionDecorator*>(object);
    if (!element) AfxThrowArchiveException(CArchiveException::badClass);
    return element;
}

void WriteDescriptionElement(CArchive& ar, IPlugDescriptionDecorator* element)
{
    // A missing element is written as a null object, keeping the archive in step for the reader.
    ar.WriteObject(element ? element->GetCObject() : nullptr);
}
