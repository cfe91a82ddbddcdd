/*
 * Plots a formula, evaluated once per pixel column, above a label in which the same formula is
 * edited. The shape pin's variable holds the formula, label_text_ is the copy the label shows, and
 * shape_watch_ observes the variable. An edit of the label reaches the pin through
 * OnFeatureEdited. A change of the pin comes back through OnFeatureUpdate, which sets the label
 * text without the module's own hook, so the two do not call each other in a loop.
 */
#include "controls/Ctl_WaveShape2.h"

#include "gui/CGroup.h"
#include "gui/CMyTextLabel2.h"
#include "gui/CVisualOb.h"
#include "gui/VisualFlags.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(Ctl_WaveShape2, Ctl_WaveShape, 1)

namespace {

namespace gdi = vn::gdi;

constexpr gdi::COLORREF kCurveColour = gdi::RGB(0, 255, 0);
constexpr std::uint32_t kStackFlags = VOF_PARENT_TOOLTIP | VOF_FILL_Y | VOF_OWNED | VOF_FILL_X | VOF_CENTER_X;
// A change to one of the flag constants that alters the combined value stops the build here.
static_assert(kStackFlags == 0x80914);
// Volts across -5 V to 5 V, and the output scale: 5 V reaches the top label.
constexpr double kVoltsAcross = 10.0;
constexpr double kOutputScale = 0.2;

}  // namespace

Ctl_WaveShape2::Ctl_WaveShape2() = default;

Ctl_WaveShape2::Ctl_WaveShape2(Module_Info* type) : Ctl_WaveShape(type) {}

void Ctl_WaveShape2::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    if (!parent) return;
    parent->SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, true);
    auto* stack = new CGroupStack;
    stack->SetSpacing(0, 0);
    stack->SetFlag(kStackFlags, true);
    parent->AddOwnedChild(stack);
    // The base puts the curve face into the stack first, so the label added afterwards lies below
    // it.
    Ctl_WaveShape::CreatePanelObject(stack, owners);
    WatchShape();
    auto* label = new CMyTextLabel3;
    label->Text().ConnectTo(&label_text_);
    stack->AddOwnedChild(label);
}

void Ctl_WaveShape2::WatchShape()
{
    // Making a panel again keeps the connection that is already there.
    if (shape_watch_.IsConnected()) return;
    if (GuiTextVariable* variable = ShapeVariable()) shape_watch_.ConnectTo(variable);
}

void Ctl_WaveShape2::OnFeatureUpdate(generic_control* control)
{
    if (control != &shape_watch_) return;
    label_text_.SetValueNoHook(shape_watch_.GetValue());
    Repaint();
}

void Ctl_WaveShape2::OnFeatureEdited(generic_feature* feature)
{
    if (feature == &label_text_) {
        SetShapeText(label_text_.GetValue());
        return;
    }
    Ctl_WaveShape::OnFeatureEdited(feature);
}

void Ctl_WaveShape2::OnLButtonDown(CVisualOb* face, unsigned, int, int)
{
    if (face) face->SetSelected(true);
}

int Ctl_WaveShape2::CurveRow(const NarrowFormula& formula, int i, int w, int h) noexcept
{
    // In a face 200 wide, column 100 is 0 V and column 195 is 95 * 10 / 190 = 5 V.
    const double x = (i - w / 2) * kVoltsAcross / (w * kScale);
    const double y = EvaluateNarrowFormula(formula.View(), x);
    // With h 100, 5 V gives 50 - 47.5 + 0.5, which is row 3.
    return WaveShapePixel(h / 2 - y * kOutputScale * (h * kScale / 2.0) + 0.5, h);
}

void Ctl_WaveShape2::OnPaint(CVisualOb* face, CDC& dc)
{
    if (!face) return;
    DrawWaveShapeGrid(face, kScale, dc);
    const CSize size = FaceSize(face);
    // Converted once: every column evaluates the same text afresh.
    NarrowFormula formula;
    // The view points into a temporary string that ends with this statement.
    ToNarrowFormula(GetShapeText().view(), formula);
    CPen pen(gdi::PS_SOLID, 1, kCurveColour);
    CPen* old_pen = dc.SelectObject(&pen);
    for (int i = 0; i < size.cx; ++i) {
        const int row = CurveRow(formula, i, size.cx, size.cy);
        if (i == 0)
            dc.MoveTo(0, row);
        else
            dc.LineTo(i, row);
    }
    dc.SelectObject(old_pen);
}
