/*
 * Keeps a native drop-down list in step with a set of pins. A change of the list pin refills the
 * entries and reselects, a change of the value pin only reselects, and the user's choice goes back
 * to the value pin through the reflected selection message. Items are matched by the value stored
 * as item data, not by position or text. The close-on-focus-loss flag ties the command, focus and
 * destructor paths together, since losing the focus can delete the object.
 */
#include "gui/CMyComboBox3.h"

#include "document/EnumList.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "gui/SkinFontInfo.h"
#include "gui/WidgetSupport.h"
#include "platform/wnd/SystemMetrics.h"

namespace {

constexpr char16_t kProbe[] = u"8888.8";
constexpr int kMinimum = 4;
// A menu command is this base plus the entry's value: value 5 is passed as 41306 and read back as
// 5. The range up to the last command holds the values 0 to 998.
constexpr int kFirstMenuCommand = 41301;
constexpr int kLastMenuCommand = 42299;
constexpr int kMenuOrder = 101;

}  // namespace

CMyComboBox3::CMyComboBox3()
{
    SetFlag(VOF_FOCUSABLE, true);
    SetFlag(VOF_FILL_Y, true);
    value_.Register(this, PN_VALUE, new GuiPinUpdateDelegate_A<CMyComboBox3>(this, &CMyComboBox3::SelectCurrent));
    list_.Register(this, PN_LIST_OF_VALUES,
                   new GuiPinUpdateDelegate_A<CMyComboBox3>(this, &CMyComboBox3::OnListChanged));
    style_.Register(this, PN_STYLE, nullptr);
    menu_items_.Register(this, PN_MENU_ITEMS, nullptr);
    menu_selection_.Register(this, PN_MENU_SELECTION, nullptr);
    hint_.Register(this, PN_HINT, nullptr);
}

CMyComboBox3::~CMyComboBox3()
{
    // Cleared first: destroying a focused window sends a kill-focus message, and its handler would
    // otherwise ask the parent to delete this object again.
    close_on_focus_loss_ = false;
    CWndOb::Close();
}

const SkinFontInfo& CMyComboBox3::FontStyle()
{
    CString name = style_.GetValue();
    // Lower case, so names that differ only in capitals find the same style.
    name.MakeLower();
    return WidgetStyle(*this, name);
}

void CMyComboBox3::Open()
{
    if (!m_hWnd) {
        CWnd* parent = WidgetParentWindow(*this);
        if (!parent) return;
        using namespace vn::wnd;
        CRect r = GetRectInWindow();
        // The window height of a drop-down list includes the dropped part: a field 20 pixels high
        // gets a window of 120.
        r.bottom += kDropRoom;
        if (!Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, r, parent, 0))
            return;
        vn::wnd::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        font_ = FontStyle().ShareFont();
        SetFont(font_.get(), false);
    }
    // Both calls do nothing until the window exists, so pin values set earlier take effect here.
    // Filling comes first, because selecting searches the items.
    Refill();
    SelectCurrent();
    SetFlag(VOF_TOOLTIP, true);
    CVisualOb::Open();
    EnableToolTips(true);
}

void CMyComboBox3::SetRect(const CRect& rect)
{
    CVisualOb::SetRect(rect);
    if (!m_hWnd) return;
    CRect r = rect;
    // The native window is placed relative to its window ancestor, so the parent's origin is
    // mapped there and the scroll offset taken off. An origin of (10, 30) with a scroll of (0, 20)
    // shifts the rectangle by (10, 10).
    if (CVisualOb* parent = CVisualOb::GetParent()) {
        if (CWndOb* window = FindWindowAncestor()) {
            CPoint origin;
            parent->MapPointTo(window, origin);
            origin -= window->GetScrollOffset();
            r.OffsetRect(origin);
        }
    }
    r.bottom += kDropRoom;
    constexpr vn::wnd::UINT kAdjustOutside = 1;
    CalcWindowRect(&r, kAdjustOutside);
    vn::wnd::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.Width(), r.Height(), vn::wnd::SWP_NOZORDER);
    vn::wnd::InvalidateRect(m_hWnd, nullptr, true);
}

