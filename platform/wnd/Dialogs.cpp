/*
 * Builds dialogs from templates, runs them modally and gives them their keyboard handling. A
 * DialogState attached to the dialog window carries the caller's procedure, the font, the base
 * units and the end result; DefDlgProc offers messages to that procedure first and supplies the
 * defaults. CreateDialogIndirectParam converts dialog units to pixels, makes the controls and
 * sends WM_INITDIALOG. RunModalDialog then disables the owner, hands the dialog to the modal
 * services, reads the result that EndDialog stored and destroys the window. MessageBoxDialog lays
 * out a template in memory and goes the same way.
 */
#include "platform/wnd/Dialogs.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/text/CString.h"
#include "platform/win/MessageBox.h"
#include "platform/wnd/ControlCommon.h"
#include "platform/wnd/ModalServices.h"
#include "platform/wnd/SystemMetrics.h"

namespace vn::wnd {
using namespace detail;

namespace {

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

// Lives in the window object's control slot and goes when that does. The dialog's controls share
// the font by handle, so it has to last as long as they do.
struct DialogState final : ControlData {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;  // owned
    int baseX = 6;         // dialog base units from the font
    int baseY = 13;
    bool ended = false;
    std::intptr_t result = 0;
    int defaultId = IDOK;
    ~DialogState() override
    {
        if (font) vn::gdi::DeleteObject(font);
    }
};

// The class is checked first because ControlOf makes a state on first use and would otherwise
// attach a dialog state to some other window.
DialogState* DialogOf(HWND h)
{
    WindowObject* w = Find(h);
    if (!w || !IsDialogClass(w->cls->name)) return nullptr;
    return ControlOf<DialogState>(h);
}

// Base units of a font: the mean width of the letters (rounded up by half)
// and the height of a line.
void BaseUnits(HFONT font, int& x, int& y)
{
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, font);
    SIZE size{};
    vn::gdi::GetTextExtentPoint32(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &size);
    vn::gdi::TEXTMETRICW tm;
    vn::gdi::GetTextMetrics(dc, &tm);
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The text holds 52 letters, so width / 26 is twice the mean width and the last step halves it
    // with rounding: 338 pixels give 13, then (13 + 1) / 2 = 7 for a mean of 6.5. The minimum of 1
    // keeps later divisions by the base units valid.
    x = std::max(1, (static_cast<int>(size.cx) / 26 + 1) / 2);
    y = std::max(1, static_cast<int>(tm.tmHeight));
}

int MulDiv(int a, int b, int c)
{
    // Rounds to nearest with halves away from zero, for a positive c; the product is formed in 64
    // bits. MulDiv(8, 96, 72) is (768 + 36) / 72 = 11, and -8 gives -11.
    return static_cast<int>((static_cast<long long>(a) * b + (a >= 0 ? c / 2 : -c / 2)) / c);
}

bool Contains(HWND dialog, HWND hwnd)
{
    return hwnd && (hwnd == dialog || IsChild(dialog, hwnd));
}

// What a key message means to the dialog manager.
bool ControlWants(HWND control, WPARAM key, MSG* msg, LRESULT flag)
{
    const LRESULT code = SendMessage(control, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg));
    return (code & (flag | DLGC_WANTMESSAGE)) != 0;
}

LRESULT DialogClassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefDlgProc(h, m, w, l);
}

}  // namespace

namespace detail {

void RegisterDialogClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DialogClassProc;
    wc.cbWndExtra = 30;
    wc.lpszClassName = kDialogClassName;
    RegisterSystemClass(wc);
}

}  // namespace detail

