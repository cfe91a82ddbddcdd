#pragma once
// The class library's contexts of a window: CPaintDC for WM_PAINT
// (BeginPaint / EndPaint), CClientDC over the client area and CWindowDC
// over the whole window (GetDC / ReleaseDC). Each ends with its scope.
// GUI thread only.

#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(vn::wnd::BeginPaint(m_hWnd, &m_ps)); }
    ~CPaintDC() override
    {
        vn::wnd::EndPaint(m_hWnd, &m_ps);
        Detach();
    }
    vn::wnd::PAINTSTRUCT m_ps;

protected:
    vn::wnd::HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(vn::wnd::GetDC(m_hWnd)); }
    ~CClientDC() override { vn::wnd::ReleaseDC(m_hWnd, Detach()); }

protected:
    vn::wnd::HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(vn::wnd::GetWindowDC(m_hWnd)); }
    ~CWindowDC() override { vn::wnd::ReleaseDC(m_hWnd, Detach()); }

protected:
    vn::wnd::HWND m_hWnd;
};
