#pragma once
// Document side and panel face of "WaveShaper2": the transfer curve is a
// formula in the input volts x (Evaluator.h), the text of the "shape" pin.
// The face draws the formula's curve above an editable label that holds the
// formula. GUI thread only.
#include "controls/Ctl_WaveShape.h"
#include "parameters/MetaData.h"
#include "parameters/control_std.h"
#include "parameters/variable.h"

class Ctl_WaveShape2 : public Ctl_WaveShape {
    DECLARE_SERIAL(Ctl_WaveShape2)
public:
    // The part of each side that -5 V to 5 V span.
    static constexpr double kScale = 0.95;

    Ctl_WaveShape2();
    explicit Ctl_WaveShape2(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_WaveShape2(type); }

    // A stack in the host visual: the curve face, the formula label below it.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    bool ShowTitleOnPanel() override { return true; }
    // The label's edits set the formula; the formula's changes show in the label.
    void OnFeatureUpdate(generic_control* control) override;
    void OnFeatureEdited(generic_feature* feature) override;

    // A press only selects the face: it has no points to drag.
    void OnLButtonDown(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb*, unsigned, int, int) override {}
    void OnMouseMove(CVisualOb*, unsigned, int, int) override {}
    void OnPaint(CVisualOb* face, CDC& dc) override;

    // The screen row of the curve in column i of a w x h face.
    static int CurveRow(const NarrowFormula& formula, int i, int w, int h) noexcept;

private:
    // Watches the shape pin's variable once a panel is made.
    void WatchShape();

    // The text the label shows and edits (the label's text is plain text,
    // the pin's a file-name text).
    variable_addin<CString, MetaData_none> label_text_{this};
    control_addin<CString, MetaData_filename> shape_watch_{this};
};
