/*
 * Shows a container's visuals as a group inside another view and keeps that group fitted to its
 * content. Child changes lead to UpdateLayout, which recomputes size and content offset, holds the
 * group at its remembered panel position and repaints what changed. The content offset links the
 * children's coordinates to the group's own, so painting and invalidation both subtract it. Pin
 * changes lead to WantsVisible and SetVisible instead. Layout and pin-driven visibility wait until
 * the group is open, which is why Open runs both once.
 */
#include "gui/control_group.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "document/CContainer.h"
#include "document/NotificationCodes.h"
#include "engine/PinDescription.h"
#include "platform/gdi/CDC.h"
#include "registry/ModuleTypeFlags.h"
#include "registry/RegistrationRecords.h"

control_group::control_group(CContainer* container) : CMyView_base(container)
{
    SetFlag(VOF_OWNED, true);
}

void control_group::SetFocus()
{
    if (!FocusChildInTabOrder()) CMyView_base::SetFocus();
}

CSize control_group::GetMinSize()
{
    CRect extent;
    for (CVisualOb* child : children_) {
        // The result reaches from the group's origin to the farthest edge: a child at (10,20) with
        // minimum size 50 x 30 asks for 60 x 50. A child with an empty minimum adds nothing to the
        // union.
        const CRect r(child->GetRect().TopLeft(), child->GetMinSize());
        extent.UnionRect(&extent, &r);
    }
    return CSize(std::max<int>(0, extent.right), std::max<int>(0, extent.bottom));
}

control_group_auto_size::control_group_auto_size(CContainer* container, CPoint position, bool controls_on_parent)
    : control_group(container), panel_position_(position), controls_on_parent_out_(controls_on_parent)
{
    SetFlag(VOF_NO_HIT | VOF_FIT_CHILD, true);
    // The pin numbers given here must match the row order in GetPinInfo, which is indexed by the
    // same numbers.
    controls_on_parent_out_.Register(this, PN_CONTROLS_ON_PARENT_OUT,
                                     new GuiPinUpdateDelegate_A<control_group_auto_size>(
                                         this, &control_group_auto_size::OnControlsOnParentOutChanged));
    controls_on_module_.Register(
        this, PN_CONTROLS_ON_MODULE,
        new GuiPinUpdateDelegate_A<control_group_auto_size>(this, &control_group_auto_size::OnShowPinChanged));
    controls_on_parent_.Register(
        this, PN_CONTROLS_ON_PARENT,
        new GuiPinUpdateDelegate_A<control_group_auto_size>(this, &control_group_auto_size::OnShowPinChanged));
    ignore_program_change_.Register(this, PN_IGNORE_PROGRAM_CHANGE, nullptr);
}

control_group_auto_size::~control_group_auto_size() = default;

GuiModuleDescription* control_group_auto_size::GetModuleInfo(GuiModuleDescription* out)
{
    out->id = "Container";
    out->menuPath = u"Container";
    out->flags = MI_PANEL_GUI | MI_STRUCTURE_VIEW;
    return out;
}

bool control_group_auto_size::GetPinInfo(int index, PinDescription* out)
{
    static constexpr PinDescription kPins[] = {
        {.name = u"Controls on Parent",
         .direction = DR_OUT,
         .datatype = DT_BOOL,
         .flags = IO_MINIMISED | IO_HIDE_WITH_SPARE},
        {.name = u"Controls on Module", .datatype = DT_BOOL, .flags = IO_NO_AUTOMATION},
        {.name = u"Controls on Parent", .datatype = DT_BOOL, .flags = IO_HIDE_WITH_SPARE},
        {.name = u"Ignore Program Change", .datatype = DT_BOOL, .flags = IO_NO_AUTOMATION},
    };
    // An index outside the table returns false and leaves the output untouched, so a caller can
    // count upward until it fails.
    if (index < 0 || index >= static_cast<int>(std::size(kPins))) return false;
    *out = kPins[index];
    return true;
}

