#pragma once
// A module that holds modules and wires. The document's root container holds
// the top container (the whole patch); containers nest. Owns its children
// and, at the root or when it holds a patch automator, a patch manager.
// GUI thread only.
#include <cstdint>
#include <vector>

#include "document/CUG_with_patches.h"
#include "platform/mfc/CObList.h"

class CPatchManager;
class CLine2;
class IPlug;
class ug_base;
class ug_container;

class CContainer : public CUG_with_patches {
    DECLARE_SERIAL(CContainer)
public:
    CContainer();
    explicit CContainer(Module_Info* type);
    ~CContainer() override;

    static CUG* CreateInstance(Module_Info* type);

    // Children. Modules stand at the front, wires at the back.
    void AddChild(CDocOb* child);
    void InsertChild(CDocOb* child);
    // Sends NOTIFY_GONE on the child and takes it out of the list; a child
    // that is not in the list is left alone.
    void RemoveChild(CDocOb* child);
    // Destroys the children from the back (wires first).
    void DeleteChildren();
    CObList& Children() { return children_; }
    POSITION GetFirstModulePosition();
    CUG* GetNextModule(POSITION& position);
    // A new wire between the pins, added and attached; null for a pin wired
    // to itself.
    CLine2* Connect(IPlug* a, IPlug* b);
    // The child with MI_IO_MODULE, made from "IO Mod" when missing; null
    // when that type is not registered.
    CUG* EnsureIOModule();
    bool HasPatchAutomator();
    bool HasPatchAutomatorInChain();
    bool CanMergeIntoParent();
    bool IgnoresProgramChange();
    int CountAudioPlugs(int direction);
    IPlug* FindMidiInPlug();
    IPlug* FindMidiOutPlug();
    // Only while the container has a processing object: a message with one
    // int32 to it over the audio master's GUI-to-audio queue.
    void SendDspMessage(const char* id, int32_t value);
    void SetControlsOnParent(bool on);
    bool GetControlsOnParent() const { return controlsOnParent_; }
    void SetViewOrigin(int viewKind, int x, int y);
    void SetPanelGroupPosition(int x, int y) { groupPosition_ = {x, y}; }
    DocPoint GetPanelGroupPosition() const { return groupPosition_; }
    const CString& GetSkinName() const { return skinName_; }
    bool IsHideSpare() const { return hideSpare_; }
    void SetHideSpare(bool hide) { hideSpare_ = hide; }
    void SetDocument(CVarnolaDocBase* document) { document_ = document; }
    CPatchManager* GetOwnPatchManager() const { return patchManager_; }
    void SetPatchManager(CPatchManager* manager);
    int32_t GetOpenViews() const { return openViews_; }

    // CDocOb / CUG
    void Serialize(CArchive& ar) override;
    CVarnolaDocBase* GetDocument() override;
    CPatchManager* GetPatchManager() override;
    void LinkToContainer(CContainer* parent) override;
    void RelinkModuleInfo(bool loaded) override;
    void RegisterHandle(bool importing) override;
    void Attach(bool loaded) override;
    DocRect GetViewPlacement(int viewKind) override;
    void SetViewPlacement(int viewKind, int left, int top, int right, int bottom) override;
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    void OffsetRect(int viewKind, int dx, int dy) override;
    DocPoint GetViewScroll(int viewKind) override;
    void SetChildrenSelected(bool flag, CDocOb* except) override;
    void ForgetDspModule() override;
    // The panel: decorators, the view and the modules' visuals (through the
    // panel layer's builder).
    void CreatePanelView(CVisualOb* host) override;
    // The panel group in the parent's view, when it shows there.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    void CreateVisuals(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    void PublishDspInfo() override;

    // Programs (through the patch manager).
    int GetProgram() override;
    void SetProgram(int program) override;
    CString GetProgramName() override;
    CString GetProgramNameIndexed(int index) override;
    void SetProgramName(const CString& name) override;
    void OnProgramsChanged() override { NotifyProgramsChanged(); }
    void CopyCurrentProgram(int first, int last) override;
    // The patch value block of one program (program true) or the bank. The
    // bytes stay valid until the next call or the container's destruction.
    int GetChunk(void** data, bool program) override;
    // Applies a block from the host; a damaged block changes nothing.
    int SetChunk(const void* data, int size, bool program) override;
    int32_t GetUniqueId() override;

private:
    // After a load: makes the links between pins and wires, and between
    // boundary partners, agree in both directions.
    void RepairLoadedLinks();
    bool AcceptLoadedChild(CDocOb* child);
    // Makes the container's own patch memory when it has none, taking over
    // from the enclosing patch memory the parameters of everything inside it.
    void TakeOwnPatchManager();

    int32_t openViews_ = 0;
    CVarnolaDocBase* document_ = nullptr;  // root container only; not owned
    DocRect panelPlacement_{30, 30, 530, 330};
    DocRect structurePlacement_{0, 0, 500, 400};
    DocRect panelRect_;
    DocPoint groupPosition_{-99999, -99999};
    DocPoint panelOrigin_;
    DocPoint structureOrigin_;
    CString skinName_;
    CObList children_{10};
    // Bumped whenever a child leaves the list: a walk over a snapshot of the
    // list needs to search it again only after a removal.
    uint64_t childRemovals_ = 0;
    // The child DeleteChildren has taken off the list and is deleting: its
    // destructor's RemoveChild has nothing to search for.
    CDocOb* deletingChild_ = nullptr;
    bool hideSpare_ = false;
    bool controlsOnParent_ = false;
    CPatchManager* patchManager_ = nullptr;  // owned
    std::vector<uint8_t> chunk_;             // the last GetChunk's bytes
};
