/*
 * Gives a visual without a window its painting and invalidation. Repaint requests climb from
 * parent to parent, each step shifting the rectangle into the next one's coordinates. The member
 * painted_ holds the area last shown, so moving or closing the object can still clear the place it
 * occupied.
 */
#include "gui/CPaintObject.h"

#include "gui/CWndOb.h"
#include "gui/GuiState.h"
#include "platform/gdi/CDC.h"

void CPaintObject::Paint(CDC& dc)
{
    // The object draws first so that its children appear on top of it.
    Draw(dc);
    PaintChildren(dc);
}

void CPaintObject::RepaintPainted()
{
    if (CVisualOb* parent = GetParent()) parent->InvalidateRect(painted_);
}

void CPaintObject::Invalidate(bool)
{
    RepaintPainted();
}

void CPaintObject::InvalidateRect(CRect rect)
{
    CVisualOb* parent = GetParent();
    if (!IsOpen() || !parent) return;
    const CRect r = GetRect();
    // A rectangle 0,0,10,10 in an object at 30,40 reaches the parent as 30,40,40,50.
    rect.OffsetRect(r.left, r.top);
    parent->InvalidateRect(rect);
}

CRect CPaintObject::GetClientRect() const
{
    const CRect r = GetRect();
    return CRect(0, 0, r.Width(), r.Height());
}

void CPaintObject::SetRect(const CRect& rect)
{
    if (rect == painted_) return;
    CRect dirty;
    // Covers the old and the new place, so the old image is erased too. This and the move distance
    // must be worked out before painted_ is overwritten.
    dirty.UnionRect(&painted_, &rect);
    const CPoint moved(rect.left - painted_.left, rect.top - painted_.top);
    painted_ = rect;
    CVisualOb::SetRect(rect);
    if (moved.x != 0 || moved.y != 0) CVisualOb::OnMoved(moved);
    if (IsOpen())
        if (CVisualOb* parent = GetParent()) parent->InvalidateRect(dirty);
}

void CPaintObject::Open()
{
    painted_ = GetRect();
    CVisualOb::Open();
    RepaintPainted();
}

void CPaintObject::Close()
{
    if (!IsOpen()) return;
    RepaintPainted();
    CVisualOb::Close();
}

void CPaintObject::SetFocus()
{
    if (FocusVisual == this) return;
    // If a visual with its own window has the focus, the keyboard must first go to the window this
    // object is painted in.
    if (FocusVisual && FocusVisual->AsWndOb())
        if (CWndOb* window = FindWindowAncestor()) window->FocusWindow();
    CVisualOb::SetFocus();
}

void CPaintObject::SetSelected(bool selected)
{
    if (selected == IsSelected()) return;
    CVisualOb::SetSelected(selected);
    RepaintPainted();
}

void CPaintObject::BringToFront()
{
    CVisualOb::BringToFront();
    RepaintPainted();
}

void CPaintObject::SendToBack()
{
    CVisualOb::SendToBack();
    RepaintPainted();
}

void CPaintObject::OnNotify(Notifier* sender, int code, void* data)
{
    if (code != NOTIFY_PICKED && code != NOTIFY_HIGHLIGHT) {
        CVisualOb::OnNotify(sender, code, data);
        return;
    }
    // Read before the base class handles the code, which may change the selection. Non-null data
    // asks for the state to be on, so a repaint follows only if that differs from before.
    const bool before = IsSelected();
    CVisualOb::OnNotify(sender, code, data);
    if (before != (data != nullptr) && TestFlag(VOF_PICK_REDRAW)) RepaintPainted();
}
