/*
 * Keeps a module's pins in sorted order, owns them, and loads and stores them with the title, the
 * disabled flag and the structure rectangle. Attach makes the patch parameters before it attaches
 * the pins. CreateDspModule makes the processing object, and from then on pin values go to it by
 * position, counted over the pins the processing side knows. The title is held twice, in name_ and
 * title_pin_, so each change must reach both. Pin and title changes are passed on to the parent
 * container and to lists built from pin names.
 */
#include "document/CUG.h"

#include <algorithm>

#include "document/CContainer.h"
#include "document/CLine2.h"
#include "document/CPlug4.h"
#include "document/CPlugIO4.h"
#include "document/DocumentCodes.h"
#include "document/EnumList.h"
#include "document/GuiBindingTypes.h"
#include "document/NotificationCodes.h"
#include "document/NumberConversion.h"
#include "document/PanelBuilder.h"
#include "document/Plug_decorator_sdk2.h"
#include "document/ProjectFileVersion.h"
#include "engine/FourCharCode.h"
#include "engine/UPlug.h"
#include "engine/my_input_stream.h"
#include "engine/ug_base.h"
#include "engine/ug_container.h"
#include "parameters/CPatchManager.h"
#include "parameters/PatchParameter_base.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "registry/InterfaceObject.h"
#include "registry/Module_Info.h"

IMPLEMENT_SERIAL(CUG, CDocOb, 1)

namespace {
// Files up to this version keep pins in an object list.
constexpr int32_t kPinCountVersion = 110000;

// Null passes through for the caller to skip; an object that is not a pin throws, as the archive
// is then not what it claims.
IPlug* AsPlug(CObject* object)
{
    auto* pin = dynamic_cast<IPlug*>(object);
    if (object && !pin) AfxThrowArchiveException(CArchiveException::badClass);
    return pin;
}
}  // namespace

CUG::CUG() = default;

// Each pin is placed by sort order, so the order of the two loops matters only between pins that
// sort as equal, where GUI pins stay ahead. A null type leaves the module without name or pins.
CUG::CUG(Module_Info* type) : CDocOb(type)
{
    if (!type) return;
    name_.StoreValue(type->GetName());
    title_pin_.SetValue(type->GetName(), nullptr);
    for (const auto& [key, description] : type->GuiPins()) InsertPlugOrdered(CreatePlug(description.get()));
    for (const auto& [key, description] : type->DspPins()) InsertPlugOrdered(CreatePlug(description.get()));
}

CUG::~CUG()
{
    // The processing object belongs to the processing container; the engine
    // clears its back-pointer through ForgetDspModule before it goes.
    dsp_ = nullptr;
    // Here pins are deleted directly, without OnRemoving or any notice. Those that
    // IsMadeByFailedRead reports are only dropped from the list.
    if (IsDiscardingFailedRead()) {
        for (IPlug* pin : pins_)
            if (!IsMadeByFailedRead(pin)) delete pin;
        pins_.clear();
        return;
    }
    // Observers hear of the end while the pins still exist.
    NotifyUntilEmpty(NOTIFY_GONE);
    DeleteAllPlugs();
    if (parent_) {
        if (CPatchManager* manager = GetPatchManager()) manager->RemoveModuleParameters(this, -1);
    }
}

CUG* CUG::CreateInstance(Module_Info* type)
{
    return new CUG(type);
}

// Tests the list again after each removal, because removing one pin may take others with it.
void CUG::DeleteAllPlugs()
{
    while (!pins_.empty()) CUG::RemovePlug(pins_.back());
}

