// The button control: push buttons (default or not), owner-drawn buttons,
// check boxes, radio buttons and group boxes. A click is a press and a
// release inside, or the space key down and up; it sends BN_CLICKED.

#include "platform/wnd/ControlCommon.h"

namespace vn::wnd::detail {
namespace {

// What a button remembers between messages. The mouse and the space key each have their own flag,
// and both show through `pressed`: dragging out of the button clears `pressed` while `tracking`
// stays set, so dragging back in presses it again.
struct ButtonState final : ControlData {
    bool pressed = false;   // drawn pushed
    bool tracking = false;  // the mouse went down on the button
    // Space went down here and has not come up yet; losing the focus clears it, so a later key-up
    // does not click.
    bool spaceDown = false;
    bool focused = false;
    // Holds whatever BM_SETCHECK was given, or the result of an automatic click.
    LRESULT check = BST_UNCHECKED;
};

// The type is one number inside the style bits, not a set of flags, so it is masked out and
// compared with ==.
DWORD Kind(HWND h)
{
    return StyleOf(h) & BS_TYPEMASK;
}
bool IsPush(DWORD kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}
bool IsCheck(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}
bool IsRadio(DWORD kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// The other automatic radio buttons of h's group (from the sibling with
// WS_GROUP at or before h up to the next one) lose their check.
void UncheckGroup(HWND h)
{
    // Example: for siblings A (WS_GROUP), B, C, D (WS_GROUP) and h = C, the walk back stops at A,
    // then A and B are unchecked, C is skipped and D ends the loop. With no WS_GROUP before h, the
    // group starts at the first sibling.
    HWND first = h;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // `first` normally carries WS_GROUP itself, so it must not end its own group.
        if (w != first && (StyleOf(w) & WS_GROUP)) break;
        // The type bits mean something else in other window classes, so the class name is compared
        // as well.
        if (w == h || Kind(w) != BS_AUTORADIOBUTTON || GetClassName(w) != WC_BUTTON) continue;
        // Asking first spares buttons that are already clear a redraw.
        if (SendMessage(w, BM_GETCHECK, 0, 0) != BST_UNCHECKED) SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The common end of a mouse click, a space key click and BM_CLICK. The check changes before
// BN_CLICKED goes out, so the parent reads the new state in its handler. The non-automatic kinds
// keep their check here; changing it is left to the parent.
void Click(HWND h)
{
    ButtonState* s = ControlOf<ButtonState>(h);
    const DWORD kind = Kind(h);
    // Each nonzero check counts as set, so an indeterminate one goes to unchecked.
    if (kind == BS_AUTOCHECKBOX) s->check = s->check ? BST_UNCHECKED : BST_CHECKED;
    if (kind == BS_AUTORADIOBUTTON) {
        s->check = BST_CHECKED;
        UncheckGroup(h);
    }
    Redraw(h);
    NotifyCommand(h, BN_CLICKED);
}

void SetPressed(HWND h, bool pressed)
{
    ButtonState* s = ControlOf<ButtonState>(h);
    // Mouse moves call this again and again while tracking; without this test each move would
    // redraw.
    if (s->pressed == pressed) return;
    s->pressed = pressed;
    Redraw(h);
}

void PaintPush(HWND h, HDC dc, RECT r, ButtonState& s)
{
    const bool enabled = IsWindowEnabled(h);
    FillSys(dc, r, vn::gdi::COLOR_BTNFACE);
    if (Kind(h) == BS_DEFPUSHBUTTON) {
        vn::gdi::FrameRect(dc, &r, vn::gdi::GetSysColorBrush(vn::gdi::COLOR_WINDOWFRAME));
        // The default button's frame takes one pixel on each side, and the edge, text and focus
        // rectangle move in with it.
        vn::gdi::InflateRect(&r, -1, -1);
    }
    RECT edge = r;
    vn::gdi::DrawEdge(dc, &edge, s.pressed ? vn::gdi::EDGE_SUNKEN : vn::gdi::EDGE_RAISED, vn::gdi::BF_RECT);
    RECT text = r;
    // Moving the text one pixel right and down makes the face look pushed in.
    if (s.pressed) vn::gdi::OffsetRect(&text, 1, 1);
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    vn::gdi::SetTextColor(dc, vn::gdi::GetSysColor(enabled ? vn::gdi::COLOR_BTNTEXT : vn::gdi::COLOR_GRAYTEXT));
    vn::gdi::DrawText(dc, GetWindowText(h), &text, vn::gdi::DT_CENTER | vn::gdi::DT_VCENTER | vn::gdi::DT_SINGLELINE);
    if (s.focused) {
        RECT focus = vn::gdi::InflateRectBy(r, -3, -3);
        vn::gdi::DrawFocusRect(dc, &focus);
    }
}

void PaintCheck(HWND h, HDC dc, RECT r, ButtonState& s, bool radio)
{
    HBRUSH back = ControlColors(h, dc, WM_CTLCOLORSTATIC);
    vn::gdi::FillRect(dc, &r, back);
    const int box = 13;
    // Centres the mark vertically: a client 21 high gives (21 - 13) / 2 = 4, so the box runs from
    // 4 to 17.
    const int top = (r.bottom - r.top - box) / 2;
    RECT mark{r.left, top, r.left + box, top + box};
    FillSys(dc, mark, s.pressed ? vn::gdi::COLOR_BTNFACE : vn::gdi::COLOR_WINDOW);
    if (radio) {
        HGDIOBJ pen = vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::BLACK_PEN));
        // The null brush leaves the circle's inside as FillSys painted it.
        HGDIOBJ brush = vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::NULL_BRUSH));
        vn::gdi::Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
        if (s.check) {
            // The brush returned here is the stock null brush, so it is not kept; `brush` already
            // holds the one to put back.
            vn::gdi::SelectObject(dc, vn::gdi::GetStockObject(vn::gdi::BLACK_BRUSH));
            vn::gdi::Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4);
        }
        vn::gdi::SelectObject(dc, pen);
        vn::gdi::SelectObject(dc, brush);
    } else {
        vn::gdi::DrawEdge(dc, &mark, vn::gdi::EDGE_SUNKEN, vn::gdi::BF_RECT);
        if (s.check) {
            // Three copies of the tick, each one pixel lower, make a stroke three pixels thick.
            for (int i = 0; i < 3; ++i) {
                vn::gdi::MoveToEx(dc, mark.left + 3, mark.top + 5 + i, nullptr);
                vn::gdi::LineTo(dc, mark.left + 5, mark.top + 7 + i);
                vn::gdi::LineTo(dc, mark.left + 10, mark.top + 2 + i);
            }
        }
    }
    RECT text{mark.right + 4, r.top, r.right, r.bottom};
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    if (!IsWindowEnabled(h)) vn::gdi::SetTextColor(dc, vn::gdi::GetSysColor(vn::gdi::COLOR_GRAYTEXT));
    vn::gdi::DrawText(dc, GetWindowText(h), &text, vn::gdi::DT_LEFT | vn::gdi::DT_VCENTER | vn::gdi::DT_SINGLELINE);
    if (s.focused) {
        RECT focus = text;
        // DT_CALCRECT draws nothing; it shrinks the rectangle to the text, so the focus frame fits
        // the label and not the whole remaining width.
        vn::gdi::DrawText(dc, GetWindowText(h), &focus, vn::gdi::DT_CALCRECT | vn::gdi::DT_SINGLELINE);
        focus.top = text.top + (text.bottom - text.top - (focus.bottom - focus.top)) / 2;
        focus.bottom = focus.top + FontMetrics(h).tmHeight;
        vn::gdi::InflateRect(&focus, 1, 0);
        vn::gdi::DrawFocusRect(dc, &focus);
    }
}

