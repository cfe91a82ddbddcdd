#pragma once
// A stand-in for the panel framework's tree under the editor's root view:
// it records every call the view routes to it, and paints a small square
// where each left click landed and one per key pressed, so that what the
// window shows depends on the input that reached the tree. The record
// outlives the tree (the view deletes the tree when the editor closes).

#include <functional>
#include <memory>
#include <vector>

#include "gui/PanelTree.h"
#include "platform/gdi/WinTypes.h"

namespace shell_test {

struct PanelCall {
    enum What { Open, Close, SetRect, LButtonDown, LButtonUp, MouseMove, FocusKey, ListenerKey, Focus, Menu, Command };
    What what = Open;
    CPoint point;     // client point (menus: the click)
    CPoint screen;    // menus: the screen point
    PanelKey key;     // keys
    unsigned id = 0;  // commands; focus: 1 gained, 0 lost
};

struct PanelMark {
    CRect rect;
    vn::gdi::COLORREF color;
};

struct PanelRecord {
    std::vector<PanelCall> calls;
    bool focus_object = false;  // an object of the tree holds the focus
    bool deleted = false;
    std::vector<PanelMark> marks;  // what the tree paints
    // Runs inside ContextMenu (a menu's own loop).
    std::function<void()> on_menu;

    std::vector<PanelCall> Of(PanelCall::What what) const
    {
        std::vector<PanelCall> out;
        for (const PanelCall& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }
};

class RecordingPanelTree final : public PanelTree {
public:
    static constexpr int kMark = 6;
    static constexpr vn::gdi::COLORREF kClickColor = vn::gdi::RGB(200, 30, 40);
    static constexpr vn::gdi::COLORREF kKeyColor = vn::gdi::RGB(20, 40, 210);

    explicit RecordingPanelTree(std::shared_ptr<PanelRecord> record) : record_(std::move(record)) {}
    ~RecordingPanelTree() override { record_->deleted = true; }

    void Open(CWnd& window, const CRect& client) override
    {
        window_ = &window;
        Log(PanelCall::Open, client.TopLeft(), CPoint(client.right, client.bottom));
    }
    void Close() override
    {
        window_ = nullptr;
        Log(PanelCall::Close);
    }
    void SetRect(const CRect& client) override { Log(PanelCall::SetRect, CPoint(client.right, client.bottom)); }
    CSize GetMinSize() const override { return CSize(10, 10); }

    void Paint(CDC& dc) override
    {
        for (const PanelMark& m : record_->marks) dc.FillSolidRect(&m.rect, m.color);
    }

    void LButtonDown(vn::wnd::UINT flags, CPoint point) override
    {
        Log(PanelCall::LButtonDown, point, {}, flags);
        AddMark({CRect(point.x, point.y, point.x + kMark, point.y + kMark), kClickColor});
    }
    void LButtonUp(vn::wnd::UINT flags, CPoint point) override { Log(PanelCall::LButtonUp, point, {}, flags); }
    void MouseMove(vn::wnd::UINT flags, CPoint point) override { Log(PanelCall::MouseMove, point, {}, flags); }

    bool HasFocusObject() const override { return record_->focus_object; }
    void FocusKey(const PanelKey& key) override { Key(PanelCall::FocusKey, key); }
    void ListenerKey(const PanelKey& key) override { Key(PanelCall::ListenerKey, key); }
    void WindowFocus(bool gained) override { Log(PanelCall::Focus, {}, {}, gained ? 1u : 0u); }

    void ContextMenu(CPoint screen, CPoint client) override
    {
        Log(PanelCall::Menu, client, screen);
        if (record_->on_menu) record_->on_menu();
    }
    void MenuCommand(vn::wnd::UINT id, CPoint client) override { Log(PanelCall::Command, client, {}, id); }

    std::intptr_t ToolHitTest(CPoint, vn::wnd::TOOLINFO*) const override { return -1; }
    bool ToolTipText(vn::wnd::NMTTDISPINFO*) override { return false; }

private:
    void Log(PanelCall::What what, CPoint point = {}, CPoint screen = {}, unsigned id = 0, PanelKey key = {})
    {
        PanelCall call;
        call.what = what;
        call.point = point;
        call.screen = screen;
        call.id = id;
        call.key = key;
        record_->calls.push_back(call);
    }
    void Key(PanelCall::What what, const PanelKey& key)
    {
        Log(what, {}, {}, 0, key);
        if (key.kind != PanelKey::Down) return;
        const int n = static_cast<int>(record_->marks.size());
        AddMark({CRect(n * kMark, 0, n * kMark + kMark, kMark), kKeyColor});
    }
    // Each mark repaints only its own square.
    void AddMark(const PanelMark& mark)
    {
        record_->marks.push_back(mark);
        if (window_) window_->InvalidateRect(&mark.rect, false);
    }

    std::shared_ptr<PanelRecord> record_;
    CWnd* window_ = nullptr;  // not owned
};

}  // namespace shell_test
