/*
 * Innermost element of a pin's description chain. The queries defined here answer from five stored
 * fields or with a fixed value. Name and pin id can be changed in place, while data type,
 * direction and the minimised flag come from the constructor or from Serialize. Decorators outside
 * it pass on what they do not answer themselves; the chain ends here, so nothing is passed further
 * and GetInner answers null. Release ends the object's life.
 */
#pragma once
// A root description owned by its pin (pins a module plug-in adds at run
// time). Stores a new name and pin id in itself.
#include "document/DocumentCodes.h"
#include "platform/mfc/CObject.h"
#include "registry/IPlugDescriptionDecorator.h"

// IPlugDescriptionDecorator supplies the pin queries and CObject the archive support, so one
// object is both a chain element and something a CArchive can create and read.
class PlugDescriptionSelfContained : public IPlugDescriptionDecorator, public CObject {
    DECLARE_SERIAL(PlugDescriptionSelfContained)
public:
    // DECLARE_SERIAL needs this constructor: on loading, the archive makes an empty object first
    // and Serialize then fills the fields.
    PlugDescriptionSelfContained() = default;
    ~PlugDescriptionSelfContained() override;
    // The values are taken as given, without a range check on id, data type or direction.
    PlugDescriptionSelfContained(int pinId, const CString& name, int datatype, int direction, bool minimised)
        : pinId_(pinId), minimised_(minimised), name_(name), datatype_(datatype), direction_(direction)
    {}

    bool HasEditableValue(IPlug* p) override;
    bool IsAutoRenameActive(IPlug*) override { return false; }
    bool AcceptsAnotherWire(IPlug*) override { return true; }
    bool IsRemovable(IPlug*) override { return false; }
    bool ReservedQuery1(IPlug*) override { return false; }
    bool NeedsInitialValue(IPlug*) override { return false; }
    bool IgnorePatchChange(IPlug*) override { return false; }
    // Visibility is the inverse of the minimised flag, so this and IsMinimised cannot disagree.
    bool IsVisible(IPlug*) override { return !minimised_; }
    bool IsFilename(IPlug*) override { return false; }
    bool IsSpare(IPlug*) override { return false; }
    bool IsVariablePin(IPlug*) override { return false; }
    bool AutoRename(IPlug*) override { return false; }
    // Plug_decorator_sdk2::Attach ties only stored outputs to patch memory, so with this answer a
    // pin stays untied unless a decorator further out says otherwise.
    bool IsStored(IPlug*) override { return false; }
    bool IsHostControl(IPlug*) override { return false; }
    bool IsPolyphonic(IPlug*) override { return false; }
    bool IsPolyphonicGate(IPlug*) override { return false; }
    bool ReservedQuery2(IPlug*) override { return false; }
    // A negative id means no parameter. Plug_decorator_sdk2 hands it on unchanged and does not put
    // its own id in its place.
    int GetParameterId(IPlug*) override { return -1; }
    int GetParameterField(IPlug*) override { return -1; }
    CString GetHostControlName(IPlug*) override { return CString(); }
    // Together with IsDspGuiPin this lets Plug_decorator_default hand its value to the pin's GUI
    // variable; if either were false it would return early.
    bool IsUiCommunication(IPlug*) override { return true; }
    bool IsDspGuiPin(IPlug*) override { return true; }
    bool IsDspAndUi(IPlug*) override { return false; }
    bool IsMinimised(IPlug*) override { return minimised_; }
    bool AutoConfigureParameter(IPlug*) override { return false; }
    bool IsIoPlug(IPlug*) override { return false; }
    bool IsDirectionOpen(IPlug*) override { return false; }
    bool IsValueOutput(IPlug*) override { return false; }
    bool AutoDuplicate(IPlug*) override { return false; }
    bool ChecksListCompatibility(IPlug*) override { return false; }
    bool IsPrivate(IPlug*) override { return false; }
    bool IsAutoEnumList(IPlug*) override { return false; }
    bool ReservedQuery3(IPlug*) override { return false; }
    bool ReservedQuery4(IPlug*) override { return false; }
    CString GetValueText(IPlug*) override { return CString(); }
    CString GetName(IPlug*) override { return name_; }
    int GetDatatype(IPlug*) override { return datatype_; }
    CString GetNotes(IPlug*) override { return CString(); }
    CString GetFileExtension(IPlug*) override { return CString(); }
    // Plug_decorator_default compares its own value with the inner answer, and removes itself when
    // the two are equal.
    CString GetDefault(IPlug*) override { return CString(); }
    std::pair<int, int> ReservedPair(IPlug*) override { return {0, 0}; }
    CString GetEnumList(IPlug*) override { return CString(); }
    int GetDirection(IPlug*) override { return direction_; }
    UPlug* GetDspPlug(IPlug*) override { return nullptr; }
    CString GetDescriptionText(IPlug*) override { return CString(); }
    ValueRange GetValueRange(IPlug*) override { return {10, 0, 10, 0}; }
    CString GetUnitText(IPlug*) override { return CString(); }
    // The conversion to the CObject base may change the address, because the class has two bases;
    // a raw cast of the interface pointer would skip that step.
    CObject* GetCObject() override { return this; }
    void SetDefault(IPlug* p, const CString& text) override;
    void UpdateDefault(IPlug* p, const CString& text) override;
    void SetName(IPlug*, const CString& text) override { name_ = text; }
    void Hook1(IPlug*, int) override {}
    void Hook2(IPlug*, int) override {}
    void OnWireAdded(IPlug*, CLine2*) override {}
    void OnRemoving(IPlug*) override {}
    void DisconnectGuiBinding(IPlug*) override {}
    // The object must have been made with new, and the caller may not use the pointer after this
    // call.
    void Release(IPlug*) override { delete this; }
    void Attach(IPlug*, bool) override {}
    void Hook3(IPlug*, int) override {}
    void Hook4(IPlug*, int) override {}
    void Hook5(IPlug*) override {}
    void Hook6(IPlug*, int, int) override {}
    void ConnectGuiBinding(IPlug*) override {}
    int GetPlugId(IPlug*) override { return pinId_; }
    void SetPlugId(IPlug*, int id) override { pinId_ = id; }
    generic_feature* GetGuiVariable(IPlug*) override { return nullptr; }
    generic_control* GetGuiControl(IPlug*) override { return nullptr; }
    int GetDecoratorOrder() override { return DECORATOR_ORDER_ROOT; }
    IPlugDescriptionDecorator* GetInner() override { return nullptr; }
    // Ignored, because a root has no place for an inner element.
    void SetInner(IPlugDescriptionDecorator*) override {}

    // Both directions: pin id, minimised byte, name, data type, direction.
    void Serialize(CArchive& ar) override;

private:
    // The initial values hold for a default-constructed object until Serialize or a setter
    // replaces them; -1 stands for no id yet.
    int32_t pinId_ = -1;
    bool minimised_ = false;
    CString name_;
    int32_t datatype_ = DT_FLOAT;
    int32_t direction_ = DR_IN;
};
