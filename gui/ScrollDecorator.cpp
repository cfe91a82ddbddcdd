/*
 * Hosts one content visual in a child window and scrolls it. The shared state is position_:
 * painting shifts the viewport by it, mouse points are moved by it before hit testing, and
 * SetScrollPosition alone changes it. A new rectangle leads to UpdateScrollBars, which decides how
 * much room the bars take, sets their ranges and applies the position again. Bar and wheel
 * messages are first turned into a clamped step, since SetScrollPosition takes its arguments as
 * they come.
 */
#include "gui/ScrollDecorator.h"

#include <algorithm>

#include "gui/GuiState.h"
#include "platform/wnd/CPaintDC.h"
#include "platform/wnd/Cursors.h"
#include "platform/wnd/SystemMetrics.h"

using vn::wnd::UINT;

namespace {

constexpr unsigned kControlId = 1;
constexpr UINT kSpace = 32;

int AsInt(UINT value)
{
    return static_cast<int>(value);
}

}  // namespace

ScrollDecorator::ScrollDecorator()
{
    SetFlag(VOF_FILL_X | VOF_OWNED | VOF_FILL_Y, true);
}

ScrollDecorator::~ScrollDecorator()
{
    // Closing comes before the children are deleted, so whatever it runs still finds the content
    // in place.
    Close();
    DeleteOwnedChildren();
    OrphanChildren();
}

std::unique_ptr<VisualIterator> ScrollDecorator::NewChildIterator()
{
    return std::make_unique<it_visual_ob_single>(content_);
}

// Makes the window only if there is none yet and an ancestor has a window to be its parent.
// Otherwise the visuals are still opened and the bars worked out, but SetBar and SetScrollPosition
// leave the window calls out.
void ScrollDecorator::Open()
{
    if (!m_hWnd) {
        CWndOb* ancestor = FindWindowAncestor();
        CWnd* parent = ancestor ? ancestor->GetWnd() : nullptr;
        if (parent) {
            const std::u16string window_class = AfxRegisterWndClass(
                vn::wnd::CS_PARENTDC, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW), nullptr, nullptr);
            vn::wnd::DWORD style = vn::wnd::WS_CHILD | vn::wnd::WS_VISIBLE | vn::wnd::WS_CLIPSIBLINGS |
                                   vn::wnd::WS_HSCROLL | vn::wnd::WS_VSCROLL;
            if (GetViewMask() == kPanelView) style |= vn::wnd::WS_CLIPCHILDREN;
            const CRect r = GetRectInWindow();
            CreateEx(0, window_class, u"", style, r, parent, kControlId);
        }
    }
    CVisualOb::Open();
    UpdateScrollBars();
    if (m_hWnd) EnableToolTips(true);
}

void ScrollDecorator::Close()
{
    CWndOb::Close();
}

// The visual side is closed from the window's own destruction, so it is also closed when the
// parent window goes and takes this one with it.
void ScrollDecorator::OnDestroy()
{
    CVisualOb::Close();
    CWnd::OnDestroy();
}

void ScrollDecorator::SetRect(const CRect& rect)
{
    // The content gets its measured size, not the window's, and the surplus is what scrolls.
    // Measure must therefore have run before.
    if (content_) content_->SetRect(CRect(CPoint(0, 0), content_->GetMeasuredSize()));
    CWndOb::SetRect(rect);
    UpdateScrollBars();
}

// Ignores the room offered. The content is measured with ample room to learn its natural size, but
// only an automation table asks for that size; the other modes ask for no more than the thickness
// of the bars.
CSize ScrollDecorator::Measure(int, int)
{
    const CSize content = content_ ? content_->Measure(kMeasureRoom, kMeasureRoom) : CSize();
    CSize size(vn::wnd::GetSystemMetrics(vn::wnd::SM_CXVSCROLL), vn::wnd::GetSystemMetrics(vn::wnd::SM_CYHSCROLL));
    if (sizing_mode_ == kAutomationTable) {
        size.cx = std::min<int>(content.cx, kMaxViewSide);
        size.cy = std::min<int>(content.cy, kMaxViewSide);
        // A side that was cut needs a bar, which takes room from the other side. With bars of 17
        // pixels, content of 1200 x 300 gives 1000 x 317.
        if (size.cx < content.cx) size.cy += vn::wnd::GetSystemMetrics(vn::wnd::SM_CYHSCROLL);
        if (size.cy < content.cy) size.cx += vn::wnd::GetSystemMetrics(vn::wnd::SM_CXVSCROLL);
    }
    StoreMeasuredSize(size);
    return size;
}

CSize ScrollDecorator::ContentSize(int view_width, int view_height)
{
    if (sizing_mode_ < 0) return content_ ? content_->GetMeasuredSize() : CSize();
    // Answering with the view itself means that size alone never calls for a bar.
    if (sizing_mode_ == kNoOverflow) return CSize(view_width, view_height);
    return content_ ? content_->GetChildrenExtent() : CSize();
}

