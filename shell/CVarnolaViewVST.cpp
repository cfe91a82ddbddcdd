/*
 * Shows a panel in its own window and routes the window's messages to the objects in it: to the
 * one under the pointer, the one with the focus or the target of a menu. A context menu takes two
 * steps: OnContextMenu notes the click in DragOrigin and routes the request, and OnCommand later
 * uses DragOrigin and MenuTargetVisual to deliver the choice. Open creates the window before the
 * panel objects open, and OnDestroy closes them before the window is gone.
 */
#include "shell/CVarnolaViewVST.h"

#include <array>
#include <string>

#include "gui/GuiState.h"
#include "platform/gdi/Drawing.h"
#include "platform/wnd/CPaintDC.h"
#include "platform/wnd/Cursors.h"

using vn::wnd::LPARAM;
using vn::wnd::LRESULT;
using vn::wnd::UINT;
using vn::wnd::WPARAM;

namespace {

struct CommandRange {
    UINT first;
    UINT last;
};

// The menu commands of panels: program and file commands, the panel
// view's own, numbered enumeration items, and the builder's automatic items.
constexpr std::array<CommandRange, 4> kMenuCommands{
    {{34909, 34912},
     {34915, 34924},
     {34927, 35055},
     {CVarnolaViewVST::kFirstAutoCommand, CVarnolaViewVST::kLastAutoCommand}}};

// Clears a flag however the scope ends.
class FlagScope {
public:
    // The end of the scope sets false and not the earlier value, so scopes on the same flag must
    // not nest; OnContextMenu tests the flag before making one.
    explicit FlagScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

int AsInt(UINT value)
{
    return static_cast<int>(value);
}

}  // namespace

CVarnolaViewVST::CVarnolaViewVST()
{
    view_type_ = kPanelView;
    SetFlag(VOF_NO_SCROLL_DECORATOR, true);
}

CVarnolaViewVST::~CVarnolaViewVST()
{
    // Here, while the object is still a view: the base would destroy the
    // window only after this part of it is gone.
    Close();
    DeleteOwnedChildren();
}

// Both ends of a range count: 34912 and 34915 are menu commands, while 34913 and 34914 fall
// between two ranges and are not.
bool CVarnolaViewVST::IsMenuCommand(UINT id) noexcept
{
    for (const CommandRange& r : kMenuCommands)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

void CVarnolaViewVST::SetRect(const CRect& rect)
{
    // The panel view is placed in this window's client area, so it gets the size but starts at 0,
    // 0: a rect of (10, 20, 110, 70) becomes (0, 0, 100, 50) for it.
    if (panel_view_) panel_view_->SetRect(CRect(0, 0, rect.Width(), rect.Height()));
    CWndOb::SetRect(rect);
}

void CVarnolaViewVST::Open()
{
    // A second call while the window exists does nothing. If the window cannot be created, the
    // panel objects stay unopened.
    if (m_hWnd) return;
    const std::u16string window_class =
        AfxRegisterWndClass(0, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW), nullptr, nullptr);
    const CRect r = GetRect();
    if (!CreateEx(0, window_class, u"", kStyle, 0, 0, r.Width(), r.Height(), nullptr, 0)) return;
    if (panel_view_) {
        // The panel view is measured and placed before the objects open, so they open with their
        // final layout size.
        panel_view_->Measure(r.Width(), r.Height());
        panel_view_->SetRect(ClientRect());
    }
    CVisualOb::Open();
    EnableToolTips(true);
}

void CVarnolaViewVST::Close()
{
    CWndOb::Close();
}

void CVarnolaViewVST::OnDestroy()
{
    // The window may go without Close (its root destroyed from elsewhere):
    // the panel objects close before it.
    CVisualOb::Close();
    CWnd::OnDestroy();
}

void CVarnolaViewVST::EraseTile(CDC& dc, const CRect& area)
{
    // A system colour brush belongs to the system, so it is not deleted after use.
    vn::gdi::FillRect(dc, &area, vn::gdi::GetSysColorBrush(kBackgroundColor));
}

void CVarnolaViewVST::OnPaint()
{
    // Needed even if nothing were drawn: it marks the window's area as painted, without which the
    // paint message would keep coming back.
    CPaintDC dc(this);
    PaintTiled(dc);
}

void CVarnolaViewVST::OnLButtonDown(UINT flags, CPoint point)
{
    bool found = false;
    CVisualOb* hit = HitTest(point.x, point.y, found);
    // A click that hits no object is dropped. Otherwise the point is changed from window
    // coordinates to those of the object before it is passed on.
    if (!hit) return;
    MapPointTo(hit, point);
    hit->OnLButtonDown(flags, point.x, point.y);
}

void CVarnolaViewVST::OnLButtonUp(UINT flags, CPoint point)
{
    RouteLButtonUp(flags, point);
    CWnd::OnLButtonUp(flags, point);
}

void CVarnolaViewVST::OnMouseMove(UINT flags, CPoint point)
{
    RouteMouseMove(flags, point);
}

void CVarnolaViewVST::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Without a focus object, or when the view has the focus itself, the key goes to the view's
    // own visual part. The window's handling follows in either case.
    if (FocusVisual && FocusVisual != this)
        FocusVisual->OnKeyDown(AsInt(key), AsInt(repeat), AsInt(flags));
    else
        CVisualOb::OnKeyDown(AsInt(key), AsInt(repeat), AsInt(flags));
    CWnd::OnKeyDown(key, repeat, flags);
}

