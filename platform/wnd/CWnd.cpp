/*
 * Binds CWnd objects to windows and turns window messages into virtual handler calls.
 * WindowObjectProc finds the object of a window and calls its WindowProc; OnWndMsg unpacks the
 * message, offers control notifications to the child's object first, and then calls a handler.
 * Base handlers end in Default, which passes the current message to the procedure the window had
 * before. Permanent objects are registered with their window, while temporary ones live in a map
 * until the idle cleanup. The tool-tip control is shared by the windows that enable tips.
 */
#include "platform/wnd/CWnd.h"

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "platform/win/MessageBox.h"
#include "platform/wnd/CDialog.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/SystemClasses.h"

using namespace vn::wnd;

namespace {

// Holds at most one borrowed wrapper per window, for windows without a permanent object.
std::map<HWND, std::unique_ptr<CWnd>>& TempMap()
{
    static std::map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

void DeleteTempWindows()
{
    // Clears the handles before the wrappers are deleted, so the windows themselves are left
    // alone.
    for (auto& [h, wnd] : TempMap()) wnd->Detach();
    TempMap().clear();
}

// Runs inside CreateWindowEx, so m_hWnd is already set when that call returns.
void AttachOnCreation(HWND hwnd, void* context)
{
    static_cast<CWnd*>(context)->SubclassWindow(hwnd);
}

// Every dispatched message passes the objects of its window and the
// window's ancestors, innermost first.
bool PreTranslateChain(MSG& msg)
{
    // For an edit control in a dialog, the edit's object is asked first and the dialog's after it.
    // The first true ends the walk; windows without a permanent object are passed over.
    for (HWND h = msg.hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(h)) {
            if (wnd->PreTranslateMessage(&msg)) return true;
        }
    }
    return false;
}

void InstallHooks()
{
    // Installed on first need and once per process, as the hooks serve the windows of every
    // object.
    static bool done = false;
    if (done) return;
    done = true;
    detail::RegisterIdleCleanup(&DeleteTempWindows);
    SetPreTranslateHook(&PreTranslateChain);
}

bool IsMouseMessage(UINT m)
{
    // The range takes in moves and the left, right and middle buttons. The wheel messages lie
    // above it.
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || m == WM_NCMOUSEMOVE || m == WM_NCLBUTTONDOWN;
}

void Report(const char* what)
{
    const std::string text = std::string("A window failed to handle a message: ") + what;
    vn::win::ShowMessageBox(std::u16string(text.begin(), text.end()), u"Error", vn::win::MB_ICONERROR);
}

CPoint PointOf(LPARAM l)
{
    return CPoint(LParamToPoint(l));
}

}  // namespace

LRESULT WindowObjectProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = static_cast<CWnd*>(GetWindowObject(hwnd));
    // The link must hold in both directions. A window whose object has gone or holds another
    // handle gets the system default.
    if (!wnd || wnd->m_hWnd != hwnd) return DefWindowProc(hwnd, message, wParam, lParam);
    // An exception in a handler stays inside the window system.
    try {
        return wnd->WindowProc(message, wParam, lParam);
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unknown error");
    }
    return 0;
}

CWnd::~CWnd()
{
    // The overrides of a derived class are already gone here, so the window must be unhooked
    // before it is destroyed. A temporary wrapper does not own its window and leaves it alone.
    if (m_hWnd && !m_temporary) {
        const HWND h = m_hWnd;
        // The window goes on without this object: its own class procedure
        // handles its last messages.
        UnsubclassWindow();
        if (IsWindow(h)) vn::wnd::DestroyWindow(h);
    }
}

// Answers only for attached objects and creates none, so null is a normal result.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) noexcept
{
    CWnd* wnd = static_cast<CWnd*>(GetWindowObject(hwnd));
    return (wnd && wnd->m_hWnd == hwnd) ? wnd : nullptr;
}

// Prefers the permanent object and otherwise makes a temporary one. A temporary pointer is good
// only until the idle cleanup, so it must not be stored.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    InstallHooks();
    std::unique_ptr<CWnd>& slot = TempMap()[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
        // Marks the window as borrowed: the destructor will not destroy it and Detach will not
        // touch its registration.
        slot->m_temporary = true;
    }
    return slot.get();
}

