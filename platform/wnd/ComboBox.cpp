// The combo box as a drop-down list: a closed field showing the selected
// item and a list that drops below it in a popup window. As on the
// platform, the window itself keeps the field's height; the height it is
// given sets how far the list may drop. While dropped the box holds the
// mouse capture: a release over an item chooses it, a press elsewhere
// closes the list. CBN_DROPDOWN, CBN_SELENDOK / CBN_SELENDCANCEL,
// CBN_CLOSEUP and CBN_SELCHANGE follow the platform's meaning.

#include <algorithm>

#include "platform/wnd/ListItems.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd::detail {
namespace {

// Rows the open list scrolls per full wheel notch; ComboProc scales it by the wheel delta.
constexpr int kWheelRows = 3;

// State of one combo box, reached through StateOf from its window. A choice is made in two steps:
// pointer and keys move hot while the list is open, and only Close with choose set copies hot into
// selected.
struct ComboState final : ControlData {
    ListItems items;
    // Index into items, or -1 for no selection. Inserting and deleting items shifts it so that it
    // keeps naming the same item.
    int selected = -1;
    // Full height, field included, that the box was last given. Drop subtracts the field height to
    // get the room for the list.
    int droppedHeight = 100;
    bool focused = false;
    // True only while Fit resizes the window, so that WM_WINDOWPOSCHANGING can tell that resize
    // from one asked for from outside.
    bool adjusting = false;
    // The popup window while the list is open. Null means closed, and the rest of the code tests
    // this instead of a separate flag.
    HWND list = nullptr;
    int hot = -1;
    // Index of the item in the first visible row; ShowHot keeps it in range.
    int listTop = 0;
    bool openingPress = false;
};

int ItemHeight(HWND h)
{
    return FontMetrics(h).tmHeight + 2;
}
int FieldHeight(HWND h)
{
    return ItemHeight(h) + kComboFieldPadding;
}

ComboState* StateOf(HWND h)
{
    return ControlOf<ComboState>(h);
}

// Whole rows that fit in the open list. The 2 taken off is the frame, one pixel above and one
// below. The result is at least 1, also when the list is closed, so ShowHot can scroll by it
// without a special case.
int ListRows(HWND combo, const ComboState& s)
{
    RECT r;
    if (!s.list || !GetClientRect(s.list, &r)) return 1;
    return std::max(1, (static_cast<int>(r.bottom) - 2) / ItemHeight(combo));
}

// Scrolls just far enough to bring the hot row into view, then clamps so that the last page stays
// full. With 4 rows, 10 items, listTop 0 and hot 6, listTop becomes 6 - 4 + 1 = 3; the largest
// listTop allowed is 10 - 4 = 6.
void ShowHot(HWND combo, ComboState& s)
{
    const int rows = ListRows(combo, s);
    if (s.hot >= 0) {
        if (s.hot < s.listTop) s.listTop = s.hot;
        if (s.hot >= s.listTop + rows) s.listTop = s.hot - rows + 1;
    }
    s.listTop = std::clamp(s.listTop, 0, std::max(0, s.items.Count() - rows));
    if (s.list) InvalidateRect(s.list, nullptr, false);
}

void Drop(HWND h, ComboState& s, bool pressHeld)
{
    if (s.list) return;
    NotifyCommand(h, CBN_DROPDOWN);
    // The parent's CBN_DROPDOWN handler may have destroyed the box or opened the list itself, so
    // both are checked again. Items are counted only after this, which lets the handler fill the
    // list just in time.
    if (!IsWindow(h) || s.list) return;
    RECT box;
    GetWindowRect(h, &box);
    const int rowHeight = ItemHeight(h);
    // The list is as tall as its items need, but no taller than the room left, and at least one
    // row. With rows of 18, a field of 24 and droppedHeight 100, the room is 76: 3 items want 56
    // and get it, 10 items want 182 and get 76, which shows 4 whole rows.
    const int want = std::max(1, s.items.Count()) * rowHeight + 2;
    const int room = std::max(rowHeight + 2, s.droppedHeight - FieldHeight(h));
    const int height = std::min(want, room);
    s.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClassName, u"", WS_POPUP, box.left, box.bottom,
                            box.right - box.left, height, h, 0, nullptr, nullptr);
    if (!s.list) return;
    // PaintList finds the combo, and through it the items, by this value, so it must be set before
    // the list is shown.
    SetWindowLongPtr(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(h));
    SetRootGrabsPointer(s.list, true);
    s.hot = s.selected;
    s.listTop = 0;
    ShowHot(h, s);
    // Shown without activation, so the box keeps the focus; losing it would close the list through
    // WM_KILLFOCUS.
    ShowWindow(s.list, SW_SHOWNA);
    s.openingPress = pressHeld;
    SetCapture(h);
    Redraw(h);
}

