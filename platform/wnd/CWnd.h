#pragma once
// The class library's window: a C++ object attached to a window handle.
// Instead of message maps, messages arrive in one switch (OnWndMsg) that
// calls a virtual handler per message; every handler's default is the
// window's default processing (Default()), so a class overrides what it
// handles. Notifications that a control sends its parent (WM_COMMAND,
// WM_NOTIFY, WM_HSCROLL / WM_VSCROLL from a control, WM_DRAWITEM,
// WM_CTLCOLOR...) are first offered back to the control's own object
// (reflection: the OnReflected... handlers), and reach the parent's
// handlers only when the control does not take them.
//
// Lifetime: the object is attached from creation (before WM_NCCREATE) until
// WM_NCDESTROY, after which PostNcDestroy runs (a class may delete itself
// there). Destroying the object destroys a window that still exists.
// FromHandle of a window without an object gives a wrapper that lives until
// the end of the idle turn. GUI thread only.

#include <string_view>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CRect.h"
#include "platform/text/CString.h"
#include "platform/wnd/CommonControls.h"
#include "platform/wnd/Input.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/Timers.h"
#include "platform/wnd/Windows.h"

class CDataExchange;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    vn::wnd::HWND m_hWnd = nullptr;

    operator vn::wnd::HWND() const noexcept { return m_hWnd; }
    vn::wnd::HWND GetSafeHwnd() const noexcept { return m_hWnd; }

    // The object attached to the window, else a temporary wrapper; null for
    // a dead handle.
    static CWnd* FromHandle(vn::wnd::HWND hwnd);
    static CWnd* FromHandlePermanent(vn::wnd::HWND hwnd) noexcept;
    bool Attach(vn::wnd::HWND hwnd);
    vn::wnd::HWND Detach();
    // Attaches to a window that exists: its procedure becomes the object's,
    // the old one its default processing.
    bool SubclassWindow(vn::wnd::HWND hwnd);
    bool SubclassDlgItem(unsigned id, CWnd* parent);
    vn::wnd::HWND UnsubclassWindow();

    virtual bool Create(std::u16string_view className, std::u16string_view windowName, vn::wnd::DWORD style,
                        const vn::gdi::RECT& rect, CWnd* parent, unsigned id, void* param = nullptr);
    bool CreateEx(vn::wnd::DWORD exStyle, std::u16string_view className, std::u16string_view windowName,
                  vn::wnd::DWORD style, const vn::gdi::RECT& rect, CWnd* parent, unsigned id, void* param = nullptr);
    bool CreateEx(vn::wnd::DWORD exStyle, std::u16string_view className, std::u16string_view windowName,
                  vn::wnd::DWORD style, int x, int y, int width, int height, vn::wnd::HWND parent, unsigned id,
                  void* param = nullptr);
    virtual bool DestroyWindow();

    // Messages.
    virtual vn::wnd::LRESULT WindowProc(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam);
    // The handler switch; false when no handler took the message.
    virtual bool OnWndMsg(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam,
                          vn::wnd::LRESULT* result);
    // The default processing: the procedure the window had before.
    virtual vn::wnd::LRESULT DefWindowProc(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam);
    // The default processing of the message being handled.
    vn::wnd::LRESULT Default();
    static const vn::wnd::MSG* GetCurrentMessage() noexcept { return vn::wnd::GetCurrentMessage(); }
    // Sees messages of this window (and of its children) before they are
    // dispatched; true stops them.
    virtual bool PreTranslateMessage(vn::wnd::MSG* msg);
    virtual void PostNcDestroy() {}
    virtual bool OnCommand(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam);
    virtual bool OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result);
    // A notification this window sent its parent, offered back to it.
    virtual bool OnChildNotify(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam,
                               vn::wnd::LRESULT* result);
    bool ReflectChildNotify(vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam,
                            vn::wnd::LRESULT* result);
    // Reflected notifications (true: taken, the parent does not see them).
    virtual bool OnReflectedCommand(vn::wnd::UINT code)
    {
        (void)code;
        return false;
    }
    virtual bool OnReflectedNotify(vn::wnd::NMHDR* header, vn::wnd::LRESULT* result)
    {
        (void)header;
        (void)result;
        return false;
    }
    virtual bool OnReflectedScroll(vn::wnd::UINT message, vn::wnd::UINT code, vn::wnd::UINT pos)
    {
        (void)message;
        (void)code;
        (void)pos;
        return false;
    }
    virtual bool OnReflectedDrawItem(vn::wnd::DRAWITEMSTRUCT* item)
    {
        (void)item;
        return false;
    }
    // A brush to paint this control with, or null to leave it to the parent.
    virtual vn::gdi::HBRUSH OnReflectedCtlColor(CDC* dc, vn::wnd::UINT ctlColor)
    {
        (void)dc;
        (void)ctlColor;
        return nullptr;
    }

    // Handlers; each one's default is Default().
    virtual int OnCreate(vn::wnd::CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnPaint();
    virtual bool OnEraseBkgnd(CDC* dc);
    virtual void OnSize(vn::wnd::UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnShowWindow(bool show, vn::wnd::UINT status);
    virtual void OnEnable(bool enable);
    virtual void OnLButtonDown(vn::wnd::UINT flags, CPoint point);
    virtual void OnLButtonUp(vn::wnd::UINT flags, CPoint point);
    virtual void OnLButtonDblClk(vn::wnd::UINT flags, CPoint point);
    virtual void OnRButtonDown(vn::wnd::UINT flags, CPoint point);
    virtual void OnRButtonUp(vn::wnd::UINT flags, CPoint point);
    virtual void OnMButtonDown(vn::wnd::UINT flags, CPoint point);
    virtual void OnMButtonUp(vn::wnd::UINT flags, CPoint point);
    virtual void OnMouseMove(vn::wnd::UINT flags, CPoint point);
    // The screen point; true when handled (the parent does not get it).
    virtual bool OnMouseWheel(vn::wnd::UINT flags, short delta, CPoint screen);
    virtual void OnMouseHWheel(vn::wnd::UINT flags, short delta, CPoint screen);
    virtual void OnMouseLeave();
    virtual bool OnSetCursor(CWnd* wnd, vn::wnd::UINT hitTest, vn::wnd::UINT message);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags);
    virtual void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags);
    virtual void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags);
    virtual void OnSysKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags);
    virtual void OnSysKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags);
    virtual void OnSetFocus(CWnd* old);
    virtual void OnKillFocus(CWnd* next);
    virtual void OnContextMenu(CWnd* wnd, CPoint screen);
    virtual void OnTimer(vn::wnd::UINT_PTR id);
    virtual void OnHScroll(vn::wnd::UINT code, vn::wnd::UINT pos, CWnd* bar);
    virtual void OnVScroll(vn::wnd::UINT code, vn::wnd::UINT pos, CWnd* bar);
    virtual vn::wnd::UINT OnGetDlgCode();
    virtual vn::gdi::HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, vn::wnd::UINT ctlColor);
    virtual void OnDrawItem(int id, vn::wnd::DRAWITEMSTRUCT* item);
    virtual void OnCancelMode();

    // Tool tips: with tips enabled, mouse messages pass FilterToolTipMessage
    // (from PreTranslateMessage), which asks OnToolHitTest for the tool under
    // the pointer and keeps the process's tool-tip control up to date.
    bool EnableToolTips(bool enable = true);
    virtual std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const;
    void FilterToolTipMessage(vn::wnd::MSG* msg);
    // The process's tool-tip control, made on first use; null when it cannot be.
    static vn::wnd::HWND ToolTipWindow();

    // Dialog data exchange (CDialog and any window with controls).
    bool UpdateData(bool saveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }

    // The window's calls.
    void GetClientRect(vn::gdi::RECT* rect) const { vn::wnd::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(vn::gdi::RECT* rect) const { vn::wnd::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(vn::gdi::POINT* point) const { vn::wnd::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(vn::gdi::RECT* rect) const;
    void ScreenToClient(vn::gdi::POINT* point) const { vn::wnd::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(vn::gdi::RECT* rect) const;
    void MapWindowPoints(CWnd* to, vn::gdi::POINT* points, unsigned count) const
    {
        vn::wnd::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
    }
    bool SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, vn::wnd::UINT flags);
    void MoveWindow(int x, int y, int width, int height, bool repaint = true)
    {
        vn::wnd::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(const vn::gdi::RECT* rect, bool repaint = true);
    bool ShowWindow(int command) { return vn::wnd::ShowWindow(m_hWnd, command); }
    bool IsWindowVisible() const { return vn::wnd::IsWindowVisible(m_hWnd); }
    bool EnableWindow(bool enable = true) { return vn::wnd::EnableWindow(m_hWnd, enable); }
    bool IsWindowEnabled() const { return vn::wnd::IsWindowEnabled(m_hWnd); }
    void Invalidate(bool erase = true) { vn::wnd::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const vn::gdi::RECT* rect, bool erase = true) { vn::wnd::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(const vn::gdi::RECT* rect) { vn::wnd::ValidateRect(m_hWnd, rect); }
    void UpdateWindow() { vn::wnd::UpdateWindow(m_hWnd); }
    bool RedrawWindow(const vn::gdi::RECT* rect = nullptr, CRgn* region = nullptr,
                      vn::wnd::UINT flags = vn::wnd::RDW_INVALIDATE | vn::wnd::RDW_UPDATENOW | vn::wnd::RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    CWnd* SetCapture() { return FromHandle(vn::wnd::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(vn::wnd::GetCapture()); }
    CWnd* SetFocus() { return FromHandle(vn::wnd::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(vn::wnd::GetFocus()); }
    void SetFont(CFont* font, bool redraw = true);
    CFont* GetFont() const;
    void SetWindowText(std::u16string_view text) { vn::wnd::SetWindowText(m_hWnd, text); }
    void GetWindowText(CString& text) const { text = CString(vn::wnd::GetWindowText(m_hWnd)); }
    CString GetWindowText() const { return CString(vn::wnd::GetWindowText(m_hWnd)); }
    int GetWindowTextLength() const { return vn::wnd::GetWindowTextLength(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(vn::wnd::GetParent(m_hWnd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(vn::wnd::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return vn::wnd::GetDlgCtrlID(m_hWnd); }
    CWnd* GetWindow(vn::wnd::UINT relation) const { return FromHandle(vn::wnd::GetWindow(m_hWnd, relation)); }
    CWnd* GetTopWindow() const { return FromHandle(vn::wnd::GetTopWindow(m_hWnd)); }
    bool IsChild(const CWnd* wnd) const { return wnd && vn::wnd::IsChild(m_hWnd, wnd->m_hWnd); }
    void BringWindowToTop() { vn::wnd::BringWindowToTop(m_hWnd); }
    vn::wnd::DWORD GetStyle() const;
    vn::wnd::DWORD GetExStyle() const;
    bool ModifyStyle(vn::wnd::DWORD remove, vn::wnd::DWORD add, vn::wnd::UINT flags = 0);
    bool ModifyStyleEx(vn::wnd::DWORD remove, vn::wnd::DWORD add, vn::wnd::UINT flags = 0);
    vn::wnd::LRESULT SendMessage(vn::wnd::UINT m, vn::wnd::WPARAM w = 0, vn::wnd::LPARAM l = 0) const
    {
        return vn::wnd::SendMessage(m_hWnd, m, w, l);
    }
    bool PostMessage(vn::wnd::UINT m, vn::wnd::WPARAM w = 0, vn::wnd::LPARAM l = 0) const
    {
        return vn::wnd::PostMessage(m_hWnd, m, w, l);
    }
    vn::wnd::UINT_PTR SetTimer(vn::wnd::UINT_PTR id, vn::wnd::UINT ms, vn::wnd::TIMERPROC proc = nullptr)
    {
        return vn::wnd::SetTimer(m_hWnd, id, ms, proc);
    }
    bool KillTimer(vn::wnd::UINT_PTR id) { return vn::wnd::KillTimer(m_hWnd, id); }
    bool SetScrollInfo(int bar, vn::wnd::SCROLLINFO* info, bool redraw = true)
    {
        return vn::wnd::SetScrollInfo(m_hWnd, bar, info, redraw) >= 0;
    }
    bool GetScrollInfo(int bar, vn::wnd::SCROLLINFO* info, vn::wnd::UINT mask = vn::wnd::SIF_ALL) const;
    // The largest position the bar may take (its range end less the page).
    int GetScrollLimit(int bar) const;
    int SetScrollPos(int bar, int pos, bool redraw = true) { return vn::wnd::SetScrollPos(m_hWnd, bar, pos, redraw); }
    int GetScrollPos(int bar) const { return vn::wnd::GetScrollPos(m_hWnd, bar); }
    void SetScrollRange(int bar, int min, int max, bool redraw = true)
    {
        vn::wnd::SetScrollRange(m_hWnd, bar, min, max, redraw);
    }
    void ShowScrollBar(vn::wnd::UINT bar, bool show = true)
    {
        vn::wnd::ShowScrollBar(m_hWnd, static_cast<int>(bar), show);
    }
    void ScrollWindow(int dx, int dy, const vn::gdi::RECT* scroll = nullptr, const vn::gdi::RECT* clip = nullptr)
    {
        vn::wnd::ScrollWindow(m_hWnd, dx, dy, scroll, clip);
    }
    // Grows a client rectangle to the window rectangle of this window's styles.
    virtual void CalcWindowRect(vn::gdi::RECT* client, vn::wnd::UINT adjust = 0);
    int MessageBox(std::u16string_view text, std::u16string_view caption = {}, vn::wnd::UINT type = 0);
    void SetRedraw(bool redraw = true) { SendMessage(vn::wnd::WM_SETREDRAW, redraw ? 1 : 0); }

protected:
    vn::wnd::WNDPROC m_pfnSuper = nullptr;  // the default processing
    bool m_toolTips = false;

private:
    friend vn::wnd::LRESULT WindowObjectProc(vn::wnd::HWND, vn::wnd::UINT, vn::wnd::WPARAM, vn::wnd::LPARAM);
    bool ReflectToChild(vn::wnd::HWND child, vn::wnd::UINT message, vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam,
                        vn::wnd::LRESULT* result);
    bool m_temporary = false;
};

// The window procedure of every window with an object attached.
vn::wnd::LRESULT WindowObjectProc(vn::wnd::HWND hwnd, vn::wnd::UINT message, vn::wnd::WPARAM wParam,
                                  vn::wnd::LPARAM lParam);

// A window class name registered on first use for these settings, as the
// class library makes them.
std::u16string AfxRegisterWndClass(vn::wnd::UINT style, vn::wnd::HCURSOR cursor = nullptr,
                                   vn::gdi::HBRUSH background = nullptr, vn::wnd::HICON icon = nullptr);