// Registers the object for lookup but leaves the window procedure as it is. SubclassWindow is the
// call that also routes the messages here.
bool CWnd::Attach(HWND hwnd)
{
    if (!IsWindow(hwnd) || m_hWnd) return false;
    m_hWnd = hwnd;
    SetWindowObject(hwnd, this);
    return true;
}

HWND CWnd::Detach()
{
    const HWND h = m_hWnd;
    // Clears the registration only if it is this object's own. The window procedure stays;
    // UnsubclassWindow restores that first.
    if (h && !m_temporary && GetWindowObject(h) == this) SetWindowObject(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

bool CWnd::SubclassWindow(HWND hwnd)
{
    // An object holds one window and a window has one permanent object, so either being taken
    // refuses the call.
    if (!IsWindow(hwnd) || m_hWnd || FromHandlePermanent(hwnd)) return false;
    InstallHooks();
    m_hWnd = hwnd;
    m_temporary = false;
    // Registered before the procedure is swapped, so that the first message arriving at
    // WindowObjectProc finds its object.
    SetWindowObject(hwnd, this);
    m_pfnSuper = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    // Keeping WindowObjectProc as the previous procedure would send DefWindowProc back into this
    // object without end. Null makes it use the system default instead.
    if (m_pfnSuper == &WindowObjectProc) m_pfnSuper = nullptr;
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowObjectProc));
    return true;
}

bool CWnd::SubclassDlgItem(unsigned id, CWnd* parent)
{
    // A missing control is refused by the IsWindow test in SubclassWindow.
    return parent && SubclassWindow(vn::wnd::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow()
{
    const HWND h = m_hWnd;
    if (!h) return nullptr;
    // Must come before Detach, or messages would still arrive at WindowObjectProc with no object
    // registered.
    if (IsWindow(h) && m_pfnSuper) SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Detach();
    m_pfnSuper = nullptr;
    return h;
}

bool CWnd::Create(std::u16string_view className, std::u16string_view windowName, DWORD style, const vn::gdi::RECT& rect,
                  CWnd* parent, unsigned id, void* param)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, param);
}

bool CWnd::CreateEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style,
                    const vn::gdi::RECT& rect, CWnd* parent, unsigned id, void* param)
{
    // Turns edges into a size: left 10 and right 110 give a width of 100.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id, param);
}

bool CWnd::CreateEx(DWORD exStyle, std::u16string_view className, std::u16string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, unsigned id, void* param)
{
    if (m_hWnd) return false;
    InstallHooks();
    // The hook is set only around this one call; left in place, it would be offered windows
    // created later for other objects.
    SetCreationHook(&AttachOnCreation, this);
    HWND h = CreateWindowEx(exStyle, className, windowName, style, x, y, width, height, parent, id, nullptr, param);
    SetCreationHook(nullptr, nullptr);
    // A window destroyed during creation has already cleared m_hWnd through WM_NCDESTROY, so both
    // values are compared.
    return h != nullptr && m_hWnd == h;
}

bool CWnd::DestroyWindow()
{
    if (!m_hWnd) return false;
    return vn::wnd::DestroyWindow(m_hWnd);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        // Runs while the handle and the previous procedure are still set, because Default needs
        // both.
        OnNcDestroy();
        const HWND h = m_hWnd;
        if (h && GetWindowObject(h) == this) {
            // Unhooks the window before the members are cleared, so that anything still sent to it
            // goes to its former procedure.
            if (m_pfnSuper) SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
            SetWindowObject(h, nullptr);
        }
        m_hWnd = nullptr;
        m_pfnSuper = nullptr;
        // Must stay last: no member may be touched after an override has deleted the object.
        PostNcDestroy();  // may delete this
        return 0;
    }
    LRESULT result = 0;
    // False from OnWndMsg means that no handler took the message, so the default runs here exactly
    // once.
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed control keeps its built-in behaviour through the procedure it had before.
    if (m_pfnSuper) return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return vn::wnd::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Forwards the message as it was received, not the arguments of the calling handler. An
    // override that passes changed values to its base class therefore does not change what the
    // default sees. Outside a message for this window the answer is 0.
    const MSG* m = vn::wnd::GetCurrentMessage();
    if (!m || m->hwnd != m_hWnd) return 0;
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

