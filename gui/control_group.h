#pragma once
// How a sub-container's controls appear on its parent's panel:
//  - control_group: a view of the container's module visuals inside its
//    parent's view, owned by it, passing the focus as groups do;
//  - control_group_auto_size: the same sized to its content (the frames'
//    margins left out) and kept at its remembered place in the enclosing
//    panel view; shown or hidden by the container's "Controls on Parent"
//    (panel views) or "Controls on Module" (structure views). Hidden, it
//    paints nothing, is not hit, and its children are moved 10000 pixels
//    away so that their windows leave the visible area. It is the panel
//    object of the GUI module "Container", with four GUI pins.
// GUI thread only.

#include "gui/CMyView_base.h"
#include "parameters/GuiPinTypes.h"
#include "platform/mfc/CObject.h"

class Module_Info;
struct GuiModuleDescription;
struct PinDescription;

class control_group : public CMyView_base {
public:
    explicit control_group(CContainer* container);

    // The lowest child in tab order (highest with Shift), else the group.
    void SetFocus() override;
    // The children's minimum sizes at their top-left corners.
    CSize GetMinSize() override;
};

class control_group_auto_size : public control_group, public HasGuiPins, public CObject {
public:
    enum Pin : int {
        PN_CONTROLS_ON_PARENT_OUT = 0,
        PN_CONTROLS_ON_MODULE = 1,
        PN_CONTROLS_ON_PARENT = 2,
        PN_IGNORE_PROGRAM_CHANGE = 3,
    };
    // The x of a panel position never recorded.
    static constexpr int kNoPosition = -99999;
    // How far hidden children are moved.
    static constexpr int kHiddenOffset = 10000;
    // The frames' margin, left out of the content.
    static constexpr int kFrameMargin = 8;

    // position: the group's remembered origin in its enclosing panel view
    // (x kNoPosition: none yet); controls_on_parent: the container's setting.
    control_group_auto_size(CContainer* container, CPoint position, bool controls_on_parent);
    ~control_group_auto_size() override;

    // The GUI module "Container".
    static GuiModuleDescription* GetModuleInfo(GuiModuleDescription* out);
    static bool GetPinInfo(int index, PinDescription* out);
    static CObject* CreateInstance(Module_Info*);

    CPoint GetScrollOffset() const override { return content_offset_; }
    int GetViewMask() override { return kPanelView; }
    CVisualOb* HitTest(int x, int y, bool& found) override;
    void KeepChildInside(CVisualOb*) override {}
    CSize Measure(int available_width, int available_height) override;
    void Paint(CDC& dc) override;
    void InvalidateRect(CRect rect) override;
    void Open() override;
    void RemoveChild(CVisualOb* child) override;
    void OnChildRectChanged(CVisualOb* child) override;
    // 62 (the group moved in a panel view): the children follow back.
    void OnNotify(Notifier* sender, int code, void* data) override;

    bool IsShown() const { return visible_; }
    CPoint GetContentOffset() const { return content_offset_; }
    CPoint GetPanelPosition() const { return panel_position_; }

private:
    // Whether the group shows in the view it is in.
    bool WantsVisible();
    void UpdateVisibility();
    void SetVisible(bool visible);
    void UpdateLayout();
    void OnShowPinChanged();
    void OnControlsOnParentOutChanged();

    CPoint content_offset_;
    CPoint panel_position_;
    bool visible_ = true;
    bool in_layout_ = false;
    GuiPinOut<bool> controls_on_parent_out_;
    GuiPinIn<bool> controls_on_module_;
    GuiPinIn<bool> controls_on_parent_;
    GuiPinIn<bool> ignore_program_change_;
};
