/*
 * Answers a pin's queries from the data registered for its type. Derived answers go back through
 * the context pin instead of reading the fields directly, so a decorator that changes, say, the
 * data type also changes every answer built on it. Setters leave the shared fields alone and put a
 * differing value into a decorator of the pin. The object is filled by a constructor or by
 * Serialize.
 */
#include "registry/InterfaceObject.h"

#include "engine/PinDescription.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"
#include "registry/PinRecord.h"

// Lets an archive create the object by class through the default constructor; 1 is the schema
// number.
IMPLEMENT_SERIAL(InterfaceObject, CObject, 1)

namespace {
CString TextOf(const char16_t* text)
{
    // Registration records may leave a text null, which becomes an empty string here.
    return CString(text ? text : u"");
}
}  // namespace

InterfaceObject::InterfaceObject() = default;

InterfaceObject::InterfaceObject(void* valueLocation, int, const CString& name, int direction, int datatype,
                                 const CString& defaultText, const CString& metadata, uint32_t flags,
                                 const CString& notes, void* bufferLocation)
    : bufferLocation_(bufferLocation),
      direction_(direction),
      notes_(notes),
      name_(name),
      default_(defaultText),
      metadata_(metadata),
      flags_(flags),
      datatype_(datatype),
      valueLocation_(valueLocation)
{
    ApplyAudioInputRule();
    // This pin list has no separate host-control name, so the pin's own name serves as one.
    if (flags_ & IO_HOST_CONNECT) hostControlName_ = name_;
}

InterfaceObject::InterfaceObject(int pinIndex, const PinDescription& record)
    : direction_(record.direction),
      name_(TextOf(record.name)),
      default_(TextOf(record.default_text)),
      metadata_(TextOf(record.enum_list)),
      flags_(record.flags),
      datatype_(record.datatype),
      pinId_(pinIndex),
      parameterField_(record.parameter_field)
{
    ApplyAudioInputRule();
}

InterfaceObject::InterfaceObject(int pinIndex, const PinRecord& record)
    : direction_(record.direction),
      name_(record.name),
      default_(record.defaultText),
      metadata_(record.metadata),
      flags_(static_cast<uint32_t>(record.flags)),
      datatype_(record.datatype),
      pinId_(pinIndex),
      hostControlName_(record.hostControlName)
{
    ApplyAudioInputRule();
}

void InterfaceObject::ApplyAudioInputRule()
{
    // A sample input that states neither kind counts as nonlinear: flags of 0 gain
    // IO_AUDIO_NONLINEAR, while IO_LINEAR_INPUT alone stays as it is. SetFlags and loading do not
    // apply this rule.
    if (direction_ == DR_IN && datatype_ == DT_FSAMPLE && (flags_ & (IO_AUDIO_NONLINEAR | IO_LINEAR_INPUT)) == 0)
        flags_ |= IO_AUDIO_NONLINEAR;
}

InterfaceObject* InterfaceObject::CloneOwnedByPin() const
{
    auto* copy = new InterfaceObject();
    // Neither location is carried over: this one is cleared here, and valueLocation_ keeps its
    // null default.
    copy->bufferLocation_ = nullptr;
    copy->direction_ = direction_;
    copy->notes_ = notes_;
    copy->name_ = name_;
    copy->default_ = default_;
    copy->metadata_ = metadata_;
    copy->flags_ = flags_;
    copy->datatype_ = datatype_;
    copy->pinId_ = pinId_;
    copy->parameterId_ = parameterId_;
    copy->parameterField_ = parameterField_;
    copy->hostControlName_ = hostControlName_;
    // Makes Release delete the copy; without the mark Release does nothing and the copy would stay
    // allocated.
    copy->ownedByPin_ = true;
    return copy;
}

bool InterfaceObject::HasEditableValue(IPlug* p)
{
    if (p->GetDatatype() == DT_MIDI) return false;
    if (p->IsHidden() || p->IsSpare()) return false;
    // On a DSP-GUI pin the direction is read the other way round, so there a DR_OUT pin is the one
    // that receives a value.
    const bool receives = p->IsDspGuiPin() ? p->GetDirection() == DR_OUT : p->GetDirection() == DR_IN;
    return receives || (flags_ & IO_VALUE_OUTPUT);
}

bool InterfaceObject::IsAutoRenameActive(IPlug* p)
{
    return p->AutoRename() && !p->IsSpare();
}

