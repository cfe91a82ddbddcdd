#pragma once
// The panel objects below the editor's root view, as the view hands them
// its window's messages: the panel view of the top container and every
// object in it. The panel framework's visual tree implements this; until it
// exists a project gives the empty tree, which paints nothing and takes
// nothing, so the editor shows its background only.
//
// Points are in the root view's client coordinates; the tree maps them into
// the object it hits. The tree does not own the window. GUI thread only.

#include <cstdint>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CRect.h"
#include "platform/wnd/CWnd.h"

// One key or character message as the window received it.
struct PanelKey {
    enum Kind { Down, Up, Char };
    Kind kind = Down;
    vn::wnd::UINT code = 0;  // the virtual key, or the character of a WM_CHAR
    vn::wnd::UINT repeat = 0;
    vn::wnd::UINT flags = 0;  // the message's key flags (high word of its lParam)
};

class PanelTree {
public:
    virtual ~PanelTree() = default;

    // The window exists (client: its client rectangle): the objects are
    // measured for it, placed and opened.
    virtual void Open(CWnd& window, const CRect& client) = 0;
    // The window is about to go: the objects close (they stay built).
    virtual void Close() = 0;
    // The view's rectangle changed (its client coordinates).
    virtual void SetRect(const CRect& client) = 0;
    virtual CSize GetMinSize() const = 0;

    // Paints over the view's background; dc is clipped to the dirty part.
    virtual void Paint(CDC& dc) = 0;

    // The mouse, for the object holding the capture, else the object hit.
    virtual void LButtonDown(vn::wnd::UINT flags, CPoint point) = 0;
    virtual void LButtonUp(vn::wnd::UINT flags, CPoint point) = 0;
    virtual void MouseMove(vn::wnd::UINT flags, CPoint point) = 0;

    // Whether an object of the tree (not the view) holds the keyboard focus.
    virtual bool HasFocusObject() const = 0;
    // A key for the object holding the focus.
    virtual void FocusKey(const PanelKey& key) = 0;
    // A key that no object has the focus for: the view's own, passed to
    // the object listening for keys (never a character).
    virtual void ListenerKey(const PanelKey& key) = 0;
    // The view's window gained or lost the keyboard focus.
    virtual void WindowFocus(bool gained) = 0;

    // A right click (screen and client point): the object hit and its
    // ancestors build the menu and show it; a chosen command comes back
    // through MenuCommand with the same client point.
    virtual void ContextMenu(CPoint screen, CPoint client) = 0;
    virtual void MenuCommand(vn::wnd::UINT id, CPoint client) = 0;

    // Tool tips: the tool under a point (-1: none), and its text.
    virtual std::intptr_t ToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const = 0;
    // True when the request was answered.
    virtual bool ToolTipText(vn::wnd::NMTTDISPINFO* request) = 0;
};

// No panel objects at all.
class EmptyPanelTree final : public PanelTree {
public:
    void Open(CWnd&, const CRect&) override {}
    void Close() override {}
    void SetRect(const CRect&) override {}
    CSize GetMinSize() const override { return CSize(); }
    void Paint(CDC&) override {}
    void LButtonDown(vn::wnd::UINT, CPoint) override {}
    void LButtonUp(vn::wnd::UINT, CPoint) override {}
    void MouseMove(vn::wnd::UINT, CPoint) override {}
    bool HasFocusObject() const override { return false; }
    void FocusKey(const PanelKey&) override {}
    void ListenerKey(const PanelKey&) override {}
    void WindowFocus(bool) override {}
    void ContextMenu(CPoint, CPoint) override {}
    void MenuCommand(vn::wnd::UINT, CPoint) override {}
    std::intptr_t ToolHitTest(CPoint, vn::wnd::TOOLINFO*) const override { return -1; }
    bool ToolTipText(vn::wnd::NMTTDISPINFO*) override { return false; }
};
