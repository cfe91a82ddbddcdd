#pragma once
// The editor's root view: one window that is at the same time the root of
// the panel's tree of visual objects. It holds one child, the top
// container's panel view, and routes the window's painting (tile by
// tile), mouse, keyboard, context-menu, menu-command and tool-tip messages
// into the tree. Where no panel object paints, the window colour shows.
// GUI thread only.
//
// The host's window is a window of the display, not one of ours, so the
// view is a root of our window system (with its own pixels) that the
// presenter shows inside the host's window, rather than a child of it.

#include <cstdint>

#include "gui/CVarnolaViewBase.h"
#include "gui/ContextMenuBuilder.h"
#include "platform/gdi/CRect.h"
#include "platform/gdi/SystemColors.h"
#include "platform/wnd/CWnd.h"

class CVarnolaViewVST final : public CWnd, public CVarnolaViewBase {
public:
    // A root without a frame, shown at once; its children clip its painting.
    static constexpr vn::wnd::DWORD kStyle = vn::wnd::WS_POPUP | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPCHILDREN;
    // The context-menu builder's automatic items.
    static constexpr vn::wnd::UINT kFirstAutoCommand = ContextMenuBuilder::kFirstAutoCommand;
    static constexpr vn::wnd::UINT kLastAutoCommand = ContextMenuBuilder::kLastAutoCommand;
    // The colour behind the panel.
    static constexpr int kBackgroundColor = vn::gdi::COLOR_WINDOW;

    CVarnolaViewVST();
    ~CVarnolaViewVST() override;

    // The panel view's rectangle, then the window's; also before the window exists.
    void SetRect(const CRect& rect) override;
    // Makes the window at the view's rectangle, measures and places the
    // panel view in it and opens the tree; no window when it cannot be made.
    void Open() override;
    // Closes the tree and destroys the window; the panel view stays built
    // (DeleteOwnedChildren deletes it). Nothing when not open.
    void Close() override;
    bool IsWindowOpen() const noexcept { return m_hWnd != nullptr; }
    // The window colour under what the panel paints.
    void EraseTile(CDC& dc, const CRect& area) override;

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
    void OnKillFocus(CWnd* next) override;
    void OnContextMenu(CWnd* wnd, CPoint screen) override;
    bool OnCommand(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam) override;
    bool OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result) override;
    std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const override;

private:
    CRect ClientRect() const { return CRect(0, 0, GetRect().Width(), GetRect().Height()); }

    bool in_context_menu_ = false;
};
