/*
 * Walks and edits a parent's children in place: the iterators refer to the parent's own list or
 * slot, so changes show there at once. Removal only unlinks; the child is handed back, not
 * deleted.
 */
#include "gui/VisualIterators.h"

#include <algorithm>

void it_visual_ob_list::Next()
{
    if (at_ != children_.end()) ++at_;
}

CVisualOb* it_visual_ob_list::RemoveCurrent()
{
    if (at_ == children_.end()) return nullptr;
    CVisualOb* child = *at_;
    // This already stands on the following child, so a removing loop must not call Next as well,
    // or it skips one.
    at_ = children_.erase(at_);
    return child;
}

bool it_visual_ob_list::Find(CVisualOb* child)
{
    at_ = std::find(children_.begin(), children_.end(), child);
    return at_ != children_.end();
}

void it_visual_ob_list::InsertBefore(CVisualOb* child)
{
    if (at_ == children_.end())
        children_.push_front(child);
    else
        children_.insert(at_, child);
}

void it_visual_ob_list::InsertAfter(CVisualOb* child)
{
    // The end position has no successor, so it must not reach std::next.
    if (at_ == children_.end())
        children_.push_back(child);
    else
        children_.insert(std::next(at_), child);
}

void it_visual_ob_list::Last()
{
    at_ = children_.empty() ? children_.end() : std::prev(children_.end());
}

void it_visual_ob_list::Prev()
{
    // Before the head the walk is done.
    if (at_ == children_.begin())
        at_ = children_.end();
    else if (at_ != children_.end())
        --at_;
}

CVisualOb* it_visual_ob_single::RemoveCurrent()
{
    CVisualOb* child = slot_;
    slot_ = nullptr;
    valid_ = false;
    return child;
}

bool it_visual_ob_single::Find(CVisualOb* child)
{
    valid_ = child != nullptr && child == slot_;
    return valid_;
}
