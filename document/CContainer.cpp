/*
 * Holds a module's children (modules and wires), an optional patch manager of its own and the
 * geometry of its panel and structure views. Serialize reads the children and claims them,
 * LinkToContainer then sets the parents and repairs links down the tree, and Attach readies the
 * children for use. The list keeps modules at the head and wires at the tail, which the file
 * order, the walks and the deletion rely on. The program and chunk calls use only the container's
 * own patch manager and do nothing or answer zero or empty without one, whereas GetPatchManager
 * falls back to the base's answer.
 */
#include "document/CContainer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CPlugIO4.h"
#include "document/CVarnolaDocBase.h"
#include "document/DocumentCodes.h"
#include "document/NotificationCodes.h"
#include "document/PanelBuilder.h"
#include "document/ProjectFileVersion.h"
#include "document/UniqueSnowflakeMap.h"
#include "document/it_doc_ob.h"
#include "engine/FourCharCode.h"
#include "engine/VnAudioMaster.h"
#include "engine/ug_base.h"
#include "parameters/CPatchManager.h"
#include "parameters/DspMessage.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/IPlug.h"
#include "registry/ModuleRegistry.h"
#include "registry/Module_Info.h"

IMPLEMENT_SERIAL(CContainer, CUG_with_patches, VERSIONABLE_SCHEMA | 95)

