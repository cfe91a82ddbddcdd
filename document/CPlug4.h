#pragma once
// The main pin implementation: wiring, notifications along the wires,
// automatic duplication of spare pins and the order of pins in a module.
// Pins belong to their module; wires belong to their container and are only
// referenced here. GUI thread only.
#include <vector>

#include "document/Notifier.h"
#include "document/PlugDescriptionDecorator.h"
#include "platform/mfc/CObList.h"
#include "registry/IPlug.h"

class InterfaceObject;

class CPlug4 : public IPlug, public PlugDescriptionDecorator, public Notifier {
    DECLARE_SERIAL(CPlug4)
public:
    // Archive creation: no owner, no description (loading supplies them).
    CPlug4();
    CPlug4(CUG* owner, IPlugDescriptionDecorator* description);
    ~CPlug4() override;

    bool HasEditableValue() override;
    bool IsAutoRenameActive() override;
    bool AcceptsAnotherWire() override;
    bool IsRemovable() override;
    bool ReservedQuery1() override;
    bool NeedsInitialValue() override;
    bool IgnorePatchChange() override;
    bool IsVisible() override;
    bool IsFilename() override;
    bool IsSpare() override;
    bool IsVariablePin() override;
    bool AutoRename() override;
    bool IsStored() override;
    bool IsHostControl() override;
    bool IsPolyphonic() override;
    bool IsPolyphonicGate() override;
    bool ReservedQuery2() override;
    int GetParameterId() override;
    int GetParameterField() override;
    CString GetHostControlName() override;
    bool IsUiCommunication() override;
    bool IsDspGuiPin() override;
    bool IsDspAndUi() override;
    bool IsMinimised() override;
    bool AutoConfigureParameter() override;
    bool IsIoPlug() override;
    bool IsDirectionOpen() override;
    bool IsValueOutput() override;
    bool IsHidden() override { return hidden_; }
    bool AutoDuplicate() override;
    bool ChecksListCompatibility() override;
    bool IsPrivate() override;
    bool IsAutoEnumList() override;
    bool IsConnectedTo(IPlug* other) override;
    CUG* GetOwner() override { return owner_; }
    IPlug* GetFirstConnected() override;
    CString GetValueText() override;
    CString GetName() override;
    int GetDatatype() override;
    CString GetNotes() override;
    CString GetFileExtension() override;
    int GetWireCount() override;
    bool HasEnabledConnection() override;
    CString GetDefault() override;
    PinPosition GetPosition() override { return position_; }
    CString GetEffectiveEnumList() override;
    int GetDirection() override;
    UPlug* GetDspPlug() override;
    CString GetDescriptionText() override;
    ValueRange GetValueRange() override;
    CString GetUnitText() override;
    CObList& GetWires() override { return wires_; }
    CObject* GetCObject() override { return this; }
    void SetPosition(int x, int y) override;
    void SetHidden(bool hidden) override { hidden_ = hidden; }
    void SetDefault(const CString& text) override;
    void UpdateDefault(const CString& text) override;
    void SetName(const CString& text) override;
    void Hook1(int value) override;
    void SetOwner(CUG* owner) override { owner_ = owner; }
    void AddWire(CLine2* wire) override;
    void OnRemoving() override;
    void DisconnectGuiBinding() override;
    void Attach(bool loaded) override;
    void RemoveWire(CLine2* wire) override;
    void OnWireRemoved() override;
    void DisconnectAll() override;
    void NotifyWires(int code, void* data) override;
    void Hook2(void*) override {}
    void NotifyUpstream(IPlug* origin, int event) override;
    void NotifyDownstream(IPlug* origin, int event) override;
    void ConnectGuiBinding() override;
    IPlug* CreateDuplicate() override;
    IPlugDescriptionDecorator* InsertDecorator(IPlugDescriptionDecorator* decorator) override;
    void RemoveDecorator(IPlugDescriptionDecorator* decorator) override;
    void Notify(int code, void* data) override;
    int GetPlugId() override;
    void SetPlugId(int id) override;
    IPlug* FindConnectedWithDirection(int direction) override;
    generic_feature* GetGuiVariable() override;
    generic_control* GetGuiControl() override;
    bool IsOwnerHidingSpares() override;
    UPlug* GetOwnerDspPlug() override;
    IPlugDescriptionDecorator* InsertOwnDecorator(OwnDecorator kind, int pinId) override;

    // Archive form: the chain's first element, then the wire list.
    void Serialize(CArchive& ar) override;

    // Pin order inside a module: boundary pins last, GUI pins first (unless
    // the type takes its pins from the processing class), then by pin id.
    static bool PlugSortsBefore(IPlug* a, IPlug* b);
    // After a load: points the innermost chain element at the registered
    // type's description with the same id. Always true.
    bool RelinkDescription();
    // While the outermost sweep lives, descriptions that pins replace by
    // their own copies and that no record holds are collected; the sweep
    // deletes them when it ends. For the relink of a whole loaded tree.
    class OrphanDescriptionSweep {
    public:
        OrphanDescriptionSweep() noexcept;
        ~OrphanDescriptionSweep();
        OrphanDescriptionSweep(const OrphanDescriptionSweep&) = delete;
        OrphanDescriptionSweep& operator=(const OrphanDescriptionSweep&) = delete;

    private:
        bool active_;
        std::vector<InterfaceObject*> orphans_;
    };

    // The head of the description chain and its innermost element.
    IPlugDescriptionDecorator* FirstDescription() const { return inner_; }
    IPlugDescriptionDecorator* InnermostDescription() const;

    // The other end of a wire, seen from this pin.
    IPlug* OtherEnd(CLine2* wire);

    // After relinking: a root from an archived record copy becomes the pin's own.
    void KeepDescriptionAlive(IPlugDescriptionDecorator* front);
    // A description this pin no longer uses goes to the active sweep when no
    // record holds it.
    static void NoteReplacedDescription(InterfaceObject* description);
    // After a load: forgets listed wires that do not end at this pin.
    void DropForeignWires();

protected:
    // The walk shared by NotifyUpstream and NotifyDownstream; each pin is
    // visited once, so wired loops through containers end.
    void WalkWires(IPlug* origin, int event, bool downstream);
    // One step of that walk: deliver to the owner, or name the next pins.
    virtual void NotifyStep(IPlug* origin, int event, bool downstream, std::vector<IPlug*>& next);
    // The far ends of the wires that leave (downstream) or enter this pin.
    void CollectWireEnds(bool downstream, std::vector<IPlug*>& next);

private:
    CUG* owner_ = nullptr;
    CObList wires_{10};
    PinPosition position_;
    bool hidden_ = false;
};
