#pragma once
// The bases of built-in modules that draw their own face on a panel, in a
// child window whose painting, mouse and keys come back to the module:
// Ctl_SelfDrawing for a value control, Ctl_SelfDrawing2 for a plain module
// with a panel rectangle of its own. GUI thread only.
#include <cstdint>

#include "controls/CControl.h"
#include "document/hasOwnerDrawn.h"

class Ctl_SelfDrawing : public CControl, public hasOwnerDrawn {
    DECLARE_SERIAL(Ctl_SelfDrawing)
public:
    // Files from this version on carry the panel rectangle.
    static constexpr int32_t kPanelRectVersion = 111000;

    Ctl_SelfDrawing();
    explicit Ctl_SelfDrawing(Module_Info* type);

    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused) override
    {
        hasOwnerDrawn::CreatePanelObject(parent, unused);
    }
    // The module part, then (from kPanelRectVersion) the panel rectangle.
    void Serialize(CArchive& ar) override;
    void Refresh() override { Repaint(); }
    // The face repaints.
    void Repaint();
};

class Ctl_SelfDrawing2 : public CUG, public hasOwnerDrawn {
    DECLARE_SERIAL(Ctl_SelfDrawing2)
public:
    Ctl_SelfDrawing2();
    explicit Ctl_SelfDrawing2(Module_Info* type);

    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* unused) override
    {
        hasOwnerDrawn::CreatePanelObject(parent, unused);
    }
    // The module part, then the panel rectangle, whatever the file version.
    void Serialize(CArchive& ar) override;
    // The panel view uses the module's own rectangle.
    DocRect GetRect(int viewKind) override;
    void SetRect(int viewKind, const DocRect& rect) override;
    void Refresh() override { Repaint(); }
    void Repaint();

    const DocRect& GetPanelRect() const { return panel_rect_; }

private:
    DocRect panel_rect_;
};