bool InterfaceObject::AcceptsAnotherWire(IPlug* p)
{
    const int type = p->GetDatatype();
    // Sample and MIDI pins and all outputs take any number of wires; an input of another type
    // takes one.
    return p->GetWireCount() == 0 || type == DT_FSAMPLE || type == DT_MIDI || p->GetDirection() == DR_OUT;
}

bool InterfaceObject::IsRemovable(IPlug* p)
{
    return p->AutoDuplicate() && p->GetWireCount() == 0;
}

bool InterfaceObject::NeedsInitialValue(IPlug* p)
{
    // An input needs a value when no enabled connection supplies it; the other two cases need one
    // even when wired.
    return (p->GetDirection() == DR_IN && !p->HasEnabledConnection()) || p->IsDspAndUi() || (flags_ & IO_VALUE_OUTPUT);
}

bool InterfaceObject::IsVisible(IPlug* p)
{
    // Tested first, so that a pin with a wire stays visible whatever its flags say.
    if (p->GetWireCount() > 0) return true;
    if ((flags_ & IO_HIDE_WITH_SPARE) && p->IsOwnerHidingSpares()) return false;
    if (p->IsMinimised() || p->IsHidden()) return false;
    if (p->IsPrivate() || (flags_ & IO_NO_AUTOMATION)) return false;
    return true;
}

bool InterfaceObject::IsSpare(IPlug* p)
{
    // An auto-duplicating pin is spare until its first wire arrives, the same condition that makes
    // it removable.
    return p->AutoDuplicate() && p->GetWireCount() == 0;
}

bool InterfaceObject::IsAutoEnumList(IPlug* p)
{
    if (p->GetDatatype() != DT_ENUM) return false;
    // UI pins announce an automatic list by flag, the others by metadata that is exactly {AUTO}.
    if (p->IsUiCommunication()) return (flags_ & IO_AUTO_ENUM_LIST) != 0;
    return metadata_ == u"{AUTO}";
}

CString InterfaceObject::GetValueText(IPlug* p)
{
    return p->GetDefault();
}

CString InterfaceObject::GetFileExtension(IPlug* p)
{
    // For a file name pin the enum list text holds the extension.
    return p->IsFilename() ? p->GetEffectiveEnumList() : CString();
}

UPlug* InterfaceObject::GetDspPlug(IPlug* p)
{
    return p->GetOwnerDspPlug();
}

CString InterfaceObject::GetUnitText(IPlug* p)
{
    return p->GetDatatype() == DT_FSAMPLE ? CString(u"Volts") : CString();
}

void InterfaceObject::SetDefault(IPlug* p, const CString& text)
{
    // A text equal to the shared default needs no decorator: with a default of 5, setting 5 does
    // nothing and setting 7 adds one. The change is dropped when the pin takes no decorators.
    if (text == default_) return;
    if (auto* own = p->InsertOwnDecorator(OwnDecorator::OWN_DEFAULT, 0)) own->SetDefault(p, text);
}

void InterfaceObject::UpdateDefault(IPlug* p, const CString& text)
{
    if (text == default_) return;
    if (auto* own = p->InsertOwnDecorator(OwnDecorator::OWN_DEFAULT, 0)) own->UpdateDefault(p, text);
}

void InterfaceObject::SetName(IPlug* p, const CString& text)
{
    if (text == name_) return;
    if (auto* own = p->InsertOwnDecorator(OwnDecorator::OWN_NAME, 0)) own->SetName(p, text);
}

void InterfaceObject::SetPlugId(IPlug* p, int id)
{
    if (id == pinId_) return;
    // The id is handed over at insertion, so the returned decorator needs no further call.
    p->InsertOwnDecorator(OwnDecorator::OWN_PIN_ID, id);
}

CObList* InterfaceObject::GetSharedEmptyList()
{
    // One list for all callers; anything added to it would show up for every one of them.
    static CObList empty;
    return &empty;
}

void InterfaceObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order must match the reading branch below field by field, as nothing in the archive
        // marks where a field starts.
        ar << direction_ << name_ << default_ << metadata_ << flags_ << datatype_ << pinId_ << parameterId_
           << parameterField_ << hostControlName_;
    } else {
        ar >> direction_ >> name_ >> default_ >> metadata_ >> flags_ >> datatype_ >> pinId_ >> parameterId_ >>
            parameterField_ >> hostControlName_;
        // Addresses mean nothing after a reload, so they are cleared instead of stored.
        valueLocation_ = nullptr;
        bufferLocation_ = nullptr;
    }
}