LRESULT DefDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    DialogState* s = DialogOf(h);
    if (s && s->proc) {
        // Cleared first so that a procedure that handles a message without setting a result
        // answers 0, not the value left by an earlier message.
        SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
        const std::intptr_t handled = s->proc(h, m, w, l);
        if (handled) {
            switch (m) {
            // For these messages the procedure's own return value is the answer, a brush or the
            // focus choice. For the others it only says handled, and the answer is taken from
            // DWLP_MSGRESULT.
            case WM_INITDIALOG:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORSCROLLBAR:
                return handled;
            default:
                return IsWindow(h) ? GetWindowLongPtr(h, DWLP_MSGRESULT) : 0;
            }
        }
        // The procedure may have destroyed the window, and s with it, so nothing below may run
        // then.
        if (!IsWindow(h)) return 0;
    }
    switch (m) {
    case WM_INITDIALOG:
        return 1;
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(w);
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessage(h, WM_CTLCOLORDLG, w, reinterpret_cast<LPARAM>(h)));
        if (!brush) brush = vn::gdi::GetSysColorBrush(vn::gdi::COLOR_BTNFACE);
        RECT c;
        GetClientRect(h, &c);
        vn::gdi::FillRect(dc, &c, brush);
        return 1;
    }
    case WM_CLOSE:
        // Closing is turned into a press of Cancel, so the procedure decides whether the dialog
        // ends. The command is posted even if there is no such button.
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
        return 0;
    case WM_SETFOCUS: {
        WindowObject* wo = Find(h);
        // Focus on the dialog itself is passed on: to the root's lastFocus if that is inside the
        // dialog, else to the first tab stop.
        HWND back = wo && wo->root ? wo->root->lastFocus : nullptr;
        if (!IsChild(h, back)) back = GetNextDlgTabItem(h, nullptr, false);
        if (back) SetFocus(back);
        return 0;
    }
    case DM_GETDEFID:
        return s ? MAKELPARAM(static_cast<unsigned>(s->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (s) s->defaultId = static_cast<int>(w);
        return 1;
    case WM_NEXTDLGCTL: {
        // With l set, w is the window to focus; otherwise w is a direction, nonzero for the
        // previous tab stop.
        HWND next = l ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(h, GetFocus(), w != 0);
        if (next) SetFocus(next);
        return 0;
    }
    default:
        return DefWindowProc(h, m, w, l);
    }
}

HWND CreateDialogIndirectParam(HINSTANCE, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init)
{
    vn::gdi::LOGFONTW log;
    log.lfHeight = -MulDiv(std::max(t.pointSize, 1), kScreenDpi, kPointsPerInch);
    log.lfWeight = t.weight;
    log.lfItalic = t.italic ? 1 : 0;
    for (std::size_t i = 0; i < t.fontName.size() && i + 1 < log.lfFaceName.size(); ++i)
        log.lfFaceName[i] = t.fontName[i];
    HFONT font = vn::gdi::CreateFontIndirect(&log);
    int bx = 6, by = 13;
    BaseUnits(font, bx, by);
    const int width = MulDiv(t.cx, bx, 4), height = MulDiv(t.cy, by, 8);
    int x = MulDiv(t.x, bx, 4), y = MulDiv(t.y, by, 8);
    const bool child = (t.style & WS_CHILD) != 0;
    if (!child) {
        RECT frame{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Top-level positions are relative to the owner's root window, or to the screen when there
        // is none; a child dialog keeps its template position.
        if (HWND ownerRoot = GetAncestor(owner, GA_ROOT)) GetWindowRect(ownerRoot, &frame);
        if (t.style & DS_CENTER) {
            x = frame.left + (frame.right - frame.left - width) / 2;
            y = frame.top + (frame.bottom - frame.top - height) / 2;
        } else {
            x += frame.left;
            y += frame.top;
        }
    }
    // WS_VISIBLE is held back so the dialog appears only after its controls exist and
    // WM_INITDIALOG has run. The procedure is attached after this call, so it doesn't see messages
    // sent during creation.
    HWND dialog = CreateWindowEx(t.exStyle, kDialogClassName, t.title, t.style & ~WS_VISIBLE, x, y, width, height,
                                 owner, 0, nullptr, nullptr);
    if (!dialog) {
        vn::gdi::DeleteObject(font);
        return nullptr;
    }
    DialogState* s = DialogOf(dialog);
    s->proc = proc;
    s->font = font;
    s->baseX = bx;
    s->baseY = by;
    WindowObject* wo = Find(dialog);
    wo->font = font;
    for (const DialogItemTemplate& item : t.items) {
        // A control that can't be made is skipped and the rest still follow. Creation and
        // WM_SETFONT run window code that could destroy the dialog, hence the test at the end of
        // each round.
        HWND control = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD,
                                      MulDiv(item.x, bx, 4), MulDiv(item.y, by, 8), MulDiv(item.cx, bx, 4),
                                      MulDiv(item.cy, by, 8), dialog, static_cast<UINT_PTR>(item.id), nullptr, nullptr);
        if (control) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (!IsWindow(dialog)) return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, false);
    // A nonzero answer asks for the default focus on the first tab stop, with its text selected if
    // it takes EM_SETSEL. A procedure that sets the focus itself returns 0.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init) && IsWindow(first)) {
        SetFocus(first);
        if (SendMessage(first, WM_GETDLGCODE) & DLGC_HASSETSEL) SendMessage(first, EM_SETSEL, 0, -1);
    }
    if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