CObject* control_group_auto_size::CreateInstance(Module_Info*)
{
    return new control_group_auto_size(nullptr, CPoint(0, 0), false);
}

CVisualOb* control_group_auto_size::HitTest(int x, int y, bool& found)
{
    return visible_ ? control_group::HitTest(x, y, found) : nullptr;
}

// Like step 1 of UpdateLayout, but with the sizes the children ask for instead of the ones they
// have. One frame at (100,50) measuring 116 x 56 spans (100,50)-(216,106); without the margins
// that is (108,58)-(208,98), so the offset becomes (108,58) and the size 100 x 40. The offset is
// changed here too, not just the returned size.
CSize control_group_auto_size::Measure(int, int)
{
    CRect extent;
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        CVisualOb* child = *it;
        const CRect r(child->GetRect().TopLeft(), child->Measure(kMeasureRoom, kMeasureRoom));
        extent.UnionRect(&extent, &r);
    }
    if (!extent.IsRectEmpty()) extent.DeflateRect(kFrameMargin, kFrameMargin);
    content_offset_ = extent.TopLeft();
    // Content narrower than both margins turns negative when deflated, hence the floor at zero.
    const CSize size(std::max<int>(0, extent.Width()), std::max<int>(0, extent.Height()));
    StoreMeasuredSize(size);
    return size;
}

void control_group_auto_size::Paint(CDC& dc)
{
    if (!visible_) return;
    // Moves the drawing origin so that content starting at the offset lands on the group's
    // top-left corner. The previous origin must be restored, since the caller goes on using the
    // same DC.
    const CPoint before = dc.OffsetViewportOrg(-content_offset_.x, -content_offset_.y);
    PaintChildren(dc);
    dc.SetViewportOrg(before);
}

void control_group_auto_size::InvalidateRect(CRect rect)
{
    // The rectangle arrives in the children's coordinates and needs the same shift as in Paint, or
    // the wrong area would be redrawn.
    rect.OffsetRect(-content_offset_.x, -content_offset_.y);
    control_group::InvalidateRect(rect);
}

void control_group_auto_size::Open()
{
    control_group::Open();
    // Must follow the base call, as UpdateLayout does nothing while the group is not open.
    UpdateLayout();
    const bool wanted = WantsVisible();
    if (wanted != visible_) SetVisible(wanted);
}

void control_group_auto_size::RemoveChild(CVisualOb* child)
{
    control_group::RemoveChild(child);
    UpdateLayout();
}

void control_group_auto_size::OnChildRectChanged(CVisualOb*)
{
    UpdateLayout();
}

bool control_group_auto_size::WantsVisible()
{
    CVisualOb* parent = GetParent();
    // The parent's view kind decides which pin counts. In a panel view the output pin wins once it
    // has controls attached; otherwise the input pin decides. Without a parent, or in another kind
    // of view, the group stays hidden.
    switch (parent ? parent->GetViewMask() : 0) {
    case kPanelView:
        return controls_on_parent_out_.HasControls() ? controls_on_parent_out_.GetValue()
                                                     : controls_on_parent_.GetValue();
    case kStructureView:
        return controls_on_module_.GetValue();
    default:
        return false;
    }
}

void control_group_auto_size::SetVisible(bool visible)
{
    // This test keeps the shifts balanced: hiding adds 10000 and showing subtracts it, so hiding
    // twice would leave the children 20000 away and one showing would not bring them back.
    if (visible == visible_) return;
    visible_ = visible;
    const int away = visible ? -kHiddenOffset : kHiddenOffset;
    // A copy is walked, so the loop does not depend on the child list staying unchanged while
    // OnMoved runs. OnNotify does the same.
    const std::vector<CVisualOb*> children(children_.begin(), children_.end());
    for (CVisualOb* child : children) child->OnMoved(CPoint(away, away));
    RepaintPainted();
}

