#pragma once
// The description of one pin of a module type: the root of every document
// pin's description chain. Owned by its module type record (or by an
// InterfaceObjectList); never by a pin.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PinTypes.h"
#include "platform/mfc/CObject.h"
#include "registry/IPlugDescriptionDecorator.h"

class CArchive;
class CObList;
struct PinDescription;
struct PinRecord;

class InterfaceObject : public IPlugDescriptionDecorator, public CObject {
    DECLARE_SERIAL(InterfaceObject)
public:
    // Archive creation: empty texts, pin id -1; the rest comes from loading.
    InterfaceObject();
    // Built-in pin list of a processing class. valueType is not kept.
    InterfaceObject(void* valueLocation, int valueType, const CString& name, int direction, int datatype,
                    const CString& defaultText, const CString& metadata, uint32_t flags, const CString& notes,
                    void* bufferLocation = nullptr);
    // A static registration record and its pin index: no locations, no
    // notes, the record's parameter field.
    InterfaceObject(int pinIndex, const PinDescription& record);
    // A pin of a module description and its pin id: no locations, no notes,
    // parameter id -1, parameter field 0.
    InterfaceObject(int pinIndex, const PinRecord& record);
    InterfaceObject(const InterfaceObject&) = delete;
    InterfaceObject& operator=(const InterfaceObject&) = delete;
    ~InterfaceObject() override = default;

    // Accessors used without a pin.
    int Direction() const { return direction_; }
    int Datatype() const { return datatype_; }
    const CString& Name() const { return name_; }
    const CString& Default() const { return default_; }
    const CString& Metadata() const { return metadata_; }
    const CString& Notes() const { return notes_; }
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    void AddFlags(uint32_t flags) { flags_ |= flags; }
    int PinId() const { return pinId_; }
    void SetPinId(int id) { pinId_ = id; }
    int ParameterId() const { return parameterId_; }
    void SetParameterId(int id) { parameterId_ = id; }
    int ParameterField() const { return parameterField_; }
    void SetParameterField(int field) { parameterField_ = field; }
    const CString& HostControlName() const { return hostControlName_; }
    void SetHostControlName(const CString& name) { hostControlName_ = name; }
    void* ValueLocation() const { return valueLocation_; }
    void ClearValueLocation() { valueLocation_ = nullptr; }
    void* BufferLocation() const { return bufferLocation_; }
    bool IsNonLinearInput() const { return (flags_ & IO_LINEAR_INPUT) == 0; }

    // A copy that the pin owns and releases with itself (a pin whose
    // registered module type no longer describes it).
    InterfaceObject* CloneOwnedByPin() const;
    bool IsOwnedByPin() const { return ownedByPin_; }

