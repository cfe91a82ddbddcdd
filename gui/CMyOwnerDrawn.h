#pragma once
// The panel objects of self-drawn modules (document/hasOwnerDrawn.h): a
// child window (CMyOwnerDrawn) or a painted object (CMyOwnerDrawn2). Both
// hand their painting, mouse, keys, opening and closing to the owner, fill
// their cell in both directions, pass right clicks to the parent, measure
// to at most the owner's default size (at least 1 x 1), repaint on the
// module's NOTIFY_REDRAW and go when the module goes. GUI thread only.
#include <vector>

#include "gui/CPaintObject.h"
#include "gui/CWndOb.h"
#include "platform/wnd/CWnd.h"

class hasOwnerDrawn;

// What both kinds share: the owner, and the list of live objects through
// which pointers that module libraries pass back are checked.
class OwnerDrawnLink {
public:
    OwnerDrawnLink(hasOwnerDrawn* owner, CVisualOb& self);
    ~OwnerDrawnLink();
    OwnerDrawnLink(const OwnerDrawnLink&) = delete;
    OwnerDrawnLink& operator=(const OwnerDrawnLink&) = delete;

    // Null once the owner's module began to go.
    hasOwnerDrawn* GetOwner() const { return owner_; }
    CVisualOb& Self() const { return self_; }

    // Every live object of both kinds.
    static const std::vector<OwnerDrawnLink*>& Live();

protected:
    // The owner's default size, clamped to 1 ... that size and to the room.
    CSize MeasureFor(int available_width, int available_height);
    // NOTIFY_GONE from the object's module: the owner is let go first
    // without touching it, as the module is part way through its
    // destruction.
    void ForgetOwnerWhenGone(Notifier* sender, int code, CUG* module);

private:
    hasOwnerDrawn* owner_;  // not owned
    CVisualOb& self_;
};

class CMyOwnerDrawn final : public CWnd, public CWndOb, public OwnerDrawnLink {
public:
    // The control id its window gets.
    static constexpr int kControlId = 11;

    // resizable: the parent is resizable in either direction.
    CMyOwnerDrawn(hasOwnerDrawn* owner, CUG* module, bool resizable);
    ~CMyOwnerDrawn() override;

    // Makes the window in the nearest window ancestor's, opens, then tells
    // the owner.
    void Open() override;
    // Tells the owner, then destroys the window.
    void Close() override;
    CSize Measure(int available_width, int available_height) override;
    bool RespondsToMouse() override { return true; }
    // NOTIFY_REDRAW repaints the window.
    void OnNotify(Notifier* sender, int code, void* data) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnLButtonUp(vn::wnd::UINT flags, CPoint point) override;
    void OnMouseMove(vn::wnd::UINT flags, CPoint point) override;
    void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
};

class CMyOwnerDrawn2 final : public CPaintObject, public OwnerDrawnLink {
public:
    CMyOwnerDrawn2(hasOwnerDrawn* owner, CUG* module, bool resizable);
    ~CMyOwnerDrawn2() override;

    // Painted open, then the owner is told.
    void Open() override;
    // The owner is told, then the painted close.
    void Close() override;
    CSize Measure(int available_width, int available_height) override;
    bool RespondsToMouse() override { return true; }
    void OnNotify(Notifier* sender, int code, void* data) override;

    void Draw(CDC& dc) override;
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    void MouseMove(unsigned flags, int x, int y) override;
    void KeyDown(int key, int repeat, int flags) override;
    void KeyUp(int key, int repeat, int flags) override;
};
