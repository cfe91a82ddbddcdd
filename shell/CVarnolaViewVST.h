#pragma once
// The editor's root view: one window that is at the same time the root of
// the panel's tree of objects. It holds one child, the top container's
// panel view (a PanelTree), paints its background under it and routes the
// window's painting, mouse, keyboard, focus, context-menu, menu-command and
// tool-tip messages into it. GUI thread only.
//
// The host's window is a window of the display, not one of ours, so the
// view is a root of our window system (with its own pixels) that the
// presenter shows inside the host's window, rather than a child of it.

#include <cstdint>
#include <memory>

#include "gui/PanelTree.h"
#include "platform/gdi/CRect.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/CWnd.h"

// The visual-root half: the panel view it owns, the kind of view and the
// host's window.
class CVarnolaViewBase {
public:
    // View identifiers of document objects.
    static constexpr int32_t kPanelView = 128;
    static constexpr int32_t kStructureView = 256;

    virtual ~CVarnolaViewBase() = default;

    int32_t GetViewType() const noexcept { return view_type_; }
    // The view's only child; replaces (and deletes) the one held.
    void SetPanelView(std::unique_ptr<PanelTree> view) noexcept { panel_view_ = std::move(view); }
    PanelTree* GetPanelView() const noexcept { return panel_view_.get(); }
    // Deletes the children the view owns: the panel view goes.
    void DeleteOwnedChildren() noexcept { panel_view_.reset(); }
    CSize GetMinSize() const { return panel_view_ ? panel_view_->GetMinSize() : CSize(); }

    // The window the host gave the editor (an X11 Window id); not owned.
    void* GetHostWindow() const noexcept { return host_window_; }
    void SetHostWindow(void* window) noexcept { host_window_ = window; }

protected:
    std::unique_ptr<PanelTree> panel_view_;
    int32_t view_type_ = kStructureView;
    void* host_window_ = nullptr;
};

class CVarnolaViewVST final : public CWnd, public CVarnolaViewBase {
public:
    // A root without a frame, shown at once; its children clip its painting.
    static constexpr vn::wnd::DWORD kStyle = vn::wnd::WS_POPUP | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPCHILDREN;
    // Where the panel framework takes menu commands (the context-menu
    // builder's automatic items from kFirstAutoCommand on).
    static constexpr vn::wnd::UINT kFirstAutoCommand = 41301;
    static constexpr vn::wnd::UINT kLastAutoCommand = 42300;
    // The colour behind the panel (what the panel view fills with).
    static constexpr int kBackgroundColor = vn::gdi::COLOR_WINDOW;

    CVarnolaViewVST();
    ~CVarnolaViewVST() override;

    // The view's rectangle (0, 0, width, height); also before the window exists.
    const CRect& GetRect() const noexcept { return rect_; }
    void SetRect(const CRect& rect);

    // Makes the window at the view's rectangle, then places and opens the
    // panel view in it. False (and no window) when it cannot be made.
    bool Open();
    // Closes the panel view and destroys the window; the panel view stays
    // built (DeleteOwnedChildren deletes it). Nothing when not open.
    void Close();
    bool IsOpen() const noexcept { return m_hWnd != nullptr; }

    static bool IsMenuCommand(vn::wnd::UINT id) noexcept;

protected:
    void OnPaint() override;
    void OnDestroy() override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnLButtonUp(vn::wnd::UINT flags, CPoint point) override;
    void OnMouseMove(vn::wnd::UINT flags, CPoint point) override;
    void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnSetFocus(CWnd* old) override;
    void OnKillFocus(CWnd* next) override;
    void OnContextMenu(CWnd* wnd, CPoint screen) override;
    bool OnCommand(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam) override;
    bool OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result) override;
    std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const override;

private:
    void RouteKey(const PanelKey& key);
    CRect ClientRect() const { return CRect(0, 0, rect_.Width(), rect_.Height()); }

    CRect rect_;
    bool tree_open_ = false;
    // The click of the context menu being handled (client coordinates),
    // kept for the command it leads to.
    CPoint menu_point_;
    bool in_context_menu_ = false;
};