// The file version picks the layout, and both branches test it alike: above 110000 the pins follow
// a count, up to and including it they are an object list. The base part and the rectangle are
// present only above kDocObPartVersion.
void CUG::Serialize(CArchive& ar)
{
    const int32_t version = GetProjectFileVersion();
    if (version > kDocObPartVersion) CDocOb::Serialize(ar);

    if (ar.IsStoring()) {
        if (version > kPinCountVersion) {
            ar << static_cast<int32_t>(pins_.size());
            for (IPlug* pin : pins_) ar.WriteObject(pin->GetCObject());
        } else {
            CObList list;
            for (IPlug* pin : pins_) list.AddTail(pin->GetCObject());
            list.Serialize(ar);
        }
        ar << name_.GetValue();
        // Two bytes wide, and read back through an int16_t; another width would shift what
        // follows.
        ar << static_cast<int16_t>(disabled_ ? 1 : 0);
        if (version > kDocObPartVersion) ar.Write(&rect_, sizeof(rect_));
        return;
    }

    // Pins are gathered first and adopted once the whole list is read, so a bad entry throws
    // before any pin has this module as owner.
    std::vector<IPlug*> loaded;
    if (version > kPinCountVersion) {
        int32_t count = 0;
        ar >> count;
        if (count < 0) AfxThrowArchiveException(CArchiveException::badIndex);
        for (int32_t i = 0; i < count; ++i) {
            if (IPlug* pin = AsPlug(ar.ReadObject(nullptr))) loaded.push_back(pin);
        }
    } else {
        CObList list;
        list.Serialize(ar);
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            if (IPlug* pin = AsPlug(list.GetNext(pos))) loaded.push_back(pin);
        }
    }
    for (IPlug* pin : loaded) {
        // A pin that another module already holds, or that is listed twice,
        // would be owned twice.
        if (pin->GetOwner() || std::find(pins_.begin(), pins_.end(), pin) != pins_.end()) continue;
        pin->SetOwner(this);
        pins_.push_back(pin);
    }
    CString name;
    ar >> name;
    name_.StoreValue(name);
    title_pin_.SetValue(name, nullptr);
    int16_t disabled = 0;
    ar >> disabled;
    disabled_ = disabled != 0;
    if (version > kDocObPartVersion) {
        DocRect rect;
        if (ar.Read(&rect, sizeof(rect)) != sizeof(rect)) AfxThrowArchiveException(CArchiveException::endOfFile);
        // Goes through SetRect instead of assigning rect_, so overrides see the value and a
        // changed rectangle raises NOTIFY_RECT.
        SetRect(VIEW_STRUCTURE, rect);
    }
}

void CUG::Attach(bool loaded)
{
    CDocOb::Attach(loaded);
    if (type_) {
        if (CPatchManager* manager = GetPatchManager()) {
            // Positions run from 0 and the first null record ends the loop.
            for (int i = 0; ParameterDescriptionRecord* record = type_->GetParameterByPosition(i); ++i)
                manager->CreateParameter(this, record);
        }
    }
    // Attaching a pin may add pins (boundary pairs); walk a snapshot.
    const std::vector<IPlug*> snapshot = pins_;
    // Looking the pin up again skips one that an earlier Attach took away, comparing the pointer
    // without following it. Pins added during the walk are not attached by it.
    for (IPlug* pin : snapshot) {
        if (std::find(pins_.begin(), pins_.end(), pin) != pins_.end()) pin->Attach(loaded);
    }
}

void CUG::RelinkModuleInfo(bool loaded)
{
    CDocOb::RelinkModuleInfo(loaded);
    if (!loaded) return;
    // Containers are also reached by their parent's walk; pins relink once
    // per call and settle on the registered descriptions.
    for (IPlug* pin : pins_) {
        if (auto* plug = dynamic_cast<CPlug4*>(pin)) plug->RelinkDescription();
    }
}

bool CUG::IsDisabled()
{
    // Asks up the chain of parents, so a disabled container disables what it holds at any depth.
    return disabled_ || (parent_ && parent_->IsDisabled());
}

ug_base* CUG::CreateDspModule()
{
    // Cleared before the test, so a module that gets no processing object has no refresh left
    // pending either.
    ClearRefreshPending();
    if (IsDisabled() || !type_) return nullptr;
    // The engine sets the new object up from this module (pins, handle,
    // back-pointer) once it owns it.
    dsp_ = type_->CreateDspObject();
    return dsp_;
}

// A missing pin and a pin with empty text give the same answer.
CString CUG::GetPinText(const CString& name)
{
    IPlug* pin = FindPlugByName(name);
    return pin ? pin->GetValueText() : CString();
}

void CUG::PassPlugValueToDsp(IPlug* pin)
{
    if (!dsp_ || !pin || pin->IsUiCommunication()) return;
    // A value output passes its text in any case. Otherwise a pin with an enabled connection, or
    // an output, is skipped, because its value does not come from the document.
    if (!pin->IsValueOutput() && (pin->HasEnabledConnection() || pin->GetDirection() == DR_OUT)) return;
    if (UPlug* plug = GetDspPlug(pin)) plug->SetValueFromString(pin->GetValueText().view());
}

