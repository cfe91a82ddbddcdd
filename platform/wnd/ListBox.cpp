// The list box: rows of text with data, one selected, scrolled by its own
// vertical scroll bar, the wheel and the keys. LBN_SELCHANGE (with
// LBS_NOTIFY) reports a selection the user made; setting it by message
// reports nothing.

#include <algorithm>

#include "platform/text/CString.h"
#include "platform/wnd/ListItems.h"
#include "platform/wnd/ScrollBars.h"

namespace vn::wnd::detail {

// Returns the index where the row landed, or -1 if at lies past the end. A negative at appends,
// and with sorted set at is ignored.
int ListItems::Insert(int at, std::u16string text, bool sorted)
{
    if (sorted) {
        // Stops at the first greater text, so equal texts keep their order of arrival. The
        // comparison goes by code unit and respects case, unlike FindExact.
        at = 0;
        while (at < Count() && items_[static_cast<std::size_t>(at)].text <= text) ++at;
    } else if (at < 0) {
        at = Count();
    } else if (at > Count()) {
        return -1;
    }
    items_.insert(items_.begin() + at, ListItem{std::move(text), 0});
    return at;
}

bool ListItems::Erase(int at)
{
    if (!Valid(at)) return false;
    items_.erase(items_.begin() + at);
    return true;
}

// Looks through every row once, starting behind after and wrapping round, without regard to case.
// With 5 rows and after = 3 the order is 4, 0, 1, 2, 3; a negative after starts at row 0. An empty
// list gives -1.
int ListItems::FindExact(int after, std::u16string_view text) const
{
    const int n = Count();
    for (int k = 1; k <= n; ++k) {
        const int i = ((after < 0 ? -1 : after) + k) % n;
        if (CString(items_[static_cast<std::size_t>(i)].text).CompareNoCase(CString(text).GetString()) == 0) return i;
    }
    return -1;
}

// Reads a message's lParam as zero-terminated text, with 0 standing for empty. The view borrows
// the sender's memory, so text that is to be kept must be copied, as the insert messages do.
std::u16string_view ParamText(LPARAM l)
{
    return l ? std::u16string_view(reinterpret_cast<const char16_t*>(l)) : std::u16string_view();
}

// Fills the background only for a selected row; for the others the caller must have painted it
// already.
void DrawListRow(HDC dc, RECT row, const std::u16string& text, bool selected, bool focusMark, bool enabled)
{
    if (selected) FillSys(dc, row, vn::gdi::COLOR_HIGHLIGHT);
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    vn::gdi::SetTextColor(dc, vn::gdi::GetSysColor(!enabled   ? vn::gdi::COLOR_GRAYTEXT
                                                   : selected ? vn::gdi::COLOR_HIGHLIGHTTEXT
                                                              : vn::gdi::COLOR_WINDOWTEXT));
    RECT textBox{row.left + 2, row.top, row.right - 1, row.bottom};
    // DT_NOPREFIX makes an ampersand in the text appear as itself rather than underline the next
    // letter.
    vn::gdi::DrawText(dc, text, &textBox,
                      vn::gdi::DT_LEFT | vn::gdi::DT_VCENTER | vn::gdi::DT_SINGLELINE | vn::gdi::DT_NOPREFIX);
    if (focusMark) vn::gdi::DrawFocusRect(dc, &row);
}

namespace {

constexpr int kWheelLines = 3;

// State of one list box. selected is -1 when no row is, top is the first row shown, and tracking
// is true while a press that began here drags the selection.
struct ListBoxState final : ControlData {
    ListItems items;
    int selected = -1;
    int top = 0;
    bool focused = false;
    bool tracking = false;
};

int RowHeight(HWND h)
{
    return FontMetrics(h).tmHeight;
}

// Counts whole rows only, and at least 1 even in a tiny window, so paging always moves and the
// scroll arithmetic holds.
int VisibleRows(HWND h)
{
    RECT c;
    GetClientRect(h, &c);
    return std::max(1, static_cast<int>(c.bottom) / std::max(1, RowHeight(h)));
}

// Brings top back into range and passes the range to the scroll bar. Code that changes top, the
// rows or the height calls this afterwards, so it may leave top out of range until then.
void UpdateBar(HWND h, ListBoxState& s)
{
    const int rows = VisibleRows(h);
    // The last page stays full: 10 items with 4 rows visible allow top to be 6 at most, and a list
    // that fits is held at 0.
    s.top = std::clamp(s.top, 0, std::max(0, s.items.Count() - rows));
    // Without the scroll bar style, a list that fits has no need of a bar.
    if (!(StyleOf(h) & WS_VSCROLL) && s.items.Count() <= rows) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive, so 10 items give 0 to 9. Together with a page of 4 rows, that puts
    // the last position at 6.
    si.nMax = std::max(0, s.items.Count() - 1);
    si.nPage = static_cast<UINT>(rows);
    si.nPos = s.top;
    SetScrollInfo(h, SB_VERT, &si, true);
}

// Scrolls no further than needed to bring row i into view: with 4 rows visible from 0, row 7 moves
// top to 4 and shows rows 4 to 7.
void ShowRow(HWND h, ListBoxState& s, int i)
{
    const int rows = VisibleRows(h);
    if (i < s.top) s.top = i;
    if (i >= s.top + rows) s.top = i - rows + 1;
    UpdateBar(h, s);
}

// Any invalid index clears the selection. The parent is told last, after state and display are up
// to date, and only if the selection really changed; LB_SETCURSEL passes notify as false to stay
// silent.
void Select(HWND h, ListBoxState& s, int i, bool notify)
{
    i = s.items.Valid(i) ? i : -1;
    const bool changed = i != s.selected;
    s.selected = i;
    if (i >= 0) ShowRow(h, s, i);
    Redraw(h);
    if (changed && notify && (StyleOf(h) & LBS_NOTIFY)) NotifyCommand(h, LBN_SELCHANGE);
}

int RowAt(HWND h, const ListBoxState& s, POINT p)
{
    const int i = s.top + p.y / std::max(1, RowHeight(h));
    // The test for a negative y is needed because division rounds toward zero: a point just above
    // the list would otherwise hit the top row.
    return (p.y >= 0 && s.items.Valid(i)) ? i : -1;
}

void Paint(HWND h, ListBoxState& s)
{
    ControlPaint paint(h);
    HDC dc = paint.dc();
    if (!dc) return;
    HBRUSH back = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
    RECT c = paint.client();
    vn::gdi::FillRect(dc, &c, back);
    const int height = RowHeight(h);
    for (int i = s.top; i < s.items.Count(); ++i) {
        const int y = (i - s.top) * height;
        // Rows below the client area are skipped; one that is cut off at the bottom is still
        // drawn.
        if (y >= c.bottom) break;
        DrawListRow(dc, RECT{0, y, c.right, y + height}, s.items.At(i).text, i == s.selected,
                    s.focused && i == s.selected, IsWindowEnabled(h));
    }
}

LRESULT ListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ListBoxState* s = ControlOf<ListBoxState>(h);
    if (!s) return 0;
    const bool sorted = (StyleOf(h) & LBS_SORT) != 0;
    switch (m) {
    case WM_PAINT:
        Paint(h, *s);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so a separate erase would only add flicker.
        return 1;
    case WM_SIZE:
        UpdateBar(h, *s);
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // The index goes through a signed type so that -1 keeps its meaning of appending at the
        // end.
        const int at = s->items.Insert(m == LB_ADDSTRING ? -1 : static_cast<int>(static_cast<std::intptr_t>(w)),
                                       std::u16string(ParamText(l)), sorted && m == LB_ADDSTRING);
        if (at < 0) return LB_ERR;
        // A row inserted at or before the selected one pushes it down by one, so the selection
        // stays with the same item.
        if (s->selected >= at) ++s->selected;
        UpdateBar(h, *s);
        Redraw(h);
        return at;
    }
    case LB_DELETESTRING: {
        const int at = static_cast<int>(w);
        if (!s->items.Erase(at)) return LB_ERR;
        // Deleting the selected row clears the selection; deleting one above it shifts the index
        // so that the same item stays selected.
        if (s->selected == at)
            s->selected = -1;
        else if (s->selected > at)
            --s->selected;
        UpdateBar(h, *s);
        Redraw(h);
        return s->items.Count();
    }
    case LB_RESETCONTENT:
        s->items.Clear();
        s->selected = -1;
        s->top = 0;
        UpdateBar(h, *s);
        Redraw(h);
        return 0;
    case LB_GETCOUNT:
        return s->items.Count();
    case LB_GETCURSEL:
        return s->selected;
    case LB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<std::intptr_t>(w));
        Select(h, *s, i, false);
        return s->items.Valid(i) ? i : LB_ERR;
    }
    case LB_GETTEXT: {
        const int i = static_cast<int>(w);
        // The caller's buffer must have room for the text and its terminating zero; LB_GETTEXTLEN
        // gives the length without that zero.
        if (!s->items.Valid(i) || !l) return LB_ERR;
        const std::u16string& t = s->items.At(i).text;
        auto* out = reinterpret_cast<char16_t*>(l);
        std::copy(t.begin(), t.end(), out);
        out[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETTEXTLEN: {
        const int i = static_cast<int>(w);
        return s->items.Valid(i) ? static_cast<LRESULT>(s->items.At(i).text.size()) : LB_ERR;
    }
    case LB_SETITEMDATA:
        if (!s->items.Valid(static_cast<int>(w))) return LB_ERR;
        s->items.At(static_cast<int>(w)).data = l;
        return 1;
    case LB_GETITEMDATA:
        return s->items.Valid(static_cast<int>(w)) ? s->items.At(static_cast<int>(w)).data : LB_ERR;
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETTOPINDEX:
        // Taken as it comes; UpdateBar limits it to the valid range.
        s->top = static_cast<int>(w);
        UpdateBar(h, *s);
        Redraw(h);
        return 0;
    case LB_GETITEMHEIGHT:
        return RowHeight(h);
    case LB_FINDSTRINGEXACT:
        return s->items.FindExact(static_cast<int>(static_cast<std::intptr_t>(w)), ParamText(l));
    case WM_VSCROLL: {
        const int rows = VisibleRows(h);
        int top = s->top;
        switch (LOWORD(w)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= rows;
            break;
        case SB_PAGEDOWN:
            top += rows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            top = static_cast<SHORT>(HIWORD(w));
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            // Deliberately beyond the last position, as are the line and page steps at either end;
            // UpdateBar pulls it back.
            top = s->items.Count();
            break;
        default:
            return 0;
        }
        s->top = top;
        UpdateBar(h, *s);
        Redraw(h);
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A notch of 120 scrolls 3 rows, and turning away from the user moves toward the start.
        // Multiplying before dividing lets finer steps count: a delta of 40 moves one row.
        s->top -= kWheelLines * GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
        UpdateBar(h, *s);
        Redraw(h);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h) SetFocus(h);
        // Moving the focus runs other windows' handlers, which may have destroyed this one and its
        // state with it.
        if (!IsWindow(h)) return 0;
        const int i = RowAt(h, *s, LParamToPoint(l));
        if (i >= 0) Select(h, *s, i, true);
        s->tracking = true;
        // With the capture, moves and the release keep arriving when the pointer leaves the list,
        // so the drag ends properly.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->tracking) {
            const int i = RowAt(h, *s, LParamToPoint(l));
            // Dragging outside the rows keeps the last selection instead of clearing it.
            if (i >= 0) Select(h, *s, i, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this window
            // before it returns.
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double click arrives as this message instead of WM_LBUTTONDOWN, so
        // it starts no drag.
        if (StyleOf(h) & LBS_NOTIFY) NotifyCommand(h, LBN_DBLCLK);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the release may never arrive here; the drag ends
        // now.
        s->tracking = false;
        return 0;
    case WM_KEYDOWN: {
        // With no selection i is -1, so Down picks row 0. In an empty list each of these keys ends
        // in an invalid index, which Select turns back into -1.
        int i = s->selected;
        const int rows = VisibleRows(h);
        switch (static_cast<int>(w)) {
        case VK_UP:
            i = std::max(0, i - 1);
            break;
        case VK_DOWN:
            i = std::min(s->items.Count() - 1, i + 1);
            break;
        case VK_PRIOR:
            i = std::max(0, i - rows);
            break;
        case VK_NEXT:
            i = std::min(s->items.Count() - 1, i + rows);
            break;
        case VK_HOME:
            i = 0;
            break;
        case VK_END:
            i = s->items.Count() - 1;
            break;
        default:
            return DefWindowProc(h, m, w, l);
        }
        Select(h, *s, i, true);
        return 0;
    }
    case WM_SETFOCUS:
        s->focused = true;
        Redraw(h);
        if (StyleOf(h) & LBS_NOTIFY) NotifyCommand(h, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        Redraw(h);
        if (StyleOf(h) & LBS_NOTIFY) NotifyCommand(h, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Asks the dialog to leave the arrow keys and characters to the list instead of using them
        // for navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        // The default handling goes first, since UpdateBar works out the visible rows from the
        // window's font metrics.
        DefWindowProc(h, m, w, l);
        UpdateBar(h, *s);
        return 0;
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterListBoxClass()
{
    WNDCLASS wc;
    // CS_DBLCLKS is what makes InjectMouse turn a quick second press into WM_LBUTTONDBLCLK for
    // this class.
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ListBoxProc;
    wc.lpszClassName = WC_LISTBOX;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
