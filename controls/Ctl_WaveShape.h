#pragma once
// Document side and panel face of "WaveShaper": the transfer curve from
// input volts (across, -5 V to 5 V) to output volts (up, -5 V to 5 V) as
// eleven points that the user drags. The curve is the text of the module's
// "shape" pin (WaveShapeText.h), which patch memory keeps per program and
// hands to the processing module. GUI thread only.
#include <cstdint>

#include "controls/SelfDrawingBases.h"
#include "document/GuiBindingTypes.h"
#include "modules/utility/WaveShapeText.h"

// The grid both wave-shape faces draw under their curve: the axes, the
// diagonal, a tick per volt and labels in the skin's "tty" font. scale is
// the part of each side that -5 V to 5 V span. The pen and font are put back.
void DrawWaveShapeGrid(CVisualOb* face, double scale, CDC& dc);
// A face coordinate (pixels, along a side of that length) as drawn: far
// values are held a few face sizes off, NaN is 0.
int WaveShapePixel(double value, int side) noexcept;

class Ctl_WaveShape : public Ctl_SelfDrawing2 {
    DECLARE_SERIAL(Ctl_WaveShape)
public:
    // Files from this version on carry the panel rectangle.
    static constexpr int32_t kPanelRectVersion = 95271;
    static constexpr const char16_t* kShapePinName = u"shape";
    // Half the side of the square around each point.
    static constexpr int kPointHalf = 3;

    Ctl_WaveShape();
    explicit Ctl_WaveShape(Module_Info* type);
    static CUG* CreateInstance(Module_Info* type) { return new Ctl_WaveShape(type); }

    void Serialize(CArchive& ar) override;
    // The module's attach, then the points from the shape text.
    void Attach(bool loaded) override;
    // The host visual becomes resizable both ways; the face goes inside it.
    void CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners) override;
    void OnFeatureUpdate(generic_control*) override {}
    // An edit of the shape text reads the points again and repaints.
    void OnFeatureEdited(generic_feature* feature) override;

    // hasOwnerDrawn
    void OnLButtonDown(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnLButtonUp(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnMouseMove(CVisualOb* face, unsigned flags, int x, int y) override;
    void OnPaint(CVisualOb* face, CDC& dc) override;

    // The shape text; empty without the pin.
    CString GetShapeText() const;
    // Sets the shape text as an edit would (it reaches patch memory and the
    // processing module).
    void SetShapeText(const CString& text);
    // The points from the shape text; points it has no pair for keep theirs.
    void ReadPoints();

    const WaveShapePoints& Points() const { return points_; }
    int Selected() const { return selected_; }

protected:
    // The text variable of the "shape" pin, or null.
    GuiTextVariable* ShapeVariable() const;
    // The face's size, at least 1 x 1.
    static CSize FaceSize(CVisualOb* face);

private:
    WaveShapePoints points_{};
    int selected_ = -1;
    int last_x_ = 0;
    int last_y_ = 0;
};
