/*
 * Holds what the engine knows of a module type and makes its processing, document and panel
 * objects through stored factories. Pins and parameters arrive by three routes: scanning a
 * temporary processing object, copying a static registration record, or reading an archive. All
 * three end in the same ordered maps, which the Find and ByPosition lookups read. A process-wide
 * table beside them maps a pin description back to the record that owns it, so an insertion into a
 * pin map has to be matched by a claim, and a deletion by an erase.
 */
#include "registry/Module_Info.h"

#include <mutex>
#include <unordered_map>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/FailedReadDiscard.h"
#include "platform/win/StringResources.h"
#include "registry/DocumentFactories.h"

IMPLEMENT_SERIAL(Module_Info, CObject, 1)

namespace {
CString WideId(const char* narrow)
{
    // A null ID becomes the empty string, since a string cannot be built from a null pointer.
    return CString(narrow ? narrow : "");
}

template <class Map>
typename Map::mapped_type::element_type* AtPosition(const Map& map, int n)
{
    // Position counts entries in key order and is not the key: with keys 0, 2 and 5, position 1
    // gives the entry of key 2, and position 3 gives null. The walk is linear in n.
    if (n < 0 || n >= static_cast<int>(map.size())) return nullptr;
    auto it = map.begin();
    std::advance(it, n);
    return it->second.get();
}

template <class Map>
typename Map::mapped_type::element_type* AtKey(const Map& map, int key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

// A string-table entry is at most 99 characters; a missing one is empty.
CString ResourceOrText(int id, const CString& text)
{
    // ID 0 means that no resource was given, so the stored text is used. A nonzero ID that the
    // string table lacks gives an empty string and does not fall back to the text.
    if (id == 0) return text;
    std::optional<std::u16string> entry = vn::win::FindStringResource(static_cast<uint32_t>(id));
    if (!entry) return CString();
    return CString(entry->substr(0, 99));
}
}  // namespace

Module_Info::Module_Info() = default;

// The entry counts as registered at once, though it has no factories and no pins until one of the
// InitFrom methods fills it.
Module_Info::Module_Info(const CString& id) : id_(id), registered_(true) {}

// The members are set before the body runs, which LearnPins relies on: it creates its temporary
// object through processingFactory_. A null document factory is replaced by the default one,
// whereas a null processing factory is kept and makes CreateDspObject answer null.
Module_Info::Module_Info(const CString& id, int nameResId, int groupResId, DocFactory documentFactory,
                         DspFactory processingFactory, int flags)
    : documentFactory_(documentFactory ? documentFactory : GetDefaultDocumentFactories().module),
      processingFactory_(processingFactory),
      id_(id),
      nameResId_(nameResId),
      groupResId_(groupResId),
      flags_(flags | MI_PINS_FROM_DSP),
      registered_(true)
{
    // Base-class factory on purpose: a subclass under construction learns
    // its pins later itself.
    Module_Info::LearnPins();
}

Module_Info::~Module_Info()
{
    ClearPinsAndParameters();
}

CObject* Module_Info::CreateGuiObject()
{
    return guiFactory_ ? guiFactory_(this) : nullptr;
}

ug_base* Module_Info::CreateDspObject()
{
    return processingFactory_ ? processingFactory_() : nullptr;
}

CUG* Module_Info::CreateDocObject()
{
    return documentFactory_ ? documentFactory_(this) : nullptr;
}

CString Module_Info::GetGroupName() const
{
    return ResourceOrText(groupResId_, groupText_);
}

CString Module_Info::GetName() const
{
    return ResourceOrText(nameResId_, nameText_);
}

InterfaceObject* Module_Info::FindPin(int index) const
{
    return AtKey(dspPins_, index);
}
InterfaceObject* Module_Info::FindGuiPin(int index) const
{
    return AtKey(guiPins_, index);
}
ParameterDescriptionRecord* Module_Info::FindParameter(int id) const
{
    return AtKey(parameters_, id);
}
InterfaceObject* Module_Info::GetPinByPosition(int n) const
{
    return AtPosition(dspPins_, n);
}
InterfaceObject* Module_Info::GetGuiPinByPosition(int n) const
{
    return AtPosition(guiPins_, n);
}
ParameterDescriptionRecord* Module_Info::GetParameterByPosition(int n) const
{
    return AtPosition(parameters_, n);
}

namespace {
// Which record owns each description. Records are made and read on the GUI
// thread; the lock keeps loads on other threads (tools, tests) apart. Made
// before the registry (PrepareSharedTables), so they outlive its records
// when the library unloads.
std::mutex& OwnersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const InterfaceObject*, Module_Info*>& DescriptionOwners()
{
    static std::unordered_map<const InterfaceObject*, Module_Info*> owners;
    return owners;
}
}  // namespace

void Module_Info::PrepareSharedTables()
{
    (void)OwnersMutex();
    (void)DescriptionOwners();
}

Module_Info* Module_Info::OwnerOf(const InterfaceObject* description)
{
    std::lock_guard<std::mutex> lock(OwnersMutex());
    auto& owners = DescriptionOwners();
    auto it = owners.find(description);
    return it == owners.end() ? nullptr : it->second;
}

// Overwrites an earlier owner of the same address, so callers claim only what they have just taken
// over.
void Module_Info::Claim(InterfaceObject* description)
{
    std::lock_guard<std::mutex> lock(OwnersMutex());
    DescriptionOwners()[description] = this;
}

// The map slot is made by the lookup itself, so a new ID costs one search. The record stays owned
// by the map; callers get a borrowed pointer.
ParameterDescriptionRecord* Module_Info::GetOrAddParameter(int id)
{
    auto& slot = parameters_[id];
    if (!slot) {
        slot = std::make_unique<ParameterDescriptionRecord>();
        slot->parameterId = id;
    }
    return slot.get();
}

// Copies the pin's fields into the parameter with the pin's parameter ID, creating it if needed. A
// second pin with the same ID overwrites the first one's values. The enum list is replaced only
// for DT_ENUM; for other types it stays as it was.
void Module_Info::AddParameterFromPin(InterfaceObject* pin)
{
    ParameterDescriptionRecord* record = GetOrAddParameter(pin->ParameterId());
    record->name = pin->Name();
    record->flags = static_cast<int32_t>((pin->Flags() & PARAMETER_FLAGS_FROM_PIN) | PARAMETER_PERSISTENT);
    record->datatype = pin->Datatype();
    record->defaultText = pin->Default();
    if (record->datatype == DT_ENUM) record->enumList = pin->Metadata();
}

void Module_Info::InsertDspPin(int key, std::unique_ptr<InterfaceObject> pin)
{
    // The raw pointer is taken first because the move empties the unique_ptr. Only a pin that
    // really entered the map is claimed; a refused one dies with the argument and must leave no
    // entry in the owner table.
    InterfaceObject* raw = pin.get();
    if (dspPins_.try_emplace(key, std::move(pin)).second) Claim(raw);
}

void Module_Info::InsertGuiPin(int key, std::unique_ptr<InterfaceObject> pin)
{
    InterfaceObject* raw = pin.get();
    if (guiPins_.try_emplace(key, std::move(pin)).second) Claim(raw);
}

void Module_Info::AddDspPins(InterfaceObjectList& pins)
{
    for (size_t i = 0; i < pins.size(); ++i) {
        std::unique_ptr<InterfaceObject> pin = std::move(pins[i]);
        // An empty slot is skipped but still uses up its number: a list of A, null, B gives pins 0
        // and 2, so pin numbers keep matching the class's own list.
        if (!pin) continue;
        const int index = static_cast<int>(i);
        pin->SetPinId(index);
        pin->ClearValueLocation();
        if (pin->IsUiCommunication(nullptr)) pin->AddFlags(IO_DSP_GUI_PIN);
        if (pin->IsStored(nullptr)) {
            // A negative parameter ID means none was assigned; stored pins then share parameter 0.
            if (pin->ParameterId() < 0) pin->SetParameterId(0);
            // Only the value field describes the parameter itself. A stored user-interface pin
            // with direction DR_IN gets its parameter ID but adds no parameter record.
            if (pin->ParameterField() == FT_VALUE && (!pin->IsUiCommunication(nullptr) || pin->Direction() != DR_IN))
                AddParameterFromPin(pin.get());
        }
        InsertDspPin(index, std::move(pin));
    }
    pins.clear();
}

void Module_Info::LearnPins()
{
    // The qualified call bypasses a subclass's override, so the pins come from processingFactory_
    // alone. The temporary object belongs to ScanDspPins from here on.
    ScanDspPins(Module_Info::CreateDspObject());
    dspPinsKnown_ = true;
}

void Module_Info::InitFromRecord(const ModuleRegistration& record)
{
    // Flags are added to those already set, while the ID and both factories are replaced, even by
    // null.
    flags_ |= record.flags;
    id_ = WideId(record.id);
    processingFactory_ = record.processingFactory;
    documentFactory_ = record.documentFactory;
    // A negative name resource leaves both the name and the group resource as they were; the
    // group's own value is not tested.
    if (record.nameResourceId >= 0) {
        nameResId_ = record.nameResourceId;
        groupResId_ = record.groupResourceId;
    }
    registered_ = true;
    // A null pin array counts as no pins, whatever pinCount says.
    for (int i = 0; i < record.pinCount && record.pins; ++i) {
        auto pin = std::make_unique<InterfaceObject>(i, record.pins[i]);
        if (record.pins[i].flags & IO_UI_COMMUNICATION) pin->AddFlags(IO_DSP_GUI_PIN);
        // Stored pins of a static record share parameter 0. The parameter is filled before the
        // insertion because the move gives the pin away.
        if (pin->IsStored(nullptr)) {
            pin->SetParameterId(0);
            if (pin->ParameterField() == FT_VALUE) AddParameterFromPin(pin.get());
        }
        InsertDspPin(i, std::move(pin));
    }
    dspPinsKnown_ = true;
}

// Differs from InitFromRecord in three ways: MI_STRUCTURE_VIEW is always added, a document factory
// already set is kept, and any IO_PATCH_STORE pin yields a parameter without a look at its
// parameter field.
void Module_Info::InitFromDspRecord(const DspModuleRegistration& record)
{
    flags_ |= record.flags | MI_STRUCTURE_VIEW;
    id_ = WideId(record.id);
    processingFactory_ = record.processingFactory;
    if (!documentFactory_) documentFactory_ = GetDefaultDocumentFactories().module;
    if (record.nameResourceId >= 0) {
        nameResId_ = record.nameResourceId;
        groupResId_ = record.groupResourceId;
    }
    registered_ = true;
    for (int i = 0; i < record.pinCount && record.pins; ++i) {
        auto pin = std::make_unique<InterfaceObject>(i, record.pins[i]);
        if (pin->Flags() & IO_PATCH_STORE) {
            pin->SetParameterId(0);
            AddParameterFromPin(pin.get());
        }
        InsertDspPin(i, std::move(pin));
    }
    dspPinsKnown_ = true;
}

void Module_Info::InitFromGuiModule(const GuiModuleDescription& description, GuiPinCallback pinCallback,
                                    GuiObjectFactory guiFactory)
{
    guiFactory_ = guiFactory;
    flags_ |= description.flags;
    id_ = WideId(description.id);
    const CString path(description.menuPath ? description.menuPath : u"");
    // The path splits at its first slash only: "Controls/Sliders/Knob" gives the group "Controls"
    // and the name "Sliders/Knob". Without a slash the whole path is the name and the group text
    // is untouched.
    const int slash = path.Find(u'/');
    if (slash < 0) {
        nameText_ = path;
    } else {
        groupText_ = path.Left(slash);
        nameText_ = path.Mid(slash + 1);
    }
    documentFactory_ = GetDefaultDocumentFactories().gui_module;
    // The pin count is not known beforehand: the callback is asked for 0, 1, 2 and so on until it
    // answers false. A null callback gives no pins.
    for (int i = 0; pinCallback; ++i) {
        PinDescription record;
        if (!pinCallback(i, &record)) break;
        auto pin = std::make_unique<InterfaceObject>(i, record);
        pin->AddFlags(IO_UI_COMMUNICATION);
        InsertGuiPin(i, std::move(pin));
    }
    guiPinsKnown_ = true;
}

void Module_Info::ClearPinsAndParameters()
{
    {
        // The table entries go while the pointers are still valid. Were one left behind, a later
        // description at the same address would seem to belong to this record.
        std::lock_guard<std::mutex> lock(OwnersMutex());
        auto& owners = DescriptionOwners();
        for (PinMap* map : {&dspPins_, &guiPins_})
            for (auto& [key, pin] : *map) owners.erase(pin.get());
        for (auto& pin : unmapped_) owners.erase(pin.get());
    }
    // Releasing before the clear avoids a double delete. The map keeps a null pointer in that slot
    // until clear() removes it.
    for (PinMap* map : {&dspPins_, &guiPins_})
        for (auto& [key, pin] : *map)
            if (IsMadeByFailedRead(pin.get())) (void)pin.release();  // the failed reader deletes it
    for (auto& pin : unmapped_)
        if (IsMadeByFailedRead(pin.get())) (void)pin.release();
    dspPins_.clear();
    guiPins_.clear();
    unmapped_.clear();
    parameters_.clear();
}

void Module_Info::Serialize(CArchive& ar)
{
    // The read branch must take the fields in exactly this order. Of a parameter only ID, data
    // type and flags are archived; name, default text and enum list are not, nor are the record's
    // own name and group texts or its known-pin marks.
    if (ar.IsStoring()) {
        ar << id_ << nameResId_ << groupResId_ << flags_;
        for (const PinMap* map : {&dspPins_, &guiPins_}) {
            ar << static_cast<int32_t>(map->size());
            for (const auto& [key, pin] : *map) ar.WriteObject(pin.get());
        }
        ar << static_cast<int32_t>(parameters_.size());
        for (const auto& [key, record] : parameters_) ar << record->parameterId << record->datatype << record->flags;
        return;
    }
    ar >> id_ >> nameResId_ >> groupResId_ >> flags_;
    for (PinMap* map : {&dspPins_, &guiPins_}) {
        int32_t count = 0;
        ar >> count;
        for (int32_t i = 0; i < count; ++i) {
            InterfaceObject* pin = nullptr;
            ar >> pin;
            // The archive hands out one object per stored description; one
            // that a record already holds (a repeated reference) is not
            // taken twice.
            if (!pin || OwnerOf(pin)) continue;
            // Claimed before it is placed, so a later reference to the same object is recognised
            // whether it landed in the map or in unmapped_.
            Claim(pin);
            // The key is the pin's own ID, not its place in the stream. If two different
            // descriptions carry ID 3, the first becomes pin 3 and the second goes to unmapped_,
            // where FindPin does not see it.
            auto [it, inserted] = map->try_emplace(pin->PinId(), nullptr);
            if (inserted)
                it->second.reset(pin);
            else
                unmapped_.emplace_back(pin);
        }
    }
    int32_t count = 0;
    ar >> count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0, datatype = 0, flags = 0;
        ar >> id >> datatype >> flags;
        // The first record of an ID wins. The test comes after all three values are read, so that
        // skipping a duplicate keeps the archive in step.
        if (parameters_.count(id)) continue;
        auto record = std::make_unique<ParameterDescriptionRecord>();
        record->parameterId = id;
        record->datatype = datatype;
        record->flags = flags;
        parameters_.emplace(id, std::move(record));
    }
}