    // Description interface (context pin p).
    bool HasEditableValue(IPlug* p) override;
    bool IsAutoRenameActive(IPlug* p) override;
    bool AcceptsAnotherWire(IPlug* p) override;
    bool IsRemovable(IPlug* p) override;
    bool ReservedQuery1(IPlug*) override { return false; }
    bool NeedsInitialValue(IPlug* p) override;
    bool IgnorePatchChange(IPlug*) override { return flags_ & IO_IGNORE_PATCH_CHANGE; }
    bool IsVisible(IPlug* p) override;
    bool IsFilename(IPlug*) override { return flags_ & IO_FILENAME; }
    bool IsSpare(IPlug* p) override;
    bool IsVariablePin(IPlug*) override { return flags_ & IO_VARIABLE_PIN; }
    bool AutoRename(IPlug*) override { return flags_ & IO_AUTO_RENAME; }
    bool IsStored(IPlug*) override { return flags_ & (IO_PATCH_STORE | IO_DSP_AND_UI); }
    bool IsHostControl(IPlug*) override { return flags_ & IO_HOST_CONNECT; }
    bool IsPolyphonic(IPlug*) override { return flags_ & IO_POLYPHONIC; }
    bool IsPolyphonicGate(IPlug*) override { return flags_ & IO_POLYPHONIC_GATE; }
    bool ReservedQuery2(IPlug*) override { return false; }
    int GetParameterId(IPlug*) override { return parameterId_; }
    int GetParameterField(IPlug*) override { return parameterField_; }
    CString GetHostControlName(IPlug*) override { return hostControlName_; }
    bool IsUiCommunication(IPlug*) override { return flags_ & IO_UI_COMMUNICATION; }
    bool IsDspGuiPin(IPlug*) override { return flags_ & IO_DSP_GUI_PIN; }
    bool IsDspAndUi(IPlug*) override
    {
        return (flags_ & (IO_UI_COMMUNICATION | IO_DSP_AND_UI)) == (IO_UI_COMMUNICATION | IO_DSP_AND_UI);
    }
    bool IsMinimised(IPlug*) override { return flags_ & IO_MINIMISED; }
    bool AutoConfigureParameter(IPlug*) override { return flags_ & IO_AUTO_CONFIGURE_PARAMETER; }
    bool IsIoPlug(IPlug*) override { return false; }
    bool IsDirectionOpen(IPlug*) override { return false; }
    bool IsValueOutput(IPlug*) override { return flags_ & IO_VALUE_OUTPUT; }
    bool AutoDuplicate(IPlug*) override { return flags_ & IO_AUTO_DUPLICATE; }
    bool ChecksListCompatibility(IPlug*) override { return (flags_ & IO_NO_LIST_CHECK) == 0; }
    bool IsPrivate(IPlug*) override { return flags_ & IO_PRIVATE; }
    bool IsAutoEnumList(IPlug* p) override;
    bool ReservedQuery3(IPlug*) override { return false; }
    bool ReservedQuery4(IPlug*) override { return false; }
    CString GetValueText(IPlug* p) override;
    CString GetName(IPlug*) override { return name_; }
    int GetDatatype(IPlug*) override { return datatype_; }
    CString GetNotes(IPlug*) override { return notes_; }
    CString GetFileExtension(IPlug* p) override;
    CString GetDefault(IPlug*) override { return default_; }
    std::pair<int, int> ReservedPair(IPlug*) override { return {0, 0}; }
    CString GetEnumList(IPlug*) override { return metadata_; }
    int GetDirection(IPlug*) override { return direction_; }
    UPlug* GetDspPlug(IPlug* p) override;
    CString GetDescriptionText(IPlug*) override { return notes_; }
    ValueRange GetValueRange(IPlug*) override { return ParseValueRange(metadata_); }
    CString GetUnitText(IPlug*) override;
    CObject* GetCObject() override { return this; }
    void SetDefault(IPlug* p, const CString& text) override;
    void UpdateDefault(IPlug* p, const CString& text) override;
    void SetName(IPlug* p, const CString& text) override;
    void Hook1(IPlug*, int) override {}
    void Hook2(IPlug*, int) override {}
    void OnWireAdded(IPlug*, CLine2*) override {}
    void OnRemoving(IPlug*) override {}
    void DisconnectGuiBinding(IPlug*) override {}
    // Belongs to its module type, unless it is a pin's own copy.
    void Release(IPlug*) override
    {
        if (ownedByPin_) delete this;
    }
    void Attach(IPlug*, bool) override {}
    void Hook3(IPlug*, int) override {}
    void Hook4(IPlug*, int) override {}
    void Hook5(IPlug*) override {}
    void Hook6(IPlug*, int, int) override {}
    void ConnectGuiBinding(IPlug*) override {}
    int GetPlugId(IPlug*) override { return pinId_; }
    void SetPlugId(IPlug* p, int id) override;
    generic_feature* GetGuiVariable(IPlug*) override { return nullptr; }
    generic_control* GetGuiControl(IPlug*) override { return nullptr; }
    int GetDecoratorOrder() override { return DECORATOR_ORDER_ROOT; }
    IPlugDescriptionDecorator* GetInner() override { return nullptr; }
    void SetInner(IPlugDescriptionDecorator*) override {}

    // Five further operations: a shared empty object list, three that do
    // nothing, and one answering 100.
    virtual CObList* GetSharedEmptyList();
    virtual void Extra1() {}
    virtual void Extra2() {}
    virtual void Extra3() {}
    virtual int Extra4() { return 100; }

    // Archive form, no version gate: direction, name, default, metadata,
    // flags, data type, pin id, parameter id, parameter field, host-control
    // name. Notes and locations are not archived.
    void Serialize(CArchive& ar) override;

private:
    void ApplyAudioInputRule();

    void* bufferLocation_ = nullptr;
    int32_t direction_ = DR_IN;
    CString notes_;
    CString name_;
    CString default_;
    CString metadata_;
    uint32_t flags_ = 0;
    int32_t datatype_ = DT_ENUM;
    void* valueLocation_ = nullptr;
    int32_t pinId_ = -1;
    int32_t parameterId_ = -1;
    int32_t parameterField_ = FT_VALUE;
    CString hostControlName_;
    bool ownedByPin_ = false;  // not archived
};

// The pin list of a processing class; owns its descriptions.
using InterfaceObjectList = std::vector<std::unique_ptr<InterfaceObject>>;