// Builds the text from sort order and title with no space between: order 12, title "Osc" and a
// polyphonic object without the star marker give "+12Osc"; a negative order gives "?Osc".
// Observers get a pointer to the local string, valid only during the notice.
void CUG::PublishDspInfo()
{
    if (!dsp_) return;
    CString text;
    if (dsp_->sort_order < 0)
        text = u"?";
    else
        text.Format(u"%d", dsp_->sort_order);
    // The voice group ("v%d ") follows once the engine reports one.
    text += GetTitle();
    if (dsp_->flags & UGF_POLYPHONIC) text = CString(dsp_->UsesStarMarker() ? u"*" : u"+") + text;
    Notify(NOTIFY_TEXT, &text);
}

void CUG::NotifyDspClones(int code, int value)
{
    // Starts at dsp_ itself and follows next_clone; without a processing object nothing is sent.
    for (ug_base* clone = dsp_; clone; clone = clone->next_clone) clone->PostUiNotify(code, value);
}

void CUG::ReceiveMessage(int id, my_input_stream& stream)
{
    if (id == MakeFourCC("refr")) {
        // Cleared before the refresh, so a request raised while Refresh runs stays pending.
        ClearRefreshPending();
        Refresh();
    } else if (id == MakeFourCC("pat2")) {
        int32_t program = 0;
        stream >> program;
        if (CPatchManager* manager = GetPatchManager()) manager->SetCurrentPatch(program);
    }
}

// The description's flags choose the class. The new pin is in no list yet, so the caller must
// insert it or delete it.
IPlug* CUG::CreatePlug(InterfaceObject* description)
{
    IPlug* pin = (description->Flags() & IO_CONTAINER_IO) ? static_cast<IPlug*>(new CPlugIO4(this, description))
                                                          : static_cast<IPlug*>(new CPlug4(this, description));
    if (description->Flags() & IO_DSP_GUI_PIN) pin->InsertDecorator(new Plug_decorator_sdk2());
    return pin;
}

// Appends when the last pin sorts before the new one, else inserts ahead of the first pin that
// sorts after it: 2 into 1, 3 gives 1, 2, 3. A pin equal to others goes behind them. Sends no
// notice, unlike AddPlug.
void CUG::InsertPlugOrdered(IPlug* pin)
{
    pin->SetOwner(this);
    if (pins_.empty() || CPlug4::PlugSortsBefore(pins_.back(), pin)) {
        pins_.push_back(pin);
        return;
    }
    auto it = std::find_if(pins_.begin(), pins_.end(), [pin](IPlug* p) { return CPlug4::PlugSortsBefore(pin, p); });
    pins_.insert(it, pin);
}

void CUG::AddPlug(IPlug* pin)
{
    InsertPlugOrdered(pin);
    if (parent_) parent_->Notify(NOTIFY_CHILD_CHANGED, this);
}

IPlug* CUG::FindPlugByName(const CString& name) const
{
    for (IPlug* pin : pins_)
        if (pin->GetName() == name) return pin;
    return nullptr;
}

IPlug* CUG::FindPlugById(int id) const
{
    for (IPlug* pin : pins_)
        if (pin->GetPlugId() == id) return pin;
    return nullptr;
}

IPlug* CUG::FindPlugByKind(int direction, int datatype, int n) const
{
    for (IPlug* pin : pins_) {
        // The count drops only on a match, since it is tested last; n = 0 gives the first matching
        // pin and n = 1 the second.
        if (pin->GetDirection() == direction && pin->GetDatatype() == datatype && n-- == 0) return pin;
    }
    return nullptr;
}

int CUG::GetPlugIndex(IPlug* pin) const
{
    auto it = std::find(pins_.begin(), pins_.end(), pin);
    return it == pins_.end() ? -1 : static_cast<int>(it - pins_.begin());
}

IPlug* CUG::GetPlug(int index) const
{
    return index >= 0 && index < static_cast<int>(pins_.size()) ? pins_[index] : nullptr;
}

