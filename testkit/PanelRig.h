#pragma once
// Test helpers for panel objects, headless:
//  - PanelWindow: a root window whose children are panel objects (any
//    number, stacked by rank); it paints them tile by tile over a
//    background and routes the mouse, keys and menus as the editor's view
//    does;
//  - Box: a painted object that fills itself, outlines itself and records
//    what reaches it; WindowBox: the same with a window of its own;
//  - PaintsAlikeThroughDirtyRects: the property that painting a window
//    through any set of dirty rectangles gives what one full paint gives;
//  - ScopedGuiClock and ResetGuiState for the process-wide panel state.
// GUI thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "gui/CPaintObject.h"
#include "gui/CWndOb.h"
#include "platform/gdi/WinTypes.h"
#include "platform/wnd/CWnd.h"

namespace vn::testkit {

// Clears the focus, key-listener, capture and menu-target objects, the
// last press time and the drag origin.
void ResetGuiState();

// Replaces the system time of double clicks while alive.
class ScopedGuiClock {
public:
    explicit ScopedGuiClock(std::uint32_t start);
    ~ScopedGuiClock();
    ScopedGuiClock(const ScopedGuiClock&) = delete;
    ScopedGuiClock& operator=(const ScopedGuiClock&) = delete;
    void Set(std::uint32_t now);
    void Advance(std::uint32_t ms);
};

// What reached an object.
struct InputRecord {
    enum What { Down, Up, Move, DoubleClick, KeyDown, KeyUp, Char, Command, Focus, KillFocus };
    What what;
    CPoint point;  // own coordinates; commands: the point given
    int code = 0;  // keys and characters; commands: the id
};

class PanelWindow final : public CWnd, public CWndOb {
public:
    static constexpr vn::gdi::COLORREF kBackground = vn::gdi::RGB(236, 233, 216);

    // A shown root window of that size; opens itself (the children added
    // later are opened by OpenChildren or their own Open).
    PanelWindow(int width, int height);
    ~PanelWindow() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    void EraseTile(CDC& dc, const CRect& area) override;
    CWnd* GetHostWnd() override { return this; }
    int GetViewMask() override { return kPanelView; }
    SkinInfo* GetSkin() override { return skin_; }
    void SetSkin(SkinInfo* skin) { skin_ = skin; }
    int GetGridSize() override { return grid_; }
    void SetGridSize(int grid) { grid_ = grid; }

    vn::wnd::HWND Root() const { return m_hWnd; }
    // Invalidates everything (child windows too) and paints it.
    void PaintAll();
    // Paints what is invalid.
    void PaintPending();
    // The root's pixels as 0x00RRGGBB, rows from the top.
    std::vector<std::uint32_t> Pixels() const;
    std::uint32_t PixelAt(int x, int y) const;

protected:
    void OnPaint() override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnLButtonUp(vn::wnd::UINT flags, CPoint point) override;
    void OnMouseMove(vn::wnd::UINT flags, CPoint point) override;
    void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnContextMenu(CWnd* wnd, CPoint screen) override;
    bool OnCommand(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam) override;
    bool OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result) override;
    std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const override;

private:
    std::list<CVisualOb*> children_;
    SkinInfo* skin_ = nullptr;
    int grid_ = 1;
};

// A painted box in one colour with a darker outline and a diagonal line.
// It records its input, and its children paint over it.
class Box : public CPaintObject {
public:
    explicit Box(vn::gdi::COLORREF colour, CUG* owner = nullptr);
    ~Box() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    void Draw(CDC& dc) override;
    void LButtonDown(unsigned flags, int x, int y) override;
    void LButtonUp(unsigned flags, int x, int y) override;
    void MouseMove(unsigned flags, int x, int y) override;
    void LButtonDblClk(unsigned flags, int x, int y) override;
    void KeyDown(int key, int repeat, int flags) override;
    void KeyUp(int key, int repeat, int flags) override;
    void Char(int character, int repeat, int flags) override;
    void OnContextMenuCommand(int id, int x, int y) override;
    void SetFocus() override;
    void OnKillFocus() override;
    CSize Measure(int available_width, int available_height) override;

    // The size it measures (the default: its rectangle's).
    void SetNaturalSize(CSize size) { natural_ = size; }
    std::vector<InputRecord> input;

private:
    vn::gdi::COLORREF colour_;
    std::list<CVisualOb*> children_;
    CSize natural_{-1, -1};
};

// A box with a window of its own, a child window of its window ancestor
// made when it opens; painted tile by tile.
class WindowBox final : public CWnd, public CWndOb {
public:
    explicit WindowBox(vn::gdi::COLORREF colour);
    ~WindowBox() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    void Open() override;
    void EraseTile(CDC& dc, const CRect& area) override;

protected:
    void OnPaint() override;

private:
    vn::gdi::COLORREF colour_;
    std::list<CVisualOb*> children_;
};

// Paints the window once whole (the reference), then repaints it through
// seeded random rectangles: first from the reference (what is painted
// twice must not change), then from scrambled pixels through rectangles
// that cover the window. Empty when every result equals the reference,
// else what differed.
std::string PaintsAlikeThroughDirtyRects(PanelWindow& window, std::uint32_t seed, int rounds = 20);

// Every descendant window of a window (depth first).
std::vector<vn::wnd::HWND> DescendantWindows(vn::wnd::HWND window);

}  // namespace vn::testkit
