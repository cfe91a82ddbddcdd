#pragma once
// The window that shows one content visual scrolled, with both scroll
// bars: line steps of 10 pixels, page steps of a quarter of what
// overflows, thumb dragging and the wheel (one pixel per wheel unit). It
// paints its content through the shared tile painter with the viewport
// moved by the scroll position, and routes mouse and keys to the visuals
// inside with the scroll offset applied. GUI thread only.

#include "gui/CWndOb.h"
#include "platform/wnd/CWnd.h"

class ScrollDecorator final : public CWnd, public CWndOb {
public:
    // What the content size for the bars is taken from.
    enum SizingMode : int {
        kContainerPanel = 0,   // the content's children
        kNoOverflow = 1,       // nothing overflows
        kChildrenExtent = 2,   // as 0 (the initial mode)
        kAutomationTable = 3,  // as 0, and the decorator asks for the content's size
    };
    static constexpr int kLineStep = 10;
    // The largest panel an automation table's wrapper asks for.
    static constexpr int kMaxViewSide = 1000;
    static constexpr int kMeasureRoom = 20000;
    // The content is told of a new scroll position (data: the position).
    static constexpr int kNotifyScrolled = 13;

    ScrollDecorator();
    ~ScrollDecorator() override;

    CPoint GetScrollOffset() const override { return position_; }
    std::unique_ptr<VisualIterator> NewChildIterator() override;
    void Open() override;
    void Close() override;
    void SetRect(const CRect& rect) override;
    CSize Measure(int available_width, int available_height) override;

    void SetScrollPosition(int x, int y);
    void UpdateScrollBars();
    // bar: 0 horizontal, 1 vertical.
    void ScrollBy(int bar, unsigned code, int thumb);

    void SetSizingMode(int mode) { sizing_mode_ = mode; }
    CVisualOb* GetContent() const { return content_; }
    CRect GetViewRect() const { return view_rect_; }
    bool IsHorizontalBarShown() const { return horizontal_shown_; }
    bool IsVerticalBarShown() const { return vertical_shown_; }

protected:
    void OnPaint() override;
    void OnDestroy() override;
    void OnLButtonDown(vn::wnd::UINT flags, CPoint point) override;
    void OnLButtonUp(vn::wnd::UINT flags, CPoint point) override;
    void OnMouseMove(vn::wnd::UINT flags, CPoint point) override;
    void OnChar(vn::wnd::UINT ch, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyDown(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnKeyUp(vn::wnd::UINT key, vn::wnd::UINT repeat, vn::wnd::UINT flags) override;
    void OnContextMenu(CWnd* wnd, CPoint screen) override;
    void OnHScroll(vn::wnd::UINT code, vn::wnd::UINT pos, CWnd* bar) override;
    void OnVScroll(vn::wnd::UINT code, vn::wnd::UINT pos, CWnd* bar) override;
    bool OnMouseWheel(vn::wnd::UINT flags, short delta, CPoint screen) override;
    void OnMouseHWheel(vn::wnd::UINT flags, short delta, CPoint screen) override;
    void OnKillFocus(CWnd* next) override;
    bool OnNotify(vn::wnd::WPARAM wParam, vn::wnd::LPARAM lParam, vn::wnd::LRESULT* result) override;
    std::intptr_t OnToolHitTest(CPoint point, vn::wnd::TOOLINFO* info) const override;

private:
    CSize ContentSize(int view_width, int view_height);
    void SetBar(int bar, int excess);
    // The wheel's step on one axis: clamped to stop a pixel before the limit.
    int WheelStep(int bar, int step) const;
    CPoint ToContent(CPoint client) const { return CPoint(client.x + position_.x, client.y + position_.y); }

    CVisualOb* content_ = nullptr;  // owned through the tree
    int sizing_mode_ = kChildrenExtent;
    CRect view_rect_;
    CPoint position_;
    bool vertical_shown_ = false;
    bool horizontal_shown_ = false;
};