// Counts only pins the processing side knows, leaving out spares and GUI-only pins. With the pins
// GUI-only, A, spare, B, the answer is 0 for A, 1 for B and -1 for the other two.
int CUG::GetDspPlugIndex(IPlug* pin)
{
    int index = 0;
    for (IPlug* p : pins_) {
        const bool onDspSide = !p->IsSpare() && (!p->IsUiCommunication() || p->IsDspAndUi());
        if (p == pin) return onDspSide ? index : -1;
        if (onDspSide) ++index;
    }
    return -1;
}

// The index is worked out on each call, so it follows pins added or removed; it fits only while
// the processing object holds its plugs in the same order.
UPlug* CUG::GetDspPlug(IPlug* pin)
{
    if (!dsp_) return nullptr;
    const int index = GetDspPlugIndex(pin);
    return index < 0 ? nullptr : dsp_->PlugAt(index);
}

CString CUG::GetPath()
{
    std::vector<CContainer*> chain;
    // Stops before the container that has no parent, so the outermost one is not named: "Osc"
    // inside "Voice" inside the root gives "/Voice/Osc".
    for (CContainer* c = parent_; c && c->GetParent(); c = c->GetParent()) chain.push_back(c);
    CString path(u"/");
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (*it)->GetTitle() + CString(u"/");
    return path + GetTitle();
}

// Updates both copies and marks the document modified, but does not itself send the NOTIFY_TEXT
// that OnFeatureEdited sends.
void CUG::SetTitle(const CString& title)
{
    name_.SetValueNoHook(title);
    title_pin_.SetValue(title, nullptr);
    SetDocumentModified();
}

bool CUG::GetFeature(int32_t index, FeatureInfo& info)
{
    if (index != 0) return false;
    info = FeatureInfo{};
    info.name = u"Short Name";
    info.datatype = DT_STRING;
    // Points at the member itself, so the record must not outlive the module.
    info.feature = &name_;
    info.flags = 256;
    return true;
}

void CUG::OnFeatureEdited(generic_feature* feature)
{
    if (feature != &name_) return;
    SetDocumentModified();
    CString name = name_.GetValue();
    title_pin_.SetValue(name, nullptr);
    Notify(NOTIFY_TEXT, &name);
    if (parent_) parent_->NotifySafe(NOTIFY_CHILD_CHANGED, this);
}

DocRect CUG::GetRect(int viewKind)
{
    return viewKind == VIEW_STRUCTURE ? rect_ : DocRect{};
}

void CUG::SetRect(int viewKind, const DocRect& rect)
{
    // An equal rectangle returns early, which keeps observers from being told of a change that did
    // not happen.
    if (viewKind != VIEW_STRUCTURE || rect == rect_) return;
    rect_ = rect;
    Notify(NOTIFY_RECT, reinterpret_cast<void*>(static_cast<intptr_t>(VIEW_STRUCTURE)));
}

void CUG::OffsetRect(int viewKind, int dx, int dy)
{
    // Reads and writes through the view-kind methods, so an override that keeps other rectangles
    // is moved by the same code.
    DocRect rect = GetRect(viewKind);
    rect.Offset(dx, dy);
    SetRect(viewKind, rect);
}

void CUG::CreateVisuals(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    PanelBuilder* builder = GetPanelBuilder();
    if (builder && parent && owners) builder->CreateModuleVisuals(*this, *parent, *owners);
}

bool CUG::ShowTitleOnPanel()
{
    if (type_ && type_->GetPluginKind() == 1) return true;
    IPlug* pin = FindPlugByName(CString(u"Show Title On Panel"));
    return pin && pin->GetValueText() == CString(u"1");
}

CString CUG::GetAutoEnumList(IPlug* pin, const CString& list)
{
    if (!pin->IsAutoEnumList()) return list;
    CString names;
    bool any = false;
    for (IPlug* p : pins_) {
        if (p->AutoDuplicate() && p->GetWireCount() > 0) {
            if (any) names += CString(u",");
            names += p->GetName();
            any = true;
        }
    }
    return any ? names : CString(u"<none>");
}

void CUG::RemovePlug(IPlug* pin)
{
    auto it = std::find(pins_.begin(), pins_.end(), pin);
    if (it == pins_.end()) return;  // not ours (already removed)
    // Runs while the pin is still in the list, so it can still be found through its module.
    pin->OnRemoving();
    // OnRemoving may have taken pins of this module (a boundary pair on one
    // module); remove this one wherever it now stands.
    it = std::find(pins_.begin(), pins_.end(), pin);
    if (it != pins_.end()) pins_.erase(it);
    // Deleted only after it has left the list, so the update below cannot meet a dead pin.
    delete pin;
    UpdateAutoEnumLists();
}

