#include "shell/CVarnolaViewVST.h"

#include <array>
#include <string>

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
    explicit FlagScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

CVarnolaViewVST::CVarnolaViewVST()
{
    view_type_ = kPanelView;
}

CVarnolaViewVST::~CVarnolaViewVST()
{
    // Here, while the object is still a view: the base would destroy the
    // window only after this part of it is gone.
    Close();
    DeleteOwnedChildren();
}

bool CVarnolaViewVST::IsMenuCommand(UINT id) noexcept
{
    for (const CommandRange& r : kMenuCommands)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

void CVarnolaViewVST::SetRect(const CRect& rect)
{
    rect_ = rect;
    if (panel_view_) panel_view_->SetRect(ClientRect());
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, rect_.Width(), rect_.Height(),
                     vn::wnd::SWP_NOMOVE | vn::wnd::SWP_NOZORDER | vn::wnd::SWP_NOACTIVATE);
}

bool CVarnolaViewVST::Open()
{
    if (m_hWnd) return true;
    const std::u16string window_class =
        AfxRegisterWndClass(0, vn::wnd::LoadCursor(nullptr, vn::wnd::IDC_ARROW), nullptr, nullptr);
    if (!CreateEx(0, window_class, u"", kStyle, 0, 0, rect_.Width(), rect_.Height(), nullptr, 0)) return false;
    if (panel_view_) {
        panel_view_->Open(*this, ClientRect());
        tree_open_ = true;
    }
    EnableToolTips(true);
    return true;
}

void CVarnolaViewVST::Close()
{
    if (tree_open_ && panel_view_) panel_view_->Close();
    tree_open_ = false;
    if (m_hWnd) DestroyWindow();
}

void CVarnolaViewVST::OnDestroy()
{
    // The window may go without Close (its root destroyed from elsewhere):
    // the panel objects close before it.
    if (tree_open_ && panel_view_) panel_view_->Close();
    tree_open_ = false;
    CWnd::OnDestroy();
}

void CVarnolaViewVST::OnPaint()
{
    CPaintDC dc(this);
    CRect dirty;
    dc.GetClipBox(&dirty);
    vn::gdi::FillRect(dc, &dirty, vn::gdi::GetSysColorBrush(kBackgroundColor));
    if (panel_view_) panel_view_->Paint(dc);
}

void CVarnolaViewVST::OnLButtonDown(UINT flags, CPoint point)
{
    if (panel_view_) panel_view_->LButtonDown(flags, point);
}

void CVarnolaViewVST::OnLButtonUp(UINT flags, CPoint point)
{
    if (panel_view_) panel_view_->LButtonUp(flags, point);
    CWnd::OnLButtonUp(flags, point);
}

void CVarnolaViewVST::OnMouseMove(UINT flags, CPoint point)
{
    if (panel_view_) panel_view_->MouseMove(flags, point);
}

void CVarnolaViewVST::RouteKey(const PanelKey& key)
{
    if (!panel_view_) return;
    if (panel_view_->HasFocusObject())
        panel_view_->FocusKey(key);
    else if (key.kind != PanelKey::Char)  // a character with no object to take it is dropped
        panel_view_->ListenerKey(key);
}

void CVarnolaViewVST::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    RouteKey(PanelKey{PanelKey::Down, key, repeat, flags});
    CWnd::OnKeyDown(key, repeat, flags);
}

void CVarnolaViewVST::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    RouteKey(PanelKey{PanelKey::Up, key, repeat, flags});
    CWnd::OnKeyUp(key, repeat, flags);
}

void CVarnolaViewVST::OnChar(UINT ch, UINT repeat, UINT flags)
{
    RouteKey(PanelKey{PanelKey::Char, ch, repeat, flags});
    CWnd::OnChar(ch, repeat, flags);
}

void CVarnolaViewVST::OnSetFocus(CWnd* old)
{
    if (panel_view_) panel_view_->WindowFocus(true);
    CWnd::OnSetFocus(old);
}

void CVarnolaViewVST::OnKillFocus(CWnd* next)
{
    if (panel_view_) panel_view_->WindowFocus(false);
    CWnd::OnKillFocus(next);
}

void CVarnolaViewVST::OnContextMenu(CWnd*, CPoint screen)
{
    // A menu runs its own loop; a second right click inside it is not a
    // second menu.
    if (in_context_menu_ || !panel_view_) return;
    const FlagScope handling(in_context_menu_);
    CPoint client = screen;
    ScreenToClient(&client);
    menu_point_ = client;
    panel_view_->ContextMenu(screen, client);
}

bool CVarnolaViewVST::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = vn::wnd::LOWORD(wParam);
    if (!IsMenuCommand(id)) return CWnd::OnCommand(wParam, lParam);
    if (panel_view_) panel_view_->MenuCommand(id, menu_point_);
    return true;
}

bool CVarnolaViewVST::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<vn::wnd::NMHDR*>(lParam);
    if (header && header->code == vn::wnd::TTN_NEEDTEXTW && panel_view_) {
        if (panel_view_->ToolTipText(reinterpret_cast<vn::wnd::NMTTDISPINFO*>(lParam))) {
            if (result) *result = 0;
            return true;
        }
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

std::intptr_t CVarnolaViewVST::OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const
{
    return panel_view_ ? panel_view_->ToolHitTest(point, info) : -1;
}