void CVarnolaViewVST::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The same choice as in OnKeyDown, so that a key's release goes by the same rule as its press.
    if (FocusVisual && FocusVisual != this)
        FocusVisual->OnKeyUp(AsInt(key), AsInt(repeat), AsInt(flags));
    else
        CVisualOb::OnKeyUp(AsInt(key), AsInt(repeat), AsInt(flags));
    CWnd::OnKeyUp(key, repeat, flags);
}

void CVarnolaViewVST::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // A character with no object to take it is dropped.
    if (FocusVisual && FocusVisual != this) FocusVisual->OnChar(AsInt(ch), AsInt(repeat), AsInt(flags));
    CWnd::OnChar(ch, repeat, flags);
}

void CVarnolaViewVST::OnKillFocus(CWnd* next)
{
    // A drag does not outlive the keyboard.
    CancelCapture();
    CWnd::OnKillFocus(next);
}

void CVarnolaViewVST::OnContextMenu(CWnd*, CPoint screen)
{
    // A menu runs its own loop; a second right click inside it is not a
    // second menu.
    if (in_context_menu_) return;
    const FlagScope handling(in_context_menu_);
    CPoint client = screen;
    ScreenToClient(&client);
    // OnCommand takes the click point from DragOrigin. During a capture the value belongs to the
    // drag and is left alone.
    if (!CaptureVisual) DragOrigin = client;
    RouteContextMenu(screen, client);
}

bool CVarnolaViewVST::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the command number. Commands outside the panel ranges go to the window's
    // own handling and leave MenuTargetVisual as it is.
    const UINT id = vn::wnd::LOWORD(wParam);
    if (!IsMenuCommand(id)) return CWnd::OnCommand(wParam, lParam);
    CPoint point = DragOrigin;
    CVisualOb* target = MenuTargetVisual;
    if (target) MapPointTo(target, point);
    ContextMenuBuilder& builder = GetContextMenuBuilder();
    // Automatic items are passed on by their index from the first, so kFirstAutoCommand + 3 is
    // sent as 3. Other commands keep their number and go to the object the builder finds for them,
    // or else to the menu's target.
    if (id >= kFirstAutoCommand && id <= kLastAutoCommand) {
        builder.DispatchAutoCommand(static_cast<int>(id - kFirstAutoCommand), point.x, point.y);
    } else {
        CVisualOb* receiver = builder.FindTarget(static_cast<int>(id));
        if (!receiver) receiver = MenuTargetVisual;
        if (receiver) receiver->OnContextMenuCommand(static_cast<int>(id), point.x, point.y);
    }
    // The target serves one choice only; kept longer, it could receive a later command or point to
    // an object that is gone.
    MenuTargetVisual = nullptr;
    return true;
}

bool CVarnolaViewVST::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<vn::wnd::NMHDR*>(lParam);
    // If no text is supplied, the notification goes on to the window's own handling like any
    // other.
    if (header && header->code == vn::wnd::TTN_NEEDTEXTW &&
        OnToolTipNeedText(reinterpret_cast<vn::wnd::NMTTDISPINFO*>(lParam))) {
        if (result) *result = 0;
        return true;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

std::intptr_t CVarnolaViewVST::OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const
{
    // The cast is needed because the window's hook is const while ToolHitTest is called on a view
    // that is not.
    return const_cast<CVarnolaViewVST*>(this)->ToolHitTest(point, info);
}
