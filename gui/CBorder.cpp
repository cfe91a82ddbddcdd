/*
 * Draws a thin frame and keeps one inner visual inside it. Size normally flows inwards, with
 * SetRect placing the inner visual within the inset, but under VOF_FIT_CHILD a change of the
 * child's rectangle resizes the frame instead.
 */
#include "gui/CBorder.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/SystemColors.h"

namespace {

constexpr int kSizableInset = 3;
constexpr int kPlainInset = 1;

}  // namespace

CBorder::~CBorder()
{
    // Owned children die with it even when it is deleted directly.
    DeleteOwnedChildren();
    OrphanChildren();
}

int CBorder::Inset() const
{
    return TestFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y) ? kSizableInset : kPlainInset;
}

std::unique_ptr<VisualIterator> CBorder::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(inner_);
}

void CBorder::SetRect(const CRect& rect)
{
    CPaintObject::SetRect(rect);
    if (!inner_) return;
    const int inset = Inset();
    const CRect r = GetRect();
    // In the frame's own coordinates: a 100 x 50 frame with inset 3 gives (3, 3, 97, 47).
    inner_->SetRect(CRect(inset, inset, r.Width() - inset, r.Height() - inset));
}

CSize CBorder::Measure(int available_width, int available_height)
{
    const int inset = Inset();
    CSize size;
    if (inner_) size = inner_->Measure(available_width - inset, available_height - inset);
    size.cx += 2 * inset;
    size.cy += 2 * inset;
    StoreMeasuredSize(size);
    return size;
}

void CBorder::OnChildRectChanged(CVisualOb* child)
{
    if (!TestFlag(VOF_FIT_CHILD) || !child) return;
    const int allowance = 2 * Inset();
    const CRect r = GetRect();
    const CSize size = child->GetRect().Size();
    // The top left corner stays put. A 40 x 20 child with inset 1 gives a 42 x 22 frame.
    const CRect fitted(r.left, r.top, r.left + size.cx + allowance, r.top + size.cy + allowance);
    // SetRect places the inner visual again, so the comparison ends the exchange once the frame
    // fits.
    if (fitted != r) SetRect(fitted);
}

void CBorder::Draw(CDC& dc)
{
    const CRect c = GetClientRect();
    const int w = c.Width();
    const int h = c.Height();
    CPen shadow(vn::gdi::PS_SOLID, 1, vn::gdi::GetSysColor(vn::gdi::COLOR_BTNSHADOW));
    CPen light(vn::gdi::PS_SOLID, 1, kLightEdge);
    CPen* old = dc.SelectObject(&shadow);
    dc.MoveTo(w - 1, 0);
    dc.LineTo(w - 1, h - 1);
    dc.LineTo(0, h - 1);
    // The pen changes at the bottom left corner, and the line goes on from there up the left side
    // and along the top.
    dc.SelectObject(&light);
    dc.LineTo(0, 0);
    dc.LineTo(w - 1, 0);
    // The old pen goes back before the two local pens are destroyed.
    dc.SelectObject(old);
}