namespace {
// The registered patch automator type; null when it is not registered.
Module_Info* PatchAutomatorType()
{
    return LookupModuleInfo(CString(u"VN Patch Automator"));
}

// File-version gates of the container record.
constexpr int32_t kChildListVersion = 9;         // up to here: one object list
constexpr int32_t kPatchManagerVersion = 95269;  // above: patch manager object
constexpr int32_t kControlsOnParentVersion = 111340;
constexpr int32_t kNullEndedChildrenVersion = 95321;  // from here: children end at null
constexpr int32_t kPanelRectVersion = 94950;          // above: panel rect, hide-spare
constexpr int32_t kOriginsVersion = 27;
constexpr int32_t kOpenViewsVersion = 8;
constexpr int32_t kSkinNameVersion = 47;
constexpr int32_t kOldProgramNamesFirst = 49;  // between: program names
constexpr int32_t kOldProgramNamesEnd = 95270;
constexpr int32_t kGroupPositionVersion = 110000;
constexpr int32_t kContainerTypeVersion = 94811;  // below: type set by ID

// Containers whose records are being read on this thread, a chain of scopes
// on the stack, innermost first: a child that names one of them would make
// the tree a loop. (A plain pointer: a thread-local with a destructor would
// keep the library from unloading.)
struct LoadingScope;
thread_local LoadingScope* t_innermostLoading = nullptr;

// Scopes must end in the reverse order of their start, which holds for locals of Serialize, also
// when a read throws. Storing opens a scope too, though only AcceptLoadedChild asks about the
// chain.
struct LoadingScope {
    explicit LoadingScope(CContainer* c) : container(c), outer(t_innermostLoading) { t_innermostLoading = this; }
    ~LoadingScope() { t_innermostLoading = outer; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

    CContainer* container;
    LoadingScope* outer;
};

bool IsBeingLoaded(const CDocOb* object)
{
    for (const LoadingScope* s = t_innermostLoading; s; s = s->outer)
        if (s->container == object) return true;
    return false;
}

// Moves the value's bytes as they lie in memory, so T must be plain data, and its size and layout
// are part of the file format. A short read throws, by which time the value may be partly
// overwritten.
template <class T>
void SerializeRaw(CArchive& ar, T& value)
{
    if (ar.IsStoring()) {
        ar.Write(&value, sizeof(T));
    } else if (ar.Read(&value, sizeof(T)) != sizeof(T)) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
}
}  // namespace

CContainer::CContainer() : skinName_(u"default") {}

CContainer::CContainer(Module_Info* type) : CUG_with_patches(type), skinName_(u"default") {}

CContainer::~CContainer()
{
    // This path sends no notification and touches no handle map. Objects made by the failed read
    // only leave the list, since deleting them here as well would delete them twice.
    if (IsDiscardingFailedRead()) {
        // Children and the patch manager that the failed read made are
        // deleted by the reader.
        for (POSITION pos = children_.GetHeadPosition(); pos;) {
            CObject* child = children_.GetNext(pos);
            if (!IsMadeByFailedRead(child)) delete child;
        }
        children_.RemoveAll();
        if (!IsMadeByFailedRead(patchManager_)) delete patchManager_;
        patchManager_ = nullptr;
        return;
    }
    // Listeners are told while the children and the patch manager still exist.
    NotifyUntilEmpty(NOTIFY_GONE);
    DeleteChildren();
    delete patchManager_;
    patchManager_ = nullptr;
}

CUG* CContainer::CreateInstance(Module_Info* type)
{
    return new CContainer(type);
}

// New modules go in front and new wires at the end: adding modules A and B and wires x and y gives
// B, A, x, y. Only the list changes here; the parent and the notification are InsertChild's work,
// and Serialize sets the parent itself.
void CContainer::AddChild(CDocOb* child)
{
    if (dynamic_cast<CLine2*>(child))
        children_.AddTail(child);
    else
        children_.AddHead(child);
}

void CContainer::InsertChild(CDocOb* child)
{
    AddChild(child);
    child->SetContainer(this);
    // An automator added to a container gives it patch memory at once, as a
    // reload would: the modules already inside keep their settings.
    if (Module_Info* automator = PatchAutomatorType(); automator && child->GetType() == automator)
        TakeOwnPatchManager();
    // Sent last, so that listeners find the child listed, its parent set and the patch memory in
    // place.
    Notify(NOTIFY_CHILD_ADDED, child);
}

// Takes the child off the list without deleting it. A child that is not on the list is ignored and
// gets no notification.
void CContainer::RemoveChild(CDocOb* child)
{
    // DeleteChildren has already unlisted this child, so a call made in the course of its deletion
    // ends here.
    if (child == deletingChild_) return;
    POSITION pos = children_.Find(child);
    if (!pos) return;
    child->NotifyUntilEmpty(NOTIFY_GONE);
    // Listeners may have changed the list meanwhile.
    if ((pos = children_.Find(child))) {
        children_.RemoveAt(pos);
        ++childRemovals_;
    }
}

void CContainer::DeleteChildren()
{
    CVarnolaDocBase* doc = GetDocument();
    // Working from the tail deletes the wires before the modules they join. The list is looked at
    // afresh on each turn, because deleting one child may remove others.
    while (!children_.IsEmpty()) {
        auto* child = static_cast<CDocOb*>(children_.RemoveTail());
        ++childRemovals_;
        // Read now, since the child no longer exists when its handle is released below.
        const int handle = child->GetHandle();
        // Kept and put back rather than simply cleared, so that a nested call leaves the outer
        // deletion's mark intact.
        CDocOb* const outer = std::exchange(deletingChild_, child);
        delete child;
        deletingChild_ = outer;
        if (doc) doc->GetHandleMap().RemoveHandle(handle);
    }
}

// Starts a walk over the modules that GetNextModule continues; null when the list holds no module.
POSITION CContainer::GetFirstModulePosition()
{
    for (POSITION pos = children_.GetHeadPosition(); pos;) {
        POSITION current = pos;
        if (dynamic_cast<CUG*>(static_cast<CDocOb*>(children_.GetNext(pos)))) return current;
    }
    return nullptr;
}

// Returns the module at the position and moves the position on to the next module, or to null.
// With the list B, A, x, y the first call returns B and stops at A, the second returns A, passes
// both wires and leaves null. The position must not be null on entry. The module just returned may
// leave the list during the walk, but the one the position has moved to may not.
CUG* CContainer::GetNextModule(POSITION& position)
{
    auto* module = dynamic_cast<CUG*>(static_cast<CDocOb*>(children_.GetNext(position)));
    while (position) {
        POSITION current = position;
        if (dynamic_cast<CUG*>(static_cast<CDocOb*>(children_.GetNext(position)))) {
            position = current;
            break;
        }
    }
    return module;
}

// Makes a wire that this container owns. Missing pins, or the same pin twice, give null. The wire
// is inserted before it is attached, so it already has its parent by then.
CLine2* CContainer::Connect(IPlug* a, IPlug* b)
{
    if (!a || !b || a == b) return nullptr;
    auto* wire = new CLine2(a, b);
    InsertChild(wire);
    wire->Attach(false);
    return wire;
}

// Returns the first child module that carries the I/O flag and makes one only when there is none,
// so repeated calls do not pile up modules. Null when the registry cannot create the type.
CUG* CContainer::EnsureIOModule()
{
    for (POSITION pos = children_.GetHeadPosition(); pos;) {
        auto* child = static_cast<CDocOb*>(children_.GetNext(pos));
        if (child->GetModuleFlags() & MI_IO_MODULE) {
            if (auto* module = dynamic_cast<CUG*>(child)) return module;
        }
    }
    CUG* io = ModuleRegistry::Instance().CreateDocObject(CString(u"IO Mod"));
    if (!io) return nullptr;
    InsertChild(io);
    io->Attach(false);
    io->OffsetRect(VIEW_STRUCTURE, 20, 20);
    return io;
}

bool CContainer::HasPatchAutomator()
{
    Module_Info* automator = PatchAutomatorType();
    // Without this return, a child whose type is null would pass for an automator when the type is
    // not registered.
    if (!automator) return false;
    for (POSITION pos = children_.GetHeadPosition(); pos;) {
        if (static_cast<CDocOb*>(children_.GetNext(pos))->GetType() == automator) return true;
    }
    return false;
}

bool CContainer::HasPatchAutomatorInChain()
{
    for (CContainer* c = this; c; c = c->GetParent())
        if (c->HasPatchAutomator()) return true;
    return false;
}

// A patch manager of its own rules merging out, and so does a direct child that demands its own
// container, unless that child is disabled. Deeper levels are not looked at.
bool CContainer::CanMergeIntoParent()
{
    if (patchManager_) return false;
    for (POSITION pos = children_.GetHeadPosition(); pos;) {
        auto* module = dynamic_cast<CUG*>(static_cast<CDocOb*>(children_.GetNext(pos)));
        if (module && (module->GetModuleFlags() & MI_OWN_CONTAINER) && !module->IsDisabled()) return false;
    }
    return true;
}

// One container whose pin 3 reads exactly "1" is enough, be it this one or any that encloses it. A
// container without such a pin leaves the answer to the next one out. The index ties this to the
// order of the pins.
bool CContainer::IgnoresProgramChange()
{
    for (CContainer* c = this; c; c = c->GetParent()) {
        IPlug* pin = c->GetPlug(3);
        if (pin && pin->GetValueText() == u"1") return true;
    }
    return false;
}

int CContainer::CountAudioPlugs(int direction)
{
    int count = 0;
    for (IPlug* pin : pins_)
        if (pin->GetDirection() == direction && !pin->IsSpare() && pin->GetDatatype() == DT_FSAMPLE) ++count;
    return count;
}

IPlug* CContainer::FindMidiInPlug()
{
    for (IPlug* pin : pins_)
        if (pin->GetDirection() == DR_IN && !pin->IsSpare() && pin->GetDatatype() == DT_MIDI) return pin;
    return nullptr;
}

IPlug* CContainer::FindMidiOutPlug()
{
    for (IPlug* pin : pins_)
        if (pin->GetDirection() == DR_OUT && !pin->IsSpare() && pin->GetDatatype() == DT_MIDI) return pin;
    return nullptr;
}

// Posts the value to the audio side under this container's handle. While there is no DSP module or
// no audio master the value is dropped, not kept for later.
void CContainer::SendDspMessage(const char* id, int32_t value)
{
    if (!dsp_) return;
    VnAudioMaster* master = dsp_->AudioMaster();
    if (!master) return;
    DspMessage message;
    message.Int32(value);
    message.Post(master->GuiToDspQueue(), GetHandle(), id);
}

void CContainer::SetControlsOnParent(bool on)
{
    controlsOnParent_ = on;
    SetDocumentModified();
}

// Any kind other than the panel counts as the structure view here, while GetViewScroll answers an
// unknown kind with a default point. The document is not marked as modified.
void CContainer::SetViewOrigin(int viewKind, int x, int y)
{
    if (viewKind == VIEW_PANEL)
        panelOrigin_ = {x, y};
    else
        structureOrigin_ = {x, y};
}

// Does nothing when a manager is already there, so InsertChild and Attach may both ask for one.
// The manager reached through the parent has served this container so far; the parameters that
// belong under this handle move from it to the new one.
void CContainer::TakeOwnPatchManager()
{
    if (patchManager_) return;
    CPatchManager* enclosing = parent_ ? parent_->GetPatchManager() : nullptr;
    SetPatchManager(new CPatchManager(this));
    if (enclosing) enclosing->MoveParametersWithin(GetHandle(), *patchManager_);
}

// Takes ownership of the manager and deletes the previous one; null leaves the container without
// its own. The test for the same pointer keeps it from deleting the very manager it is to keep.
void CContainer::SetPatchManager(CPatchManager* manager)
{
    if (manager == patchManager_) return;
    delete patchManager_;
    patchManager_ = manager;
    if (patchManager_) patchManager_->SetContainer(this);
}

bool CContainer::AcceptLoadedChild(CDocOb* child)
{
    // A child on the list was claimed when it was taken, so its parent is
    // set: that also refuses a second reference to it.
    if (!child || child == this || child->GetParent()) return false;
    // A container is claimed only after its own record has been read, so one that is still being
    // read may have no parent yet, and only the chain gives it away. If A holds B and B's record
    // names A again, A is refused here.
    return !IsBeingLoaded(child);
}

void CContainer::Serialize(CArchive& ar)
{
    LoadingScope scope(this);
    // The version steers storing as well as loading, so older layouts can be written too. The
    // fields carry no names in the archive: each gate and the order of the steps must be the same
    // in both directions, or all that follows is misread.
    const int32_t version = GetProjectFileVersion();
    const bool storing = ar.IsStoring();
    CUG_with_patches::Serialize(ar);

    auto takeChild = [this](CObject* object) {
        auto* child = dynamic_cast<CDocOb*>(object);
        // Anything else on the list would be owned by nobody: a damaged file.
        if (object && !child) AfxThrowArchiveException(CArchiveException::badClass);
        // A refused child is no error: it is left off the list and the load goes on.
        if (!AcceptLoadedChild(child)) return;
        AddChild(child);
        // Claimed at once, so that no other container of the file can own it
        // too; LinkToContainer sets it again after the load.
        child->SetContainer(this);
    };
    // Children are written modules first (the list is in reverse file order
    // for modules), so a store-load round trip keeps the list order.
    auto childrenInFileOrder = [this]() {
        std::vector<CDocOb*> modules;
        std::vector<CDocOb*> wires;
        for (POSITION pos = children_.GetHeadPosition(); pos;) {
            auto* child = static_cast<CDocOb*>(children_.GetNext(pos));
            (dynamic_cast<CLine2*>(child) ? wires : modules).push_back(child);
        }
        // For the list B, A, x, y this gives A, B, x, y. On loading, AddChild puts A and then B in
        // front and the wires behind, which restores B, A, x, y.
        std::reverse(modules.begin(), modules.end());
        modules.insert(modules.end(), wires.begin(), wires.end());
        return modules;
    };

    if (version <= kChildListVersion) {
        CObList list;
        if (storing) {
            for (CDocOb* child : childrenInFileOrder()) list.AddTail(child);
            list.Serialize(ar);
            list.RemoveAll();
        } else {
            list.Serialize(ar);
            for (POSITION pos = list.GetHeadPosition(); pos;) takeChild(list.GetNext(pos));
        }
    } else {
        if (version > kPatchManagerVersion) {
            if (version > kControlsOnParentVersion) {
                uint8_t flag = controlsOnParent_ ? 1 : 0;
                SerializeRaw(ar, flag);
                controlsOnParent_ = flag != 0;
            }
            if (storing) {
                ar.WriteObject(patchManager_);
            } else {
                CPatchManager* manager = nullptr;
                ar >> manager;
                // A null in the file leaves the container without a manager of its own.
                SetPatchManager(manager);
            }
        }
        if (storing) {
            const std::vector<CDocOb*> ordered = childrenInFileOrder();
            // Version 95320 still writes a count before the children; from 95321 on there is no
            // count and a null closes the list.
            if (version < kNullEndedChildrenVersion) ar << static_cast<int32_t>(ordered.size());
            for (CDocOb* child : ordered) ar.WriteObject(child);
            if (version >= kNullEndedChildrenVersion) ar.WriteObject(nullptr);
        } else if (version < kNullEndedChildrenVersion) {
            int32_t count = 0;
            ar >> count;
            for (int32_t i = 0; i < count; ++i) {
                CObject* object = ar.ReadObject(nullptr);
                if (!object) break;
                takeChild(object);
            }
        } else {
            while (CObject* object = ar.ReadObject(nullptr)) takeChild(object);
        }
    }
    if (version > kPanelRectVersion) SerializeRaw(ar, panelRect_);
    SerializeRaw(ar, panelPlacement_);
    SerializeRaw(ar, structurePlacement_);
    if (version > kOriginsVersion) {
        SerializeRaw(ar, panelOrigin_);
        SerializeRaw(ar, structureOrigin_);
    }
    if (version > kOpenViewsVersion) {
        if (storing)
            ar << openViews_;
        else
            ar >> openViews_;
    }
    // Records up to version 47 carry no skin name, so the default must be in place before the
    // gate.
    if (!storing) skinName_ = u"default";
    if (version > kSkinNameVersion) {
        if (storing)
            ar << skinName_;
        else
            ar >> skinName_;
    }
    // The counterpart of the patch manager gate above: version 95269 still holds program names
    // here, while 95270 holds the manager object instead.
    if (version > kOldProgramNamesFirst && version < kOldProgramNamesEnd) {
        if (storing) {
            const int count = patchManager_ ? GetNumPrograms() : 0;
            ar.WriteCount(count);
            for (int i = 0; i < count; ++i) ar << patchManager_->GetProgramName(i);
            ar << static_cast<int32_t>(patchManager_ ? patchManager_->GetCurrentPatch() : 0);
        } else {
            const uint32_t count = ar.ReadCount();
            std::vector<CString> names;
            for (uint32_t i = 0; i < count; ++i) {
                CString name;
                ar >> name;
                names.push_back(name);
            }
            int32_t current = 0;
            ar >> current;
            // The names need a manager to live in. It is made only after all of them have been
            // read, so a read that throws on the way leaves none behind.
            if (!patchManager_) SetPatchManager(new CPatchManager(this));
            for (size_t i = 0; i < names.size(); ++i) patchManager_->SetProgramName(static_cast<int>(i), names[i]);
            patchManager_->SetCurrentPatch(current);
        }
    }
    // Same gate as the panel rectangle, but a separate place in the record: the placements,
    // origins, open views and names lie between the two.
    if (version > kPanelRectVersion) {
        uint8_t hide = hideSpare_ ? 1 : 0;
        SerializeRaw(ar, hide);
        hideSpare_ = hide != 0;
        if (version > kGroupPositionVersion) SerializeRaw(ar, groupPosition_);
    }
    if (!storing && version < kContainerTypeVersion) type_ = LookupModuleInfo(CString(u"Container"));
}

CVarnolaDocBase* CContainer::GetDocument()
{
    return document_ ? document_ : CUG_with_patches::GetDocument();
}

CPatchManager* CContainer::GetPatchManager()
{
    return patchManager_ ? patchManager_ : CUG_with_patches::GetPatchManager();
}

// Makes wires and pins agree after a load. A wire that names a pin which does not list it lets go
// of that pin, and the pins then drop their foreign wires and one-way partners. Only this level is
// treated; LinkToContainer repeats it for each nested container.
void CContainer::RepairLoadedLinks()
{
    auto wireListed = [](IPlug* pin, CLine2* wire) { return pin && pin->GetWires().Find(wire) != nullptr; };
    // A partner that no module holds exists only in a damaged file, and
    // nothing would own it: refuse the file (the loader discards the read).
    auto repairPartner = [](CPlugIO4* boundary) {
        if (CPlugIO4* partner = boundary->GetPartner(); partner && !partner->GetOwner())
            AfxThrowArchiveException(CArchiveException::badIndex);
        boundary->DropOneWayPartner();
    };
    for (POSITION pos = children_.GetHeadPosition(); pos;) {
        auto* child = static_cast<CDocOb*>(children_.GetNext(pos));
        if (auto* wire = dynamic_cast<CLine2*>(child)) {
            if (wire->GetFrom() && !wireListed(wire->GetFrom(), wire)) wire->DetachPin(wire->GetFrom());
            if (wire->GetTo() && !wireListed(wire->GetTo(), wire)) wire->DetachPin(wire->GetTo());
        } else if (auto* module = dynamic_cast<CUG*>(child)) {
            for (IPlug* pin : module->Plugs()) {
                if (auto* plug = dynamic_cast<CPlug4*>(pin)) plug->DropForeignWires();
                if (auto* boundary = dynamic_cast<CPlugIO4*>(pin)) repairPartner(boundary);
            }
        }
    }
    // The outermost container is nobody's child, so its own pins would otherwise be left out.
    for (IPlug* pin : pins_) {
        if (auto* plug = dynamic_cast<CPlug4*>(pin)) plug->DropForeignWires();
        if (auto* boundary = dynamic_cast<CPlugIO4*>(pin)) repairPartner(boundary);
    }
}

// Sets the parent, repairs this level and only then goes down, wires before modules because the
// walk starts at the tail.
void CContainer::LinkToContainer(CContainer* parent)
{
    SetContainer(parent);
    if (patchManager_) patchManager_->SetContainer(this);
    RepairLoadedLinks();
    for (POSITION pos = children_.GetTailPosition(); pos;)
        static_cast<CDocOb*>(children_.GetPrev(pos))->LinkToContainer(this);
}

void CContainer::RelinkModuleInfo(bool loaded)
{
    // Declared first, so that it ends only after the last descendant has been relinked.
    CPlug4::OrphanDescriptionSweep sweep;
    CUG_with_patches::RelinkModuleInfo(loaded);
    it_doc_ob_recursive it(this);
    for (it.First(); !it.IsDone(); it.Next()) {
        CDocOb* object = it.Current();
        // Every descendant, registered type or not: its pins may still point
        // into an archived record copy.
        object->RelinkModuleInfo(loaded);
    }
}

// Without a document only the patch manager's step falls away; the base and the children are still
// called.
void CContainer::RegisterHandle(bool importing)
{
    CVarnolaDocBase* doc = GetDocument();
    if (patchManager_ && doc) patchManager_->RegisterHandles(doc->GetHandleMap());
    CUG_with_patches::RegisterHandle(importing);
    for (POSITION pos = children_.GetTailPosition(); pos;)
        static_cast<CDocOb*>(children_.GetPrev(pos))->RegisterHandle(importing);
}

void CContainer::Attach(bool loaded)
{
    // The outermost container gets a manager in any case, an inner one only when it holds an
    // automator. This comes before the base and the children are attached, so that they already
    // find the manager that will serve them.
    if (!parent_ || HasPatchAutomator()) TakeOwnPatchManager();
    CUG_with_patches::Attach(loaded);
    if (loaded) {
        if (IPlug* spare = FindPlugByName(CString(u"Spare"))) spare->SetHidden(hideSpare_);
        // Attaching a child can add children (an IO module); walk a snapshot.
        std::vector<CDocOb*> snapshot;
        for (POSITION pos = children_.GetTailPosition(); pos;)
            snapshot.push_back(static_cast<CDocOb*>(children_.GetPrev(pos)));
        // While the removal count stands still, every pointer in the snapshot is still on the list
        // and the search can be spared. After a removal each child is looked up before it is used.
        // Children added during the walk are not in the snapshot and are not attached by it.
        const uint64_t removals = childRemovals_;
        for (CDocOb* child : snapshot)
            if (childRemovals_ == removals || children_.Find(child)) child->Attach(true);
    } else if (parent_) {
        EnsureIOModule();
    }
}

DocRect CContainer::GetViewPlacement(int viewKind)
{
    if (viewKind == VIEW_PANEL) return panelPlacement_;
    if (viewKind == VIEW_STRUCTURE) return structurePlacement_;
    return {};
}

// An unknown view kind changes nothing and leaves the document's modified state alone.
void CContainer::SetViewPlacement(int viewKind, int left, int top, int right, int bottom)
{
    const DocRect rect{left, top, right, bottom};
    if (viewKind == VIEW_PANEL)
        panelPlacement_ = rect;
    else if (viewKind == VIEW_STRUCTURE)
        structurePlacement_ = rect;
    else
        return;
    SetDocumentModified();
}

DocRect CContainer::GetRect(int viewKind)
{
    return viewKind == VIEW_PANEL ? panelRect_ : CUG_with_patches::GetRect(viewKind);
}

void CContainer::SetRect(int viewKind, const DocRect& rect)
{
    if (viewKind != VIEW_PANEL) {
        CUG_with_patches::SetRect(viewKind, rect);
        return;
    }
    if (rect == panelRect_) return;
    panelRect_ = rect;
    // The view kind itself travels in the pointer argument: a listener must cast it back to an
    // integer and not follow it.
    Notify(NOTIFY_RECT, reinterpret_cast<void*>(static_cast<intptr_t>(VIEW_PANEL)));
}

void CContainer::OffsetRect(int viewKind, int dx, int dy)
{
    CUG_with_patches::OffsetRect(viewKind, dx, dy);
    // An x below -99998 stays as it is, whatever the move: -99999 remains -99999, while -99998
    // moved by 5 becomes -99993.
    if (viewKind == VIEW_PANEL && groupPosition_.x >= -99998) {
        groupPosition_.x += dx;
        groupPosition_.y += dy;
    }
}

DocPoint CContainer::GetViewScroll(int viewKind)
{
    if (viewKind == VIEW_PANEL) return panelOrigin_;
    if (viewKind == VIEW_STRUCTURE) return structureOrigin_;
    return {};
}

// Walks a copy, so that a reordering of the list during SetSelected cannot upset the loop. A null
// exception means that all children are set.
void CContainer::SetChildrenSelected(bool flag, CDocOb* except)
{
    std::vector<CDocOb*> snapshot;
    for (POSITION pos = children_.GetHeadPosition(); pos;)
        snapshot.push_back(static_cast<CDocOb*>(children_.GetNext(pos)));
    for (CDocOb* child : snapshot)
        if (child != except) child->SetSelected(flag, false);
}

// Drops the pointers here and in the nested modules and deletes nothing. From then on
// SendDspMessage discards its values.
void CContainer::ForgetDspModule()
{
    dsp_ = nullptr;
    for (POSITION pos = GetFirstModulePosition(); pos;) GetNextModule(pos)->ForgetDspModule();
}

void CContainer::PublishDspInfo()
{
    for (POSITION pos = GetFirstModulePosition(); pos;) GetNextModule(pos)->PublishDspInfo();
    CUG_with_patches::PublishDspInfo();
}

int CContainer::GetProgram()
{
    return patchManager_ ? patchManager_->GetCurrentPatch() : 0;
}

void CContainer::SetProgram(int program)
{
    if (patchManager_) patchManager_->SetCurrentPatch(program);
}

CString CContainer::GetProgramName()
{
    // Index -1 asks for the current program.
    return patchManager_ ? patchManager_->GetProgramName(-1) : CString();
}

CString CContainer::GetProgramNameIndexed(int index)
{
    return patchManager_ ? patchManager_->GetProgramName(index) : CString();
}

void CContainer::SetProgramName(const CString& name)
{
    if (!patchManager_) return;
    patchManager_->SetProgramName(-1, name);
    NotifyProgramsChanged();
}

void CContainer::CopyCurrentProgram(int first, int last)
{
    if (!patchManager_) return;
    // Read before the loop, because the range may include the current program and so rename it.
    // With "Lead" current, the range 4 to 6, both ends included, becomes "(Copy 1) Lead", "(Copy
    // 2) Lead" and "(Copy 3) Lead".
    const CString current = patchManager_->GetProgramName(-1);
    int n = 1;
    for (int i = first; i <= last; ++i, ++n) {
        CString name;
        name.Format(u"(Copy %d) %s", n, current);
        patchManager_->SetProgramName(i, name);
    }
    patchManager_->CopyPatch(first, last);
}

// Stores the patch values and returns their size in bytes. The pointer handed out leads into
// chunk_, which the container owns: it holds until the next call or the container's end, and the
// caller must not free it. Without a manager, or when storing throws, the size is 0 and the
// pointer null. A null data asks for the size only.
int CContainer::GetChunk(void** data, bool program)
{
    if (data) *data = nullptr;
    chunk_.clear();
    if (!patchManager_) return 0;
    try {
        CMemFile file(1024);
        {
            CArchive ar(&file, CArchive::store, 4096);
            patchManager_->SavePatchValueBlock(ar, program);
            // Closing flushes the archive's buffer into the file; bytes fetched before that could
            // lack the end of the block.
            ar.Close();
        }
        chunk_ = file.GetBytes();
    } catch (CException& e) {
        chunk_.clear();
    }
    if (data && !chunk_.empty()) *data = chunk_.data();
    return static_cast<int>(chunk_.size());
}

int CContainer::SetChunk(const void* data, int size, bool program)
{
    if (!patchManager_ || !data || size <= 0) return 0;
    // Host bytes are read in place, never copied or kept.
    CMemFile file(static_cast<uint8_t*>(const_cast<void*>(data)), static_cast<unsigned>(size));
    // A block the host damaged is refused whole, and said so, by the patch
    // manager. The answer tells the host whether the block was taken.
    try {
        // Opened for loading, so the host's bytes, whose const was cast away above, are only read.
        CArchive ar(&file, CArchive::load, 4096);
        return patchManager_->LoadPatchValueBlock(ar, program) ? 1 : 0;
    } catch (const CException&) {
        return 0;
    }
}

// Packs the document's identifier text into a four-character code; 0 without a document.
int32_t CContainer::GetUniqueId()
{
    CVarnolaDocBase* doc = GetDocument();
    return doc ? MakeFourCC(doc->GetUniqueIdText().ToUtf8().c_str()) : 0;
}

// This and the two methods below only hand the container to the installed panel builder. With no
// builder, or with a null argument, they do nothing and report nothing.
void CContainer::CreatePanelView(CVisualOb* host)
{
    PanelBuilder* builder = GetPanelBuilder();
    if (builder && host) builder->CreatePanelView(*this, *host);
}

void CContainer::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    PanelBuilder* builder = GetPanelBuilder();
    if (builder && parent && owners) builder->CreateContainerPanelObject(*this, *parent, *owners);
}

void CContainer::CreateVisuals(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    PanelBuilder* builder = GetPanelBuilder();
    if (builder && parent && owners) builder->CreateContainerVisuals(*this, *parent, *owners);
}
