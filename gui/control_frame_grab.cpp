/*
 * Keeps a frame and its single inner visual in step, in both directions. SetRect pushes a new
 * frame size down to the inner visual, while OnChildRectChanged takes a new inner size up into the
 * frame. Measure works out the wanted size, margins included, and stores it.
 */
#include "gui/control_frame_grab.h"

#include <algorithm>

#include "document/CUG.h"

control_frame_grab::control_frame_grab(CUG* module, const CRect& rect) : CPaintObject(module)
{
    SetFlag(VOF_OWNED | VOF_MOVABLE | VOF_PICK_REDRAW, true);
    CRect r = rect;
    // A face at (20,20)-(120,60) gets the frame (12,12)-(128,68).
    r.InflateRect(kMargin, kMargin);
    SetRect(r);
}

control_frame_grab::~control_frame_grab()
{
    // Owned children die with it even when it is deleted directly.
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> control_frame_grab::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(inner_);
}

void control_frame_grab::SetRect(const CRect& rect)
{
    CPaintObject::SetRect(rect);
    if (!inner_) return;
    const CRect r = GetRect();
    // Relative to the frame's own corner: a 116 x 56 frame places the inner visual at
    // (8,8)-(108,48).
    inner_->SetRect(CRect(kMargin, kMargin, r.Width() - kMargin, r.Height() - kMargin));
}

CSize control_frame_grab::Measure(int, int)
{
    CSize size;
    if (inner_) size = inner_->Measure(kMeasureRoom, kMeasureRoom);
    if (CUG* module = GetUG()) {
        const DocRect stored = module->GetRect(GetViewMask());
        const int width = stored.right - stored.left;
        const int height = stored.bottom - stored.top;
        // The stored size excludes the margins, which are added below; zero means none is stored,
        // so the measured size stays.
        if (width != 0 && TestFlag(VOF_SIZABLE_X)) size.cx = width;
        if (height != 0 && TestFlag(VOF_SIZABLE_Y)) size.cy = height;
    }
    size.cx += 2 * kMargin;
    size.cy += 2 * kMargin;
    StoreMeasuredSize(size);
    return size;
}

void control_frame_grab::OnChildRectChanged(CVisualOb* child)
{
    if (!child || child != inner_) return;
    const CRect inner = child->GetRect();
    const CRect r = GetRect();
    int width = inner.Width() + 2 * kMargin;
    int height = inner.Height() + 2 * kMargin;
    if (child->TestFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y)) {
        width = std::max(width, r.Width());
        height = std::max(height, r.Height());
    }
    const CRect fitted(r.left, r.top, r.left + width, r.top + height);
    // Placing the inner visual may report back here; the sizes then agree and the exchange ends.
    if (fitted != r) SetRect(fitted);
}

void control_frame_grab::SetSelected(bool selected)
{
    CPaintObject::SetSelected(selected);
    if (inner_) inner_->SetSelected(selected);
}