CSize CMyComboBox3::Measure(int available_width, int available_height)
{
    CSize extent = StyleTextExtent(FontStyle(), kProbe);
    // With an edge of 2 pixels this adds 8 to the text height.
    extent.cy += 4 * vn::wnd::GetSystemMetrics(vn::wnd::SM_CYEDGE);
    return SetMeasuredSize(available_width, available_height, extent.cx, extent.cy, kMinimum, kMinimum);
}

void CMyComboBox3::Refill()
{
    if (!m_hWnd) return;
    ResetContent();
    it_enum_list entries(list_.GetValue());
    for (entries.First(); !entries.IsDone(); entries.Next()) {
        const enum_entry* entry = entries.Current();
        const int item = AddString(entry->text.view());
        if (item >= 0) SetItemData(item, entry->value);
    }
}

void CMyComboBox3::SelectCurrent()
{
    if (!m_hWnd) return;
    const int value = value_.GetValue();
    const int count = GetCount();
    // An unmatched value shows item 0 but leaves the pin as it is; of duplicate values the first
    // is taken.
    int chosen = 0;
    for (int item = 0; item < count; ++item) {
        if (GetItemData(item) == value) {
            chosen = item;
            break;
        }
    }
    // Selecting from code sends no CBN_SELCHANGE, so this does not echo back into the value pin.
    SetCurSel(chosen);
}

void CMyComboBox3::OnListChanged()
{
    Refill();
    SelectCurrent();
}

bool CMyComboBox3::OnReflectedCommand(vn::wnd::UINT code)
{
    if (code != vn::wnd::CBN_SELCHANGE) return false;
    // A temporary popup stays alive while the choice is delivered.
    const bool close = close_on_focus_loss_;
    close_on_focus_loss_ = false;
    const int item = GetCurSel();
    // GetCurSel() is negative when nothing is selected; the pin then keeps its value.
    if (item >= 0) value_.SetValue(static_cast<int>(GetItemData(item)));
    FocusWindow();
    // Restored only after the pin write and the focus call, as either may move the focus; this
    // write needs the object to be alive still.
    close_on_focus_loss_ = close;
    return true;
}

void CMyComboBox3::OnLButtonDown(vn::wnd::UINT, CPoint)
{
    Activate();
    FocusWindow();
    Default();
}

void CMyComboBox3::OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags)
{
    Default();
    // Last: moving the focus on may delete a temporary popup.
    DefaultChar(static_cast<int>(ch), static_cast<int>(repeat), static_cast<int>(flags));
}

void CMyComboBox3::OnKillFocus(CWnd*)
{
    Default();
    if (FocusVisual == this) CWndOb::OnKillFocus();
    CVisualOb* parent = CVisualOb::GetParent();
    // Last: the parent deletes this object.
    if (close_on_focus_loss_ && IsOpen() && parent) parent->DeleteChild(this);
}

void CMyComboBox3::AddContextMenuItems(IContextMenuBuilder* builder, int x, int y)
{
    CVisualOb::AddContextMenuItems(builder, x, y);
    if (!builder) return;
    it_enum_list entries(menu_items_.GetValue());
    for (entries.First(); !entries.IsDone(); entries.Next()) {
        const enum_entry* entry = entries.Current();
        builder->AddAutoItem(this, kFirstMenuCommand + entry->value, entry->text.view(), kMenuOrder, 0);
    }
}

void CMyComboBox3::OnContextMenuCommand(int id, int x, int y)
{
    if (id < kFirstMenuCommand || id > kLastMenuCommand) {
        CVisualOb::OnContextMenuCommand(id, x, y);
        return;
    }
    // A pulse: the choice, then 0.
    menu_selection_.SetValue(id - kFirstMenuCommand);
    menu_selection_.SetValue(0);
}
