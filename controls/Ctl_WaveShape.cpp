/*
 * Draws and edits a transfer curve as points on a grid with stored units from 0 to 100 on both
 * sides. The text of the shape pin holds the curve; points_ is the parsed copy, read again on
 * attach, on an edit of the text and on every drag step. A press picks a point and captures the
 * mouse, moves write the points to the text and read them back, and the release ends the drag.
 * selected_ ties these handlers to the painting, which adds a readout while a point is held.
 */
#include "controls/Ctl_WaveShape.h"

#include <algorithm>
#include <cmath>

#include "document/OwnerDrawnPanels.h"
#include "document/ProjectFileVersion.h"
#include "gui/CVisualOb.h"
#include "gui/SkinFontSelector.h"
#include "gui/VisualFlags.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/GdiRecords.h"
#include "platform/mfc/CArchive.h"
#include "registry/IPlug.h"

IMPLEMENT_SERIAL(Ctl_WaveShape, Ctl_SelfDrawing2, 1)

namespace {

namespace gdi = vn::gdi;

constexpr gdi::COLORREF kGridColour = gdi::RGB(0, 100, 0);
constexpr gdi::COLORREF kCurveColour = gdi::RGB(0, 255, 0);
constexpr int kLongTick = 4;
constexpr int kShortTick = 2;
constexpr int kLabelGap = 4;
// Ten units make one volt: x 0 is -5 V and x 100 is 5 V, while y 0 is the top edge, at 5 V.
constexpr float kGridSide = 100.0f;
constexpr size_t kLastPoint = kWaveShapePointCount - 1;
// Half the mouse movement in grid terms: a full face width is 50 grid units.
constexpr double kDragScale = 0.02;

}  // namespace

int WaveShapePixel(double value, int side) noexcept
{
    // Stored points and formula values may lie far outside the face; the
    // line to them is drawn only a few face sizes long.
    const double low = -4.0 * side - 4.0;
    const double high = 5.0 * side + 4.0;
    // NaN compares false with both limits, so it would pass through the clamp, and casting it to
    // int is undefined.
    if (std::isnan(value)) return 0;
    // For a side of 100 pixels the result stays within -404 to 504.
    return static_cast<int>(std::clamp(value, low, high));
}

void DrawWaveShapeGrid(CVisualOb* face, double scale, CDC& dc)
{
    if (!face) return;
    const CRect rect = face->GetRect();
    const int w = std::max(1, rect.Width());
    const int h = std::max(1, rect.Height());
    const int cx = w / 2;
    const int cy = h / 2;
    // Half the length that -5 V to 5 V span: a width of 200 at scale 0.95 gives 95 pixels for 5 V.
    const double rx = w * scale / 2.0;
    const double ry = h * scale / 2.0;

    CPen pen(gdi::PS_SOLID, 1, kGridColour);
    CPen* old_pen = dc.SelectObject(&pen);
    dc.MoveTo(0, cy);
    dc.LineTo(w, cy);
    dc.MoveTo(cx, 0);
    dc.LineTo(cx, h);
    // The diagonal marks the curve whose output equals its input.
    dc.MoveTo(0, h);
    dc.LineTo(w, 0);
    // One tick per volt, longer at 0 and the ends.
    for (int i = -10; i <= 10; i += 2) {
        // i counts half volts, and of the even values only -10, 0 and 10 divide by 5.
        const int length = i % 5 == 0 ? kLongTick : kShortTick;
        const int ty = static_cast<int>(cy + i * ry / 10.0);
        dc.MoveTo(cx - length, ty);
        dc.LineTo(cx + length, ty);
        const int tx = static_cast<int>(cx + i * rx / 10.0);
        dc.MoveTo(tx, cy + length);
        dc.LineTo(tx, cy - length);
    }
    // The pen is a local object, so it must leave the device context before this function returns.
    dc.SelectObject(old_pen);

    SkinFontSelector style(face->GetSkin(), dc, CString(u"tty"), gdi::TA_LEFT | gdi::TA_TOP);
    gdi::TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const int font_height = metrics.tmHeight;
    CString label;
    for (const int volts : {-5, -3, 1, 3, 5}) {
        label.Format(u"%2.0f", static_cast<double>(volts));
        // Half the font height centres the label on its tick, and volts are subtracted because
        // rows grow downwards.
        dc.TextOut(cx + kLabelGap, static_cast<int>(cy - font_height / 2 - volts * ry / 5.0), label);
    }
    dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    for (const int volts : {-4, -2, 0, 2, 4}) {
        label.Format(u"%2.0f", static_cast<double>(volts));
        dc.TextOut(static_cast<int>(cx + volts * rx / 5.0), cy + kLabelGap, label);
    }
    style.Restore(dc);
}