bool CWnd::PreTranslateMessage(MSG* msg)
{
    // The filter only watches, so the message is still dispatched afterwards.
    if (m_toolTips && msg && IsMouseMessage(msg->message)) FilterToolTipMessage(msg);
    return false;
}

// False means unclaimed, and the command then goes on to the default procedure.
bool CWnd::OnCommand(WPARAM, LPARAM)
{
    return false;
}
bool CWnd::OnNotify(WPARAM, LPARAM, LRESULT*)
{
    return false;
}

// Called on the child's object when its parent receives the notification. True means the child has
// dealt with it and the parent's own handler is skipped.
bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

bool CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND:
        // The high word carries the notification code; the low word, the control's id, is of no
        // use to the control itself.
        if (!OnReflectedCommand(HIWORD(wParam))) return false;
        if (result) *result = 0;
        return true;
    case WM_NOTIFY:
        return OnReflectedNotify(reinterpret_cast<NMHDR*>(lParam), result);
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (!OnReflectedScroll(message, LOWORD(wParam), HIWORD(wParam))) return false;
        if (result) *result = 0;
        return true;
    case WM_DRAWITEM:
        if (!OnReflectedDrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) return false;
        // 1 tells the sender that the item has been drawn.
        if (result) *result = 1;
        return true;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
        vn::gdi::HBRUSH brush =
            OnReflectedCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLOREDIT + 1);
        // No brush means the control has no wish of its own, and the parent's OnCtlColor is asked.
        if (!brush) return false;
        if (result) *result = reinterpret_cast<LRESULT>(brush);
        return true;
    }
    default:
        return false;
    }
}

bool CWnd::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CWnd* c = FromHandlePermanent(child);
    // Only permanent objects can take a reflected message. The comparison with this keeps a window
    // named in its own message from being offered it as a child.
    return c && c != this && c->OnChildNotify(message, wParam, lParam, result);
}

