#pragma once
// The panel object that owns a window: the editor's root view, the
// scrolling wrapper, the native widgets and the hosted editors' client
// windows. A concrete class derives from CWnd (first) and CWndOb; GetWnd
// finds the window part. CWndOb turns the tree's requests into window
// calls (invalidation, capture, focus, stacking, placement) and is where
// window messages enter the tree: its window's handlers call the routing
// operations below. Without a window (not made yet, or destroyed) every
// operation that needs it does nothing.
//
// A window paints its windowless descendants tile by tile through the one
// shared tile (PaintTile.h), so no window keeps a back buffer. A window
// object joins the tile when it first paints (not when it is made: plug-in
// instances are made on whatever thread the host uses, and only painting
// is sure to run on the GUI thread) and leaves it when it goes. Its local
// coordinates are those of its content: client coordinates plus its scroll
// offset. GUI thread only.

#include <cstdint>

#include "gui/CVisualOb.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/WndTypes.h"

class CWndOb : public CVisualOb {
public:
    // No owning module.
    CWndOb();
    // Leaves the shared tile when it joined it (the last one deletes it).
    ~CWndOb() override;

    // How far the content scrolled since the last call; (0, 0).
    virtual CPoint TakeScrollDelta() { return CPoint(); }
    // Paints what no descendant covers in a tile (tile coordinates are this
    // window's client coordinates; dc is clipped to area). Nothing by
    // default: the first descendant fills the background.
    virtual void EraseTile(CDC& dc, const CRect& area);

    CPoint GetScrollOffset() const override { return CPoint(); }
    CPoint LocalToScreen(int x, int y) override;
    // Takes the window system's capture; does not climb further.
    void SetCapture() override;
    void OnKillFocus() override;
    void Invalidate(bool erase) override;
    // Windows paint in their own WM_PAINT handler (PaintTiled).
    void Paint(CDC&) override {}
    void OnZOrderTop() override;
    void OnZOrderBottom() override;
    void SetFocus() override;
    void OnMoved(CPoint delta) override;
    // Closes the subtree, then destroys the window.
    void Close() override;
    // Places the window at the rectangle, in the nearest window ancestor's
    // client coordinates.
    void SetRect(const CRect& rect) override;
    CRect GetClientRect() const override;
    // Invalidates without erase (content coordinates) while open.
    void InvalidateRect(CRect rect) override;
    CWndOb* AsWndOb() override { return this; }

    // For the window's message handlers; points in client coordinates.
    void RouteKeyDown(int key, int repeat, int flags);
    // To CaptureVisual, else the object hit (nothing when none).
    void RouteMouseMove(unsigned flags, CPoint point);
    void RouteLButtonUp(unsigned flags, CPoint point);
    // Gives CaptureVisual a button release (a window losing the focus mid-drag).
    void CancelCapture();
    // A right click: the object hit and its ancestors build the menu, shown at screen.
    void RouteContextMenu(CPoint screen, CPoint client);
    // The object under the point when it shows a tool tip (its address
    // identifies the tool), else -1.
    std::intptr_t ToolHitTest(CPoint point, vn::wnd::TOOLINFO* info);
    // Passes a mouse message to the window's tool-tip filter; 0.
    vn::wnd::LRESULT RelayToolTipMessage(vn::wnd::UINT message, vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param);
    // TTN_NEEDTEXT: false when the cursor is outside the window (unhandled).
    bool OnToolTipNeedText(vn::wnd::NMTTDISPINFO* request);
    // The WM_PAINT handler's work: the dirty area of dc, tile by tile.
    void PaintTiled(CDC& dc);
    // Gives the window the keyboard focus unless it has it.
    void FocusWindow();
    CWnd* GetWnd() const;
    // The window's handle, or null.
    vn::wnd::HWND GetHwnd() const;

    // The widest a tool tip is made (pixels).
    static constexpr int kMaxTipWidth = 128;

private:
    bool holds_tile_ = false;  // joined the shared tile (by painting)
};
