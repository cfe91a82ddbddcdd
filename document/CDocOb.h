#pragma once
// Base of every object of the project document: modules, containers, wires.
// Gives each object its module type, parent container, selection flag,
// handle, listeners and idle calls. GUI thread only.
#include <cstdint>

#include "document/DocRect.h"
#include "document/GuiPinBinding.h"
#include "document/IdleClient.h"
#include "document/Notifier.h"
#include "document/UniqueSnowflake.h"
#include "parameters/has_features.h"
#include "platform/mfc/CObject.h"
#include "platform/text/CString.h"

class CArchive;
class CContainer;
class CPatchManager;
class CVarnolaDocBase;
class CVisualOb;
class Module_Info;

// Files up to this version store no document-object part: modules and wires
// read theirs (and a module its rectangle) only from later versions.
inline constexpr std::int32_t kDocObPartVersion = 36;

class CDocOb : public CObject, public Notifier, public has_features, public ui_msg_target, public IdleClient {
    DECLARE_SERIAL(CDocOb)
public:
    // Archive creation: no type until loading fills it.
    CDocOb();
    explicit CDocOb(Module_Info* type);
    CDocOb(const CDocOb&) = delete;
    CDocOb& operator=(const CDocOb&) = delete;
    ~CDocOb() override;

    void Serialize(CArchive& ar) override;
    // Enters the object into the document's handle map under its loaded handle.
    virtual void RegisterHandle(bool importing);
    // After a load (true) or an insertion by code (false): a new object gets
    // a fresh handle.
    virtual void Attach(bool loaded);
    virtual void Unused1(int) {}
    virtual CVarnolaDocBase* GetDocument();
    // Asks for a property view (ignored by the runtime document).
    virtual void GetDescription();
    // The caption of that view: the type's name, then " 'title'" when the
    // title differs from it.
    CString GetDescriptionCaption();
    virtual void OnMenuCommand(int, int) {}
    virtual DocRect GetViewPlacement(int viewKind);
    virtual void SetViewPlacement(int, int, int, int, int) {}
    // Builds the object's panel inside the host visual; nothing in the base.
    virtual void CreatePanelView(CVisualOb*) {}
    // Makes the object's visuals as children of the view's visual and
    // enters the objects that carry GUI pins in owners; nothing in the base.
    virtual void CreateVisuals(CVisualOb*, GuiPinOwnerMap*) {}
    virtual void Unused2(int) {}
    virtual void BuildContextMenu(void*, void*, int, int) {}
    // Takes the object out of its container, destroys it and frees its handle.
    virtual void Delete();
    virtual void OpenView() {}
    virtual void SetContainer(CContainer* parent) { parent_ = parent; }
    virtual void LinkToContainer(CContainer* parent);
    virtual DocRect GetRect(int viewKind);
    virtual void SetRect(int, const DocRect&) {}
    virtual void OffsetRect(int, int, int) {}
    virtual CString GetTitle();
    virtual void SetTitle(const CString&) {}
    virtual void Unused3(int) {}
    virtual void SetChildrenSelected(bool, CDocOb*) {}
    virtual void SetSelected(bool flag, bool exclusive);
    // The type's flag word; 0 for an object without a type.
    virtual int GetModuleFlags();
    virtual DocPoint GetViewScroll(int viewKind);
    // Points the object at the registry's record for its type's ID.
    virtual void RelinkModuleInfo(bool loaded);
    virtual CPatchManager* GetPatchManager();

    // ui_msg_target / IdleClient
    void ReceiveMessage(int, my_input_stream&) override {}
    bool OnIdle() override { return false; }

    void SetDocumentModified();
    void AddToIdleList();
    void RemoveFromIdleList();

    Module_Info* GetType() const { return type_; }
    void SetType(Module_Info* type) { type_ = type; }
    CContainer* GetParent() const { return parent_; }
    bool IsSelected() const { return selected_; }

protected:
    uint8_t viewFlag_ = 0;  // unused by the document model
    bool selected_ = false;
    Module_Info* type_ = nullptr;   // not owned
    CContainer* parent_ = nullptr;  // not owned; null at the root
};