bool CWnd::OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    // Stays 0 for handlers without a result. Leaving the switch by break reports the message as
    // handled, which is right even for untouched handlers, since their base versions have already
    // called Default.
    LRESULT r = 0;
    switch (message) {
    case WM_CREATE:
        r = OnCreate(reinterpret_cast<CREATESTRUCT*>(l));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_PAINT:
        OnPaint();
        break;
    case WM_ERASEBKGND:
        r = OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))) ? 1 : 0;
        break;
    case WM_SIZE:
        // Each half is read as a signed 16-bit number, so 0xFFFF arrives as -1.
        OnSize(static_cast<UINT>(w), static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(l))),
               static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(l))));
        break;
    case WM_MOVE:
        // Signed as well: a window left of or above the origin has negative coordinates.
        OnMove(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(w != 0, static_cast<UINT>(l));
        break;
    case WM_ENABLE:
        OnEnable(w != 0);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_MBUTTONDOWN:
        OnMButtonDown(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_MBUTTONUP:
        OnMButtonUp(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(w), PointOf(l));
        break;
    case WM_MOUSEWHEEL:
        // The low word holds the key flags and the high word the signed turn, where one notch
        // towards the user is -120. The point is in screen coordinates, unlike that of the button
        // messages.
        r = OnMouseWheel(LOWORD(w), static_cast<short>(GET_WHEEL_DELTA_WPARAM(w)), PointOf(l)) ? 1 : 0;
        break;
    case WM_MOUSEHWHEEL:
        OnMouseHWheel(LOWORD(w), static_cast<short>(GET_WHEEL_DELTA_WPARAM(w)), PointOf(l));
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test code and the high word the mouse message that
        // caused the call.
        r = OnSetCursor(FromHandle(reinterpret_cast<HWND>(w)), LOWORD(static_cast<std::uintptr_t>(l)),
                        HIWORD(static_cast<std::uintptr_t>(l)))
                ? 1
                : 0;
        break;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(l)));
        break;
    case WM_KEYDOWN:
        // The low word is the repeat count, the high word the scan code and key flags.
        OnKeyDown(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)));
        break;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)));
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)), HIWORD(static_cast<std::uintptr_t>(l)));
        break;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)),
                     HIWORD(static_cast<std::uintptr_t>(l)));
        break;
    case WM_SYSKEYUP:
        OnSysKeyUp(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)),
                   HIWORD(static_cast<std::uintptr_t>(l)));
        break;
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(w)));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(w)));
        break;
    case WM_CONTEXTMENU:
        // The point is in screen coordinates, and both are -1 when the menu was asked for by
        // keyboard.
        OnContextMenu(FromHandle(reinterpret_cast<HWND>(w)), PointOf(l));
        break;
    case WM_TIMER:
        OnTimer(w);
        break;
    case WM_GETDLGCODE:
        r = static_cast<LRESULT>(OnGetDlgCode());
        break;
    case WM_CANCELMODE:
        OnCancelMode();
        break;
    case WM_COMMAND:
        // lParam is 0 for menu items and accelerators, which have no child to ask. A child that
        // accepts has already written the result, so the function returns at once.
        if (l && ReflectToChild(reinterpret_cast<HWND>(l), message, w, l, result)) return true;
        if (!OnCommand(w, l)) return false;
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(l);
        if (header && ReflectToChild(header->hwndFrom, message, w, l, result)) return true;
        LRESULT notifyResult = 0;
        // An unclaimed notification returns false and so reaches the default procedure.
        if (!OnNotify(w, l, &notifyResult)) return false;
        r = notifyResult;
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // lParam is 0 for the window's own scroll bars; otherwise it names a scroll bar control.
        if (l && ReflectToChild(reinterpret_cast<HWND>(l), message, w, l, result)) return true;
        if (message == WM_HSCROLL)
            OnHScroll(LOWORD(w), HIWORD(w), FromHandle(reinterpret_cast<HWND>(l)));
        else
            OnVScroll(LOWORD(w), HIWORD(w), FromHandle(reinterpret_cast<HWND>(l)));
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (item && ReflectToChild(item->hwndItem, message, w, l, result)) return true;
        OnDrawItem(static_cast<int>(w), item);
        r = 1;
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        // WM_CTLCOLORDLG names the dialog itself rather than a child control, so it is not
        // reflected.
        if (message != WM_CTLCOLORDLG && ReflectToChild(reinterpret_cast<HWND>(l), message, w, l, result)) return true;
        r = reinterpret_cast<LRESULT>(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)),
                                                 FromHandle(reinterpret_cast<HWND>(l)), message - WM_CTLCOLOREDIT + 1));
        break;
    default:
        return false;
    }
    if (result) *result = r;
    return true;
}

// From here to OnCancelMode each base handler forwards to Default, so an override that leaves out
// its base call suppresses the system's behaviour. An OnCreate result of -1 stops the creation.
int CWnd::OnCreate(CREATESTRUCT*)
{
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
// True means the background has been erased.
bool CWnd::OnEraseBkgnd(CDC*)
{
    return Default() != 0;
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnShowWindow(bool, UINT)
{
    Default();
}
void CWnd::OnEnable(bool)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
bool CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return Default() != 0;
}
void CWnd::OnMouseHWheel(UINT, short, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
// True ends the search for a cursor; false lets it go on.
bool CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return Default() != 0;
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CWnd*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CWnd*)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
// The brush travels as the message result. Whoever supplies it must keep it alive while the
// control uses it.
vn::gdi::HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<vn::gdi::HBRUSH>(Default());
}
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*)
{
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}

bool CWnd::EnableToolTips(bool enable)
{
    const bool was = m_toolTips;
    m_toolTips = enable;
    // PreTranslateMessage is called from the hook chain, so without the hooks no mouse message
    // would reach the filter.
    if (enable) InstallHooks();
    return was;
}