void control_group_auto_size::UpdateVisibility()
{
    if (IsOpen()) SetVisible(WantsVisible());
}

void control_group_auto_size::OnShowPinChanged()
{
    UpdateVisibility();
}

void control_group_auto_size::OnControlsOnParentOutChanged()
{
    // The container's setting is updated first and the visibility follows from it.
    if (CContainer* container = GetContainer()) container->SetControlsOnParent(controls_on_parent_out_.GetValue());
    UpdateVisibility();
}

void control_group_auto_size::UpdateLayout()
{
    // Resizing and moving below can report back through OnChildRectChanged; the flag stops such a
    // nested call from starting a second layout on half-updated values.
    if (!IsOpen() || in_layout_) return;
    in_layout_ = true;
    const CRect old_rect = GetRect();
    const CPoint old_offset = content_offset_;
    // 1. The content without the frames' margins.
    CRect extent;
    for (CVisualOb* child : children_) {
        const CRect r = child->GetRect();
        extent.UnionRect(&extent, &r);
    }
    if (!extent.IsRectEmpty()) extent.DeflateRect(kFrameMargin, kFrameMargin);
    content_offset_ = extent.TopLeft();
    const CSize size(std::max<int>(0, extent.Width()), std::max<int>(0, extent.Height()));
    if (size != old_rect.Size()) {
        StoreMeasuredSize(size);
        SetRect(CRect(old_rect.TopLeft(), size));
    }
    // 2. Back to the remembered place in the enclosing panel view.
    CMyView_base* view = GetParent() ? GetParent()->FindViewBase() : nullptr;
    if (view) {
        CPoint origin;
        MapPointTo(view, origin);
        // The first layout in a view has nothing to return to, so it records where the group is
        // and tells the container. Just x is tested for the marker.
        if (panel_position_.x == kNoPosition) {
            panel_position_ = origin;
            if (CContainer* container = GetContainer()) container->SetPanelGroupPosition(origin.x, origin.y);
        } else if (origin != panel_position_) {
            // The correction from the actual to the remembered origin: remembered (40,30) and now
            // at (48,30) gives (-8,0), a move 8 pixels to the left.
            CPoint delta(panel_position_.x - origin.x, panel_position_.y - origin.y);
            content_offset_ -= delta;
            // Passes the address of a local, so receivers must copy the value during the call, as
            // OnNotify does.
            if (CContainer* container = GetContainer()) container->Notify(NOTIFY_GROUP_MOVED, &delta);
            CVisualOb* below = this;
            while (below->GetParent() && below->GetParent() != view) below = below->GetParent();
            // Moves the ancestor that lies directly in the view, or the group itself if it does,
            // so that nested groups shift as one piece.
            below->MoveBy(delta);
        }
    }
    // 3. What changed is painted again.
    if (size != old_rect.Size() || content_offset_ != old_offset) {
        if (CVisualOb* parent = GetParent()) {
            // Covers the old and the new rectangle, so that an area the group has left is
            // repainted as well.
            CRect dirty = old_rect;
            const CRect now = GetRect();
            dirty.UnionRect(&dirty, &now);
            parent->InvalidateRect(dirty);
        }
    }
    in_layout_ = false;
}

void control_group_auto_size::OnNotify(Notifier* sender, int code, void* data)
{
    if (code == NOTIFY_GROUP_MOVED && data) {
        CVisualOb* parent = GetParent();
        // In other kinds of view the message is still consumed, but nothing moves.
        if (parent && parent->GetViewMask() == kPanelView) {
            const CPoint delta = *static_cast<const CPoint*>(data);
            const std::vector<CVisualOb*> children(children_.begin(), children_.end());
            for (CVisualOb* child : children) child->OnMoved(CPoint(-delta.x, -delta.y));
            content_offset_ += delta;
        }
        return;
    }
    control_group::OnNotify(sender, code, data);
}