// Closes the list, taking the hot row as the selection when choose is set. Does nothing when the
// list is already closed, so callers need not check.
void Close(HWND h, ComboState& s, bool choose)
{
    if (!s.list) return;
    const HWND list = s.list;
    // Cleared before the window is destroyed and the capture released: the WM_CAPTURECHANGED that
    // follows calls Close only while list is set, so it cannot close and notify a second time.
    s.list = nullptr;
    DestroyWindow(list);
    if (GetCapture() == h) ReleaseCapture();
    const int before = s.selected;
    if (choose && s.items.Valid(s.hot)) s.selected = s.hot;
    Redraw(h);
    NotifyCommand(h, choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // Each notification runs parent code that may destroy the box, and its state with it, so s is
    // not touched again until the window is known to exist.
    if (!IsWindow(h)) return;
    NotifyCommand(h, CBN_CLOSEUP);
    // Compared with the selection from before the choice, so choosing the item that was already
    // selected sends no CBN_SELCHANGE.
    if (IsWindow(h) && s.selected != before) NotifyCommand(h, CBN_SELCHANGE);
}

// The row of the list under a screen point, -1 when none.
int RowAtScreen(HWND h, const ComboState& s, POINT screen)
{
    RECT r;
    if (!s.list || !GetWindowRect(s.list, &r) || !vn::gdi::PtInRect(r, screen)) return -1;
    // The 1 taken off skips the top frame line. With rows of 18, the list's top at 200, listTop 3
    // and a point at y 240, (240 - 200 - 1) / 18 is 2, giving item 5. Blank space below the last
    // item fails the Valid test and gives -1.
    const int i = s.listTop + (screen.y - r.top - 1) / ItemHeight(h);
    return s.items.Valid(i) ? i : -1;
}

// Unlike RowAtScreen, this is also true over the frame and over blank space, so a press there does
// not count as one outside the list.
bool InList(const ComboState& s, POINT screen)
{
    RECT r;
    return s.list && GetWindowRect(s.list, &r) && vn::gdi::PtInRect(r, screen);
}

void PaintField(HWND h, ComboState& s)
{
    ControlPaint paint(h);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT r = paint.client();
    const bool enabled = IsWindowEnabled(h);
    FillSys(dc, r, enabled ? vn::gdi::COLOR_WINDOW : vn::gdi::COLOR_BTNFACE);
    // BF_ADJUST shrinks r to the area inside the edge, and the button and field rectangles below
    // are built from that smaller r.
    vn::gdi::DrawEdge(dc, &r, vn::gdi::EDGE_SUNKEN, vn::gdi::BF_RECT | vn::gdi::BF_ADJUST);
    RECT button{r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
    FillSys(dc, button, vn::gdi::COLOR_BTNFACE);
    RECT edge = button;
    vn::gdi::DrawEdge(dc, &edge, s.list ? vn::gdi::EDGE_SUNKEN : vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT);
    DrawArrow(dc, button, false, enabled);
    RECT field{r.left + 1, r.top + 1, button.left - 1, r.bottom - 1};
    const std::u16string text = s.items.Valid(s.selected) ? s.items.At(s.selected).text : std::u16string();
    // The field is marked only while the box has the focus and the list is closed; once open, the
    // list marks its hot row instead.
    DrawListRow(dc, field, text, s.focused && !s.list, s.focused && !s.list, enabled);
}

void PaintList(HWND list)
{
    const HWND combo = reinterpret_cast<HWND>(GetWindowLongPtr(list, GWLP_USERDATA));
    // The combo is looked up on every paint and may be gone. BeginPaint and EndPaint still run
    // then, because a paint request left unvalidated would come back again and again.
    ComboState* s = IsWindow(combo) ? StateOf(combo) : nullptr;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    if (dc && s) {
        HFONT old = vn::gdi::SelectObject(dc, ControlFont(combo));
        RECT c;
        GetClientRect(list, &c);
        FillSys(dc, c, vn::gdi::COLOR_WINDOW);
        vn::gdi::FrameRect(dc, &c, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOWFRAME));
        const int height = ItemHeight(combo);
        for (int i = s->listTop; i < s->items.Count(); ++i) {
            const int y = 1 + (i - s->listTop) * height;
            // Stops at the bottom frame line, so a last row that fits only in part is still drawn.
            if (y >= c.bottom - 1) break;
            DrawListRow(dc, RECT{1, y, c.right - 1, y + height}, s->items.At(i).text, i == s->hot, false, true);
        }
        vn::gdi::SelectObject(dc, old);
    }
    EndPaint(list, &ps);
}

// The list window only paints. Mouse input goes to the combo, which holds the capture, and
// ComboProc works out the row from screen coordinates.
LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PaintList(h);
        return 0;
    }
    // PaintList fills the whole client area itself, so erasing first would only cause flicker.
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProc(h, m, w, l);
}

