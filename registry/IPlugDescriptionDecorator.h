/*
 * Declares the questions, setters and events that a pin hands to its chain of descriptions. Each
 * element either answers or leaves the matter to the one it reaches through GetInner, down to a
 * root that has no inner element. One root serves many pins, so it takes the pin as an argument
 * and keeps no state of a pin. A new operation must be added to every implementing class, since
 * the operations are pure virtual.
 */
#pragma once
// The description interface of a pin: every property of a pin that is not
// wiring comes from a chain of these objects, ending in the module type's
// pin description. Each query takes the pin it answers for (the context pin)
// so that descriptions further out in the chain are honoured. GUI thread.
#include <utility>

#include "platform/text/CString.h"
#include "registry/ValueRange.h"

// Forward declarations are enough, as these types appear only as pointers; the interface stays
// free of document and engine headers.
class IPlug;
class CLine2;
class CObject;
class UPlug;
class generic_feature;
class generic_control;

class IPlugDescriptionDecorator {
public:
    virtual bool HasEditableValue(IPlug* p) = 0;
    virtual bool IsAutoRenameActive(IPlug* p) = 0;
    virtual bool AcceptsAnotherWire(IPlug* p) = 0;
    virtual bool IsRemovable(IPlug* p) = 0;
    virtual bool ReservedQuery1(IPlug* p) = 0;
    virtual bool NeedsInitialValue(IPlug* p) = 0;
    virtual bool IgnorePatchChange(IPlug* p) = 0;
    virtual bool IsVisible(IPlug* p) = 0;
    virtual bool IsFilename(IPlug* p) = 0;
    virtual bool IsSpare(IPlug* p) = 0;
    virtual bool IsVariablePin(IPlug* p) = 0;
    virtual bool AutoRename(IPlug* p) = 0;
    virtual bool IsStored(IPlug* p) = 0;
    virtual bool IsHostControl(IPlug* p) = 0;
    virtual bool IsPolyphonic(IPlug* p) = 0;
    virtual bool IsPolyphonicGate(IPlug* p) = 0;
    virtual bool ReservedQuery2(IPlug* p) = 0;
    virtual int GetParameterId(IPlug* p) = 0;
    virtual int GetParameterField(IPlug* p) = 0;
    virtual CString GetHostControlName(IPlug* p) = 0;
    virtual bool IsUiCommunication(IPlug* p) = 0;
    virtual bool IsDspGuiPin(IPlug* p) = 0;
    virtual bool IsDspAndUi(IPlug* p) = 0;
    virtual bool IsMinimised(IPlug* p) = 0;
    virtual bool AutoConfigureParameter(IPlug* p) = 0;
    virtual bool IsIoPlug(IPlug* p) = 0;
    virtual bool IsDirectionOpen(IPlug* p) = 0;
    virtual bool IsValueOutput(IPlug* p) = 0;
    virtual bool AutoDuplicate(IPlug* p) = 0;
    virtual bool ChecksListCompatibility(IPlug* p) = 0;
    virtual bool IsPrivate(IPlug* p) = 0;
    virtual bool IsAutoEnumList(IPlug* p) = 0;
    virtual bool ReservedQuery3(IPlug* p) = 0;
    virtual bool ReservedQuery4(IPlug* p) = 0;
    virtual CString GetValueText(IPlug* p) = 0;
    virtual CString GetName(IPlug* p) = 0;
    virtual int GetDatatype(IPlug* p) = 0;
    virtual CString GetNotes(IPlug* p) = 0;
    virtual CString GetFileExtension(IPlug* p) = 0;
    virtual CString GetDefault(IPlug* p) = 0;
    // The root answers a pair of zeros.
    virtual std::pair<int, int> ReservedPair(IPlug* p) = 0;
    virtual CString GetEnumList(IPlug* p) = 0;
    virtual int GetDirection(IPlug* p) = 0;
    virtual UPlug* GetDspPlug(IPlug* p) = 0;
    virtual CString GetDescriptionText(IPlug* p) = 0;
    virtual ValueRange GetValueRange(IPlug* p) = 0;
    virtual CString GetUnitText(IPlug* p) = 0;
    // Takes no pin, because the answer is the element itself seen as a CObject and does not depend
    // on who asks.
    virtual CObject* GetCObject() = 0;
    // The setters must not write into a shared root, or every pin of the type would change. The
    // root asks the pin for a decorator of its own and stores the value there.
    virtual void SetDefault(IPlug* p, const CString& text) = 0;
    virtual void UpdateDefault(IPlug* p, const CString& text) = 0;
    virtual void SetName(IPlug* p, const CString& text) = 0;
    virtual void Hook1(IPlug* p, int value) = 0;
    virtual void Hook2(IPlug* p, int value) = 0;
    virtual void OnWireAdded(IPlug* p, CLine2* wire) = 0;
    virtual void OnRemoving(IPlug* p) = 0;
    virtual void DisconnectGuiBinding(IPlug* p) = 0;
    // Passes the call inward, then frees this element when the pin owns it.
    virtual void Release(IPlug* p) = 0;
    virtual void Attach(IPlug* p, bool loaded) = 0;
    virtual void Hook3(IPlug* p, int value) = 0;
    virtual void Hook4(IPlug* p, int value) = 0;
    virtual void Hook5(IPlug* p) = 0;
    virtual void Hook6(IPlug* p, int a, int b) = 0;
    virtual void ConnectGuiBinding(IPlug* p) = 0;
    virtual int GetPlugId(IPlug* p) = 0;
    // The id follows the same rule: one that differs from the root's goes into a decorator.
    virtual void SetPlugId(IPlug* p, int id) = 0;
    virtual generic_feature* GetGuiVariable(IPlug* p) = 0;
    virtual generic_control* GetGuiControl(IPlug* p) = 0;
    // Chains are kept in ascending order; roots answer 100.
    virtual int GetDecoratorOrder() = 0;
    // Virtual, so that deleting an element through this interface runs the destructor of its real
    // class.
    virtual ~IPlugDescriptionDecorator() = default;
    // Null at the root, which ends a walk along the chain.
    virtual IPlugDescriptionDecorator* GetInner() = 0;
    virtual void SetInner(IPlugDescriptionDecorator* inner) = 0;
};

// An element that belongs in front of a root needs a smaller number; with ascending order, 50
// comes before 100.
inline constexpr int DECORATOR_ORDER_ROOT = 100;
