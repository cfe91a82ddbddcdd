#pragma once
// A frame around one inner visual: a one-pixel edge, shadowed at the right
// and bottom, with the inner visual placed inside an inset (3 pixels when
// the frame is sizable, else 1). GUI thread only.

#include "gui/CPaintObject.h"

class CBorder : public CPaintObject {
public:
    // The edge colour of the left and top sides.
    static constexpr vn::gdi::COLORREF kLightEdge = vn::gdi::RGB(180, 180, 180);

    explicit CBorder(CUG* owner = nullptr) : CPaintObject(owner) {}
    ~CBorder() override;

    // Over the inner-visual slot: AddChild stores the inner visual there.
    std::unique_ptr<VisualIterator> NewChildIterator() override;
    // Places the inner visual inside the inset.
    void SetRect(const CRect& rect) override;
    // The inner visual's size plus twice the inset.
    CSize Measure(int available_width, int available_height) override;
    void OnChildRectChanged(CVisualOb* child) override;
    void Draw(CDC& dc) override;

    CVisualOb* GetInner() const { return inner_; }
    int Inset() const;

private:
    CVisualOb* inner_ = nullptr;  // not owned here (the owned-children rule applies)
};