std::intptr_t RunModalDialog(HWND dialog, HWND owner, HWND focusBack)
{
    if (!IsWindow(dialog)) return -1;
    HWND before = focusBack ? focusBack : GetFocus();
    if (before == dialog || IsChild(dialog, before)) before = owner;
    const HWND ownerRoot = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    // Only an owner that was enabled is disabled and later enabled again, so a nested modal dialog
    // doesn't wake a window that an outer one holds disabled.
    const bool disable = ownerRoot && IsWindowEnabled(ownerRoot);
    if (disable) EnableWindow(ownerRoot, false);
    if (IsWindow(dialog) && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
    // As in the platform's modal loop, the dialog manager sees each message
    // after the class library's pre-translation.
    struct Scope {
        std::function<bool(MSG&)> previous;
        explicit Scope(HWND dialog)
        {
            ++System().modalDepth;
            previous = System().preTranslate;
            // The hook in place before runs first and can keep a message from the dialog manager.
            // The destructor puts it back, so nested modal dialogs unwind in reverse order.
            System().preTranslate = [dialog, before = previous](MSG& m) {
                if (before && before(m)) return true;
                return IsDialogMessage(dialog, &m);
            };
        }
        ~Scope()
        {
            System().preTranslate = previous;
            --System().modalDepth;
        }
    } scope(dialog);
    std::intptr_t result = -1;
    if (IsWindow(dialog) && !DialogEnded(dialog)) ModalServicesFor(owner ? owner : dialog).RunDialog(dialog);
    // The result must be read before DestroyWindow, since it lives in the window's state. A dialog
    // that vanished without EndDialog gives -1.
    if (!DialogEnded(dialog, &result)) result = -1;
    // The owner is enabled before the dialog is destroyed, so that it can take activation and
    // focus; a disabled window couldn't.
    if (disable && IsWindow(ownerRoot)) EnableWindow(ownerRoot, true);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (IsWindow(before))
        SetFocus(before);
    else if (IsWindow(owner))
        SetFocus(owner);
    return result;
}

std::intptr_t DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM init)
{
    DialogTemplate hidden = t;
    // Created hidden because RunModalDialog shows it once the owner is disabled. The focus is
    // noted before creation, which may move it into the dialog.
    hidden.style &= ~WS_VISIBLE;
    const HWND focus = GetFocus();
    HWND dialog = CreateDialogIndirectParam(instance, hidden, owner, proc, init);
    if (!dialog) return -1;
    return RunModalDialog(dialog, owner, focus);
}

bool EndDialog(HWND dialog, std::intptr_t result)
{
    DialogState* s = DialogOf(dialog);
    if (!s) return false;
    // Only marks and hides. The window stays alive until RunModalDialog has read the result, so
    // the procedure can call this and go on using its handle.
    s->ended = true;
    s->result = result;
    ShowWindow(dialog, SW_HIDE);
    return true;
}

bool DialogEnded(HWND dialog, std::intptr_t* result)
{
    DialogState* s = DialogOf(dialog);
    if (!s || !s->ended) return false;
    if (result) *result = s->result;
    return true;
}

// Tab order is the order of the direct children; hidden, disabled and non-WS_TABSTOP ones are left
// out, and nested children aren't searched.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous)
{
    WindowObject* d = Find(dialog);
    if (!d) return nullptr;
    std::vector<HWND> stops;
    for (WindowObject* c : d->children) {
        if (c->Visible() && c->Enabled() && (c->style & WS_TABSTOP)) stops.push_back(c->handle);
    }
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    const std::ptrdiff_t i = it - stops.begin();
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(stops.size());
    // Adding n - 1 steps back without going negative: with 3 stops, index 0 goes to (0 + 2) % 3 =
    // 2. A lone stop yields itself, which BoxProc relies on.
    return stops[static_cast<std::size_t>((i + (previous ? n - 1 : 1)) % n)];
}

