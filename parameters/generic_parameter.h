#pragma once
// The value interface panel widgets use to show and edit one value without
// knowing its class: the value as text, its datatype, enumeration list,
// label and hint, and three derived views (a normalised 0..1 position, the
// text of a normalised position, a display text). Listeners are told
// NOTIFY_VALUE when the value changes, NOTIFY_PARAMETER_CHANGED when another
// property changes and NOTIFY_GONE when the parameter goes away. GUI thread.

#include "document/Notifier.h"
#include "engine/PinTypes.h"
#include "platform/text/CString.h"

class generic_parameter : public Notifier {
public:
    generic_parameter() = default;
    // Sends NOTIFY_GONE once to every listener entry. The implementing class
    // is already gone by then, so listeners must not call back into it.
    ~generic_parameter() override;

    // DT_ENUM: the value's position in the list (EnumValueToNormalized);
    // DT_DOUBLE: the value x 0.1 (0..10 V -> 0..1); DT_BOOL: 1 for the value
    // text "1", else 0; any other datatype: 0.
    virtual float GetNormalized();
    // DT_ENUM: the entry at floor((n - 0.00001) x normalized), computed in
    // single precision and kept inside the list, written as decimal text;
    // DT_BOOL: "1" above 0.5, else "0"; any other datatype: nothing.
    virtual void SetNormalized(float normalized);

    // Whether widgets may write the value.
    virtual bool IsEditable() { return true; }
    virtual CString GetValueText() = 0;
    // DT_ENUM: the text of the entry at min(int(n x normalized), n - 1);
    // DT_BOOL: "true" above 0.5, else "false"; otherwise the value text.
    virtual CString NormalizedToText(float normalized);
    // DT_ENUM: EnumValueToText of the value; DT_BOOL: "true" for "1", else
    // "false"; otherwise the value text.
    virtual CString GetDisplayText();
    virtual void SetValueText(const CString& text) = 0;
    virtual CString GetLabel() = 0;
    virtual void SetLabel(const CString& label) = 0;
    virtual int GetDatatype() = 0;
    virtual CString GetEnumList() = 0;
    // First and last entries of the list (not the smallest and largest).
    virtual int GetEnumMinimum();
    virtual int GetEnumMaximum();
    virtual void GetHint(CString& hint) = 0;

    // For the implementing classes, after a change.
    void NotifyValueChanged() { Notify(NOTIFY_VALUE, nullptr); }
    void NotifyValueChangedFlagged() { Notify(NOTIFY_VALUE, reinterpret_cast<void*>(1)); }
    void NotifyOtherChange() { Notify(NOTIFY_PARAMETER_CHANGED, nullptr); }
};
