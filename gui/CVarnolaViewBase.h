#pragma once
// The root of every panel tree: a window-backed object with exactly one
// child, the panel view of the top container, owned through the tree
// (VOF_OWNED: DeleteOwnedChildren deletes it). It answers the skin named
// "default", its own window as the host of menus and dialogs, and its view
// kind. The editor's view (shell) adds the window. GUI thread only.

#include <cstdint>

#include "document/GuiPinBinding.h"
#include "gui/CWndOb.h"

class CVarnolaViewBase : public CWndOb {
public:
    CVarnolaViewBase();
    ~CVarnolaViewBase() override;

    // The skin named "default" (or the skin list's fallback).
    SkinInfo* GetSkin() override;
    // Over the single panel view: AddChild stores it there.
    std::unique_ptr<VisualIterator> NewChildIterator() override;
    CWnd* GetHostWnd() override { return GetWnd(); }
    int GetViewMask() override { return view_type_; }
    // The panel view's minimum size; (0, 0) without one.
    CSize GetMinSize() override;

    CVisualOb* GetPanelView() const { return panel_view_; }

    // The owners of GUI pins of every panel built in this view, by module
    // handle, and the relays their joining made; emptied when the view
    // closes.
    GuiPinOwnerMap& GuiPinOwners() { return gui_pin_owners_; }
    GuiPinRelays& GuiRelays() { return gui_relays_; }
    // Forgets the owners and relays (the relays go first).
    void ForgetGuiPins();

    // The window the host gave the editor (an X11 Window id); not owned.
    void* GetHostWindow() const noexcept { return host_window_; }
    void SetHostWindow(void* window) noexcept { host_window_ = window; }

protected:
    CVisualOb* panel_view_ = nullptr;  // owned through the tree
    int32_t view_type_ = kStructureView;
    void* host_window_ = nullptr;
    GuiPinOwnerMap gui_pin_owners_;
    GuiPinRelays gui_relays_;
};