bool IsDialogMessage(HWND dialog, MSG* msg)
{
    if (!msg || !IsWindow(dialog) || !Contains(dialog, msg->hwnd)) return false;
    const bool down = msg->message == WM_KEYDOWN;
    const bool character = msg->message == WM_CHAR;
    if (!down && !character) return false;
    const WPARAM key = msg->wParam;
    const HWND focus = GetFocus();
    const HWND target = Contains(dialog, focus) ? focus : msg->hwnd;
    if ((down && key == VK_TAB) || (character && key == u'\t')) {
        // The target control is asked first, and its claim leaves the message to normal dispatch.
        // Otherwise the WM_CHAR that belongs to the key is swallowed too, without a second action.
        if (ControlWants(target, VK_TAB, msg, DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
        if (down) {
            HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
            if (next) {
                SetFocus(next);
                if (SendMessage(next, WM_GETDLGCODE) & DLGC_HASSETSEL) SendMessage(next, EM_SETSEL, 0, -1);
            }
        }
        return true;
    }
    if ((down && key == VK_RETURN) || (character && key == u'\r')) {
        if (ControlWants(target, VK_RETURN, msg, DLGC_WANTALLKEYS)) return false;
        if (down) {
            const LRESULT code = SendMessage(target, WM_GETDLGCODE);
            int id = IDOK;
            HWND from = nullptr;
            // A focused push button is pressed itself. Anywhere else Enter goes to the default id
            // that DM_GETDEFID packs in the low word, or to IDOK when the high word isn't
            // DC_HASDEFID.
            if (target != dialog && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                id = GetDlgCtrlID(target);
                from = target;
            } else {
                const LRESULT def = SendMessage(dialog, DM_GETDEFID);
                if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID)
                    id = LOWORD(static_cast<std::uintptr_t>(def));
                from = GetDlgItem(dialog, id);
            }
            // An id without a control is still sent, but a disabled button swallows Enter.
            if (!from || IsWindowEnabled(from))
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                            reinterpret_cast<LPARAM>(from));
        }
        return true;
    }
    if ((down && key == VK_ESCAPE) || (character && key == 27)) {
        if (ControlWants(target, VK_ESCAPE, msg, DLGC_WANTALLKEYS)) return false;
        if (down)
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    }
    return false;
}

bool MapDialogRect(HWND dialog, RECT* rect)
{
    DialogState* s = DialogOf(dialog);
    if (!s || !rect) return false;
    // Horizontal units are quarters of baseX and vertical ones eighths of baseY: with 6 and 13, a
    // left of 50 becomes 75 and a top of 16 becomes 26.
    rect->left = MulDiv(rect->left, s->baseX, 4);
    rect->right = MulDiv(rect->right, s->baseX, 4);
    rect->top = MulDiv(rect->top, s->baseY, 8);
    rect->bottom = MulDiv(rect->bottom, s->baseY, 8);
    return true;
}

LONG GetDialogBaseUnits()
{
    int x = 6, y = 13;
    BaseUnits(static_cast<HFONT>(vn::gdi::GetStockObject(vn::gdi::DEFAULT_GUI_FONT)), x, y);
    return static_cast<LONG>(MAKELPARAM(static_cast<unsigned>(x), static_cast<unsigned>(y)));
}

bool SetDlgItemText(HWND dialog, int id, std::u16string_view text)
{
    return SetWindowText(GetDlgItem(dialog, id), text);
}

std::u16string GetDlgItemText(HWND dialog, int id)
{
    return GetWindowText(GetDlgItem(dialog, id));
}

bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned)
{
    const std::string ascii = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, std::u16string(ascii.begin(), ascii.end()));
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned)
{
    if (translated) *translated = 0;
    const std::u16string text = GetDlgItemText(dialog, id);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (i >= text.size()) return 0;
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        // Testing after each digit keeps v far from overflow. Signed input runs from -2147483648
        // to 2147483647, so the negative side is allowed one more; out of range leaves *translated
        // at 0.
        if (v > (isSigned ? 0x7FFFFFFFLL + (negative ? 1 : 0) : 0xFFFFFFFFLL)) return 0;
    }
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i != text.size()) return 0;
    if (translated) *translated = 1;
    // A negative value comes back as its two's complement bits, so -5 is 4294967291 and the caller
    // casts it to int.
    return static_cast<UINT>(negative ? -v : v);
}

