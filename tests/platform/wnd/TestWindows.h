#pragma once
// Test windows whose behaviour each test gives as a function, and a log of
// the messages they receive.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/wnd/Messaging.h"
#include "platform/wnd/Painting.h"
#include "platform/wnd/Roots.h"
#include "platform/wnd/Windows.h"

namespace vn::wnd::test {

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Answers a message; returns true when it handled it (else the default
// handling runs).
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

class TestWindows {
public:
    static constexpr char16_t kClass[] = u"VnTestWindow";

    TestWindows()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = kClass;
        RegisterClass(wc);
        Instance() = this;
    }
    ~TestWindows()
    {
        for (HWND h : created_)
            if (IsWindow(h)) DestroyWindow(h);
        RunUntilIdle();
        Instance() = nullptr;
    }

    HWND Create(HWND parent, RECT r, DWORD style, Handler handler = {}, DWORD exStyle = 0, UINT_PTR id = 0)
    {
        pending_ = std::move(handler);
        HWND h = CreateWindowEx(exStyle, kClass, u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                id, nullptr, nullptr);
        created_.push_back(h);
        return h;
    }

    std::vector<Logged>& Log() { return log_; }
    const std::vector<Logged>& Log() const { return log_; }
    // The messages of one kind, in order.
    std::vector<Logged> Of(UINT message) const
    {
        std::vector<Logged> out;
        for (const Logged& l : log_)
            if (l.message == message) out.push_back(l);
        return out;
    }
    void SetHandler(HWND h, Handler handler) { handlers_[h] = std::move(handler); }

private:
    static TestWindows*& Instance()
    {
        static TestWindows* instance = nullptr;
        return instance;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        TestWindows* self = Instance();
        if (!self) return DefWindowProc(h, m, w, l);
        if (m == WM_NCCREATE) self->handlers_[h] = std::move(self->pending_);
        self->log_.push_back(Logged{h, m, w, l});
        auto it = self->handlers_.find(h);
        if (it != self->handlers_.end() && it->second) {
            Handler copy = it->second;  // the handler may destroy the window
            LRESULT result = 0;
            if (copy(h, m, w, l, result)) return result;
        }
        if (m == WM_NCDESTROY) self->handlers_.erase(h);
        return DefWindowProc(h, m, w, l);
    }

    Handler pending_;
    std::map<HWND, Handler> handlers_;
    std::vector<Logged> log_;
    std::vector<HWND> created_;
};

// A paint handler that fills the client area with a colour and draws a
// pattern that depends on the window's place, so that pixels painted
// through different clips must agree.
inline Handler Painter(vn::gdi::COLORREF colour)
{
    return [colour](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client;
        GetClientRect(h, &client);
        HBRUSH brush = vn::gdi::CreateSolidBrush(colour);
        vn::gdi::FillRect(dc, &client, brush);
        vn::gdi::DeleteObject(brush);
        vn::gdi::MoveToEx(dc, 0, 0, nullptr);
        vn::gdi::LineTo(dc, client.right, client.bottom);
        vn::gdi::Rectangle(dc, 3, 3, 3 + client.right / 3, 3 + client.bottom / 4);
        EndPaint(h, &ps);
        result = 0;
        return true;
    };
}

}  // namespace vn::wnd::test