// -1 means no tool at this point. An override returns another value and fills in the tool's hwnd,
// uId and uFlags, which the filter compares and relays.
std::intptr_t CWnd::OnToolHitTest(CPoint, TOOLINFO*) const
{
    return -1;
}

namespace {

// One state for the whole process. The last tool is kept because removing it from the control
// needs the same hwnd and uId that added it.
struct ToolTipState {
    HWND window = nullptr;
    HWND ownerRoot = nullptr;
    std::intptr_t lastHit = -1;
    TOOLINFO last;
};

ToolTipState& Tips()
{
    static ToolTipState state;
    return state;
}

// The tool-tip control, owned by the root that asks (so that it shows where
// that root shows).
HWND TipFor(HWND root)
{
    ToolTipState& t = Tips();
    // The tip is rebuilt when another root asks or the old window has gone with its owner.
    if (IsWindow(t.window) && t.ownerRoot == root) return t.window;
    if (IsWindow(t.window)) vn::wnd::DestroyWindow(t.window);
    // Forgets the old tool along with the old window. With lastHit back at -1, the next hit is
    // added to the new control and nothing is deleted from it.
    t = ToolTipState{};
    t.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, u"",
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, root, 0, nullptr, nullptr);
    t.ownerRoot = root;
    return t.window;
}

}  // namespace

HWND CWnd::ToolTipWindow()
{
    // Null before the first tip and after the tip window has been destroyed.
    return IsWindow(Tips().window) ? Tips().window : nullptr;
}

void CWnd::FilterToolTipMessage(MSG* msg)
{
    if (!msg || !m_hWnd || !IsMouseMessage(msg->message)) return;
    HWND tip = TipFor(GetAncestor(m_hWnd, GA_ROOT));
    if (!tip) return;
    ToolTipState& t = Tips();
    // The message's point is in screen coordinates, while the hit test expects client ones.
    POINT p = msg->pt;
    vn::wnd::ScreenToClient(m_hWnd, &p);
    TOOLINFO info;
    const std::intptr_t hit = OnToolHitTest(CPoint(p), &info);
    // OnToolHitTest can be overridden and may run code that destroys the tip window.
    if (!IsWindow(tip)) return;
    // The same hit code can stand for another tool: 3 followed by 3 with a different uId still
    // swaps the registration.
    if (hit != t.lastHit || (hit != -1 && (info.hwnd != t.last.hwnd || info.uId != t.last.uId))) {
        // The old tool is removed before the new one is added, so the control holds at most one
        // tool from here.
        if (t.lastHit != -1) vn::wnd::SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&t.last));
        if (hit != -1) vn::wnd::SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
        t.lastHit = hit;
        t.last = info;
    }
    if (hit == -1) {
        vn::wnd::SendMessage(tip, TTM_POP);
        return;
    }
    // Works on a copy, because the original message is still to be dispatched. The copy is
    // addressed to the tool's window, and its position is recomputed for that window.
    MSG relay = *msg;
    relay.hwnd = (info.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(info.uId) : info.hwnd;
    POINT q = msg->pt;
    vn::wnd::ScreenToClient(relay.hwnd, &q);
    relay.lParam = PointToLParam(q);
    vn::wnd::SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

// Catches only the failure thrown by Fail; other exceptions pass on. Variables exchanged before
// the failing control keep their new values.
bool CWnd::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        return false;
    }
    return true;
}

void CWnd::ClientToScreen(vn::gdi::RECT* rect) const
{
    if (!rect) return;
    // A RECT is laid out as two points, left-top and right-bottom, so it can be mapped as an array
    // of two. The null window stands for the screen.
    vn::wnd::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<vn::gdi::POINT*>(rect), 2);
}

void CWnd::ScreenToClient(vn::gdi::RECT* rect) const
{
    if (!rect) return;
    vn::wnd::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<vn::gdi::POINT*>(rect), 2);
}

bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    HWND after = nullptr;
    // These addresses are markers and not objects, so they must be sorted out before m_hWnd is
    // read. A null insertAfter leaves the handle null, which means the top of the order.
    if (insertAfter == reinterpret_cast<const CWnd*>(1))
        after = HWND_BOTTOM;
    else if (insertAfter == reinterpret_cast<const CWnd*>(-1))
        after = HWND_TOPMOST;
    else if (insertAfter == reinterpret_cast<const CWnd*>(-2))
        after = HWND_NOTOPMOST;
    else if (insertAfter)
        after = insertAfter->m_hWnd;
    return vn::wnd::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::MoveWindow(const vn::gdi::RECT* rect, bool repaint)
{
    if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

bool CWnd::RedrawWindow(const vn::gdi::RECT* rect, CRgn* region, UINT flags)
{
    return vn::wnd::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(*region) : nullptr, flags);
}

// The result is a borrowed wrapper; hand it back through ReleaseDC on the same window.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(vn::wnd::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    if (!dc) return 0;
    // Detached first, so that the wrapper no longer refers to a released context.
    const HDC h = dc->Detach();
    return vn::wnd::ReleaseDC(m_hWnd, h);
}

void CWnd::SetFont(CFont* font, bool redraw)
{
    // The window receives only the handle, so the font must outlive its use there. Null selects
    // the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw ? 1 : 0);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<vn::gdi::HFONT>(SendMessage(WM_GETFONT)));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

bool CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetStyle();
    // Bits are removed first and then added, so a bit named in both ends up set: 0x6 without 0x2
    // and with 0x1 gives 0x5.
    const DWORD next = (old & ~remove) | add;
    if (next == old) return false;
    SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    // With flags of 0 only the stored style changes. A new border or caption needs
    // SWP_FRAMECHANGED here to take effect.
    if (flags)
        vn::wnd::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return true;
}

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetExStyle();
    const DWORD next = (old & ~remove) | add;
    if (next == old) return false;
    SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    if (flags)
        vn::wnd::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                              SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return true;
}

bool CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    if (!info) return false;
    // Overwrites the caller's fMask, so the mask argument decides which fields are filled.
    info->fMask = mask;
    return vn::wnd::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::GetScrollLimit(int bar) const
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!vn::wnd::GetScrollInfo(m_hWnd, bar, &info)) return 0;
    // The highest position the thumb can reach: a maximum of 99 with a page of 10 gives 90. A page
    // of 0 would give -1, which is raised to 0, so the limit stays 99.
    return info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0);
}

void CWnd::CalcWindowRect(vn::gdi::RECT* client, UINT)
{
    // Grows the client rectangle in place to the window size for the current styles, with no
    // allowance for a menu bar.
    AdjustWindowRectEx(client, GetStyle(), false, GetExStyle());
}

int CWnd::MessageBox(std::u16string_view text, std::u16string_view caption, UINT type)
{
    return vn::wnd::MessageBox(m_hWnd, text, caption, type);
}

// Derives the class name from its attributes, so equal requests share one class. Style 3 with no
// cursor, brush or icon gives "Afx:3:0:0:0".
std::u16string AfxRegisterWndClass(UINT style, HCURSOR cursor, vn::gdi::HBRUSH background, HICON icon)
{
    auto hex = [](std::uintptr_t v) {
        static const char16_t digits[] = u"0123456789abcdef";
        std::u16string s;
        // Digits come out lowest first and are put in front: 0x1a gives "a", then "1a". The loop
        // runs at least once, so 0 becomes "0".
        do {
            s.insert(s.begin(), digits[v & 0xF]);
            v >>= 4;
        } while (v);
        return s;
    };
    std::u16string name = u"Afx:" + hex(style) + u":" + hex(reinterpret_cast<std::uintptr_t>(cursor)) + u":" +
                          hex(reinterpret_cast<std::uintptr_t>(background)) + u":" +
                          hex(reinterpret_cast<std::uintptr_t>(icon));
    WNDCLASS existing;
    if (!GetClassInfo(nullptr, name, &existing)) {
        WNDCLASS wc;
        wc.style = style;
        // The class itself knows no objects; SubclassWindow swaps in WindowObjectProc for each
        // window and keeps this procedure as the fallback.
        wc.lpfnWndProc = &vn::wnd::DefWindowProc;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        RegisterClass(wc);
    }
    return name;
}