Ctl_WaveShape::Ctl_WaveShape() = default;

Ctl_WaveShape::Ctl_WaveShape(Module_Info* type) : Ctl_SelfDrawing2(type) {}

void Ctl_WaveShape::Serialize(CArchive& ar)
{
    // Older files hold no panel rectangle, so the direct base is skipped and only the CUG part is
    // read.
    if (GetProjectFileVersion() < kPanelRectVersion) {
        CUG::Serialize(ar);
        return;
    }
    Ctl_SelfDrawing2::Serialize(ar);
}

void Ctl_WaveShape::Attach(bool loaded)
{
    Ctl_SelfDrawing2::Attach(loaded);
    ReadPoints();
    Repaint();
}

void Ctl_WaveShape::CreatePanelObject(CVisualOb* parent, GuiPinOwnerMap* owners)
{
    if (!parent) return;
    parent->SetFlag(VOF_SIZABLE_X | VOF_SIZABLE_Y, true);
    hasOwnerDrawn::CreatePanelObject(parent, owners);
}

void Ctl_WaveShape::OnFeatureEdited(generic_feature* feature)
{
    // The null test matters: without the pin ShapeVariable is null too, and a null feature would
    // match it.
    if (feature && feature == ShapeVariable()) {
        ReadPoints();
        Repaint();
        return;
    }
    Ctl_SelfDrawing2::OnFeatureEdited(feature);
}

GuiTextVariable* Ctl_WaveShape::ShapeVariable() const
{
    IPlug* pin = FindPlugByName(CString(kShapePinName));
    // A missing variable and one of another type both come back as null, so callers need a single
    // test.
    return pin ? dynamic_cast<GuiTextVariable*>(pin->GetGuiVariable()) : nullptr;
}

CString Ctl_WaveShape::GetShapeText() const
{
    const GuiTextVariable* variable = ShapeVariable();
    return variable ? variable->GetValue() : CString();
}

void Ctl_WaveShape::SetShapeText(const CString& text)
{
    if (GuiTextVariable* variable = ShapeVariable()) variable->SetValue(text, nullptr);
}

void Ctl_WaveShape::ReadPoints()
{
    if (const GuiTextVariable* variable = ShapeVariable()) ParseWaveShapePoints(variable->GetValue().view(), points_);
}

CSize Ctl_WaveShape::FaceSize(CVisualOb* face)
{
    if (!face) return CSize(1, 1);
    const CRect rect = face->GetRect();
    // The minimum of 1 keeps the divisions by the face size in OnMouseMove away from zero.
    return CSize(std::max(1, rect.Width()), std::max(1, rect.Height()));
}

// ---------------------------------------------------------------- mouse

void Ctl_WaveShape::OnLButtonDown(CVisualOb* face, unsigned, int x, int y)
{
    if (!face) return;
    const CSize size = FaceSize(face);
    selected_ = -1;
    // Painting draws the squares from first to last, so searching backwards picks the one on top
    // where squares overlap.
    for (int i = static_cast<int>(kLastPoint); i >= 0; --i) {
        const WaveShapePoint& p = points_[static_cast<size_t>(i)];
        const int px = WaveShapePixel(p.x * size.cx / kGridSide, size.cx);
        const int py = WaveShapePixel(p.y * size.cy / kGridSide, size.cy);
        // The right and bottom edges are left out, as GDI does when it draws the square in
        // OnPaint.
        if (x >= px - kPointHalf && x < px + kPointHalf && y >= py - kPointHalf && y < py + kPointHalf) {
            selected_ = i;
            last_x_ = x;
            last_y_ = y;
            // With the capture the drag goes on when the mouse leaves the face; OnLButtonUp gives
            // it back.
            if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels()) panels->SetCapture(*face);
            break;
        }
    }
    face->SetSelected(true);
}

