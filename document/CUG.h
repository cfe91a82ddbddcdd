#pragma once
// The document side of one module: owns its pins, keeps its name, rectangle
// and disabled flag, creates its processing object when the engine is built.
// GUI thread only.
#include <vector>

#include "document/CDocOb.h"
#include "engine/Refreshable.h"
#include "parameters/GuiPinTypes.h"
#include "parameters/MetaData.h"
#include "parameters/variable.h"

class IPlug;
class CPlug4;
class CPlugIO4;
class IPlugDescriptionDecorator;
class InterfaceObject;
class Plug_decorator_sdk2;
class UPlug;
class ug_base;
class ug_container;

class CUG : public CDocOb, public Refreshable {
    DECLARE_SERIAL(CUG)
public:
    CUG();
    // Creates one pin per description of the type: GUI pins first, then
    // processing pins, each in key order.
    explicit CUG(Module_Info* type);
    ~CUG() override;

    // The default document factory.
    static CUG* CreateInstance(Module_Info* type);

    // CDocOb
    void Serialize(CArchive& ar) override;
    void Attach(bool loaded) override;
    void OnMenuCommand(int, int) override {}
    void Delete() override;
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    void OffsetRect(int viewKind, int dx, int dy) override;
    CString GetTitle() override { return name_.GetValue(); }
    // Carries the module's name to panel objects.
    GuiPinOut<CString>& GetTitlePin() { return title_pin_; }
    std::vector<int> GetPinEnumValues(int pin_id, size_t limit) override;
    CString GetPinText(const CString& name) override;
    void SetTitle(const CString& title) override;
    void RelinkModuleInfo(bool loaded) override;
    void ReceiveMessage(int id, my_input_stream& stream) override;
    // has_features: property 0 is "Short Name", the module's name.
    bool GetFeature(int32_t index, FeatureInfo& info) override;
    void OnFeatureEdited(generic_feature* feature) override;
    // In a panel view: a frame, a title and the face; in a structure view:
    // its framed window. Nothing unless the type shows in that view.
    void CreateVisuals(CVisualOb* parent, GuiPinOwnerMap* owners) override;

    // Added virtual operations.
    // The module's panel face inside the visual; nothing in the base.
    virtual void CreatePanelObject(CVisualOb*, GuiPinOwnerMap*) {}
    virtual bool ShowTitleOnPanel();
    virtual CString GetAutoEnumList(IPlug* pin, const CString& list);
    virtual ug_base* CreateDspModule();
    // A second processing object that the module builds beside the one
    // CreateDspModule made (the return half of a module that closes a loop),
    // or null. The graph builder puts it into the same container, gives it
    // plugs from this module and then calls LinkDspPartner; the container
    // owns it from then on.
    virtual ug_base* CreateDspPartner() { return nullptr; }
    virtual void LinkDspPartner() {}
    virtual void RemovePlug(IPlug* pin);
    virtual void OnPlugsChanged();
    virtual void PassPlugValueToDsp(IPlug* pin);
    virtual void OnPlugNotify(IPlug* pin, IPlug* origin, int event);
    virtual void OnConnect(IPlug*) {}
    virtual void OnDisconnect(IPlug*) {}
    virtual void BindPlugVariable(int, Plug_decorator_sdk2*) {}
    virtual void ForgetDspModule() { dsp_ = nullptr; }
    virtual bool IsDisabled();
    virtual void PublishDspInfo();
    virtual bool IsGuiControlModule() { return false; }

    // Pins.
    IPlug* CreatePlug(InterfaceObject* description);
    // Ordered insert; sends NOTIFY_CHILD_CHANGED on the parent.
    void AddPlug(IPlug* pin);
    IPlug* FindPlugByName(const CString& name) const;
    IPlug* FindPlugById(int id) const;
    IPlug* FindPlugByKind(int direction, int datatype, int n) const;
    int GetPlugIndex(IPlug* pin) const;
    IPlug* GetPlug(int index) const;
    int GetPlugCount() const { return static_cast<int>(pins_.size()); }
    const std::vector<IPlug*>& Plugs() const { return pins_; }
    int GetDspPlugIndex(IPlug* pin);
    UPlug* GetDspPlug(IPlug* pin);
    CString GetPath();
    // Posts a user-interface notification to the processing object and to
    // each of its voice copies.
    void NotifyDspClones(int code, int value);
    void UpdateAutoEnumLists();
    void DisconnectAll();
    CPlugIO4* FindLastSparePlug() const;
    bool HighlightWiresTo(CUG* target);

    ug_base* GetDspModule() const { return dsp_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    bool IsOwnDisabled() const { return disabled_; }

protected:
    // Inserts keeping PlugSortsBefore order; sets the owner.
    void InsertPlugOrdered(IPlug* pin);
    // Deletes every pin from the last one.
    void DeleteAllPlugs();

    ug_base* dsp_ = nullptr;    // owned by the processing container
    std::vector<IPlug*> pins_;  // owned
    // The module's name; edits through it reach OnFeatureEdited.
    variable_addin<CString, MetaData_none> name_{this};
    // The name for panel objects.
    GuiPinOut<CString> title_pin_;
    bool disabled_ = false;
    DocRect rect_;  // structure view
};
