#pragma once
// The base of panel objects that have no picture and no place, only GUI
// pins: they paint nothing, take no room and keep an empty rectangle.
// GUI thread only.

#include "gui/CVisualOb.h"

class NonVisualOb : public CVisualOb {
public:
    explicit NonVisualOb(CUG* owner = nullptr) : CVisualOb(owner) {}

    void Invalidate(bool) override {}
    void Paint(CDC&) override {}
    void SetRect(const CRect&) override {}
    CRect GetRect() const override { return CRect(); }
    CRect GetClientRect() const override { return CRect(); }
    CSize GetMinSize() override { return CSize(); }
};
