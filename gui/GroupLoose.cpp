/*
 * Lays out children that keep their own top-left corners. Measure passes the room on and lets
 * GetMinSize find the furthest right and bottom edges; SetRect then applies the measured sizes, so
 * Measure has to come first.
 */
#include "gui/GroupLoose.h"

#include <algorithm>
#include <vector>

GroupLoose::~GroupLoose()
{
    // Owned children die with it even when it is deleted directly.
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> GroupLoose::NewChildIterator()
{
    return std::make_unique<it_visual_ob_list>(children_);
}

CSize GroupLoose::Measure(int available_width, int available_height)
{
    // Iterates over a copy, so a change to children_ during the call cannot invalidate the
    // iterator.
    for (CVisualOb* child : std::vector<CVisualOb*>(children_.begin(), children_.end()))
        child->Measure(available_width, available_height);
    const CSize size = GetMinSize();
    StoreMeasuredSize(size);
    return size;
}

CSize GroupLoose::GetMinSize()
{
    CSize extent;
    for (CVisualOb* child : children_) {
        const CRect r = child->GetRect();
        const CSize m = child->GetMeasuredSize();
        extent.cx = std::max(extent.cx, r.left + m.cx);
        extent.cy = std::max(extent.cy, r.top + m.cy);
    }
    return extent;
}

void GroupLoose::SetRect(const CRect& rect)
{
    CPaintObject::SetRect(rect);
    for (CVisualOb* child : std::vector<CVisualOb*>(children_.begin(), children_.end())) {
        const CRect r = child->GetRect();
        child->SetRect(CRect(r.TopLeft(), child->GetMeasuredSize()));
    }
}

void GroupLoose::SetFocus()
{
    if (!FocusChildInTabOrder()) CPaintObject::SetFocus();
}

void GroupLoose::MoveChildrenToOrigin()
{
    // Starting at the limit caps the shift: a leftmost child at 1200 moves by 999 to 201.
    int left = kMaxOriginShift;
    int top = kMaxOriginShift;
    for (CVisualOb* child : children_) {
        left = std::min(left, child->GetRect().left);
        top = std::min(top, child->GetRect().top);
    }
    for (CVisualOb* child : std::vector<CVisualOb*>(children_.begin(), children_.end()))
        child->MoveBy(CPoint(-left, -top));
}
