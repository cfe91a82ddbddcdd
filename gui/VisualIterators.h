#pragma once
// Walks over the children of a panel object. A parent never exposes its
// children as a container: it hands out an iterator (NewChildIterator),
// which its caller owns. Lists run from the head (the topmost child) to the
// tail (the bottommost). GUI thread only.

#include <list>

#include "document/Iterator.h"

class CVisualOb;

class VisualIterator : public GenericIterator<CVisualOb> {
public:
    // Gives the current child, moves on to the next and unlinks the one given.
    virtual CVisualOb* RemoveCurrent() = 0;
    // Stands on the child; false (and done) when it is not there.
    virtual bool Find(CVisualOb* child) = 0;
    virtual void InsertAtHead(CVisualOb* child) = 0;
    virtual void InsertAtTail(CVisualOb* child) = 0;
    // Relative to the current child; with none, at the head / at the tail.
    virtual void InsertBefore(CVisualOb* child) = 0;
    virtual void InsertAfter(CVisualOb* child) = 0;
    virtual void Last() = 0;
    virtual void Prev() = 0;
};

// Over a list of child pointers that the parent holds (not owned).
class it_visual_ob_list final : public VisualIterator {
public:
    explicit it_visual_ob_list(std::list<CVisualOb*>& children) : children_(children), at_(children.end()) {}

    void First() override { at_ = children_.begin(); }
    void Next() override;
    bool IsDone() override { return at_ == children_.end(); }
    CVisualOb* Current() override { return IsDone() ? nullptr : *at_; }
    CVisualOb* RemoveCurrent() override;
    bool Find(CVisualOb* child) override;
    void InsertAtHead(CVisualOb* child) override { children_.push_front(child); }
    void InsertAtTail(CVisualOb* child) override { children_.push_back(child); }
    void InsertBefore(CVisualOb* child) override;
    void InsertAfter(CVisualOb* child) override;
    void Last() override;
    void Prev() override;

private:
    std::list<CVisualOb*>& children_;
    std::list<CVisualOb*>::iterator at_;
};

// Over one child slot that may be empty (frames, wrappers).
class it_visual_ob_single final : public VisualIterator {
public:
    explicit it_visual_ob_single(CVisualOb*& slot) : slot_(slot) {}

    void First() override { valid_ = true; }
    void Next() override { valid_ = false; }
    bool IsDone() override { return slot_ == nullptr || !valid_; }
    CVisualOb* Current() override { return slot_; }
    CVisualOb* RemoveCurrent() override;
    bool Find(CVisualOb* child) override;
    void InsertAtHead(CVisualOb* child) override { slot_ = child; }
    void InsertAtTail(CVisualOb* child) override { slot_ = child; }
    void InsertBefore(CVisualOb*) override {}
    void InsertAfter(CVisualOb*) override {}
    void Last() override { First(); }
    void Prev() override { Next(); }

private:
    CVisualOb*& slot_;
    bool valid_ = false;
};

// For objects without children.
class it_visual_ob_list_empty final : public VisualIterator {
public:
    void First() override {}
    void Next() override {}
    bool IsDone() override { return true; }
    CVisualOb* Current() override { return nullptr; }
    CVisualOb* RemoveCurrent() override { return nullptr; }
    bool Find(CVisualOb*) override { return false; }
    void InsertAtHead(CVisualOb*) override {}
    void InsertAtTail(CVisualOb*) override {}
    void InsertBefore(CVisualOb*) override {}
    void InsertAfter(CVisualOb*) override {}
    void Last() override {}
    void Prev() override {}
};
