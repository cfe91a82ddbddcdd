#pragma once
// A native control that is also a window-backed visual and shows its tool
// tip through the panel's machinery: its window's tool-hit test is the
// visual tree's, its mouse messages reach the tool-tip filter, and it
// answers the tip's text requests. GUI thread only.

#include "gui/CWndOb.h"
#include "platform/wnd/CWnd.h"

template <class Control>
class ToolTipWidget : public Control, public CWndOb {
public:
    std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const override
    {
        return const_cast<ToolTipWidget*>(this)->ToolHitTest(point, info);
    }
    bool PreTranslateMessage(vn::wnd::MSG* msg) override
    {
        if (msg && msg->message >= vn::wnd::WM_MOUSEMOVE && msg->message <= vn::wnd::WM_MBUTTONDBLCLK) {
            RelayToolTipMessage(msg->message, msg->wParam, msg->lParam);
            return false;
        }
        return Control::PreTranslateMessage(msg);
    }
    bool OnNotify(vn::wnd::WPARAM w_param, vn::wnd::LPARAM l_param, vn::wnd::LRESULT* result) override
    {
        auto* header = reinterpret_cast<vn::wnd::NMHDR*>(l_param);
        if (header && header->code == vn::wnd::TTN_NEEDTEXTW &&
            OnToolTipNeedText(reinterpret_cast<vn::wnd::NMTTDISPINFO*>(l_param)))
            return true;
        return Control::OnNotify(w_param, l_param, result);
    }
};