// Sets range and page for the pixels that do not fit. An excess of 400 gives a range of 0 to 500
// with a page of 100, so the thumb covers a fifth of the bar and the last position is still about
// 400.
void ScrollDecorator::SetBar(int bar, int excess)
{
    vn::wnd::SCROLLINFO info;
    info.fMask = vn::wnd::SIF_RANGE | vn::wnd::SIF_PAGE;
    info.nMin = 0;
    info.nMax = excess + excess / 4;
    info.nPage = static_cast<UINT>(std::max(0, excess / 4));
    // A page that covers the whole range makes Windows take the bar away.
    if (excess <= 0) info.nPage = static_cast<UINT>(std::max(0, info.nMax) + 1);
    if (m_hWnd) SetScrollInfo(bar, &info, true);
}

void ScrollDecorator::UpdateScrollBars()
{
    const int hb = vn::wnd::GetSystemMetrics(vn::wnd::SM_CYHSCROLL);
    const int vb = vn::wnd::GetSystemMetrics(vn::wnd::SM_CXVSCROLL);
    const CRect own = GetRect();
    view_rect_ = CRect(0, 0, own.Width(), own.Height());
    const CSize content = ContentSize(view_rect_.Width(), view_rect_.Height());
    horizontal_shown_ = vertical_shown_ = true;
    if (content.cx <= view_rect_.Width() && content.cy <= view_rect_.Height()) {
        horizontal_shown_ = vertical_shown_ = false;
    } else {
        if (content.cx <= view_rect_.Width() + vb) horizontal_shown_ = false;
        if (content.cy <= view_rect_.Height() + hb) vertical_shown_ = false;
    }
    // An axis that is already scrolled keeps its flag even if the content now fits, so ScrollBy
    // still accepts steps on it.
    if (position_.x != 0) horizontal_shown_ = true;
    if (position_.y != 0) vertical_shown_ = true;
    // Each bar takes room from the other axis, so this must come before the excess is worked out:
    // content 400 high in a view of 300 with a 17 pixel horizontal bar overflows by 117.
    if (horizontal_shown_) view_rect_.bottom -= hb;
    if (vertical_shown_) view_rect_.right -= vb;
    SetBar(vn::wnd::SB_HORZ, content.cx - view_rect_.Width());
    SetBar(vn::wnd::SB_VERT, content.cy - view_rect_.Height());
    // SetBar leaves the thumb position out, so it is set again here. If the position is unchanged,
    // SetScrollPosition returns before it moves or notifies the content.
    SetScrollPosition(std::max(position_.x, 0), std::max(position_.y, 0));
}

void ScrollDecorator::SetScrollPosition(int x, int y)
{
    // Old minus new, the way the pixels move: going from 20 to 50 shifts the picture by -30.
    const int dx = position_.x - x;
    const int dy = position_.y - y;
    position_ = CPoint(x, y);
    if (m_hWnd) {
        SetScrollPos(vn::wnd::SB_HORZ, x, true);
        SetScrollPos(vn::wnd::SB_VERT, y, true);
    }
    if (!content_ || (dx == 0 && dy == 0) || !m_hWnd) return;
    ScrollWindow(dx, dy);
    // The content gets a pointer to a copy, so it cannot change position_ through it. position_ is
    // already the new value by then.
    CPoint now = position_;
    content_->OnNotify(nullptr, kNotifyScrolled, &now);
}

void ScrollDecorator::ScrollBy(int bar, unsigned code, int thumb)
{
    if (!(bar == vn::wnd::SB_HORZ ? horizontal_shown_ : vertical_shown_) || !m_hWnd) return;
    vn::wnd::SCROLLINFO info;
    GetScrollInfo(bar, &info);
    const int limit = GetScrollLimit(bar);
    const int p = bar == vn::wnd::SB_HORZ ? position_.x : position_.y;
    // What lies between the limit and the end of the range is roughly the page set by SetBar,
    // about 100 for an excess of 400.
    const int page = info.nMax - limit;
    int d = 0;
    switch (code) {
    case vn::wnd::SB_LINEUP:
        d = -kLineStep;
        break;
    case vn::wnd::SB_LINEDOWN:
        d = kLineStep;
        break;
    case vn::wnd::SB_PAGEUP:
        d = -page;
        break;
    case vn::wnd::SB_PAGEDOWN:
        d = page;
        break;
    case vn::wnd::SB_THUMBTRACK:
        // The thumb reports an absolute position, so it is turned into a step like the others.
        d = thumb - p;
        break;
    default:
        break;
    }
    // Stops at both ends: at 390 with a limit of 401, a page of 99 becomes 11. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    d = std::clamp(d, -p, std::max(-p, limit - p));
    if (d == 0) return;
    if (bar == vn::wnd::SB_HORZ)
        SetScrollPosition(p + d, position_.y);
    else
        SetScrollPosition(position_.x, p + d);
}

int ScrollDecorator::WheelStep(int bar, int step) const
{
    const int limit = m_hWnd ? GetScrollLimit(bar) : 0;
    const int p = bar == vn::wnd::SB_HORZ ? position_.x : position_.y;
    // With a limit of 0 both bounds are -p, so any turn of the wheel leads back to position 0.
    return std::clamp(step, -p, std::max(-p, limit - p - 1));
}

