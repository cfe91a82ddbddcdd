#pragma once
// The base of every panel object without a window of its own: frames,
// groups, views, labels, bitmaps and self-drawn faces. It draws into the
// device context its window ancestor hands down (whose origin is the
// object's top-left corner), asks for repaints by passing a rectangle up
// its parent chain to the first window, and takes the mouse and keys
// through a second set of handlers that widgets override. It remembers the
// rectangle it covered when it was last opened or placed, so that opening,
// closing, moving and selecting repaint the right area. GUI thread only.

#include "gui/CVisualOb.h"

class CPaintObject : public CVisualOb {
public:
    explicit CPaintObject(CUG* owner = nullptr) : CVisualOb(owner) {}

    // The handlers widgets override; the point is in the object's own coordinates.
    virtual void KeyDown(int key, int repeat, int flags) { ForwardKeyDown(key, repeat, flags); }
    virtual void KeyUp(int key, int repeat, int flags) { ForwardKeyUp(key, repeat, flags); }
    virtual void Char(int character, int repeat, int flags) { DefaultChar(character, repeat, flags); }
    // The object's own content, below its children; origin at its top-left corner.
    virtual void Draw(CDC&) {}
    virtual void LButtonDown(unsigned flags, int x, int y) { DefaultLButtonDown(flags, x, y); }
    virtual void LButtonUp(unsigned flags, int x, int y) { DefaultLButtonUp(flags, x, y); }
    virtual void MouseMove(unsigned flags, int x, int y) { DefaultMouseMove(flags, x, y); }
    virtual void LButtonDblClk(unsigned, int, int) {}

    void OnKeyDown(int key, int repeat, int flags) override { KeyDown(key, repeat, flags); }
    void OnKeyUp(int key, int repeat, int flags) override { KeyUp(key, repeat, flags); }
    void OnChar(int character, int repeat, int flags) override { Char(character, repeat, flags); }
    void OnLButtonDown(unsigned flags, int x, int y) override { LButtonDown(flags, x, y); }
    void OnLButtonUp(unsigned flags, int x, int y) override { LButtonUp(flags, x, y); }
    void OnMouseMove(unsigned flags, int x, int y) override { MouseMove(flags, x, y); }
    void OnLButtonDblClk(unsigned flags, int x, int y) override { LButtonDblClk(flags, x, y); }

    // Draw, then the children.
    void Paint(CDC& dc) override;
    // Repaints the painted rectangle through the parent.
    void Invalidate(bool erase) override;
    // Passes the rectangle to the parent, offset by this object's origin,
    // while open.
    void InvalidateRect(CRect rect) override;
    CRect GetClientRect() const override;
    // Repaints the union of the old and the new place while open.
    void SetRect(const CRect& rect) override;
    void Open() override;
    void Close() override;
    // Takes the keyboard to this object's window first when the focus is
    // in another window.
    void SetFocus() override;
    void SetSelected(bool selected) override;
    void BringToFront() override;
    void SendToBack() override;
    // Codes 9 and 36 also repaint with VOF_PICK_REDRAW.
    void OnNotify(Notifier* sender, int code, void* data) override;

    const CRect& GetPaintedRect() const { return painted_; }

protected:
    // The parent's InvalidateRect with the painted rectangle.
    void RepaintPainted();

private:
    CRect painted_;  // parent coordinates
};