// Sets the window to the field height, keeping its width. SetWindowPos sends WM_WINDOWPOSCHANGING
// before it returns; without the adjusting flag that handler would store the field height as
// droppedHeight and leave the list almost no room.
void Fit(HWND h, ComboState& s)
{
    RECT r;
    GetWindowRect(h, &r);
    s.adjusting = true;
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, FieldHeight(h), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.adjusting = false;
}

// Changes the selection while the list is closed. An index out of range is ignored, so the key
// handlers may pass -1 for an empty box, and an unchanged index sends no notification.
void Select(HWND h, ComboState& s, int i, bool notify)
{
    if (!s.items.Valid(i)) return;
    const bool changed = i != s.selected;
    s.selected = i;
    Redraw(h);
    if (changed && notify) NotifyCommand(h, CBN_SELCHANGE);
}

LRESULT ComboProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The state is fetched once per message. Code below that notifies the parent or moves the
    // focus either returns straight after or checks IsWindow before using s again.
    ComboState* s = StateOf(h);
    if (!s) return 0;
    switch (m) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        if (cs) s->droppedHeight = cs->cy;
        Fit(h, *s);
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(l);
        if (pos && !s->adjusting && !(pos->flags & SWP_NOSIZE)) {
            // A resize from outside sets the drop height, and the window is held at the field
            // height. Given a height of 200, the box remembers 200 and stays as tall as its field.
            s->droppedHeight = pos->cy;
            pos->cy = FieldHeight(h);
        }
        return 0;
    }
    case WM_SETFONT:
        // The row height comes from the font metrics, so the default processing gets the new font
        // before the field is fitted to it.
        DefWindowProc(h, m, w, l);
        Fit(h, *s);
        return 0;
    case WM_PAINT:
        PaintField(h, *s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const bool sorted = (StyleOf(h) & CBS_SORT) && m == CB_ADDSTRING;
        const int at = s->items.Insert(m == CB_ADDSTRING ? -1 : static_cast<int>(static_cast<std::intptr_t>(w)),
                                       std::u16string(ParamText(l)), sorted);
        if (at < 0) return CB_ERR;
        // An item put at or before the selected one pushes it down: with item 2 selected, an
        // insert at 1 makes it 3. With no selection, -1 is below any valid position and stays.
        if (s->selected >= at) ++s->selected;
        ShowHot(h, *s);
        return at;
    }
    case CB_DELETESTRING: {
        const int at = static_cast<int>(w);
        if (!s->items.Erase(at)) return CB_ERR;
        // Deleting the selected item leaves no selection; deleting one before it moves the index
        // down by one. No notification is sent in either case.
        if (s->selected == at)
            s->selected = -1;
        else if (s->selected > at)
            --s->selected;
        Redraw(h);
        return s->items.Count();
    }
    case CB_RESETCONTENT:
        s->items.Clear();
        s->selected = -1;
        s->hot = -1;
        Redraw(h);
        return 0;
    case CB_GETCOUNT:
        return s->items.Count();
    case CB_GETCURSEL:
        return s->selected;
    case CB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(w));
        // An invalid index, -1 included, clears the selection and returns CB_ERR. The parent is
        // not notified, since the change came from code and not from the user.
        s->selected = s->items.Valid(i) ? i : -1;
        s->hot = s->selected;
        ShowHot(h, *s);
        Redraw(h);
        return s->selected >= 0 ? s->selected : CB_ERR;
    }
    case CB_GETLBTEXT: {
        const int i = static_cast<int>(w);
        if (!s->items.Valid(i) || !l) return CB_ERR;
        const std::u16string& t = s->items.At(i).text;
        auto* out = reinterpret_cast<char16_t*>(l);
        // The message carries no buffer size: the caller must provide room for the text and its
        // closing zero, which CB_GETLBTEXTLEN does not count.
        std::copy(t.begin(), t.end(), out);
        out[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case CB_GETLBTEXTLEN: {
        const int i = static_cast<int>(w);
        return s->items.Valid(i) ? static_cast<LRESULT>(s->items.At(i).text.size()) : CB_ERR;
    }
    case CB_SETITEMDATA:
        if (!s->items.Valid(static_cast<int>(w))) return CB_ERR;
        s->items.At(static_cast<int>(w)).data = l;
        return 1;
    case CB_GETITEMDATA:
        return s->items.Valid(static_cast<int>(w)) ? s->items.At(static_cast<int>(w)).data : CB_ERR;
    case CB_FINDSTRINGEXACT:
        return s->items.FindExact(static_cast<int>(static_cast<std::intptr_t>(w)), ParamText(l));
    case CB_GETITEMHEIGHT:
        return ItemHeight(h);
    case CB_GETDROPPEDSTATE:
        return s->list ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT r;
        GetWindowRect(h, &r);
        // Reports the field together with the full drop height, whether or not the list is open;
        // an open list with few items is shorter than this.
        r.bottom = r.top + s->droppedHeight;
        if (l) *reinterpret_cast<RECT*>(l) = r;
        return 1;
    }
    case CB_SHOWDROPDOWN:
        if (w)
            Drop(h, *s, false);
        else
            Close(h, *s, false);
        return 1;
    case WM_GETTEXT: {
        if (!l || w == 0) return 0;
        const std::u16string t = s->items.Valid(s->selected) ? s->items.At(s->selected).text : std::u16string();
        auto* out = reinterpret_cast<char16_t*>(l);
        // w counts the closing zero. For a text of 5 characters and w of 4, 3 characters and the
        // zero are written and 3 is returned.
        const std::size_t n = std::min<std::size_t>(t.size(), w - 1);
        std::copy_n(t.begin(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return s->items.Valid(s->selected) ? static_cast<LRESULT>(s->items.At(s->selected).text.size()) : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (s->list) {
            // With the capture held, presses anywhere arrive in the combo's client coordinates;
            // they are turned into screen coordinates to compare with the list's window.
            POINT screen = LParamToPoint(l);
            ClientToScreen(h, &screen);
            if (InList(*s, screen)) {
                s->openingPress = true;
                return 0;
            }
            Close(h, *s, false);
            return 0;
        }
        if (GetFocus() != h) SetFocus(h);
        // Taking the focus notifies the parent, which may destroy the box, hence the check before
        // dropping.
        if (IsWindow(h)) Drop(h, *s, true);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!s->list) return 0;
        POINT screen = LParamToPoint(l);
        ClientToScreen(h, &screen);
        const int row = RowAtScreen(h, *s, screen);
        // Off the rows the last hot row stays marked. No scrolling is needed here, as a row under
        // the pointer is already in view.
        if (row >= 0 && row != s->hot) {
            s->hot = row;
            InvalidateRect(s->list, nullptr, false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (!s->list) return 0;
        POINT screen = LParamToPoint(l);
        ClientToScreen(h, &screen);
        const int row = RowAtScreen(h, *s, screen);
        if (row >= 0) {
            s->hot = row;
            Close(h, *s, true);
            return 0;
        }
        // The release of the press that opened the list keeps it open.
        s->openingPress = false;
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (s->list) {
            // A full notch of 120 moves 3 rows and a delta of 40 moves 1; turning the wheel away
            // lowers listTop. ShowHot then brings the result back into range.
            s->listTop -= kWheelRows * GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
            ShowHot(h, *s);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_CAPTURECHANGED:
        // l is the window that gains the capture. Losing it to another window cancels the list,
        // while the box capturing again for itself does not.
        if (s->list && reinterpret_cast<HWND>(l) != h) Close(h, *s, false);
        return 0;
    case WM_KEYDOWN: {
        const int key = static_cast<int>(w);
        if (s->list) {
            if (key == VK_RETURN || key == VK_F4)
                Close(h, *s, true);
            else if (key == VK_ESCAPE)
                Close(h, *s, false);
            else if (key == VK_UP || key == VK_DOWN) {
                // From no hot row (-1), either arrow lands on item 0. The selection does not
                // change until the list is closed with Enter or F4.
                s->hot = std::clamp(s->hot + (key == VK_UP ? -1 : 1), 0, s->items.Count() - 1);
                ShowHot(h, *s);
            }
            return 0;
        }
        switch (key) {
        case VK_F4:
            Drop(h, *s, false);
            return 0;
        case VK_UP:
        case VK_LEFT:
            // Up from no selection gives max(0, -2), so it picks the first item. At either end of
            // the items the index stays the same and Select sends nothing.
            Select(h, *s, std::max(0, s->selected - 1), true);
            return 0;
        case VK_DOWN:
        case VK_RIGHT:
            Select(h, *s, std::min(s->items.Count() - 1, s->selected + 1), true);
            return 0;
        case VK_HOME:
            Select(h, *s, 0, true);
            return 0;
        case VK_END:
            Select(h, *s, s->items.Count() - 1, true);
            return 0;
        default:
            return DefWindowProc(h, m, w, l);
        }
    }
    case WM_SYSKEYDOWN:
        // Alt with an arrow key toggles the list; closing it this way takes the hot row, as Enter
        // does.
        if (w == static_cast<WPARAM>(VK_DOWN) || w == static_cast<WPARAM>(VK_UP)) {
            if (s->list)
                Close(h, *s, true);
            else
                Drop(h, *s, false);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_SETFOCUS:
        s->focused = true;
        Redraw(h);
        NotifyCommand(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        // Leaving the box cancels an open list. Its notifications may destroy the window, so that
        // is checked before going on.
        Close(h, *s, false);
        if (!IsWindow(h)) return 0;
        Redraw(h);
        NotifyCommand(h, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // While the list is open the box asks for all keys, so that in a dialog Enter and Escape
        // reach the list instead of the dialog's default and cancel buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->list ? DLGC_WANTALLKEYS : 0);
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_DESTROY:
        // Takes the list down without Close, so a box being destroyed sends no notifications. The
        // handle is cleared first so that no message sent meanwhile finds the list still open.
        if (s->list) {
            const HWND list = s->list;
            s->list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

// Registers both the combo and its list class; Drop creates the list by class name, so the second
// must be registered before any box opens.
void RegisterComboBoxClass()
{
    WNDCLASS wc;
    // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which ComboProc treats
    // like a plain press.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ComboProc;
    wc.lpszClassName = WC_COMBOBOX;
    RegisterSystemClass(wc);
    WNDCLASS list;
    list.style = CS_SAVEBITS;
    list.lpfnWndProc = ListProc;
    list.lpszClassName = kComboListClassName;
    RegisterSystemClass(list);
}

}  // namespace vn::wnd::detail
