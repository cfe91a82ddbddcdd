#pragma once
// A pin on a container boundary. The container's pin and the matching pin
// of its IO module inside are partners; they take direction and data type
// from their first wire and pass notifications, lists and ranges through
// the boundary. GUI thread only.
#include "document/CPlug4.h"

class CPlugIO4 : public CPlug4 {
    DECLARE_SERIAL(CPlugIO4)
public:
    CPlugIO4() = default;
    CPlugIO4(CUG* owner, IPlugDescriptionDecorator* description) : CPlug4(owner, description) {}
    ~CPlugIO4() override;

    bool IsRemovable() override { return IsSpare(); }
    bool IsSpare() override;
    bool IsVariablePin() override { return true; }
    bool AutoDuplicate() override { return true; }
    bool IsUiCommunication() override;
    bool IsIoPlug() override { return true; }
    bool IsDirectionOpen() override;
    int GetDatatype() override { return datatype_; }
    CString GetFileExtension() override;
    CString GetEffectiveEnumList() override;
    int GetDirection() override { return direction_; }
    ValueRange GetValueRange() override;
    void SetName(const CString& text) override;
    void AddWire(CLine2* wire) override;
    void OnRemoving() override;
    IPlug* FindConnectedWithDirection(int direction) override;
    generic_feature* GetGuiVariable() override;
    generic_control* GetGuiControl() override { return nullptr; }

    // Archive form: the pin part, direction and data type as 16-bit values,
    // then the partner (a CPlugIO4 or null).
    void Serialize(CArchive& ar) override;

    // Pairs this pin with the last spare pin on the other side of the
    // boundary (the container of an IO module, or a container's IO module).
    CPlugIO4* EnsurePartner();
    CPlugIO4* GetPartner() const { return partner_; }
    // After a load: drops a partner link that is not returned.
    void DropOneWayPartner();

protected:
    void NotifyStep(IPlug* origin, int event, bool downstream, std::vector<IPlug*>& next) override;

private:
    void LinkPartner(CPlugIO4* other);

    CPlugIO4* partner_ = nullptr;  // not owned; two-way
    int32_t direction_ = 0;
    int32_t datatype_ = 5;
};
