#pragma once
// Every kind of panel object, made one way. A panel object is a class in
// gui/ or controls/ (a CPaintObject, or a CWnd with a CWndOb for one with a
// window of its own) that is made inside its parent visual, measured
// (Measure), placed (SetRect), opened (Open: it asks for its repaint, a
// window-backed one makes its window), painted (Draw in its own
// coordinates, or PaintTiled from its window) and closed (Close), and that
// is deleted with its parent when owned. Its row in the table
// (shell/BuiltInPanelObjects.cpp) names the class, the document module it
// is made from and how it is made; the panel conformance suite checks
// every row with no new test code. GUI thread only.

#include <string_view>
#include <vector>

class CUG;
class CVisualOb;

struct PanelObjectType {
    const char* name;  // the class
    // The type ID of the document module it is made from; null: made
    // without one (layout objects, placeholders).
    const char16_t* module_type;
    // Makes the object inside parent (added as its child, owned), for the
    // module (null without one), and returns it: not yet measured, placed
    // or opened.
    CVisualOb* (*make)(CVisualOb& parent, CUG* module);
};

class PanelObjectRegistry {
public:
    static PanelObjectRegistry& Instance();

    // A second row of the same name replaces the first.
    void Register(const PanelObjectType& type);
    const std::vector<PanelObjectType>& Types() const { return types_; }
    const PanelObjectType* Find(std::string_view name) const;

private:
    std::vector<PanelObjectType> types_;
};
