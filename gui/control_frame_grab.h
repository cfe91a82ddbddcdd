#pragma once
// The invisible frame around each module's face in a panel view: its
// margin of 8 pixels on every side is where the edit mode grabs it, and
// it is never itself a hit (its inner visual is). It sizes itself to its
// inner visual, or to the module's stored panel size when it may be
// resized. GUI thread only.

#include "gui/CPaintObject.h"

class control_frame_grab : public CPaintObject {
public:
    static constexpr int kMargin = 8;
    // The room the inner visual is measured with.
    static constexpr int kMeasureRoom = 20000;

    // rect: the face's place in view coordinates; the frame takes it
    // enlarged by the margin.
    control_frame_grab(CUG* module, const CRect& rect);
    ~control_frame_grab() override;

    // Over the inner-visual slot: AddChild stores the inner visual there.
    std::unique_ptr<VisualIterator> NewChildIterator() override;
    bool RespondsToMouse() override { return false; }
    bool HitTestLocal(CPoint) override { return false; }
    // Places the inner visual inside the margin.
    void SetRect(const CRect& rect) override;
    // The inner visual's size (or the stored one where the frame is
    // sizable) plus both margins.
    CSize Measure(int available_width, int available_height) override;
    // Keeps the inner visual inside the margin; a sizable inner visual
    // only makes the frame grow.
    void OnChildRectChanged(CVisualOb* child) override;
    void SetSelected(bool selected) override;

    CVisualOb* GetInner() const { return inner_; }

private:
    CVisualOb* inner_ = nullptr;  // not owned here (the owned-children rule applies)
};