void ScrollDecorator::OnHScroll(UINT code, UINT pos, CWnd* bar)
{
    // A null bar means the window's own scroll bars; messages from separate scroll bar controls go
    // to the base class only.
    if (!bar) ScrollBy(vn::wnd::SB_HORZ, code, AsInt(pos));
    CWnd::OnHScroll(code, pos, bar);
}

void ScrollDecorator::OnVScroll(UINT code, UINT pos, CWnd* bar)
{
    if (!bar) ScrollBy(vn::wnd::SB_VERT, code, AsInt(pos));
    CWnd::OnVScroll(code, pos, bar);
}

bool ScrollDecorator::OnMouseWheel(UINT flags, short delta, CPoint screen)
{
    // Turning the wheel away from the user gives a positive delta and must lower the position,
    // hence the sign. One usual notch of 120 moves 120 pixels. The horizontal wheel is positive to
    // the right and needs no change of sign.
    const int step = WheelStep(vn::wnd::SB_VERT, -delta);
    if (step != 0) SetScrollPosition(position_.x, position_.y + step);
    return CWnd::OnMouseWheel(flags, delta, screen);
}

void ScrollDecorator::OnMouseHWheel(UINT flags, short delta, CPoint screen)
{
    const int step = WheelStep(vn::wnd::SB_HORZ, delta);
    if (step != 0) SetScrollPosition(position_.x + step, position_.y);
    CWnd::OnMouseHWheel(flags, delta, screen);
}

void ScrollDecorator::OnPaint()
{
    CPaintDC dc(this);
    const CPoint before = dc.OffsetViewportOrg(-position_.x, -position_.y);
    PaintTiled(dc);
    dc.SetViewportOrg(before);
}

void ScrollDecorator::OnLButtonDown(UINT flags, CPoint point)
{
    const CPoint at = ToContent(point);
    bool found = false;
    // Starts at the visual that was hit and climbs until one responds to the mouse. Each candidate
    // gets a fresh copy of the point, because MapPointTo changes it in place.
    for (CVisualOb* target = HitTest(at.x, at.y, found); target; target = target->GetParent()) {
        if (!target->RespondsToMouse()) continue;
        CPoint local = at;
        MapPointTo(target, local);
        target->OnLButtonDown(flags, local.x, local.y);
        return;
    }
}

void ScrollDecorator::OnLButtonUp(UINT flags, CPoint point)
{
    const CPoint at = ToContent(point);
    // The visual that holds the capture gets the release even when the pointer has left it, so a
    // drag can end anywhere. Hit testing is only for a release without capture.
    CVisualOb* target = CaptureVisual;
    if (!target) {
        bool found = false;
        target = HitTest(at.x, at.y, found);
    }
    if (target) {
        CPoint local = at;
        MapPointTo(target, local);
        target->OnLButtonUp(flags, local.x, local.y);
    }
    CWnd::OnLButtonUp(flags, point);
}

void ScrollDecorator::OnMouseMove(UINT flags, CPoint point)
{
    RouteMouseMove(flags, point);
}

void ScrollDecorator::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The space bar reaches widgets through key down and up only.
    if (ch != kSpace && FocusVisual && FocusVisual != this) FocusVisual->OnChar(AsInt(ch), AsInt(repeat), AsInt(flags));
    CWnd::OnChar(ch, repeat, flags);
}

void ScrollDecorator::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    RouteKeyDown(AsInt(key), AsInt(repeat), AsInt(flags));
    CWnd::OnKeyDown(key, repeat, flags);
}

void ScrollDecorator::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The test against this keeps the key from being sent back to the object that is forwarding
    // it.
    if (FocusVisual && FocusVisual != this)
        FocusVisual->OnKeyUp(AsInt(key), AsInt(repeat), AsInt(flags));
    else
        CVisualOb::OnKeyUp(AsInt(key), AsInt(repeat), AsInt(flags));
    CWnd::OnKeyUp(key, repeat, flags);
}

void ScrollDecorator::OnContextMenu(CWnd*, CPoint screen)
{
    // No menu opens in the middle of a drag.
    if (CaptureVisual) return;
    CPoint client = screen;
    ScreenToClient(&client);
    RouteContextMenu(screen, client);
}

void ScrollDecorator::OnKillFocus(CWnd* next)
{
    CWnd::OnKillFocus(next);
    // Without the focus the button release may go elsewhere, so a running drag is ended here.
    CancelCapture();
}

bool ScrollDecorator::OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result)
{
    auto* header = reinterpret_cast<vn::wnd::NMHDR*>(lParam);
    if (header && header->code == vn::wnd::TTN_NEEDTEXTW &&
        OnToolTipNeedText(reinterpret_cast<vn::wnd::NMTTDISPINFO*>(lParam))) {
        if (result) *result = 0;
        return true;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

std::intptr_t ScrollDecorator::OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const
{
    return const_cast<ScrollDecorator*>(this)->ToolHitTest(point, info);
}