void PaintGroup(HWND h, HDC dc, RECT r)
{
    HBRUSH back = ControlColors(h, dc, WM_CTLCOLORSTATIC);
    const vn::gdi::TEXTMETRICW tm = FontMetrics(h);
    // The frame starts half a text line down, so the caption sits across its top edge: with a text
    // height of 16 the line is at 8 and the caption covers 0 to 16.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    vn::gdi::DrawEdge(dc, &frame, vn::gdi::EDGE_ETCHED, vn::gdi::BF_RECT);
    const std::u16string text = GetWindowText(h);
    if (text.empty()) return;
    RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    vn::gdi::DrawText(dc, text, &label, vn::gdi::DT_CALCRECT | vn::gdi::DT_SINGLELINE);
    // Widened by 2 on each side so that the fill cuts a gap in the etched line around the caption,
    // then narrowed again so that the text keeps its place.
    vn::gdi::InflateRect(&label, 2, 0);
    vn::gdi::FillRect(dc, &label, back);
    vn::gdi::InflateRect(&label, -2, 0);
    vn::gdi::SetBkMode(dc, vn::gdi::TRANSPARENT);
    vn::gdi::DrawText(dc, text, &label, vn::gdi::DT_LEFT | vn::gdi::DT_SINGLELINE);
}