bool CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND button = GetDlgItem(dialog, id);
    if (!button) return false;
    SendMessage(button, BM_SETCHECK, check);
    return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    return button ? static_cast<UINT>(SendMessage(button, BM_GETCHECK)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

int MessageBox(HWND, std::u16string_view text, std::u16string_view caption, UINT type)
{
    return vn::win::ShowMessageBox(text, caption, type);
}

namespace {

struct BoxButton {
    int id;
    const char16_t* text;
};

// The first button becomes the default one in MessageBoxDialog; an unknown type gets OK alone.
std::vector<BoxButton> ButtonsFor(UINT type)
{
    switch (type & vn::win::MB_TYPEMASK) {
    case vn::win::MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case vn::win::MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case vn::win::MB_YESNOCANCEL:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case vn::win::MB_YESNO:
        return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case vn::win::MB_RETRYCANCEL:
        return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

std::intptr_t BoxProc(HWND h, UINT m, WPARAM w, LPARAM)
{
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        const int id = LOWORD(w);
        // Escape ends a box without Cancel only when it has a single
        // button (OK); Yes/No boxes want an answer.
        if (id == IDCANCEL && !GetDlgItem(h, IDCANCEL)) {
            HWND first = GetNextDlgTabItem(h, nullptr, false);
            // The next stop being the first one again means there is just one button; the label
            // has no WS_TABSTOP and doesn't count.
            if (first && GetNextDlgTabItem(h, first, false) == first) EndDialog(h, GetDlgCtrlID(first));
            return 1;
        }
        EndDialog(h, id);
        return 1;
    }
    return 0;
}

}  // namespace

int MessageBoxDialog(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    constexpr int kButtonWidth = 50, kButtonHeight = 14, kGap = 7, kMaxTextWidth = 250;
    const std::vector<BoxButton> buttons = ButtonsFor(type);
    // Measure the text in dialog units through the default font.
    HDC dc = GetDC(nullptr);
    HFONT old = vn::gdi::SelectObject(dc, static_cast<HFONT>(vn::gdi::GetStockObject(vn::gdi::DEFAULT_GUI_FONT)));
    int bx = 6, by = 13;
    BaseUnits(static_cast<HFONT>(vn::gdi::GetStockObject(vn::gdi::DEFAULT_GUI_FONT)), bx, by);
    RECT r{0, 0, kMaxTextWidth * bx / 4, 0};
    vn::gdi::DrawText(dc, text, &r, vn::gdi::DT_CALCRECT | vn::gdi::DT_WORDBREAK | vn::gdi::DT_NOPREFIX);
    vn::gdi::SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Rounded up so that the size converted back to pixels isn't too small: with bx = 6, 100
    // pixels give 405 / 6 = 67 units, which become 101 pixels.
    const int textWidth = (r.right * 4 + bx - 1) / bx, textHeight = (r.bottom * 8 + by - 1) / by;
    // One gap fewer than buttons: two take 2 * 57 - 7 = 107 units. With 67 units of text, cx is
    // 107 + 14 = 121 and the row starts at 7.
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kGap) - kGap;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.title = std::u16string(caption.empty() ? u"Error" : caption);
    t.cx = std::max(textWidth, rowWidth) + 2 * kGap;
    t.cy = textHeight + kButtonHeight + 3 * kGap;
    t.fontName = u"MS Shell Dlg";
    DialogItemTemplate label;
    label.className = WC_STATIC;
    label.text = std::u16string(text);
    label.id = IDC_STATIC;
    label.style = WS_VISIBLE | SS_LEFT | SS_NOTIFY;
    label.x = kGap;
    label.y = kGap;
    label.cx = textWidth + 1;
    label.cy = textHeight;
    t.items.push_back(label);
    int x = (t.cx - rowWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DialogItemTemplate b;
        b.className = WC_BUTTON;
        b.text = buttons[i].text;
        b.id = buttons[i].id;
        b.style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        b.x = x;
        b.y = textHeight + 2 * kGap;
        b.cx = kButtonWidth;
        b.cy = kButtonHeight;
        t.items.push_back(b);
        x += kButtonWidth + kGap;
    }
    const std::intptr_t answer = DialogBoxIndirectParam(nullptr, t, owner, BoxProc, 0);
    return answer > 0 ? static_cast<int>(answer) : buttons.front().id;
}

}  // namespace vn::wnd
