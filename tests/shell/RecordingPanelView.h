#pragma once
// A stand-in for the top container's panel view under the editor's root
// view: a panel object over the whole view that records what the view
// routes to it, and paints a small square where each left click landed and
// one per key pressed, so that what the window shows depends on the input
// that reached the tree. While open it listens to every key that no object
// with the focus takes. The record outlives the object (the view deletes
// it when the editor closes).

#include <functional>
#include <memory>
#include <vector>

#include "gui/CPaintObject.h"
#include "gui/ContextMenuBuilder.h"
#include "gui/GuiState.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/WinTypes.h"

namespace shell_test {

struct PanelKey {
    enum Kind { Down, Up, Char };
    Kind kind = Down;
    unsigned code = 0;
};

struct PanelCall {
    enum What { Open, Close, LButtonDown, LButtonUp, MouseMove, FocusKey, ListenerKey, Menu, Command };
    What what = Open;
    CPoint point;     // in the object's coordinates (menus: the click)
    CPoint screen;    // menus: the click on the screen; open: the bottom-right corner
    PanelKey key;     // keys
    unsigned id = 0;  // commands; mouse: the flags
};

struct PanelMark {
    CRect rect;
    vn::gdi::COLORREF color;
};

struct PanelRecord {
    std::vector<PanelCall> calls;
    bool deleted = false;
    std::vector<PanelMark> marks;  // what the object paints
    // Runs while the menu is built (inside the view's menu handling).
    std::function<void()> on_menu;
    // Whether the object adds its automatic item to the menu (a menu with
    // no item shows nothing).
    bool menu_item = false;

    std::vector<PanelCall> Of(PanelCall::What what) const
    {
        std::vector<PanelCall> out;
        for (const PanelCall& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }
};

class RecordingPanelView final : public CPaintObject {
public:
    static constexpr int kMark = 6;
    static constexpr vn::gdi::COLORREF kClickColor = vn::gdi::RGB(200, 30, 40);
    static constexpr vn::gdi::COLORREF kKeyColor = vn::gdi::RGB(20, 40, 210);
    // The caller's id of the one automatic menu item it adds.
    static constexpr int kAutoItemId = 7;

    explicit RecordingPanelView(std::shared_ptr<PanelRecord> record) : record_(std::move(record)) {}
    ~RecordingPanelView() override { record_->deleted = true; }

    void Open() override
    {
        CPaintObject::Open();
        KeyListenerVisual = this;
        Log(PanelCall::Open, {}, GetRect().BottomRight());
    }
    void Close() override
    {
        if (!IsOpen()) return;
        if (KeyListenerVisual == this) KeyListenerVisual = nullptr;
        CPaintObject::Close();
        Log(PanelCall::Close);
    }
    void Draw(CDC& dc) override
    {
        for (const PanelMark& m : record_->marks) dc.FillSolidRect(&m.rect, m.color);
    }

    void LButtonDown(unsigned flags, int x, int y) override
    {
        Log(PanelCall::LButtonDown, {x, y}, {}, flags);
        AddMark({CRect(x, y, x + kMark, y + kMark), kClickColor});
    }
    void LButtonUp(unsigned flags, int x, int y) override { Log(PanelCall::LButtonUp, {x, y}, {}, flags); }
    void MouseMove(unsigned flags, int x, int y) override { Log(PanelCall::MouseMove, {x, y}, {}, flags); }
    void KeyDown(int key, int, int) override { Key(PanelKey::Down, key); }
    void KeyUp(int key, int, int) override { Key(PanelKey::Up, key); }
    void Char(int character, int, int) override { Key(PanelKey::Char, character); }

    void AddContextMenuItems(IContextMenuBuilder* builder, int x, int y) override
    {
        Log(PanelCall::Menu, {x, y}, LocalToScreen(x, y));
        if (record_->menu_item) builder->AddAutoItem(this, kAutoItemId, u"Recorded", 0, kMenuEntry);
        if (record_->on_menu) record_->on_menu();
        CPaintObject::AddContextMenuItems(builder, x, y);
    }
    void OnContextMenuCommand(int id, int x, int y) override
    {
        Log(PanelCall::Command, {x, y}, {}, static_cast<unsigned>(id));
    }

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
    void Key(PanelKey::Kind kind, int code)
    {
        Log(FocusVisual == this ? PanelCall::FocusKey : PanelCall::ListenerKey, {}, {}, 0,
            PanelKey{kind, static_cast<unsigned>(code)});
        if (kind != PanelKey::Down) return;
        const int n = static_cast<int>(record_->marks.size());
        AddMark({CRect(n * kMark, 0, n * kMark + kMark, kMark), kKeyColor});
    }
    // Each mark repaints only its own square.
    void AddMark(const PanelMark& mark)
    {
        record_->marks.push_back(mark);
        InvalidateRect(mark.rect);
    }

    std::shared_ptr<PanelRecord> record_;
};

}  // namespace shell_test