// Leaves the drawing to the parent, which gets the state as ODS_ bits. The item lives on this
// stack frame, so its pointer is good only during the SendMessage. Without a parent nothing is
// drawn.
void PaintOwnerDrawn(HWND h, HDC dc, RECT r, ButtonState& s, UINT action)
{
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    item.itemAction = action;
    item.itemState =
        (s.pressed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    item.hwndItem = h;
    item.hDC = dc;
    item.rcItem = r;
    HWND parent = GetParent(h);
    if (parent) SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// Turns mouse, key, focus and BM_ messages into changes of ButtonState. Messages sent from here
// can run the parent's code, which may destroy the button, so some cases test IsWindow before they
// go on, and Click comes last where it is used.
LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ButtonState* s = ControlOf<ButtonState>(h);
    if (!s) return 0;
    const DWORD kind = Kind(h);
    switch (m) {
    case WM_PAINT: {
        ControlPaint paint(h);
        if (!paint.dc()) return 0;
        if (kind == BS_OWNERDRAW)
            PaintOwnerDrawn(h, paint.dc(), paint.client(), *s, ODA_DRAWENTIRE);
        else if (kind == BS_GROUPBOX)
            PaintGroup(h, paint.dc(), paint.client());
        else if (IsCheck(kind) || IsRadio(kind))
            PaintCheck(h, paint.dc(), paint.client(), *s, IsRadio(kind));
        else
            PaintPush(h, paint.dc(), paint.client(), *s);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the erasing as done although nothing is filled here; push and check painting
        // fill their own rectangle.
        return 1;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click;
    // handled as a press, it still gives its own click.
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX) return 0;
        if (GetFocus() != h) SetFocus(h);
        // The focus change runs other handlers, which may have destroyed the button, and `s` with
        // it.
        if (!IsWindow(h)) return 0;
        SetCapture(h);
        s->tracking = true;
        SetPressed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) {
            RECT c;
            GetClientRect(h, &c);
            SetPressed(h, vn::gdi::PtInRect(c, LParamToPoint(l)));
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes is not taken
            // for a lost capture.
            s->tracking = false;
            // `pressed` follows the pointer while tracking, so it tells whether the release is
            // inside.
            const bool inside = s->pressed;
            ReleaseCapture();
            if (!IsWindow(h)) return 0;
            SetPressed(h, false);
            if (inside) Click(h);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press: the button comes up without a click.
        if (s->tracking && reinterpret_cast<HWND>(l) != h) {
            s->tracking = false;
            SetPressed(h, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (w == VK_SPACE && kind != BS_GROUPBOX) {
            // Key repeat sends more key-downs while space is held; only the first one presses.
            if (!s->spaceDown) {
                s->spaceDown = true;
                SetPressed(h, true);
            }
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_KEYUP:
        // A space key-up counts only if its key-down came here too.
        if (w == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            SetPressed(h, false);
            Click(h);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    case WM_SETFOCUS:
        s->focused = true;
        Redraw(h);
        if (StyleOf(h) & BS_NOTIFY) NotifyCommand(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focused = false;
        s->spaceDown = false;
        // Ends a press made with the space key; a mouse press goes on until its release or the
        // loss of the capture.
        if (s->pressed && !s->tracking) SetPressed(h, false);
        Redraw(h);
        if (IsWindow(h) && (StyleOf(h) & BS_NOTIFY)) NotifyCommand(h, BN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        // Lets dialog code tell the default push button from the others, so it can move the
        // default mark.
        if (IsPush(kind)) return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case BM_GETSTATE:
        return s->check | (s->pressed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Changes the look only; neither a check nor BN_CLICKED follows.
        SetPressed(h, w != 0);
        return 0;
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        // Stored as given, with no message to the parent and without clearing other radio buttons
        // of the group.
        s->check = static_cast<LRESULT>(w);
        Redraw(h);
        return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced; BS_NOTIFY and the window styles stay.
        SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>((StyleOf(h) & ~BS_TYPEMASK) | (w & BS_TYPEMASK)));
        if (l) Redraw(h);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(h)) Click(h);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling comes first, so the redraw shows the new text or enabled state.
        LRESULT r = DefWindowProc(h, m, w, l);
        Redraw(h);
        return r;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

}  // namespace

void RegisterButtonClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = WC_BUTTON;
    RegisterSystemClass(wc);
}

}  // namespace vn::wnd::detail
