#pragma once

// The pin of projects up to file version 110000: only its index in the
// module type's processing pin list, a value text and its wires are stored;
// everything else comes from the module type's description at that index.
// Created only by loading; read-only otherwise. GUI thread only.

#include "parameters/generic_parameter.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CObject.h"
#include "registry/IPlug.h"

#include <cstdint>

class CPlug2;
class InterfaceObject;

// A legacy pin as panel widgets see it: label, data type and notes of its
// description; no value of its own, and nothing can be set.
class CPlug2Parameter final : public generic_parameter {
public:
    explicit CPlug2Parameter(CPlug2& pin) : pin_(pin) {}
    CString GetValueText() override { return {}; }
    void SetValueText(const CString&) override {}
    CString GetLabel() override;
    void SetLabel(const CString&) override {}
    int GetDatatype() override;
    CString GetEnumList() override { return {}; }
    void GetHint(CString& hint) override;

private:
    CPlug2& pin_;
};

class CPlug2 : public CObject, public IPlug {
    DECLARE_SERIAL(CPlug2)

public:
    CPlug2() = default;
    ~CPlug2() override;

    // Load only: int16 pin index, the value text, and from file version 36 on
    // the wire list. Storing raises the archive exception.
    void Serialize(CArchive& ar) override;

    // Further operations of the legacy pin.
    virtual void LegacyHook1(void*) {}
    virtual void LegacyHook2(void*) {}
    virtual int LegacyQuery() { return 0; }
    virtual uint32_t GetDescriptionFlags();
    // The owner type's processing pin at the pin index, or the fallback
    // description (an audio input named "?") when there is none.
    virtual InterfaceObject* GetDescription();

    // IPlug
    bool HasEditableValue() override { return false; }
    bool IsAutoRenameActive() override;
    bool AcceptsAnotherWire() override { return true; }
    bool IsRemovable() override { return true; }
    bool ReservedQuery1() override;
    bool NeedsInitialValue() override;
    bool IgnorePatchChange() override;
    bool IsVisible() override { return true; }
    bool IsFilename() override;
    bool IsSpare() override { return true; }
    bool IsVariablePin() override;
    bool AutoRename() override;
    bool IsStored() override;
    bool IsHostControl() override;
    bool IsPolyphonic() override;
    bool IsPolyphonicGate() override;
    bool ReservedQuery2() override;
    int GetParameterId() override { return -1; }
    int GetParameterField() override { return -1; }
    CString GetHostControlName() override { return {}; }
    bool IsUiCommunication() override;
    bool IsDspGuiPin() override;
    bool IsDspAndUi() override;
    bool IsMinimised() override;
    bool AutoConfigureParameter() override;
    bool IsIoPlug() override;
    bool IsDirectionOpen() override;
    bool IsValueOutput() override;
    bool IsHidden() override { return m_hidden; }
    bool AutoDuplicate() override;
    bool ChecksListCompatibility() override;
    bool IsPrivate() override;
    bool IsAutoEnumList() override;
    bool IsConnectedTo(IPlug* other) override;
    CUG* GetOwner() override { return m_owner; }
    IPlug* GetFirstConnected() override;
    CString GetValueText() override { return m_valueText; }
    CString GetName() override;
    int GetDatatype() override;
    CString GetNotes() override;
    CString GetFileExtension() override { return {}; }
    int GetWireCount() override { return static_cast<int>(m_wires.GetCount()); }
    bool HasEnabledConnection() override { return false; }
    CString GetDefault() override { return m_valueText; }
    PinPosition GetPosition() override { return m_position; }
    CString GetEffectiveEnumList() override { return {}; }
    int GetDirection() override;
    UPlug* GetDspPlug() override { return nullptr; }
    CString GetDescriptionText() override { return {}; }
    ValueRange GetValueRange() override;
    CString GetUnitText() override { return {}; }
    CObList& GetWires() override { return m_wires; }
    CObject* GetCObject() override { return this; }
    void SetPosition(int, int) override {}
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    void SetDefault(const CString&) override {}
    void UpdateDefault(const CString&) override {}
    void SetName(const CString&) override {}
    void Hook1(int) override {}
    void SetOwner(CUG* owner) override { m_owner = owner; }
    void AddWire(CLine2*) override {}
    void OnRemoving() override {}
    void DisconnectGuiBinding() override {}
    void Attach(bool) override {}
    void RemoveWire(CLine2* wire) override;
    void OnWireRemoved() override {}
    void DisconnectAll() override;
    void NotifyWires(int, void*) override {}
    void Hook2(void*) override {}
    void NotifyUpstream(IPlug*, int) override {}
    void NotifyDownstream(IPlug*, int) override {}
    void ConnectGuiBinding() override {}
    IPlug* CreateDuplicate() override { return nullptr; }
    IPlugDescriptionDecorator* InsertDecorator(IPlugDescriptionDecorator*) override { return nullptr; }
    void RemoveDecorator(IPlugDescriptionDecorator*) override {}
    void Notify(int, void*) override {}
    int GetPlugId() override { return m_index; }
    void SetPlugId(int id) override { m_index = static_cast<int16_t>(id); }
    IPlug* FindConnectedWithDirection(int direction) override;
    generic_feature* GetGuiVariable() override { return nullptr; }
    generic_control* GetGuiControl() override { return nullptr; }
    bool IsOwnerHidingSpares() override;
    UPlug* GetOwnerDspPlug() override { return nullptr; }
    // A legacy pin keeps no decorators.
    IPlugDescriptionDecorator* InsertOwnDecorator(OwnDecorator, int) override { return nullptr; }

    // The pin offered to panel widgets; its listeners hear NOTIFY_GONE when
    // the pin goes.
    generic_parameter& AsParameter() { return m_parameter; }

private:
    bool m_hidden = false;
    PinPosition m_position;
    CString m_valueText;
    int16_t m_index = 0;
    CObList m_wires{10};  // of CLine2, not owned
    CUG* m_owner = nullptr;
    CPlug2Parameter m_parameter{*this};  // last: its listeners hear of the pin's end
};

// The description of legacy pins whose index lies outside their module's
// pin list: an audio input named "?".
InterfaceObject& FallbackPinDescription();
