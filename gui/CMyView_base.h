#pragma once
// The base of the panel views and of the panel groups of sub-containers: a
// painted object holding its container's module visuals (in stacking
// order), laying them out when it opens and following the container: a
// module added, rebuilt or removed, the skin changed. It has no owning
// module; it listens to its container (which may be null). GUI thread only.

#include <list>

#include "gui/CPaintObject.h"

class CContainer;

class CMyView_base : public CPaintObject {
public:
    // The room children are measured with.
    static constexpr int kMeasureRoom = 20000;
    // The snap step of a document that snaps to its grid.
    static constexpr int kSnapGrid = 8;

    explicit CMyView_base(CContainer* container);
    // Stops listening; owned children die with it even when it is deleted
    // directly.
    ~CMyView_base() override;

    std::unique_ptr<VisualIterator> NewChildIterator() override;
    int GetGridSize() override;
    // The child takes the focus when it can, else the view; no further up.
    void ActivateChild(CVisualOb* child, bool want_focus) override;
    void OnChildButtonUp(CVisualOb*) override {}
    // Lays the children out, then opens.
    void Open() override;
    // Codes 7, 17, 18 and 20 of the container; code 8 when it goes.
    void OnNotify(Notifier* sender, int code, void* data) override;
    CMyView_base* AsViewBase() override { return this; }

    CContainer* GetContainer() const { return container_; }

protected:
    // Each child from the tail: an empty one gets its measured size, the
    // others keep a dimension that is at least the measured one where they
    // may be resized.
    void LayoutChildren();
    // The module's visuals made in this view, their GUI pins entered in the
    // root view's table and joined; placed and opened when the view is open.
    void AddModuleVisuals(CUG* module);
    // The first child from the head that belongs to the module, and the one
    // before it (null at the head).
    CVisualOb* FindModuleChild(CUG* module, CVisualOb** before);

    std::list<CVisualOb*> children_;

private:
    CContainer* container_;  // not owned
};
