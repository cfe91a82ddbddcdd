#pragma once
// A group whose children keep their own positions; it takes the room its
// children reach. GUI thread only.

#include <list>

#include "gui/CPaintObject.h"

class GroupLoose : public CPaintObject {
public:
    // The largest shift MoveChildrenToOrigin makes on each axis.
    static constexpr int kMaxOriginShift = 999;

    GroupLoose() = default;
    ~GroupLoose() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    // Measures every child with the room given; the result is GetMinSize.
    CSize Measure(int available_width, int available_height) override;
    // The children's extent at their places with their measured sizes.
    CSize GetMinSize() override;
    // Places the group, then gives each child its measured size where it is.
    void SetRect(const CRect& rect) override;
    void SetFocus() override;

    // Moves the children so that the leftmost and topmost touch the origin
    // (by at most kMaxOriginShift).
    void MoveChildrenToOrigin();

private:
    std::list<CVisualOb*> children_;
};