void CUG::OnPlugsChanged()
{
    if (parent_) parent_->Notify(NOTIFY_CHILD_CHANGED, this);
    UpdateAutoEnumLists();
}

void CUG::OnPlugNotify(IPlug* pin, IPlug* origin, int event)
{
    switch (event) {
    case PLUG_EVENT_ENUM_LIST_CHANGED: {
        if (!pin || !origin || !pin->IsStored()) return;
        CPatchManager* manager = GetPatchManager();
        if (!manager) return;
        for (IPlug* p : pins_) {
            if (PatchParameter_base* parameter = manager->FindParameter(this, p->GetParameterId())) {
                const CString list = origin->GetEffectiveEnumList();
                // The size is in bytes without a terminator: five characters give 10.
                parameter->SetField(FT_ENUM_LIST, list.GetString(), list.GetLength() * sizeof(char16_t), 0, -1);
                parameter->NotifyField(FT_VALUE, 0);
                break;
            }
        }
        return;
    }
    case PLUG_EVENT_GUI_INPUT_UNWIRED:
        if (pin && pin->IsUiCommunication()) pin->DisconnectGuiBinding();
        return;
    default:
        return;
    }
}

// An unknown pin gives an empty result, and a longer list is cut at the limit.
std::vector<int> CUG::GetPinEnumValues(int pin_id, size_t limit)
{
    std::vector<int> values;
    IPlug* pin = FindPlugById(pin_id);
    if (!pin) return values;
    it_enum_list it(pin->GetEffectiveEnumList());
    for (it.First(); !it.IsDone() && values.size() < limit; it.Next()) values.push_back(it.Current()->value);
    return values;
}

void CUG::UpdateAutoEnumLists()
{
    // Walks a copy, so a notice that changes pins_ does not break the loop.
    const std::vector<IPlug*> snapshot = pins_;
    for (IPlug* pin : snapshot) {
        if (!pin->IsAutoEnumList()) continue;
        if (!pin->IsUiCommunication()) {
            // A pin on the processing side reports the change upstream; a GUI pin has the new list
            // set directly on its variable.
            pin->NotifyUpstream(pin, PLUG_EVENT_ENUM_LIST_CHANGED);
        } else if (auto* variable = dynamic_cast<GuiEnumVariable*>(pin->GetGuiVariable())) {
            variable->GetMetaData().SetEnumList(pin->GetEffectiveEnumList());
        }
    }
}

// Works from the back and, whenever the number of pins changes, starts again at the new end: if
// disconnecting index 4 of five pins removes two, the walk goes on at index 2.
void CUG::DisconnectAll()
{
    int i = static_cast<int>(pins_.size()) - 1;
    while (i >= 0) {
        const size_t before = pins_.size();
        if (i < static_cast<int>(pins_.size())) pins_[i]->DisconnectAll();
        if (pins_.size() != before)
            i = static_cast<int>(pins_.size()) - 1;
        else
            --i;
    }
}

CPlugIO4* CUG::FindLastSparePlug() const
{
    for (auto it = pins_.rbegin(); it != pins_.rend(); ++it) {
        // The search ends at the last spare pin, even if the cast then gives null.
        if ((*it)->IsSpare()) return dynamic_cast<CPlugIO4*>(*it);
    }
    return nullptr;
}

bool CUG::HighlightWiresTo(CUG* target)
{
    bool marked = false;
    for (IPlug* pin : pins_) {
        if (pin->GetDirection() != DR_OUT) continue;
        CObList& wires = pin->GetWires();
        for (POSITION pos = wires.GetHeadPosition(); pos;) {
            auto* wire = static_cast<CLine2*>(wires.GetNext(pos));
            // A wire may have no far end, so that is tested before its owner is asked for.
            if (wire->GetTo() && wire->GetTo()->GetOwner() == target) {
                wire->MarkFeedback();
                marked = true;
            }
        }
    }
    return marked;
}

void CUG::Delete()
{
    // Wires go first, while the pins that hold them exist. The base call comes last, and nothing
    // of the module is touched after it.
    DisconnectAll();
    CDocOb::Delete();
}