void Ctl_WaveShape::OnMouseMove(CVisualOb* face, unsigned, int x, int y)
{
    if (selected_ < 0 || selected_ > static_cast<int>(kLastPoint)) return;
    const CSize size = FaceSize(face);
    const auto i = static_cast<size_t>(selected_);
    WaveShapePoint& p = points_[i];
    // On a face 200 wide, 8 pixels add 8 / 4 = 2 units, which is 0.2 V or 4 pixels: the point
    // moves half as far as the mouse.
    p.x += static_cast<float>((x - last_x_) / (size.cx * kDragScale));
    p.y += static_cast<float>((y - last_y_) / (size.cy * kDragScale));
    // Inner points keep 0.1 V from their neighbours; the end points stay at the ends.
    const float lowest = i > 0 ? points_[i - 1].x + 1.0f : 0.0f;
    const float highest = i < kLastPoint ? points_[i + 1].x - 1.0f : kGridSide;
    // Neighbours less than 2 units apart make lowest exceed highest, which std::clamp does not
    // allow. In this order highest wins: neighbours at 40 and 41 put the point at 40.
    p.x = std::min(std::max(p.x, lowest), highest);
    if (i == 0) p.x = 0.0f;
    if (i == kLastPoint) p.x = kGridSide;
    p.y = std::clamp(p.y, 0.0f, kGridSide);
    last_x_ = x;
    last_y_ = y;
    // Through the text, so that the points settle on its 0.1 V steps.
    SetShapeText(CString(FormatWaveShapePoints(points_)));
    // Without the pin neither the write nor this read does anything, and the dragged values stay
    // in points_ as they are.
    ReadPoints();
    Repaint();
}

void Ctl_WaveShape::OnLButtonUp(CVisualOb* face, unsigned, int, int)
{
    if (selected_ < 0) return;
    if (OwnerDrawnPanels* panels = GetOwnerDrawnPanels(); panels && face) panels->ReleaseCapture(*face);
    Repaint();
    // From here on OnMouseMove ignores moves, and OnPaint draws no readout.
    selected_ = -1;
}

// ---------------------------------------------------------------- painting

void Ctl_WaveShape::OnPaint(CVisualOb* face, CDC& dc)
{
    if (!face) return;
    DrawWaveShapeGrid(face, 1.0, dc);
    const CSize size = FaceSize(face);
    const auto at = [&size](const WaveShapePoint& p) {
        return gdi::POINT{WaveShapePixel(p.x * size.cx / kGridSide, size.cx),
                          WaveShapePixel(p.y * size.cy / kGridSide, size.cy)};
    };
    CPen pen(gdi::PS_SOLID, 1, kCurveColour);
    CPen* old_pen = dc.SelectObject(&pen);
    dc.MoveTo(at(points_[kLastPoint]));
    for (int i = static_cast<int>(kLastPoint) - 1; i >= 0; --i) dc.LineTo(at(points_[static_cast<size_t>(i)]));
    // The null brush leaves the squares hollow, so the curve and the grid show through them.
    const gdi::HGDIOBJ old_brush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
    for (const WaveShapePoint& p : points_) {
        const gdi::POINT c = at(p);
        dc.Rectangle(c.x - kPointHalf, c.y - kPointHalf, c.x + kPointHalf, c.y + kPointHalf);
    }
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);

    if (selected_ < 0 || selected_ > static_cast<int>(kLastPoint)) return;
    const WaveShapePoint& p = points_[static_cast<size_t>(selected_)];
    // Whole grid units, as volts; a point far off the grid is shown at the limit.
    constexpr float kFar = 1.0e6f;
    const double x = std::trunc(std::clamp(p.x, -kFar, kFar));
    const double y = std::trunc(std::clamp(p.y, -kFar, kFar));
    CString text;
    // A point at x 62.7 and y 25 reads 1.2,2.5; y is subtracted from 5 because it grows downwards.
    text.Format(u"%3.1f,%3.1f", x / 10.0 - 5.0, 5.0 - y / 10.0);
    SkinFontSelector style(face->GetSkin(), dc, CString(u"tty"), gdi::TA_LEFT | gdi::TA_TOP);
    dc.TextOut(0, 0, text);
    style.Restore(dc);
}
