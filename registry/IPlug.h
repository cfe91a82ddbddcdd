#pragma once
// A pin of a document module. Everything except wires, owner, position and
// the hidden flag comes from the pin's description chain. GUI thread.
#include <utility>

#include "platform/text/CString.h"
#include "registry/ValueRange.h"

class CUG;
class CLine2;
class CObject;
class CObList;
class UPlug;
class generic_feature;
class generic_control;
class IPlugDescriptionDecorator;

// The decorators a pin adds for a value of its own.
enum class OwnDecorator { OWN_DEFAULT, OWN_NAME, OWN_PIN_ID };

struct PinPosition {
    int x = 0;
    int y = 0;
    bool operator==(const PinPosition&) const = default;
};

class IPlug {
public:
    virtual bool HasEditableValue() = 0;
    virtual bool IsAutoRenameActive() = 0;
    virtual bool AcceptsAnotherWire() = 0;
    virtual bool IsRemovable() = 0;
    virtual bool ReservedQuery1() = 0;
    virtual bool NeedsInitialValue() = 0;
    virtual bool IgnorePatchChange() = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsFilename() = 0;
    virtual bool IsSpare() = 0;
    virtual bool IsVariablePin() = 0;
    virtual bool AutoRename() = 0;
    virtual bool IsStored() = 0;
    virtual bool IsHostControl() = 0;
    virtual bool IsPolyphonic() = 0;
    virtual bool IsPolyphonicGate() = 0;
    virtual bool ReservedQuery2() = 0;
    virtual int GetParameterId() = 0;
    virtual int GetParameterField() = 0;
    virtual CString GetHostControlName() = 0;
    virtual bool IsUiCommunication() = 0;
    virtual bool IsDspGuiPin() = 0;
    virtual bool IsDspAndUi() = 0;
    virtual bool IsMinimised() = 0;
    virtual bool AutoConfigureParameter() = 0;
    virtual bool IsIoPlug() = 0;
    virtual bool IsDirectionOpen() = 0;
    virtual bool IsValueOutput() = 0;
    virtual bool IsHidden() = 0;
    virtual bool AutoDuplicate() = 0;
    virtual bool ChecksListCompatibility() = 0;
    virtual bool IsPrivate() = 0;
    virtual bool IsAutoEnumList() = 0;
    virtual bool IsConnectedTo(IPlug* other) = 0;
    virtual CUG* GetOwner() = 0;
    virtual IPlug* GetFirstConnected() = 0;
    virtual CString GetValueText() = 0;
    virtual CString GetName() = 0;
    virtual int GetDatatype() = 0;
    virtual CString GetNotes() = 0;
    virtual CString GetFileExtension() = 0;
    virtual int GetWireCount() = 0;
    virtual bool HasEnabledConnection() = 0;
    virtual CString GetDefault() = 0;
    virtual PinPosition GetPosition() = 0;
    virtual CString GetEffectiveEnumList() = 0;
    virtual int GetDirection() = 0;
    virtual UPlug* GetDspPlug() = 0;
    virtual CString GetDescriptionText() = 0;
    virtual ValueRange GetValueRange() = 0;
    virtual CString GetUnitText() = 0;
    virtual CObList& GetWires() = 0;
    virtual CObject* GetCObject() = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual void SetDefault(const CString& text) = 0;
    virtual void UpdateDefault(const CString& text) = 0;
    virtual void SetName(const CString& text) = 0;
    virtual void Hook1(int value) = 0;
    virtual void SetOwner(CUG* owner) = 0;
    virtual void AddWire(CLine2* wire) = 0;
    virtual void OnRemoving() = 0;
    virtual void DisconnectGuiBinding() = 0;
    virtual void Attach(bool loaded) = 0;
    virtual void RemoveWire(CLine2* wire) = 0;
    virtual void OnWireRemoved() = 0;
    virtual void DisconnectAll() = 0;
    virtual void NotifyWires(int code, void* data) = 0;
    virtual void Hook2(void* argument) = 0;
    virtual void NotifyUpstream(IPlug* origin, int event) = 0;
    virtual void NotifyDownstream(IPlug* origin, int event) = 0;
    virtual void ConnectGuiBinding() = 0;
    virtual IPlug* CreateDuplicate() = 0;
    virtual IPlugDescriptionDecorator* InsertDecorator(IPlugDescriptionDecorator* decorator) = 0;
    virtual void RemoveDecorator(IPlugDescriptionDecorator* decorator) = 0;
    virtual void Notify(int code, void* data) = 0;
    virtual int GetPlugId() = 0;
    virtual void SetPlugId(int id) = 0;
    virtual IPlug* FindConnectedWithDirection(int direction) = 0;
    virtual generic_feature* GetGuiVariable() = 0;
    virtual generic_control* GetGuiControl() = 0;

    // What a pin's shared description asks of the pin: the description lives
    // in its module type record and knows no document class.
    // True when the owner is a container that hides its spare pins.
    virtual bool IsOwnerHidingSpares() = 0;
    // The owner's processing plug of this pin; null without one.
    virtual UPlug* GetOwnerDspPlug() = 0;
    // Puts a new decorator of the kind in front of the chain and answers it;
    // null when the pin takes no decorators. pinId is for OWN_PIN_ID.
    virtual IPlugDescriptionDecorator* InsertOwnDecorator(OwnDecorator kind, int pinId) = 0;

    virtual ~IPlug() = default;
};
